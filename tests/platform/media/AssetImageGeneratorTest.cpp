#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoPictureLimits.h"
#include "support/Pictures.h"
#include "support/Process.h"
#include "support/RunFolder.h"
#include "support/TestMovies.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <random>

namespace {

using media::AssetImageGenerator;
using media::ImageGeneratorResult;
using media::MediaTime;
using testsupport::TestMovie;

constexpr double kFrame = 1.0 / testsupport::kTestMovieFrameRate;

struct Answer {
    MediaTime requested, actual;
    graphics::Image image;
    ImageGeneratorResult result;
    std::optional<foundation::Error> error;
};

std::shared_ptr<AssetImageGenerator> generatorFor(const std::string& path) {
    auto asset = media::Asset::open(path);
    if (!asset) ADD_FAILURE() << asset.error().description;
    return asset ? AssetImageGenerator::create(std::move(*asset)) : nullptr;
}
std::shared_ptr<AssetImageGenerator> generatorFor(TestMovie movie) {
    return generatorFor(testsupport::testMovie(movie));
}

// Every answer of one batch, collected after the generator's queue drained.
std::vector<Answer> generate(AssetImageGenerator& generator, const std::vector<MediaTime>& times,
                             std::function<void(const Answer&)> onAnswer = {}) {
    std::vector<Answer> answers;
    generator.generateImagesAsynchronously(
        times, [&](MediaTime requested, const graphics::Image& image, MediaTime actual, ImageGeneratorResult result,
                   const std::optional<foundation::Error>& error) {
            answers.push_back({requested, actual, image, result, error});
            if (onAnswer) onAnswer(answers.back());
        });
    generator.queue().sync([] {});
    return answers;
}

std::vector<MediaTime> evenTimes(int count, double step, bool reversed) {
    std::vector<MediaTime> times;
    for (int i = 0; i < count; ++i) times.push_back(MediaTime::fromSeconds(step * i, 600));
    if (reversed) std::reverse(times.begin(), times.end());
    return times;
}

TEST(Asset, HeadersGiveLengthSizeAndDisplayMatrix) {
    struct Case {
        TestMovie movie;
        double seconds;
        graphics::Size stored;
        graphics::ImageOrientation orientation;
    };
    const Case cases[] = {
        {TestMovie::HalfSecond, 0.5, {128, 72}, graphics::ImageOrientation::Up},
        {TestMovie::FourPointNine, 4.9, {128, 72}, graphics::ImageOrientation::Up},
        {TestMovie::FiveSeconds, 5.0, {128, 72}, graphics::ImageOrientation::Up},
        {TestMovie::TwentySeconds, 20.0, {128, 72}, graphics::ImageOrientation::Up},
        {TestMovie::Rotated, 2.0, {128, 72}, graphics::ImageOrientation::Left},
    };
    for (const Case& c : cases) {
        auto asset = media::Asset::open(testsupport::testMovie(c.movie));
        ASSERT_TRUE(asset) << asset.error().description;
        EXPECT_NEAR(asset->durationSeconds(), c.seconds, kFrame) << asset->path();
        auto track = asset->firstVideoTrack();
        ASSERT_TRUE(track);
        EXPECT_EQ(track->codecName, "h264");
        EXPECT_EQ(track->naturalSize, c.stored);
        EXPECT_NEAR(track->nominalFrameRate, testsupport::kTestMovieFrameRate, 1e-6);
        EXPECT_EQ(media::orientationForTransform(track->preferredTransform), c.orientation) << asset->path();
        EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::Audio).empty());
    }
}

TEST(Asset, AFileThatIsNoMovieGivesAReadableError) {
    const std::string path = testsupport::testMovie(TestMovie::NotAVideo);
    for (const std::string& file : {path, path + ".missing"}) {
        auto asset = media::Asset::open(file);
        ASSERT_FALSE(asset);
        EXPECT_EQ(asset.error().domain, media::kMediaErrorDomain);
        EXPECT_EQ(asset.error().description.rfind("Cannot open " + file + ": ", 0), 0u) << asset.error().description;
    }
}

TEST(AssetImageGenerator, ReversedBatchAnswersInRequestOrderWithTheFramesShownThen) {
    auto generator = generatorFor(TestMovie::FourPointNine);
    ASSERT_TRUE(generator);
    const double step = 4.9 / 48;
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter =
        MediaTime::fromSeconds(step / 2, 600);
    auto times = evenTimes(48, step, true);
    auto answers = generate(*generator, times);
    ASSERT_EQ(answers.size(), times.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        const Answer& answer = answers[i];
        EXPECT_EQ(answer.requested, times[i]);
        ASSERT_EQ(answer.result, ImageGeneratorResult::Succeeded) << answer.error->description;
        const int number = testsupport::frameNumberInPicture(answer.image);
        EXPECT_EQ(number, times[i].framesAtRate(testsupport::kTestMovieFrameRate)) << times[i].seconds();
        EXPECT_NEAR(answer.actual.seconds(), number * kFrame, 1e-3);
        EXPECT_EQ(answer.image.pixelWidth(), 128);
    }
}

TEST(AssetImageGenerator, ToleranceDecidesWhetherATimeAfterTheLastFrameFindsIt) {
    auto generator = generatorFor(TestMovie::FiveSeconds);
    ASSERT_TRUE(generator);
    // Half a frame after the last one (119) stopped being shown.
    const MediaTime afterTheEnd = MediaTime::fromSeconds(120.5 * kFrame, 6000);
    struct Case {
        double tolerance;
        ImageGeneratorResult result;
    };
    for (const Case& c : {Case{0.0, ImageGeneratorResult::Failed}, Case{kFrame / 4, ImageGeneratorResult::Failed},
                          Case{kFrame * 0.6, ImageGeneratorResult::Succeeded}}) {
        generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter =
            MediaTime::fromSeconds(c.tolerance, 6000);
        auto answers = generate(*generator, {afterTheEnd, MediaTime::fromSeconds(12 * kFrame, 6000)});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].result, c.result) << c.tolerance;
        if (c.result == ImageGeneratorResult::Failed) {
            ASSERT_TRUE(answers[0].error);
            EXPECT_EQ(answers[0].error->code, media::kMediaErrorNoFrameNearTime);
        } else {
            EXPECT_EQ(testsupport::frameNumberInPicture(answers[0].image), 119);
        }
        // A time on a frame is found at every tolerance, also after a miss.
        EXPECT_EQ(answers[1].result, ImageGeneratorResult::Succeeded);
        EXPECT_EQ(testsupport::frameNumberInPicture(answers[1].image), 12);
    }
}

// The frame a request must get: the one shown at the time in its window
// nearest the requested one (a frame until the next starts), the first or
// the last where that lies outside the movie and the window reaches that
// frame; -1 when none. Nullopt where rounding may decide (a frame's edge).
std::optional<int> nearestFrameInWindow(double time, double before, double after, int frames) {
    const double target = std::clamp(time, time - before, time + after) / kFrame;
    if (std::abs(target - std::round(target)) < 1e-6) return std::nullopt;
    if (target < 0) return time + after >= 0 ? 0 : -1;
    if (target > frames) return frames * kFrame > time - before ? frames - 1 : -1;
    return static_cast<int>(target);
}

TEST(AssetImageGenerator, EveryRequestGetsTheFrameShownNearestItsTimeInAnyOrder) {
    // Most frames of the test movies are frames no other is decoded from;
    // those that no request needs are skipped, and never one that is.
    constexpr int kFrames = 5 * testsupport::kTestMovieFrameRate;
    const double unlimited = std::numeric_limits<double>::infinity();
    struct Case {
        double before, after;  // in frames
    };
    const Case cases[] = {{0.5, 0.5}, {0, 0}, {0.4, 0.4}, {0, 1.5}, {1.5, 0}, {3, 0.2}, {unlimited, unlimited}};
    std::vector<MediaTime> forward;
    for (int frame = 0; frame < kFrames; frame += 2)
        for (double offset : {0.0, 0.3, 0.7, 1.0, 1.44})
            forward.push_back(MediaTime::fromSeconds((frame + offset) * kFrame, 6000));
    for (double outside : {-0.2, 5.5}) forward.push_back(MediaTime::fromSeconds(outside, 6000));
    std::vector<MediaTime> reversed(forward.rbegin(), forward.rend());
    std::vector<MediaTime> shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    auto generator = generatorFor(TestMovie::FiveSeconds);
    ASSERT_TRUE(generator);
    for (const Case& c : cases) {
        generator->requestedTimeToleranceBefore =
            std::isinf(c.before) ? MediaTime::positiveInfinity() : MediaTime::fromSeconds(c.before * kFrame, 6000);
        generator->requestedTimeToleranceAfter =
            std::isinf(c.after) ? MediaTime::positiveInfinity() : MediaTime::fromSeconds(c.after * kFrame, 6000);
        for (const auto* times : {&forward, &reversed, &shuffled}) {
            auto answers = generate(*generator, *times);
            ASSERT_EQ(answers.size(), times->size());
            for (const Answer& answer : answers) {
                const double time = answer.requested.seconds();
                const auto expected = nearestFrameInWindow(time, c.before * kFrame, c.after * kFrame, kFrames);
                if (!expected) continue;
                const int got = answer.result == ImageGeneratorResult::Succeeded
                                    ? testsupport::frameNumberInPicture(answer.image)
                                    : -1;
                EXPECT_EQ(got, *expected) << "at " << time / kFrame << " frames, window -" << c.before << " +"
                                          << c.after << ", order " << (times == &forward    ? "forward"
                                                                       : times == &reversed ? "reversed"
                                                                                            : "shuffled");
                if (got >= 0) {
                    EXPECT_NEAR(answer.actual.seconds(), got * kFrame, 1e-3);
                }
            }
        }
    }
}

TEST(AssetImageGenerator, DisplayMatrixAndMaximumSizeShapeThePicture) {
    struct Case {
        bool applies;
        graphics::Size maximum;
        int width, height;
        bool readable;
    };
    const Case cases[] = {
        {true, {0, 0}, 72, 128, true},
        {true, {36, 36}, 20, 36, false},
        {false, {0, 0}, 128, 72, false},
        {false, {64, 0}, 64, 36, false},
    };
    for (const Case& c : cases) {
        auto generator = generatorFor(TestMovie::Rotated);
        ASSERT_TRUE(generator);
        generator->appliesPreferredTrackTransform = c.applies;
        generator->maximumSize = c.maximum;
        MediaTime actual;
        auto image = generator->copyImageAtTime(MediaTime::fromSeconds(30 * kFrame, 600), &actual);
        ASSERT_TRUE(image) << image.error().description;
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->orientation(), graphics::ImageOrientation::Up);
        // Only the upright picture shows the bands side by side in order.
        if (c.readable) {
            EXPECT_EQ(testsupport::frameNumberInPicture(*image), 30);
        }
        EXPECT_NEAR(actual.seconds(), 30 * kFrame, 1e-3);
        // A batch shapes each of its pictures the same way.
        auto answers = generate(*generator, evenTimes(6, 0.25, true));
        ASSERT_EQ(answers.size(), 6u);
        for (const Answer& answer : answers) {
            ASSERT_EQ(answer.result, ImageGeneratorResult::Succeeded);
            EXPECT_EQ(answer.image.pixelWidth(), c.width);
            EXPECT_EQ(answer.image.pixelHeight(), c.height);
            EXPECT_EQ(answer.image.orientation(), graphics::ImageOrientation::Up);
            if (c.readable) {
                EXPECT_NEAR(testsupport::frameNumberInPicture(answer.image) * kFrame, answer.requested.seconds(), 1e-3);
            }
        }
    }
}

TEST(AssetImageGenerator, CancelAnswersEveryOutstandingTimeCancelled) {
    auto generator = generatorFor(TestMovie::FiveSeconds);
    ASSERT_TRUE(generator);
    auto answers =
        generate(*generator, evenTimes(10, 0.5, false), [&](const Answer&) { generator->cancelAllImageGeneration(); });
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(answers[0].result, ImageGeneratorResult::Succeeded);
    for (size_t i = 1; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].result, ImageGeneratorResult::Cancelled);
        EXPECT_TRUE(answers[i].image.isNull());
        EXPECT_FALSE(answers[i].error);
    }
    // A batch after the cancel runs again.
    auto later = generate(*generator, {MediaTime::fromSeconds(1.0, 600)});
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(testsupport::frameNumberInPicture(later[0].image), 24);
}

TEST(AssetImageGenerator, DamagedMoviesFailTheTimesTheyCannotShow) {
    auto truncated = generatorFor(TestMovie::Truncated);
    ASSERT_TRUE(truncated);
    truncated->requestedTimeToleranceBefore = truncated->requestedTimeToleranceAfter =
        MediaTime::fromSeconds(0.05, 600);
    auto answers = generate(*truncated, {MediaTime::fromSeconds(0.5, 600), MediaTime::fromSeconds(4.5, 600)});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, ImageGeneratorResult::Succeeded);
    EXPECT_EQ(testsupport::frameNumberInPicture(answers[0].image), 12);
    EXPECT_EQ(answers[1].result, ImageGeneratorResult::Failed);
    ASSERT_TRUE(answers[1].error);
    EXPECT_EQ(answers[1].error->domain, media::kMediaErrorDomain);
    EXPECT_FALSE(answers[1].error->description.empty());
}

TEST(AssetImageGenerator, AMovieWhosePictureSizeChangesGivesPicturesOfEachSize) {
    // Two H.264 streams of odd sizes back to back: the decoder's buffers
    // change shape in the middle of one pass.
    static testsupport::RunFolder folder("tollivar-size-change");
    const std::string joined = folder.path() + "/joined.h264", movie = folder.path() + "/sizes.mp4";
    std::string bytes;
    for (const char* size : {"64x48", "98x66"}) {
        const std::string part = folder.path() + "/" + size + ".h264";
        ASSERT_EQ(testsupport::runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                           std::string("testsrc=s=") + size + ":r=24:d=1", "-c:v", "libx264",
                                           "-pix_fmt", "yuv420p", part})
                      .exitCode,
                  0);
        std::ifstream in(part, std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(joined, std::ios::binary) << bytes;
    ASSERT_EQ(testsupport::runProcess(
                  {"ffmpeg", "-v", "error", "-nostdin", "-y", "-framerate", "24", "-i", joined, "-c", "copy", movie})
                  .exitCode,
              0);
    auto asset = media::Asset::open(movie);
    ASSERT_TRUE(asset) << asset.error().description;
    auto generator = AssetImageGenerator::create(std::move(*asset));
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = MediaTime::fromSeconds(0.1, 600);
    auto answers = generate(*generator, {MediaTime::fromSeconds(1.5, 600), MediaTime::fromSeconds(0.25, 600),
                                         MediaTime::fromSeconds(0.5, 600), MediaTime::fromSeconds(1.25, 600)});
    ASSERT_EQ(answers.size(), 4u);
    const graphics::Size sizes[] = {{98, 66}, {64, 48}, {64, 48}, {98, 66}};
    for (size_t i = 0; i < answers.size(); ++i) {
        ASSERT_EQ(answers[i].result, ImageGeneratorResult::Succeeded) << answers[i].error->description;
        EXPECT_EQ(answers[i].image.pixelWidth(), sizes[i].width) << i;
        EXPECT_EQ(answers[i].image.pixelHeight(), sizes[i].height) << i;
        // The test picture's colour bars, not an empty buffer.
        const QImage& bitmap = answers[i].image.bitmap();
        EXPECT_NE(bitmap.pixel(bitmap.width() / 10, bitmap.height() / 4),
                  bitmap.pixel(bitmap.width() * 9 / 10, bitmap.height() / 4))
            << i;
    }
}

TEST(AssetImageGenerator, EveryRateGivesThePicturesShownAtTheImportsTimesInOnePassAndFrame0AsPoster) {
    for (const testsupport::RateClip& clip : testsupport::rateClips()) {
        SCOPED_TRACE(clip.path);
        auto generator = generatorFor(clip.path);
        ASSERT_TRUE(generator);
        // The import's times: twelve a whole second, earliest first, each
        // within half a step, in thirtieths of a second.
        const int count = 12 * (clip.milliseconds / 1000);
        const float step = static_cast<float>(generator->asset().durationSeconds()) / static_cast<float>(count);
        generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter =
            MediaTime::fromSeconds(step * 0.5f, 30);
        std::vector<MediaTime> times;
        for (int i = 0; i < count; ++i) times.push_back(MediaTime::fromSeconds(step * static_cast<float>(i), 30));
        for (const Answer& answer : generate(*generator, times)) {
            ASSERT_EQ(answer.result, ImageGeneratorResult::Succeeded) << answer.error->description;
            EXPECT_EQ(testsupport::frameNumberInPicture(answer.image), clip.frameShownAt(answer.requested.seconds()));
        }
        // One pass: no packet decoded twice, and no frame held for a later
        // answer but one shared by two times.
        const AssetImageGenerator::Work work = generator->work();
        EXPECT_GT(work.packetsDecoded, 0);
        EXPECT_LE(work.packetsDecoded, int64_t(testsupport::probeMovieFacts(clip.path).frameTimes.size()));
        EXPECT_LE(work.peakBytesHeld, size_t(64 * 48 * 3 / 2));
        EXPECT_EQ(testsupport::frameNumberInPicture(media::posterImageOfMovie(clip.path, {64, 64})), 0);
    }
}

TEST(VideoPictureLimits, CamerasPicturesUpToEightKFitAndLargerOnesDoNot) {
    struct Case {
        int64_t width, height;
        bool fits;
    };
    const Case cases[] = {
        {3840, 2160, true},   {7680, 4320, true},  {8192, 4320, true},   {4320, 7680, true},
        {4320, 8192, true},   {5312, 4648, true},  {0, 0, true},         {8193, 1080, false},
        {1080, 8193, false},  {6000, 6000, false}, {7680, 4800, false},  {16000, 16000, false},
        {16384, 16384, false}, {1, 1 << 30, false}, {int64_t(1) << 40, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(media::videoPictureFits(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

TEST(AssetImageGenerator, PicturesPastEightKAreRefusedBeforeTheyAreDecoded) {
    // The header says 16384 × 16384: not one packet goes to the decoder.
    const std::string huge = testsupport::testMovie(TestMovie::HugePictures);
    auto generator = generatorFor(huge);
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->asset().firstVideoTrack()->naturalSize, (graphics::Size{16384, 16384}));
    auto image = generator->copyImageAtTime(MediaTime::zero());
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, media::kMediaErrorOperationNotSupportedForAsset);
    EXPECT_NE(image.error().description.find("16384 × 16384"), std::string::npos) << image.error().description;
    auto answers = generate(*generator, evenTimes(24, 1.0 / 12, false));
    ASSERT_EQ(answers.size(), 24u);
    for (const Answer& answer : answers) EXPECT_EQ(answer.result, ImageGeneratorResult::Failed);
    EXPECT_EQ(generator->work().packetsDecoded, 0);
    EXPECT_TRUE(media::posterImageOfMovie(huge, {640, 640}).isNull());

    // The header says 64 × 48 and the pictures from 1 s on say 8208 × 4400:
    // those before are answered, the rest refused by the size they showed.
    auto growing = generatorFor(TestMovie::GrowsPastEightK);
    ASSERT_TRUE(growing);
    EXPECT_EQ(growing->asset().firstVideoTrack()->naturalSize, (graphics::Size{64, 48}));
    growing->requestedTimeToleranceBefore = growing->requestedTimeToleranceAfter = MediaTime::fromSeconds(kFrame / 2, 600);
    answers = generate(*growing, {MediaTime::fromSeconds(0.5, 600), MediaTime::fromSeconds(1.0, 600)});
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_EQ(answers[0].result, ImageGeneratorResult::Succeeded) << answers[0].error->description;
    EXPECT_EQ(answers[0].image.pixelWidth(), 64);
    ASSERT_EQ(answers[1].result, ImageGeneratorResult::Failed);
    EXPECT_EQ(answers[1].error->code, media::kMediaErrorOperationNotSupportedForAsset);
    EXPECT_NE(answers[1].error->description.find("8208 × 4400"), std::string::npos) << answers[1].error->description;
}

TEST(AssetImageGenerator, PosterImageIsTheFirstPictureWithinTheMaximum) {
    graphics::Image poster = media::posterImageOfMovie(testsupport::testMovie(TestMovie::Rotated), {40, 40});
    ASSERT_FALSE(poster.isNull());
    EXPECT_EQ(poster.pixelWidth(), 23);
    EXPECT_EQ(poster.pixelHeight(), 40);
    EXPECT_TRUE(media::posterImageOfMovie(testsupport::testMovie(TestMovie::NotAVideo), {40, 40}).isNull());
}

}  // namespace
