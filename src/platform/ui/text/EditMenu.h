#pragma once

// The edit menu of a text field or text view: the edit actions that apply
// now ("Cut", "Copy", "Paste", "Select All"), in a small popover next to
// where the user asked for it (a right click, or a long press on a touch
// screen). Choosing one runs its action; a tap beside the menu closes it.

#include "platform/ui/controllers/ActionSheet.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

class EditMenu final : public ActionSheet, private ActionSheetDelegate {
public:
    struct Item {
        std::string title;
        std::function<void()> action;
    };
    explicit EditMenu(std::vector<Item> items);

private:
    void clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) override;

    std::vector<Item> items_;
};

}  // namespace ui
