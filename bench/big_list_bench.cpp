// A project's frame list past its fixed read bound (some 125,000 frames):
// - a shutter press's store and save (the picture's three files written,
//   the frame listed, the list and metadata saved) in a project of 150,000
//   frames against the same press in one of 75,000;
// - opening a project of 150,000 frames (metadata and frame list read,
//   checked and made frames) against one of 75,000.
// Both must cost in proportion to the list they write or read: twice the
// frames, at most 2.5 times the time.

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "LinkedProject.h"
#include "app/core/KWImageProducer.h"
#include "app/core/KWProjects.h"
#include "app/core/ProjectModel.h"
#include "platform/foundation/Memory.h"
#include "platform/graphics/Image.h"
#include "support/RunFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 7;
constexpr int kFrames = 150000;
constexpr int kHalfFrames = 75000;
constexpr double kTarget = 2.5;

// One project of `frames` frames, kept open for presses and opened afresh
// for each opening.
struct BigProject {
    const graphics::Image& picture;
    int frames;
    std::string folder;
    ProjectModelPtr open;

    BigProject(const graphics::Image& picture, int frames)
        : picture(picture), frames(frames), folder(bench::makeLinkedProject(picture, frames, frames / 2)) {}

    // Writes out what earlier runs left to write, so that no run pays for
    // the one before it.
    static void settle() { ::sync(); }

    // Opened once, before the first press, as the editor has it open.
    void prepareToPress() {
        if (!open) {
            open = ProjectModel::create(folder);
            (void)open->getFrameList();
        }
        settle();
    }

    bool press() {
        KWImageProducer producer(open);
        const int64_t before = open->getFrameList()->count();
        const ProjectDataWrapper::StoredPicture stored = open->storeCapturedPicture(picture, producer);
        return stored.frame && !stored.error && open->getFrameList()->count() == before + 1;
    }

    // The project opened last, closed before the next opening is timed.
    ProjectModelPtr opened;

    void prepareToOpen() {
        opened.reset();
        settle();
    }

    bool opening() {
        opened = ProjectModel::create(folder);
        auto list = opened->getFrameList();
        return list && list->count() > frames && opened->getMetaData();
    }
};

}  // namespace

int main() {
    static const testsupport::RunFolder scratch("big-list-bench");
    bench::useApplicationFoldersBelow(scratch.path());
    foundation::memory::returnLargeBlocksToTheSystem();  // as the application starts
    const graphics::Image picture(bench::backdropPicture(1280, 720));
    BigProject many(picture, kFrames), half(picture, kHalfFrames);
    const uintmax_t listBytes = fs::file_size(many.folder + "/frames.meta");
    std::printf("a project of %d frames (frames.meta %.1f MB) against one of %d\n", kFrames, double(listBytes) / 1e6,
                kHalfFrames);

    const auto press = bench::compare(kRuns, bench::timed([&] { return many.press(); }, [&] { many.prepareToPress(); }),
                                      bench::timed([&] { return half.press(); }, [&] { half.prepareToPress(); }));
    // The opened projects let go of their lists before the openings are timed.
    many.open.reset();
    half.open.reset();
    const auto opening =
        bench::compare(kRuns, bench::timed([&] { return many.opening(); }, [&] { many.prepareToOpen(); }),
                       bench::timed([&] { return half.opening(); }, [&] { half.prepareToOpen(); }));
    bool met = bench::report("big_press", press, bench::Target::atMost(kTarget));
    met &= bench::report("big_open", opening, bench::Target::atMost(kTarget));
    KWProjects::getInstance().resetForTesting();
    return met ? 0 : 1;
}
