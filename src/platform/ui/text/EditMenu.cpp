#include "platform/ui/text/EditMenu.h"

#include "platform/foundation/Localized.h"

#include <optional>

namespace ui {

namespace {

std::vector<std::string> titlesOf(const std::vector<EditMenu::Item>& items) {
    std::vector<std::string> titles;
    for (const EditMenu::Item& item : items) titles.push_back(item.title);
    return titles;
}

}  // namespace

EditMenu::EditMenu(std::vector<Item> items)
    // A popover shows no cancel row; its cancel is what a tap beside it does.
    : ActionSheet(std::string(), nullptr, foundation::localized("Cancel"), std::nullopt, titlesOf(items)),
      items_(std::move(items)) {
    delegate = this;
}

void EditMenu::clickedButtonAtIndex(ActionSheet&, int buttonIndex) {
    if (buttonIndex >= 0 && size_t(buttonIndex) < items_.size() && items_[size_t(buttonIndex)].action)
        items_[size_t(buttonIndex)].action();
}

}  // namespace ui
