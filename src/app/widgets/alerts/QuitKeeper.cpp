#include "app/widgets/alerts/QuitKeeper.h"

#include "app/widgets/alerts/AlertView.h"
#include "platform/foundation/Localized.h"

#include <cstdio>
#include <string_view>

struct QuitKeeper::Hold {
    Keep keep;
    // The alert of a quit held because the work was not kept.
    std::weak_ptr<AlertView> alert;

    bool keepAtQuit(bool canHold) {
        const std::optional<Unkept> unkept = keep ? keep() : std::nullopt;
        if (!unkept) return true;
        const auto shown = alert.lock();
        if (canHold && !(shown && shown->isVisible())) {
            auto held = AlertView::create(unkept->title, unkept->message);
            held->addButtonWithTitle(foundation::localized("Cancel"), {});
            held->addButtonWithTitle(foundation::localized(kQuitAnywayButton),
                                     [](AlertView&, int) { ui::Application::shared().terminate(); });
            held->show();
            alert = held;
            return false;
        }
        // A title that is a sentence of its own ends in its stop.
        const bool sentence =
            !unkept->title.empty() && std::string_view(".!?").find(unkept->title.back()) != std::string_view::npos;
        std::fprintf(stderr, "tollivar: %s%s %s\n", unkept->title.c_str(), sentence ? "" : ":",
                     unkept->message.c_str());
        return true;
    }
};

QuitKeeper::QuitKeeper(Keep keep) : hold_(std::make_shared<Hold>(Hold{std::move(keep), {}})) {
    handle_ = ui::Application::shared().addTerminationKeeper(
        [hold = hold_](bool canHold) { return hold->keepAtQuit(canHold); });
}
