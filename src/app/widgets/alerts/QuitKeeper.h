#pragma once

// Keeps what a screen holds only until the user confirms it (strokes before
// Back, a text before Done) when the application quits: Ctrl+Q, the window's
// close and SIGTERM or SIGINT alike. The screen's `keep` runs first thing in
// the quit and keeps the work as the screen's own confirming does, with the
// same checks. When it could not, a quit the user asked for is held by an
// alert that says why, with Cancel (back to the work) and "Quit Anyway"; a
// second quit while that alert is up is the user's answer, and the quit goes
// on. A quit no one can be asked about (a signal) goes on, with the reason
// on standard error.
//
//     quitKeeper_ = QuitKeeper([weak = foundation::weakFrom(this)] {
//         auto self = weak.lock();
//         return self ? self->keepAtQuit() : std::nullopt;
//     });
//
// The keeper goes with this object. Main thread only.

#include "platform/ui/host/Application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QuitKeeper {
public:
    // The button of a held quit that quits all the same.
    static constexpr const char* kQuitAnywayButton = "Quit Anyway";

    // Why the work was not kept, in the words its screen tells the user.
    struct Unkept {
        std::string title;
        std::string message;
    };
    // Keeps the work; none when it is kept or there was nothing to keep.
    using Keep = std::function<std::optional<Unkept>()>;

    QuitKeeper() = default;
    explicit QuitKeeper(Keep keep);

private:
    struct Hold;
    std::shared_ptr<Hold> hold_;
    ui::Application::TerminationKeeperHandle handle_;
};
