#include "platform/ui/controllers/AlertMessageView.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace ui {

using graphics::Rect;
using graphics::Size;

// Covers the visible part of the content and draws the lines there: the
// content itself may be megabytes of lines tall, a page is what shows.
class AlertMessageView::Page : public View {
public:
    explicit Page(AlertMessageView& owner) : owner_(owner) {
        setDrawsContent(true);
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(graphics::GraphicsContext& context, const Rect&) override { owner_.drawShownLines(context, frame()); }

private:
    AlertMessageView& owner_;
};

AlertMessageView::AlertMessageView(std::string text, graphics::Font font, const Rect& frame)
    : ScrollView(frame), text_(std::move(text)), lines_(std::move(font), frame.width()) {
    setBackgroundColor(graphics::Color::clear());
    setOpaque(false);
    page_ = makeView<Page>(*this);
    addSubview(page_);
    extendContent();
}

void AlertMessageView::contentOffsetDidChange() { extendContent(); }

void AlertMessageView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    extendContent();
}

void AlertMessageView::extendContent() {
    const double lineHeight = lines_.font().lineHeight();
    const Rect shown = bounds();
    if (lineHeight <= 0) return;
    const double reach = std::max(0.0, shown.maxY()) + shown.height();
    const size_t wanted = static_cast<size_t>(std::ceil(reach / lineHeight));
    // Past the last line, the lines are all known and counting them is free.
    const size_t known = lines_.line(text_, wanted) ? wanted + 1 : lines_.count(text_);
    const bool more = known > wanted;
    setContentSize(Size{shown.width(), known * lineHeight + (more ? shown.height() : 0)});
    page_->setFrame(Rect(0, shown.minY(), shown.width(), shown.height()));
    page_->setNeedsDisplay();
}

void AlertMessageView::drawShownLines(graphics::GraphicsContext& context, const Rect& area) {
    const double lineHeight = lines_.font().lineHeight();
    if (lineHeight <= 0) return;
    size_t index = static_cast<size_t>(std::max(0.0, std::floor(area.minY() / lineHeight)));
    context.setFillColor(graphics::Color::black());
    for (; static_cast<double>(index) * lineHeight < area.maxY(); ++index) {
        const std::optional<graphics::TextLines::Line> line = lines_.line(text_, index);
        if (!line) break;
        // In the page's own coordinates, which start at the area's top.
        const Rect lineRect(0, static_cast<double>(index) * lineHeight - area.minY(), area.width(), lineHeight);
        context.drawText(text_.substr(line->start, line->end - line->start), lineRect, lines_.font(),
                         graphics::LineBreakMode::Clip, graphics::TextAlignment::Center);
    }
    showsLast_ = !lines_.line(text_, index);
}

}  // namespace ui
