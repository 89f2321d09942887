#pragma once

// An alert's message taller than the alert can be: it scrolls between the
// title and the buttons, so that its end can be read and the buttons stay
// in the window. Its lines are found only as far as the user scrolls (and a
// page beyond), and only those shown are drawn: a message of megabytes costs
// what is shown of it.

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLines.h"
#include "platform/ui/lists/ScrollView.h"

#include <memory>
#include <string>

namespace ui {

class AlertMessageView : public ScrollView {
public:
    AlertMessageView(std::string text, graphics::Font font, const graphics::Rect& frame);

    // Whether the last draw drew the message's last line.
    bool showsLastLine() const { return showsLast_; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(graphics::Size oldSize) override;

private:
    class Page;
    // Finds the lines down to a page past the shown ones and sizes the
    // content to them (and, while more are left, a page more to scroll to).
    void extendContent();
    // The visible part of the content, drawn by the page that covers it.
    void drawShownLines(graphics::GraphicsContext& context, const graphics::Rect& area);

    std::string text_;
    graphics::TextLines lines_;
    std::shared_ptr<Page> page_;
    bool showsLast_ = false;
};

}  // namespace ui
