#include "support/TestMovies.h"

#include "support/Process.h"
#include "support/RunFolder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The grey-band picture of frame N as an ffmpeg filter on a blank source.
std::string bandsFilter() {
    return "format=gray,geq=lum='if(lt(X,W/3),mod(trunc(N/256),16)*16+8,"
           "if(lt(X,2*W/3),mod(trunc(N/16),16)*16+8,mod(N,16)*16+8))'";
}

void runFFmpeg(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult result = runProcess(argv);
    if (result.exitCode != 0) throw std::runtime_error("ffmpeg failed: " + result.output);
}

// ffmpeg's arguments for a source of blank pictures and for a movie of
// their grey bands made from it.
std::vector<std::string> bandsInput(double seconds, int width, int height, const std::string& frameRate) {
    return {"-f", "lavfi", "-i",
            "nullsrc=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + frameRate +
                ":d=" + std::to_string(seconds)};
}

std::vector<std::string> bandsOutput(int keyframeInterval, const std::string& extraFilter,
                                     const std::vector<std::string>& extraOptions, const std::string& path) {
    std::vector<std::string> arguments = {"-vf", bandsFilter() + extraFilter + ",format=yuv420p", "-c:v", "libx264"};
    arguments.insert(arguments.end(), {"-crf", "10", "-g", std::to_string(keyframeInterval)});
    arguments.insert(arguments.end(), extraOptions.begin(), extraOptions.end());
    arguments.push_back(path);
    return arguments;
}

void makeBands(const std::string& path, double seconds, int width, int height, int frameRate, int keyframeInterval,
               const std::string& extraFilter, const std::vector<std::string>& extraOptions) {
    std::vector<std::string> arguments = bandsInput(seconds, width, height, std::to_string(frameRate)),
                             output = bandsOutput(keyframeInterval, extraFilter, extraOptions, path);
    arguments.insert(arguments.end(), output.begin(), output.end());
    runFFmpeg(arguments);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void putBigEndian(std::string& bytes, size_t at, uint64_t value, int length) {
    for (int i = length - 1; i >= 0; --i, value >>= 8) bytes[at + size_t(i)] = static_cast<char>(value & 0xff);
}

// Every QuickTime box of `type` within [begin, end), descending into the
// boxes that hold the video's description; their starts.
void findBoxes(const std::string& bytes, size_t begin, size_t end, const std::string& type,
               std::vector<size_t>& found) {
    for (size_t at = begin; at + 8 <= end;) {
        const size_t size = bigEndian32(bytes, at);
        const std::string name = bytes.substr(at + 4, 4);
        if (size < 8 || at + size > end) return;
        if (name == type) found.push_back(at);
        if (name == "moov" || name == "trak" || name == "mdia" || name == "minf" || name == "stbl")
            findBoxes(bytes, at + 8, at + size, type, found);
        if (name == "stsd") findBoxes(bytes, at + 16, at + size, type, found);
        at += size;
    }
}

// The movie's header says its pictures are `width` × `height`: the track
// header and the sample description of `entry` ("jpeg", "avc1").
void sayPictureSize(std::string& movie, const std::string& entry, int width, int height) {
    std::vector<size_t> tracks, descriptions;
    findBoxes(movie, 0, movie.size(), "tkhd", tracks);
    findBoxes(movie, 0, movie.size(), entry, descriptions);
    if (tracks.size() != 1 || descriptions.size() != 1) throw std::runtime_error("unexpected movie header");
    // Version 0 track header: the 16.16 width and height end it.
    putBigEndian(movie, tracks[0] + 84, uint64_t(width) << 16, 4);
    putBigEndian(movie, tracks[0] + 88, uint64_t(height) << 16, 4);
    putBigEndian(movie, descriptions[0] + 32, uint64_t(width), 2);
    putBigEndian(movie, descriptions[0] + 34, uint64_t(height), 2);
}

// Every picture of a 64 × 48 motion JPEG movie says it is `width` × `height`
// (its frame header); returns how many there are.
size_t sayJpegSize(std::string& movie, int width, int height) {
    const std::string frameHeader("\xff\xc0\x00\x11\x08\x00\x30\x00\x40", 9);
    size_t count = 0;
    for (size_t at = movie.find(frameHeader); at != std::string::npos; at = movie.find(frameHeader, at + 1), ++count) {
        putBigEndian(movie, at + 5, uint64_t(height), 2);
        putBigEndian(movie, at + 7, uint64_t(width), 2);
    }
    return count;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// 24 motion JPEG pictures of 640 × 480 and then 6 that say 16000 × 16000 in
// a movie of `container`, its header saying 640 × 480. A decoder refuses a
// picture too large for its data before it asks for a buffer: each of the
// large ones carries a megabyte of comment segments.
std::string makeGrowingMotionJpeg(const std::string& folder, const std::string& container) {
    const std::string pictures = folder + "/growing-" + container;
    fs::create_directories(pictures);
    runFFmpeg({"-f", "lavfi", "-i", "nullsrc=s=640x480:r=24:d=1.25", "-vf", bandsFilter() + ",format=yuvj420p", "-c:v",
               "mjpeg", "-q:v", "5", pictures + "/%02d.jpg"});
    const std::string frameHeader("\xff\xc0\x00\x11\x08\x01\xe0\x02\x80", 9);
    std::string comment("\xff\xfe\xff\xff", 4);
    comment.resize(65537, '\0');
    for (int picture = 25; picture <= 30; ++picture) {
        const std::string path = pictures + "/" + std::to_string(picture) + ".jpg";
        std::string bytes = readFile(path);
        const size_t at = bytes.find(frameHeader);
        if (at == std::string::npos) throw std::runtime_error("unexpected picture");
        putBigEndian(bytes, at + 5, 16000, 2);
        putBigEndian(bytes, at + 7, 16000, 2);
        for (int i = 0; i < 16; ++i) bytes.insert(2, comment);
        writeFile(path, bytes);
    }
    const std::string movie = folder + "/growing-motion-jpeg." + container;
    runFFmpeg({"-framerate", "24", "-i", pictures + "/%02d.jpg", "-c", "copy", movie});
    return movie;
}

std::string make(TestMovie movie, const std::string& folder) {
    const int rate = kTestMovieFrameRate;
    auto in = [&](const char* name) { return folder + "/" + name; };
    switch (movie) {
        case TestMovie::HalfSecond:
            makeBands(in("half-second.mp4"), 0.5, 128, 72, rate, 50, "", {});
            return in("half-second.mp4");
        case TestMovie::FourPointNine:
            makeBands(in("four-point-nine.mp4"), 4.9, 128, 72, rate, 50, "", {});
            return in("four-point-nine.mp4");
        case TestMovie::FiveSeconds:
            makeBands(in("five-seconds.mp4"), 5, 128, 72, rate, 50, "", {});
            return in("five-seconds.mp4");
        case TestMovie::TwentySeconds:
            makeBands(in("twenty-seconds.mp4"), 20, 128, 72, rate, 50, "", {});
            return in("twenty-seconds.mp4");
        case TestMovie::FortyFiveSeconds:
            makeBands(in("forty-five-seconds.mp4"), 45, 128, 72, rate, 50, "", {});
            return in("forty-five-seconds.mp4");
        case TestMovie::Rotated: {
            // Stored a quarter turn clockwise; the display matrix that ffmpeg
            // writes for "rotate=90" turns it back counter-clockwise.
            makeBands(in("rotated-stored.mp4"), 2, 72, 128, rate, 50, ",transpose=1", {});
            runFFmpeg(
                {"-i", in("rotated-stored.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", in("rotated.mp4")});
            return in("rotated.mp4");
        }
        case TestMovie::Truncated: {
            makeBands(in("whole.mp4"), 5, 128, 72, rate, 50, "", {"-movflags", "+faststart"});
            const auto size = fs::file_size(in("whole.mp4"));
            fs::copy_file(in("whole.mp4"), in("truncated.mp4"));
            fs::resize_file(in("truncated.mp4"), size * 3 / 4);
            return in("truncated.mp4");
        }
        case TestMovie::ColourBars: {
            // The bar of column X is trunc(4X/W); each channel picks its level.
            auto channel = [](auto level) {
                std::string value = "0";
                for (int bar = 3; bar >= 0; --bar)
                    value = "if(eq(trunc(4*X/W)," + std::to_string(bar) + ")," +
                            std::to_string(level(kColourBars[bar])) + "," + value + ")";
                return "'" + value + "'";
            };
            runFFmpeg({"-f", "lavfi", "-i", "nullsrc=s=1280x720:r=" + std::to_string(rate) + ":d=1", "-vf",
                       "format=gbrp,geq=r=" + channel([](Rgb c) { return c.r; }) +
                           ":g=" + channel([](Rgb c) { return c.g; }) + ":b=" + channel([](Rgb c) { return c.b; }) +
                           ",scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                       "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
                       "-c:v", "libx264", "-crf", "10", in("colour-bars.mp4")});
            return in("colour-bars.mp4");
        }
        case TestMovie::OneGroupOfPictures:
            makeBands(in("one-group.mp4"), 15, 64, 48, 10, 250, "", {});
            return in("one-group.mp4");
        case TestMovie::OneFrame:
            makeBands(in("one-frame.mp4"), 1.0 / 12, 128, 72, 12, 50, "", {"-frames:v", "1"});
            return in("one-frame.mp4");
        case TestMovie::TransportStream:
            makeBands(in("transport-stream.mp4"), 2, 128, 72, rate, 50, "", {"-f", "mpegts"});
            return in("transport-stream.mp4");
        case TestMovie::IndexCutOff: {
            makeBands(in("index-at-end.mp4"), 2, 128, 72, rate, 50, "", {});
            std::string bytes = readFile(in("index-at-end.mp4"));
            std::vector<size_t> index;
            findBoxes(bytes, 0, bytes.size(), "moov", index);
            if (index.size() != 1) throw std::runtime_error("no index at the end");
            writeFile(in("index-cut-off.mp4"), bytes.substr(0, index[0] + bigEndian32(bytes, index[0]) / 2));
            return in("index-cut-off.mp4");
        }
        case TestMovie::HugePictures: {
            runFFmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=24:d=2", "-vf", bandsFilter() + ",format=yuvj420p",
                       "-c:v", "mjpeg", "-q:v", "5", in("small-pictures.mov")});
            std::string bytes = readFile(in("small-pictures.mov"));
            sayPictureSize(bytes, "jpeg", 16384, 16384);
            if (sayJpegSize(bytes, 16384, 16384) != 48) throw std::runtime_error("unexpected pictures");
            writeFile(in("huge-pictures.mov"), bytes);
            return in("huge-pictures.mov");
        }
        case TestMovie::GrowsPastEightK: {
            // H.264 streams back to back; the movie's header takes the first's size.
            makeBands(in("small.h264"), 1, 64, 48, rate, 50, "", {});
            runFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=8208x4400:r=24:d=1", "-frames:v", "1", "-c:v", "libx264",
                       "-preset", "ultrafast", "-pix_fmt", "yuv420p", in("large.h264")});
            const std::string small = readFile(in("small.h264"));
            writeFile(in("joined.h264"), small + readFile(in("large.h264")) + small);
            runFFmpeg({"-framerate", std::to_string(rate), "-i", in("joined.h264"), "-c", "copy", in("growing.mp4")});
            return in("growing.mp4");
        }
        case TestMovie::MotionJpegGrowsPastEightK:
            return makeGrowingMotionJpeg(folder, "mov");
        case TestMovie::MatroskaMotionJpegGrowsPastEightK:
            return makeGrowingMotionJpeg(folder, "mkv");
        case TestMovie::NotAVideo: {
            std::ofstream(in("not-a-video.mp4")) << "This is a shopping list, not a movie.\n";
            return in("not-a-video.mp4");
        }
    }
    throw std::logic_error("unknown test movie");
}

}  // namespace

std::string testMovie(TestMovie movie) {
    static std::mutex lock;
    static RunFolder folder("tollivar-movies");
    static std::map<TestMovie, std::string> made;
    std::lock_guard guard(lock);
    auto found = made.find(movie);
    if (found != made.end()) return found->second;
    return made[movie] = make(movie, folder.path());
}

int RateClip::frameShownAt(double seconds) const {
    int frames = 30, per = 1;
    if (!rate.empty()) std::sscanf(rate.c_str(), "%d/%d", &frames, &per);
    // A time on a frame's start shows that frame, whatever the rounding.
    const int shown = static_cast<int>(std::floor(seconds * frames / per + 1e-9));
    return rate.empty() && shown < 30 ? shown - shown % 3 : shown;
}

const std::vector<RateClip>& rateClips() {
    static RunFolder folder("tollivar-rate-clips");
    static const std::vector<RateClip> clips = [] {
        std::vector<RateClip> made = {{"8", 1000, true},   {"8", 1500, false},         {"8", 2000, true},
                                      {"8", 3000, false},  {"10", 1000, false},        {"10", 1500, true},
                                      {"10", 2000, false}, {"10", 3000, true},         {"12", 1500, true},
                                      {"15", 1500, false}, {"24000/1001", 1500, true}, {"24", 1500, false},
                                      {"25", 1500, true},  {"30", 1500, false},        {"30000/1001", 1500, true},
                                      {"50", 1500, false}, {"60", 1500, true},         {"", 2000, false},
                                      {"", 1500, true}};
        // One run of ffmpeg, which takes far longer to start than to make a clip.
        std::vector<std::string> inputs, outputs;
        for (RateClip& clip : made) {
            const std::string index = std::to_string(&clip - made.data()), rate = clip.rate.empty() ? "30" : clip.rate;
            clip.path = folder.path() + "/" + index + "-" + rate.substr(0, rate.find('/')) + "fps-" +
                        std::to_string(clip.milliseconds) + "ms.mp4";
            // The changing rate keeps every third picture of its first second, at its own time.
            const std::vector<std::string> input = bandsInput(clip.milliseconds / 1000.0, 64, 48, rate),
                                           output = bandsOutput(
                                               12, clip.rate.empty() ? ",select='gte(n,30)+not(mod(n,3))'" : "",
                                               {"-map", index + ":v", "-fps_mode", "passthrough", "-threads", "1",
                                                "-bf", clip.bFrames ? "3" : "0"},
                                               clip.path);
            inputs.insert(inputs.end(), input.begin(), input.end());
            outputs.insert(outputs.end(), output.begin(), output.end());
        }
        inputs.insert(inputs.end(), outputs.begin(), outputs.end());
        runFFmpeg(inputs);
        return made;
    }();
    return clips;
}

}  // namespace testsupport
