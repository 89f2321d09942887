// The count a selection shows on the frame-edit menu against what Copy,
// Paste, Reverse and Delete do to the list, the run made by taps on the
// strip, its jump buttons and the menu, in both windows.

#include "MenuByTouch.h"
#include "app/core/KWPasteboardHandler.h"
#include "app/widgets/views/MKNumberBadgeView.h"

#include <sstream>

namespace editortest {
namespace {

bool isSlot(const FramePtr& frame) { return frame->type() == Frame::kTypeCaptureSlot; }

class SelectionCountTest : public testsupport::AtTabletAndPhone<MenuByTouchTest> {
protected:
    // "end" and "start" tap the strip's jump buttons, ">N" chooses Select on
    // entry N, "@N" opens the menu on entry N.
    void touch(const std::string& gestures) {
        std::istringstream words(gestures);
        for (std::string word; words >> word;) {
            if (word[0] == '>') chooseFromMenu(std::stoll(word.substr(1)), "Select");
            if (word[0] == '@') openMenuOn(std::stoll(word.substr(1)));
            if (word == "end" || word == "start") tap(word == "end" ? editor->btnForward() : editor->btnBackward());
            advance(0.5);
        }
    }
    // The count an entry of the menu shows: its badge, 1 without one, 0 dimmed.
    int64_t countOn(const std::string& title) {
        KWFrameEditMenuCollectionViewCell* cell = menuCell(title);
        if (!cell || cell->alpha() != frameeditmenu::kEnabledAlpha) return 0;
        return cell->badge()->isHidden() ? 1 : cell->badge()->value();
    }
    std::vector<FramePtr> entries() const {
        auto list = editor->project()->getFrameList();
        return {list->begin(), list->end()};
    }
    // Carries out the open menu's entry as the user does. Empty when it
    // acted on as many frames as the entry shows and the list's invariants
    // hold; otherwise what is wrong.
    std::string operate(const std::string& title) {
        const int64_t shown = countOn(title);
        const std::vector<FramePtr> before = entries();
        tap(menuCell(title));
        advance(0.5);
        if (title == "Delete") answer("Delete");
        if (title == "Paste") waitFor([&] { return entries().size() != before.size(); });
        settle();
        const std::vector<FramePtr> after = entries();
        std::string faults = listInvariantFaults(*editor->project());
        // Reverse is tried on even counts, where every frame it turns changes place.
        int64_t acted = std::abs(int64_t(after.size()) - int64_t(before.size()));
        for (size_t i = 0; title == "Reverse" && i < after.size(); ++i) {
            if (before[i] == after[i]) continue;
            if (isSlot(before[i]) || isSlot(after[i])) faults += "the capture slot moved\n";
            ++acted;
        }
        if (title == "Copy") acted = KWPasteboardHandler(editor->project()).getNumberOfFramesInPasteboard();
        if (acted != shown) faults += title + " shows " + std::to_string(shown) + ", acts on " + std::to_string(acted);
        return faults;
    }
};

TEST_P(SelectionCountTest, TheMenuCountsTheFramesEachOperationActsOn) {
    const struct {
        const char* entries;  // as projectOfPictures takes them
        const char* gestures;
        const char* counts;  // on Copy, Reverse and Delete
        const char* operation;
    } runs[] = {
        {"ABCD", "start >0 end @3", "4 4 4", "Copy"},      // forwards onto the capture slot
        {"ABCD", "start >0 end @3", "4 4 4", "Reverse"},   // and the slot stays last
        {"ABCDE", "end >4 @4", "1 0 1", "Delete"},         // the last frame, centred on the slot
        {"ABCDE", "end >3 start @1", "4 4 4", "Copy"},     // backwards to the first frame
        {"ABCDE", "start >0 @0", "1 0 1", "Copy"},         // a single frame
        {"TAXB", "start >0 end @3", "4 4 4", "Delete"},    // across cards
        {"ABCSD", "end >4 start @0", "4 4 4", "Reverse"},  // backwards across the slot
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.entries) + ": " + run.gestures + ", " + run.operation);
        open(projectOfPictures(run.entries));
        // The tablet's camera stops: its picture has no part in a count, and its frames take time.
        if (editor->captureViewController()) editor->captureViewController()->pauseCameraCapture();
        touch(run.gestures);
        EXPECT_EQ(std::to_string(countOn("Copy")) + " " + std::to_string(countOn("Reverse")) + " " +
                      std::to_string(countOn("Delete")),
                  run.counts);
        EXPECT_EQ(operate(run.operation), "");
        if (std::string(run.operation) != "Copy") continue;
        touch("start @0");
        EXPECT_EQ(operate("Paste"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SelectionCountTest, ::testing::Bool(), testsupport::tabletOrPhone);

}  // namespace
}  // namespace editortest
