// Video frame import of a short clip, as the editor imports it: a 15 s
// 1920×1080 H.264 clip at 10 frames a second in one group of pictures
// (x264's default keyframe interval of 250 frames) becomes a hundred evenly
// spaced frames, each stored as its three pictures, durably. Against
// `ffmpeg -i clip -vf fps=12 -q:v 2 out%05d.jpg`, a JPEG for every twelfth
// of a second from one pass over the clip, its files synced as ours are;
// each run in turn with ours.

#include "BenchSupport.h"
#include "MovieColours.h"
#include "app/capture/KWImportVideoController.h"
#include "app/capture/RezezavazUvodidVideoImportProcessor.h"
#include "app/core/KWProjects.h"
#include "app/core/ProjectModel.h"
#include "platform/foundation/RunLoop.h"
#include "support/RunFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kSeconds = 15;
constexpr int kRuns = 5;
constexpr double kTarget = 1.0;

// One import into a new project; whether every frame came.
bool importClip(const std::string& clip) {
    const int64_t frames = KWImportVideoController::numberOfFramesForDuration(kSeconds);
    auto processor = RezezavazUvodidVideoImportProcessor::create(ProjectModel::create());
    bool done = false;
    size_t imported = 0;
    processor->importVideoAtURL(clip, frames, [&](const std::vector<FramePtr>& made) {
        imported = made.size();
        done = true;
    });
    foundation::RunLoop::main().runUntil([&] { return done; }, 600);
    return done && imported == size_t(frames);
}

// ffmpeg's pictures, written and synced.
bool ffmpegPictures(const std::string& clip, const fs::path& folder) {
    if (!bench::runCommand({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", clip, "-vf", "fps=12", "-q:v", "2",
                            (folder / "out%05d.jpg").string()}))
        return false;
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
    return !written.empty() && bench::syncFiles(written);
}

}  // namespace

int main() {
    static const testsupport::RunFolder scratch("tollivar-video-import-bench");
    const fs::path root = scratch.path();
    bench::useApplicationFoldersBelow(root / "app");
    const std::string clip = (root / "clip.mp4").string();
    std::vector<std::string> make = {"ffmpeg", "-v",    "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=s=1920x1080:r=10:d=" + std::to_string(int(kSeconds)),
                                     "-vf",    bench::colourConversion(1920, 1080), "-c:v", "libx264"};
    for (const std::string& tag : bench::colourTags(1920, 1080)) make.push_back(tag);
    make.push_back(clip);
    if (!bench::runCommand(make)) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }

    const fs::path pictures = root / "ffmpeg";
    const auto times = bench::compare(
        kRuns, bench::timed([&] { return importClip(clip); }),
        bench::timed([&] { return ffmpegPictures(clip, pictures); }, [&] { bench::freshFolder(pictures); }));
    std::printf("video import, 15 s 1920x1080 H.264 at 10 fps in one group of pictures -> 100 stored frames\n");
    const bool met = bench::report("video_import_short", times, bench::Target::atMost(kTarget));
    KWProjects::getInstance().resetForTesting();
    return met ? 0 : 1;
}
