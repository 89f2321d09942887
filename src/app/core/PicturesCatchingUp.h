#pragma once

// Work that brings a project's stored frame pictures back in step with what
// they are made from, after a save was cut short: done one small step per
// turn of the main run loop, so that the window keeps answering and a quit
// never waits for it. Whatever makes an output from those pictures waits
// until it has ended (whenEnded). Main thread only.

#include <functional>
#include <string>

namespace picturescatchingup {

// Does one step of the work; false once nothing is left.
using Step = std::function<bool()>;

// Runs the steps of the work on the project in `folder`, the first on the
// next turn of the main run loop; nothing when work on that folder is under
// way already.
void start(const std::string& folder, Step step);
bool isUnderWay(const std::string& folder);
// Runs what is left of the folder's work now, to its end.
void finish(const std::string& folder);
// Runs `then` once the folder's work has ended: at once when none is under
// way, else on the main run loop after its last step.
void whenEnded(const std::string& folder, std::function<void()> then);

}  // namespace picturescatchingup
