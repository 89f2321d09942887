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
    double lines = static_cast<double>(this->lines(width).count(text()));
    return Size{size.width, std::ceil(lines * font().lineHeight() - 1e-9) + inset_.top + inset_.bottom};
}

graphics::TextLines& TextView::lines(double width) const {
    if (!lines_ || linesWidth_ != width || !(lines_->font() == font())) {
        lines_.emplace(font(), width, LineBreakMode::WordWrap);
        linesWidth_ = width;
    }
    return *lines_;
}

void TextView::textReplaced(size_t location, size_t removed, size_t inserted) {
    if (lines_) lines_->replaced(text(), location, removed, inserted);
}

Point TextView::positionOf(graphics::TextLines& lines, size_t offset) const {
    const size_t index = lines.lineHolding(text(), offset);
    const size_t start = lines.line(text(), index)->start;
    const double x = offset > start ? font().widthOfText(text().substr(start, offset - start)) : 0;
    return Point{x, static_cast<double>(index)};
}

void TextView::drawRect(graphics::GraphicsContext& context, const Rect&) {
    Rect rect = textRect();
    if (rect.size.width <= 0) return;
    graphics::TextLines& broken = lines(rect.size.width);
    const double lineHeight = font().lineHeight();
    // The caret's line stays in view while editing: the text shifts up.
    double shift = 0;
    if (isEditing()) {
        double caretBottom = static_cast<double>(broken.lineHolding(text(), caret()) + 1) * lineHeight;
        if (caretBottom > rect.size.height) shift = caretBottom - rect.size.height;
    }
    // Only the lines within the bounds are laid out and drawn.
    const double top = rect.origin.y - shift;
    const Rect shownArea = bounds();
    const size_t first =
        top < shownArea.minY() ? static_cast<size_t>(std::floor((shownArea.minY() - top) / lineHeight)) : 0;
    LabelTextLayout shown;
    shown.lineHeight = lineHeight;
    for (size_t index = first; top + static_cast<double>(index) * lineHeight < shownArea.maxY(); ++index) {
        std::optional<graphics::TextLines::Line> line = broken.line(text(), index);
        if (!line) break;
        std::string part = text().substr(line->start, line->end - line->start);
        shown.widths.push_back(part.empty() ? 0 : std::min(font().widthOfText(part), rect.size.width));
        shown.lines.push_back(std::move(part));
    }
    // Where a position (line index and x) of the laid-out text is drawn.
    auto drawnAt = [&](Point position) {
        size_t line = static_cast<size_t>(position.y);
        bool isShown = line >= first && line - first < shown.widths.size();
        double lineWidth = isShown ? shown.widths[line - first] : position.x;
        double x = rect.origin.x + position.x;
        if (textAlignment() == graphics::TextAlignment::Center) x += (rect.size.width - lineWidth) / 2;
        if (textAlignment() == graphics::TextAlignment::Right) x += rect.size.width - lineWidth;
        return Point{x, top + position.y * lineHeight};
    };
    context.saveGState();
    context.clipToRect(bounds());
    if (TextRange selection = selectedRange(); isEditing() && selection.length > 0) {
        // Each shown line of the selection from where it starts on that line to where it ends.
        Point from = positionOf(broken, selection.location);
        Point to = positionOf(broken, selection.location + selection.length);
        context.setFillColor(tintColor().withAlpha(0.3));
        const double last = static_cast<double>(first + shown.lines.size()) - 1;
        for (double line = std::max(from.y, static_cast<double>(first)); line <= std::min(to.y, last); ++line) {
            double end = line == to.y ? to.x : shown.widths[static_cast<size_t>(line) - first];
            Point start = drawnAt(Point{line == from.y ? from.x : 0, line});
            Point stop = drawnAt(Point{end, line});
            context.fillRect(Rect(start.x, start.y, stop.x - start.x, lineHeight));
        }
    }
    context.setFillColor(textColor());
    drawLabelText(context, shown,
                  Rect(rect.origin.x, top + static_cast<double>(first) * lineHeight, rect.size.width,
                       lineHeight * static_cast<double>(shown.lines.size())),
                  font(), textAlignment());
    if (isEditing() && selectedRange().length == 0) {
        Point at = drawnAt(positionOf(broken, caret()));
        context.setFillColor(tintColor());
        context.fillRect(Rect(std::min(at.x, rect.maxX() - kCaretWidth), at.y, kCaretWidth, lineHeight));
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
