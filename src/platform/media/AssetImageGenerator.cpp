#include "platform/media/AssetImageGenerator.h"

#include "platform/media/VideoFrameDecoder.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace media {

using detail::DecodedFramePtr;

struct AssetImageGenerator::Settings {
    bool appliesTransform = false;
    graphics::Size maximumSize;
    double toleranceBefore = std::numeric_limits<double>::infinity();
    double toleranceAfter = std::numeric_limits<double>::infinity();
};

namespace {

struct Outcome {
    ImageGeneratorResult result = ImageGeneratorResult::Failed;
    graphics::Image image;
    MediaTime actualTime = MediaTime::invalid();
    std::optional<foundation::Error> error;
    // A frame found ahead of its turn, turned into the picture when the
    // answer is due (decoded frames are a third of the picture's size).
    DecodedFramePtr frame;
    size_t heldBytes = 0;
};

// A requested time and the window its frame may come from, in seconds. A
// frame is shown from its own time until the next frame's, so the nearest
// frame in the window is the one shown at `target`, the time in the window
// nearest the requested one.
struct Window {
    MediaTime requested;
    double time = 0, earliest = 0, latest = 0, target = 0;
    // Whether a frame shown from `start` until `end` shows within the window.
    bool admits(double start, double end) const { return earliest <= latest && start <= latest && end > earliest; }
};

// Decoded pictures kept for requests answered ahead of their turn.
constexpr size_t kAheadBudgetBytes = 256u << 20;

Outcome failure(foundation::Error error) {
    Outcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

// The decoder and what it last decoded, carried from batch to batch so that
// requests that go forward in time keep decoding where the last one ended.
class AssetImageGenerator::Engine {
public:
    // Read from any thread.
    std::atomic<int64_t> packetsDecoded_{0};
    std::atomic<size_t> peakBytesHeld_{0};

    explicit Engine(const Asset& asset) : asset_(asset) {
        if (auto track = asset.firstVideoTrack()) transform_ = track->preferredTransform;
    }

    void run(const std::vector<MediaTime>& times, const Settings& settings, const std::function<bool()>& cancelled,
             const std::function<void(size_t, Outcome)>& deliver) {
        settings_ = settings;
        windows_.clear();
        for (const MediaTime& time : times) {
            Window window;
            window.requested = time;
            window.time = time.seconds();
            window.earliest = window.time - settings.toleranceBefore;
            window.latest = window.time + settings.toleranceAfter;
            window.target = std::min(std::max(window.time, window.earliest), window.latest);
            windows_.push_back(window);
        }
        byTarget_.resize(windows_.size());
        std::iota(byTarget_.begin(), byTarget_.end(), size_t(0));
        std::stable_sort(byTarget_.begin(), byTarget_.end(),
                         [&](size_t a, size_t b) { return windows_[a].target < windows_[b].target; });
        outcomes_.assign(times.size(), std::nullopt);
        aheadBytes_ = 0;
        // Frames already handed to the decoder were turned down for the
        // last batch's times: past one of them this batch starts afresh.
        if (last_ && decoder_ && decoder_->latestFrameTurnedDown() > last_->seconds) last_.reset();

        for (size_t next = 0; next < times.size(); ++next) {
            if (!cancelled() && !outcomes_[next]) resolve(next, cancelled);
            if (cancelled()) {
                for (size_t rest = next; rest < times.size(); ++rest) {
                    Outcome outcome;
                    outcome.result = ImageGeneratorResult::Cancelled;
                    deliver(rest, std::move(outcome));
                }
                return;
            }
            Outcome outcome = outcomes_[next] ? std::move(*outcomes_[next]) : Outcome{};
            outcomes_[next].reset();
            aheadBytes_ -= std::min(aheadBytes_, outcome.heldBytes);
            if (outcome.frame) {
                auto image = pictureOf(*outcome.frame);
                if (image)
                    outcome.image = std::move(*image);
                else
                    outcome = failure(image.error());
                outcome.frame.reset();
            }
            deliver(next, std::move(outcome));
        }
    }

private:
    struct Tracked {
        size_t index;
        bool dropped = false;
    };

    static size_t bytesOf(const AVFrame& frame) {
        const int size =
            av_image_get_buffer_size(static_cast<AVPixelFormat>(frame.format), frame.width, frame.height, 1);
        return size > 0 ? static_cast<size_t>(size) : static_cast<size_t>(frame.width) * frame.height * 4;
    }

    foundation::Status ensureDecoder() {
        if (decoder_) return {};
        auto opened = detail::VideoFrameDecoder::open(asset_.path());
        if (!opened) return opened.error();
        decoder_ = std::move(*opened);
        return {};
    }

    // Answers request `index`, and on the way every other open request whose
    // frame the same pass decodes, as far as the budget allows. A frame's
    // span ends where the next decoded frame begins (the frames between were
    // left undecoded because no open request falls in them), so each frame
    // waits in `last_` until the next one comes.
    void resolve(size_t index, const std::function<bool()>& cancelled) {
        if (auto status = ensureDecoder(); !status) {
            outcomes_[index] = failure(status.error());
            return;
        }
        const Window& wanted = windows_[index];
        // Reordering can put frames shown before a keyframe after it in the
        // file: start a little before the target so none is missed.
        const double margin = (decoder_->reorderDelay() + 2) * decoder_->frameDuration();
        const double start = std::max(0.0, wanted.target - margin);
        // Going on beats a seek unless the seek skips packets not read yet:
        // those read since are decoded once, whatever comes.
        const double reached = std::max(last_ ? last_->seconds : 0.0, decoder_->latestPacketRead().value_or(0.0));
        const bool continues = last_ && !atEnd_ && last_->seconds <= wanted.target &&
                               decoder_->keyframeAtOrBefore(start) <= reached + 1e-9;
        if (!continues) {
            if (auto status = decoder_->seek(start); !status) {
                outcomes_[index] = failure(status.error());
                last_.reset();
                return;
            }
            last_.reset();
            atEnd_ = false;
        }

        std::vector<Tracked> tracked;
        auto chooseTracked = [&](double firstSeconds) {
            // A request can be answered in this pass when its target is at
            // or after the pass's first frame: the frame shown then is read.
            tracked.push_back({index, false});
            for (size_t other = 0; other < windows_.size(); ++other)
                if (other != index && !outcomes_[other] && firstSeconds <= windows_[other].target)
                    tracked.push_back({other, false});
        };
        if (last_) chooseTracked(last_->seconds);

        while (!outcomes_[index]) {
            if (cancelled()) return;
            auto decoded = decoder_->next(wanted_);
            packetsDecoded_ = decoder_->packetsSent();
            if (!decoded) {
                outcomes_[index] = failure(decoded.error());
                last_.reset();
                return;
            }
            const DecodedFramePtr& frame = *decoded;
            if (!frame) {
                atEnd_ = true;
                if (!last_) {
                    Tracked entry{index, false};
                    settle(entry, nullptr, true);
                    return;
                }
                // The last frame is shown for its own length.
                closeLast(tracked, last_->seconds + last_->durationSeconds, true, index);
                return;
            }
            if (last_)
                closeLast(tracked, frame->seconds, false, index);
            else
                chooseTracked(frame->seconds);
            last_ = frame;
        }
    }

    // Whether a frame may be the one chosen for an open request, seen from
    // the frames read around it: it is shown until the next one's time and
    // answers the requests whose target lies in that span; a frame with none
    // read before it also those before it whose window admits it. Where a
    // neighbour is not known yet, the frame is kept.
    bool wanted(double seconds, const detail::FrameNeighbours& around) const {
        const double low = around.before ? seconds : -std::numeric_limits<double>::infinity();
        const double high = around.after.value_or(std::numeric_limits<double>::infinity());
        auto first = std::lower_bound(byTarget_.begin(), byTarget_.end(), low,
                                      [&](size_t index, double time) { return windows_[index].target < time; });
        for (auto request = first; request != byTarget_.end() && windows_[*request].target < high; ++request) {
            const Window& window = windows_[*request];
            if (outcomes_[*request]) continue;
            if (window.target >= seconds || window.admits(seconds, high)) return true;
        }
        return false;
    }

    // The frame in `last_` is shown until `end`: it answers every tracked
    // request whose target comes before then (at the end of the track,
    // every one left) when their window admits it, and fails them otherwise.
    void closeLast(std::vector<Tracked>& tracked, double end, bool atEnd, size_t wanted) {
        for (Tracked& entry : tracked) {
            if (entry.dropped || outcomes_[entry.index]) continue;
            const Window& window = windows_[entry.index];
            if (!atEnd && window.target >= end) continue;
            settle(entry, window.admits(last_->seconds, end) ? last_ : nullptr, entry.index == wanted);
        }
        std::erase_if(tracked,
                      [&](const Tracked& entry) { return entry.dropped || outcomes_[entry.index].has_value(); });
    }

    // Answers a tracked request with its frame (a failure without one). A
    // request answered ahead of its turn only while the budget lasts; past
    // it, it waits for a pass of its own.
    void settle(Tracked& entry, const DecodedFramePtr& frame, bool isWanted) {
        const Window& window = windows_[entry.index];
        if (!frame) {
            outcomes_[entry.index] = failure(
                foundation::Error(kMediaErrorDomain, kMediaErrorNoFrameNearTime,
                                  "No video picture near " + std::to_string(window.time) + " s in " + asset_.path()));
            return;
        }
        Outcome outcome;
        if (!isWanted) {
            const size_t bytes = bytesOf(*frame->frame);
            if (aheadBytes_ + bytes > kAheadBudgetBytes) {
                entry.dropped = true;
                return;
            }
            aheadBytes_ += bytes;
            peakBytesHeld_ = std::max(peakBytesHeld_.load(), aheadBytes_);
            outcome.heldBytes = bytes;
        }
        outcome.result = ImageGeneratorResult::Succeeded;
        outcome.frame = frame;
        outcome.actualTime = MediaTime::fromSeconds(frame->seconds, 600);
        outcomes_[entry.index] = std::move(outcome);
    }

    foundation::Result<graphics::Image> pictureOf(const detail::DecodedFrame& decoded) {
        const AVFrame& frame = *decoded.frame;
        graphics::ImageOrientation orientation =
            settings_.appliesTransform ? orientationForTransform(transform_) : graphics::ImageOrientation::Up;
        const bool swaps = graphics::orientationSwapsAxes(orientation);
        double width = swaps ? frame.height : frame.width;
        double height = swaps ? frame.width : frame.height;
        double scale = 1.0;
        if (settings_.maximumSize.width > 0) scale = std::min(scale, settings_.maximumSize.width / width);
        if (settings_.maximumSize.height > 0) scale = std::min(scale, settings_.maximumSize.height / height);
        int outWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
        int outHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
        if (swaps) std::swap(outWidth, outHeight);
        return decoder_->picture(frame, outWidth, outHeight, orientation);
    }

    Asset asset_;
    graphics::AffineTransform transform_;
    Settings settings_;
    std::unique_ptr<detail::VideoFrameDecoder> decoder_;
    DecodedFramePtr last_;
    bool atEnd_ = false;
    std::vector<Window> windows_;
    std::vector<size_t> byTarget_;  // indices of windows_ by their target
    const detail::FrameWanted wanted_ = [this](double seconds, const detail::FrameNeighbours& around) {
        return wanted(seconds, around);
    };
    std::vector<std::optional<Outcome>> outcomes_;
    size_t aheadBytes_ = 0;
};

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::create(Asset asset) {
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

AssetImageGenerator::AssetImageGenerator(Asset asset)
    : asset_(std::move(asset)),
      queue_("media.imagegenerator"),
      engine_(std::make_unique<Engine>(asset_)),
      generation_(std::make_shared<std::atomic<uint64_t>>(0)) {}

AssetImageGenerator::~AssetImageGenerator() { cancelAllImageGeneration(); }

AssetImageGenerator::Settings AssetImageGenerator::currentSettings() const {
    Settings settings;
    settings.appliesTransform = appliesPreferredTrackTransform;
    settings.maximumSize = maximumSize;
    settings.toleranceBefore = requestedTimeToleranceBefore.seconds();
    settings.toleranceAfter = requestedTimeToleranceAfter.seconds();
    return settings;
}

void AssetImageGenerator::generateImagesAsynchronously(std::vector<MediaTime> requestedTimes,
                                                       CompletionHandler handler) {
    Settings settings = currentSettings();
    const uint64_t generation = generation_->load();
    // The task keeps the generator alive until its batch is answered.
    auto self = shared_from_this();
    queue_.async([self, settings, generation, times = std::move(requestedTimes), handler = std::move(handler)] {
        std::lock_guard guard(self->engineMutex_);
        auto cancelled = [&] { return self->generation_->load() != generation; };
        self->engine_->run(times, settings, cancelled, [&](size_t index, Outcome outcome) {
            if (handler) handler(times[index], outcome.image, outcome.actualTime, outcome.result, outcome.error);
        });
    });
}

void AssetImageGenerator::cancelAllImageGeneration() { generation_->fetch_add(1); }

AssetImageGenerator::Work AssetImageGenerator::work() const {
    return {engine_->packetsDecoded_.load(), engine_->peakBytesHeld_.load()};
}

foundation::Result<graphics::Image> AssetImageGenerator::copyImageAtTime(MediaTime requestedTime,
                                                                         MediaTime* actualTime) {
    std::lock_guard guard(engineMutex_);
    std::optional<Outcome> answer;
    engine_->run(
        {requestedTime}, currentSettings(), [] { return false; },
        [&](size_t, Outcome outcome) { answer = std::move(outcome); });
    if (!answer || answer->result != ImageGeneratorResult::Succeeded)
        return answer && answer->error ? *answer->error
                                       : foundation::Error(kMediaErrorDomain, kMediaErrorUnknown, "No picture");
    if (actualTime) *actualTime = answer->actualTime;
    return std::move(answer->image);
}

graphics::Image posterImageOfMovie(const std::string& path, graphics::Size maximumSize) {
    auto asset = Asset::open(path);
    if (!asset || !asset->firstVideoTrack()) return {};
    auto generator = AssetImageGenerator::create(std::move(*asset));
    generator->appliesPreferredTrackTransform = true;
    generator->maximumSize = maximumSize;
    auto image = generator->copyImageAtTime(MediaTime::zero());
    return image ? *image : graphics::Image();
}

}  // namespace media
