#include "platform/ui/text/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

using graphics::Color;
using graphics::LineBreakMode;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {
constexpr double kCaretWidth = 2;
}

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame)
    : DelegatingEditableText(
          frame, graphics::Font::systemFont(12),
          {TextDidBeginEditingNotification, TextDidChangeNotification, TextDidEndEditingNotification}) {
    setDrawsContent(true);
    setContentMode(ContentMode::Redraw);
    setBackgroundColor(Color::white());
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isEditing()) resignFirstResponder();
}

void TextView::setTextContainerInset(graphics::EdgeInsets inset) {
    inset_ = inset;
    setNeedsDisplay();
}

// ---- layout and drawing ------------------------------------------------------------------

Rect TextView::textRect() const {
    Rect b = bounds();
    return Rect(b.origin.x + inset_.left, b.origin.y + inset_.top,
                std::max(0.0, b.size.width - inset_.left - inset_.right),
                std::max(0.0, b.size.height - inset_.top - inset_.bottom));
}

Size TextView::sizeThatFits(Size size) const {
    double width = std::max(0.0, size.width - inset_.left - inset_.right);
    LabelTextLayout layout = layoutLabelText(text(), font(), width, 0, LineBreakMode::WordWrap);
    double lines = std::max<double>(1, static_cast<double>(layout.lines.size()));
    return Size{size.width, std::ceil(lines * layout.lineHeight - 1e-9) + inset_.top + inset_.bottom};
}

Point TextView::positionOf(size_t offset, double width) const {
    // The text up to the offset, laid out alone, ends where the offset is.
    std::string before = text().substr(0, offset);
    if (before.empty()) return Point{0, 0};
    LabelTextLayout layout = layoutLabelText(before, font(), width, 0, LineBreakMode::WordWrap);
    if (layout.lines.empty()) return Point{0, 0};
    size_t line = layout.lines.size() - 1;
    return Point{layout.widths[line], static_cast<double>(line)};
}

double TextView::scrollOffset(const Rect& rect) const {
    if (!isEditing()) return 0;
    double lineHeight = font().lineHeight();
    double caretBottom = (positionOf(caret(), rect.size.width).y + 1) * lineHeight;
    return caretBottom > rect.size.height ? caretBottom - rect.size.height : 0;
}

void TextView::drawRect(graphics::GraphicsContext& context, const Rect&) {
    Rect rect = textRect();
    if (rect.size.width <= 0) return;
    double shift = scrollOffset(rect);
    LabelTextLayout layout = layoutLabelText(text(), font(), rect.size.width, 0, LineBreakMode::WordWrap);
    // Where a position (line index and x) of the laid-out text is drawn.
    auto drawnAt = [&](Point position) {
        size_t line = static_cast<size_t>(position.y);
        double lineWidth = line < layout.widths.size() ? layout.widths[line] : position.x;
        double x = rect.origin.x + position.x;
        if (textAlignment() == graphics::TextAlignment::Center) x += (rect.size.width - lineWidth) / 2;
        if (textAlignment() == graphics::TextAlignment::Right) x += rect.size.width - lineWidth;
        return Point{x, rect.origin.y - shift + position.y * layout.lineHeight};
    };
    context.saveGState();
    context.clipToRect(bounds());
    if (TextRange selection = selectedRange(); isEditing() && selection.length > 0) {
        // Each line of the selection from where it starts on that line to where it ends.
        Point from = positionOf(selection.location, rect.size.width);
        Point to = positionOf(selection.location + selection.length, rect.size.width);
        context.setFillColor(tintColor().withAlpha(0.3));
        for (double line = from.y; line <= to.y; ++line) {
            size_t index = static_cast<size_t>(line);
            double end = line == to.y ? to.x : index < layout.widths.size() ? layout.widths[index] : 0;
            Point start = drawnAt(Point{line == from.y ? from.x : 0, line});
            Point stop = drawnAt(Point{end, line});
            context.fillRect(Rect(start.x, start.y, stop.x - start.x, layout.lineHeight));
        }
    }
    context.setFillColor(textColor());
    double height = layout.lineHeight * static_cast<double>(layout.lines.size());
    drawLabelText(context, layout, Rect(rect.origin.x, rect.origin.y - shift, rect.size.width, height), font(),
                  textAlignment());
    if (isEditing() && selectedRange().length == 0) {
        Point at = drawnAt(positionOf(caret(), rect.size.width));
        context.setFillColor(tintColor());
        context.fillRect(Rect(std::min(at.x, rect.maxX() - kCaretWidth), at.y, kCaretWidth, font().lineHeight()));
    }
    context.restoreGState();
}

// ---- editing ----------------------------------------------------------------------------

bool TextView::shouldEndEditing() { return !editable_ || DelegatingEditableText::shouldEndEditing(); }

void TextView::returnKeyPressed() { replaceRange(selectedRange(), "\n"); }

// ---- touches ----------------------------------------------------------------------------

void TextView::touchesBegan(const TouchSet& touches, const Event&) {
    if (!touch_ && !touches.empty()) touch_ = touches.front();
}

void TextView::touchesMoved(const TouchSet&, const Event&) {}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!touch_ || std::find(touches.begin(), touches.end(), touch_) == touches.end()) return;
    TouchPtr touch = std::move(touch_);
    touch_.reset();
    if (bounds().contains(touch->locationInView(this)) && !isEditing()) becomeFirstResponder();
}

void TextView::touchesCancelled(const TouchSet& touches, const Event&) {
    if (touch_ && std::find(touches.begin(), touches.end(), touch_) != touches.end()) touch_.reset();
}

}  // namespace ui
