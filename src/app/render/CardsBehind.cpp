#include "app/render/CardsBehind.h"

#include "app/core/PictureReplacement.h"
#include "app/render/ThemeCard.h"

#include <cstdio>
#include <set>
#include <string>

namespace cardsbehind {

namespace {

using FrameIDs = std::set<std::string>;

bool isCard(const Frame& frame) {
    return frame.type() == Frame::kTypeTitleCard || frame.type() == Frame::kTypeCreditsCard ||
           frame.type() == Frame::kTypeThemeTextCard;
}

// Draws `cards` and writes the note once, as `left` less the cards drawn,
// unless that is what it names already (`noted`). Counts the cards drawn.
foundation::Status drawNoted(const std::shared_ptr<ProjectModel>& project, const std::vector<FramePtr>& cards,
                             const FrameIDs& noted, FrameIDs left, size_t& drawnCards) {
    foundation::Status failed = foundation::Status::success();
    for (const FramePtr& card : cards) {
        if (foundation::Status drawn = ThemeCard::storeDrawnNow(project, *card); !drawn) {
            if (failed) failed = drawn;
            continue;
        }
        left.erase(card->frameID());
        ++drawnCards;
    }
    if (left != noted)
        if (foundation::Status written = picturereplacement::replaceNote(*project, kNoteFileName, left);
            !written && failed)
            failed = written;
    return failed;
}

}  // namespace

namespace {

// Names `cards` and saves their texts; returns what the note names then.
foundation::Result<FrameIDs> nameThenSave(const std::shared_ptr<ProjectModel>& project,
                                          const std::vector<FramePtr>& cards,
                                          const std::function<foundation::Status()>& saveTexts) {
    // Read when there is one; nothing is written for cards named already.
    FrameIDs noted = picturereplacement::notedFrameIDs(*project, kNoteFileName), naming = noted;
    for (const FramePtr& card : cards) naming.insert(card->frameID());
    if (naming != noted) {
        // Without the note the text is still worth more than its picture.
        if (foundation::Status written = picturereplacement::replaceNote(*project, kNoteFileName, naming); written)
            noted = naming;
        else
            std::fprintf(stderr, "tollivar: a card's picture may stay behind its text: %s\n",
                         written.error().description.c_str());
    }
    if (foundation::Status saved = saveTexts(); !saved) return saved.error();
    return noted;
}

}  // namespace

foundation::Status keepTexts(const std::shared_ptr<ProjectModel>& project, const std::vector<FramePtr>& cards,
                             const std::function<foundation::Status()>& saveTexts) {
    const auto noted = nameThenSave(project, cards, saveTexts);
    return noted ? foundation::Status::success() : foundation::Status(noted.error());
}

foundation::Status takeDrawn(ProjectModel& project, const std::string& frameID) {
    return picturereplacement::takeFromNote(project, kNoteFileName, frameID);
}

foundation::Status keepTextsThenDraw(const std::shared_ptr<ProjectModel>& project, const std::vector<FramePtr>& cards,
                                     const std::function<foundation::Status()>& saveTexts) {
    const auto named = nameThenSave(project, cards, saveTexts);
    if (!named) return named.error();
    const FrameIDs& noted = *named;
    size_t drawnCards = 0;
    if (foundation::Status drawn = drawNoted(project, cards, noted, noted, drawnCards); !drawn)
        std::fprintf(stderr, "tollivar: a card keeps its earlier picture until the project opens again: %s\n",
                     drawn.error().description.c_str());
    return foundation::Status::success();
}

foundation::Status catchUp(const std::shared_ptr<ProjectModel>& project) {
    const auto list = project ? project->getFrameList() : nullptr;
    if (!list) return foundation::Status::success();
    const FrameIDs noted = picturereplacement::notedFrameIDs(*project, kNoteFileName);
    if (noted.empty()) return foundation::Status::success();
    std::vector<FramePtr> cards;
    FrameIDs behind;
    for (const FramePtr& frame : *list)
        if (isCard(*frame) && noted.contains(frame->frameID()) && behind.insert(frame->frameID()).second)
            cards.push_back(frame);
    size_t drawnCards = 0;
    foundation::Status failed = drawNoted(project, cards, noted, behind, drawnCards);
    // The movie is made again from the pictures as they are now.
    if (drawnCards == 0) return failed;
    if (auto meta = project->getMetaData()) {
        meta->set(projectkeys::kNeedsRendering, true);
        if (foundation::Status saved = project->saveMetaDataToDisk(); !saved && failed) failed = saved;
    }
    return failed;
}

}  // namespace cardsbehind
