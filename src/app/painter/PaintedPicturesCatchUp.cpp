#include "app/painter/PaintedPicturesCatchUp.h"

#include "app/core/PictureReplacement.h"
#include "app/core/PicturesCatchingUp.h"
#include "app/core/ProjectModel.h"
#include "app/painter/PainterFrameSave.h"
#include "app/painter/PainterLayerManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <filesystem>
#include <set>
#include <vector>

namespace {

// Whether the frame has a painting its picture can be behind: a list of
// layers, or strokes (a first painting stopped before its list). Two looks
// at the folder's entries; nothing is read.
bool hasStrokesOrLayers(ProjectModel& project, const std::string& frameID) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto list = project.pathForFile(PainterLayerManager::layersFileName(frameID));
    if (list && fs::exists(fs::symlink_status(*list, error))) return true;
    const auto strokes = project.pathForFile(painterfiles::strokesFileName(frameID));
    if (!strokes) return false;
    const fs::file_status status = fs::status(*strokes, error);
    // An empty stroke file holds no strokes; one that is no regular file is
    // left for the painter to tell of.
    return fs::exists(status) && (!fs::is_regular_file(status) || fs::file_size(*strokes, error) != 0);
}

// The frame's picture made from its painting as its files are, what the
// painter's Back from the frame would show; then the frame leaves the note
// and the strip is told. False when the painting cannot all be read: the
// frame stays noted for Back, which tells of it.
foundation::Result<bool> catchUpFrame(ProjectModel& project, const std::string& frameID) {
    (void)PainterLayerManager::takeInUnlistedLayers(frameID, project);
    const auto picture = PainterLayerManager::flattenStoredPainting(frameID, project);
    if (!picture) return false;
    if (auto stored = painterfiles::storePaintedPicture(project, frameID, *picture); !stored) return stored.error();
    if (auto taken = picturereplacement::takeFromNote(project, painterfiles::kPicturesBehindFileName, frameID); !taken)
        return taken.error();
    foundation::NotificationCenter::defaultCenter().post(kPaintedPictureCaughtUpNotification, &project,
                                                         {{kCaughtUpFrameIDKey, frameID}});
    return true;
}

// The movie is made again from the pictures as they are now.
foundation::Status markNeedsRendering(ProjectModel& project) {
    auto meta = project.getMetaData();
    if (!meta) return foundation::Status::success();
    meta->set(projectkeys::kNeedsRendering, true);
    return project.saveMetaDataToDisk();
}

class CatchUp {
public:
    CatchUp(std::shared_ptr<ProjectModel> project, std::vector<std::string> frames)
        : project_(std::move(project)), frames_(std::move(frames)) {}

    // One frame still behind; true while more are left.
    bool step() {
        // A project deleted meanwhile has nothing left to catch up.
        std::error_code error;
        const auto folder = project_->getProjectPath();
        if (!folder || !std::filesystem::is_directory(*folder, error)) return false;
        while (next_ < frames_.size()) {
            const std::string& id = frames_[next_++];
            // Back from the frame may have brought its picture in meanwhile.
            if (!painterfiles::isPictureBehind(*project_, id)) continue;
            const auto caughtUp = catchUpFrame(*project_, id);
            if (!caughtUp) fail(caughtUp.error());
            if (caughtUp && *caughtUp && !needsRendering_) {
                needsRendering_ = true;
                if (auto marked = markNeedsRendering(*project_); !marked) fail(marked.error());
            }
            break;
        }
        return next_ < frames_.size();
    }

    void fail(const foundation::Error& error) {
        if (failed_) failed_ = error;
    }
    const foundation::Status& failed() const { return failed_; }

private:
    std::shared_ptr<ProjectModel> project_;
    const std::vector<std::string> frames_;
    size_t next_ = 0;
    bool needsRendering_ = false;
    foundation::Status failed_ = foundation::Status::success();
};

// The project's catch-up, under way; none when nothing is behind or one is
// under way already.
std::shared_ptr<CatchUp> beginCatchUp(const std::shared_ptr<ProjectModel>& project) {
    const auto folder = project ? project->getProjectPath() : std::nullopt;
    if (!folder || picturescatchingup::isUnderWay(*folder)) return nullptr;
    const auto list = project->getFrameList();
    if (!list) return nullptr;
    const std::set<std::string> noted =
        picturereplacement::notedFrameIDs(*project, painterfiles::kPicturesBehindFileName);
    if (noted.empty()) return nullptr;
    // In the order of the movie; a frame no longer listed shows nowhere (its
    // files are swept), and one without strokes or layers shows no painting.
    std::vector<std::string> frames;
    std::set<std::string> behind;
    for (const FramePtr& frame : *list) {
        const std::string& id = frame->frameID();
        if (noted.contains(id) && !behind.contains(id) && hasStrokesOrLayers(*project, id)) {
            frames.push_back(id);
            behind.insert(id);
        }
    }
    auto catchUp = std::make_shared<CatchUp>(project, std::move(frames));
    if (behind.size() != noted.size())
        if (auto written = picturereplacement::replaceNote(*project, painterfiles::kPicturesBehindFileName, behind);
            !written)
            catchUp->fail(written.error());
    if (behind.empty()) return catchUp;
    picturescatchingup::start(*folder, [catchUp] { return catchUp->step(); });
    return catchUp;
}

}  // namespace

void startCatchingUpPaintedPictures(const std::shared_ptr<ProjectModel>& project) { (void)beginCatchUp(project); }

foundation::Status catchUpPaintedPictures(const std::shared_ptr<ProjectModel>& project) {
    const auto catchUp = beginCatchUp(project);
    if (const auto folder = project ? project->getProjectPath() : std::nullopt) picturescatchingup::finish(*folder);
    return catchUp ? catchUp->failed() : foundation::Status::success();
}

void catchUpPaintedPicture(ProjectModel& project, const std::string& frameID) {
    if (!painterfiles::isPictureBehind(project, frameID) || !hasStrokesOrLayers(project, frameID)) return;
    if (const auto caughtUp = catchUpFrame(project, frameID); caughtUp && *caughtUp) (void)markNeedsRendering(project);
}
