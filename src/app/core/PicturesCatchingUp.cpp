#include "app/core/PicturesCatchingUp.h"

#include "platform/foundation/RunLoop.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace picturescatchingup {

namespace {

struct Work {
    Step step;
    std::vector<std::function<void()>> waiting;
    // The next step's turn; invalid while a step runs, and for good once the
    // run loop it was on is gone (a test's fresh loop), which ends the work.
    foundation::TimerHandle next;
    bool stepping = false;
};

std::map<std::string, std::shared_ptr<Work>>& underWay() {
    static std::map<std::string, std::shared_ptr<Work>> works;
    return works;
}

// The folder's work, unless it was left behind by a run loop that is gone.
std::shared_ptr<Work> workOn(const std::string& folder) {
    auto& works = underWay();
    const auto found = works.find(folder);
    if (found == works.end()) return nullptr;
    const std::shared_ptr<Work>& work = found->second;
    if (work->stepping || (work->next && work->next->isValid())) return work;
    works.erase(found);
    return nullptr;
}

void end(const std::string& folder, const std::shared_ptr<Work>& work) {
    if (const auto found = underWay().find(folder); found != underWay().end() && found->second == work)
        underWay().erase(found);
    if (work->next) work->next->invalidate();
    for (auto& then : std::exchange(work->waiting, {})) foundation::RunLoop::main().post(std::move(then));
}

// Runs one step; true when more are left.
bool runStep(const std::string& folder, const std::shared_ptr<Work>& work) {
    work->stepping = true;
    const bool more = work->step();
    work->stepping = false;
    if (!more) end(folder, work);
    return more;
}

void scheduleNext(const std::string& folder, const std::shared_ptr<Work>& work) {
    work->next = foundation::RunLoop::main().performAfter(0, [folder, weak = std::weak_ptr<Work>(work)] {
        const auto work = weak.lock();
        if (work && underWay().contains(folder) && runStep(folder, work)) scheduleNext(folder, work);
    });
}

}  // namespace

void start(const std::string& folder, Step step) {
    if (workOn(folder)) return;
    auto work = std::make_shared<Work>();
    work->step = std::move(step);
    underWay()[folder] = work;
    scheduleNext(folder, work);
}

bool isUnderWay(const std::string& folder) { return workOn(folder) != nullptr; }

void finish(const std::string& folder) {
    const auto work = workOn(folder);
    if (!work || work->stepping) return;
    if (work->next) work->next->invalidate();
    while (runStep(folder, work)) {}
}

void whenEnded(const std::string& folder, std::function<void()> then) {
    if (const auto work = workOn(folder))
        work->waiting.push_back(std::move(then));
    else
        then();
}

}  // namespace picturescatchingup
