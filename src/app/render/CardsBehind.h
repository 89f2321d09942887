#pragma once

// The cards whose pictures are behind their texts. A quit keeps a typed
// text first and draws its card after, for a picture can be drawn again from
// its text and a text cannot come back: a kill between the two (a desktop
// session's end sends one soon after the SIGTERM) leaves the text kept and
// the pictures as they were. The cards are named in "cards.behind" (a note
// of picturereplacement's kind) before their texts are saved, and taken off
// once their pictures are drawn; the project's next opening draws those
// still named. A project swept, archived, imported or duplicated keeps the
// note with the pictures it names, so a copy catches up at its opening too.
//
// Main thread.

#include "app/core/Frame.h"
#include "app/core/ProjectModel.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <vector>

namespace cardsbehind {

inline constexpr const char* kNoteFileName = "cards.behind";

// Names `cards`, saves their texts with `saveTexts`, then draws the cards as
// their texts stand (ThemeCard::storeDrawnNow) and takes those drawn off the
// note. Returns the save's failure, after which nothing is drawn. A note or
// a drawing that fails does not stop the quit: it is told on standard error,
// and the next opening draws a card still named.
foundation::Status keepTextsThenDraw(const std::shared_ptr<ProjectModel>& project, const std::vector<FramePtr>& cards,
                                     const std::function<foundation::Status()>& saveTexts);

// The same in two steps, for a card drawn while the user waits (Done): names
// `cards` and saves their texts, returning the save's failure; and, once a
// card's pictures are drawn, takes it off the note.
foundation::Status keepTexts(const std::shared_ptr<ProjectModel>& project, const std::vector<FramePtr>& cards,
                             const std::function<foundation::Status()>& saveTexts);
foundation::Status takeDrawn(ProjectModel& project, const std::string& frameID);

// At the project's opening, with its list read: draws each listed card the
// note names and writes the note once, naming only the cards that could not
// be drawn; frames no longer listed, and frames that are no card, leave it.
// Nothing is read but the note's folder entry when there is none. The movie
// is to be made again when a picture changed. Returns the first failure.
foundation::Status catchUp(const std::shared_ptr<ProjectModel>& project);

}  // namespace cardsbehind
