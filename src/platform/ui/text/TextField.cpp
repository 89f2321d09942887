#include "platform/ui/text/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ui {

using graphics::Color;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 6;
constexpr double kCaretWidth = 2;
const Color kPlaceholderColor = Color::grey(0.7);

double horizontalPadding(TextBorderStyle style) {
    switch (style) {
        case TextBorderStyle::None:
            return 0;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            return 3;
        case TextBorderStyle::RoundedRect:
            return 7;
    }
    return 0;
}

double verticalPadding(TextBorderStyle style) { return style == TextBorderStyle::None ? 0 : 5; }

}  // namespace

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame)
    : DelegatingEditableText(
          frame, graphics::Font::systemFont(17),
          {TextDidBeginEditingNotification, TextDidChangeNotification, TextDidEndEditingNotification}) {
    setDrawsContent(true);
    setOpaque(false);
    setContentMode(ContentMode::Redraw);
    setMaximumTextBytes(kDefaultMaximumTextBytes);
}

TextField::~TextField() = default;

// ---- properties -------------------------------------------------------------------------

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

bool TextField::isClearButtonVisible() const {
    if (text().empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

// ---- geometry ------------------------------------------------------------------------------

Rect TextField::textRectForBounds(const Rect& bounds) const {
    double padding = horizontalPadding(borderStyle_);
    double right = padding;
    if (isClearButtonVisible()) right = std::max(right, kClearButtonSize + 2 * kClearButtonMargin);
    return Rect(bounds.origin.x + padding, bounds.origin.y, std::max(0.0, bounds.size.width - padding - right),
                bounds.size.height);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

Rect TextField::placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    return Rect(bounds.maxX() - kClearButtonMargin - kClearButtonSize, bounds.midY() - kClearButtonSize / 2,
                kClearButtonSize, kClearButtonSize);
}

Size TextField::sizeThatFits(Size size) const {
    const std::string& shown = text().empty() ? placeholder_ : text();
    // A text longer than a line of the given width shows is measured as far as it shows.
    const std::string measured = foundation::utf8Prefix(shown, font().bytesShownIn(size.width));
    double width = measured.empty() ? 0 : std::ceil(font().widthOfText(measured) - 1e-9);
    return Size{width + 2 * horizontalPadding(borderStyle_),
                std::ceil(font().lineHeight() - 1e-9) + 2 * verticalPadding(borderStyle_)};
}

double TextField::textOriginX(const Rect& rect, double textWidth) const {
    // Text wider than the field starts at the left, whatever the alignment,
    // so the caret can be scrolled to.
    if (textWidth > rect.size.width) return rect.origin.x;
    switch (textAlignment()) {
        case graphics::TextAlignment::Left:
            return rect.origin.x;
        case graphics::TextAlignment::Center:
            return rect.origin.x + (rect.size.width - textWidth) / 2;
        case graphics::TextAlignment::Right:
            return rect.maxX() - textWidth;
    }
    return rect.origin.x;
}

double TextField::widthOf(size_t from, size_t to) const {
    return to > from ? font().widthOfText(text().substr(from, to - from)) : 0;
}

TextField::Stretch TextField::shownStretch(const Rect& rect) const {
    const size_t shown = font().bytesShownIn(rect.size.width);
    const size_t at = caret(), size = text().size();
    Stretch stretch;
    stretch.from = at > shown ? boundaryAtOrBefore(at - shown) : 0;
    stretch.to = size - at > shown ? boundaryAtOrBefore(at + shown) : size;
    const double room = rect.size.width - kCaretWidth;
    const double beforeCaret = widthOf(stretch.from, at);
    if (stretch.from == 0 && beforeCaret <= room) {
        // The caret is in view with the text where it stands at rest.
        const double whole = stretch.to == size ? widthOf(0, size) : std::numeric_limits<double>::infinity();
        stretch.x = textOriginX(rect, whole);
    } else {
        stretch.x = rect.origin.x + room - beforeCaret;
    }
    return stretch;
}

size_t TextField::caretOffsetAt(Point point) const {
    const Stretch stretch = shownStretch(editingRectForBounds(bounds()));
    const double target = point.x - stretch.x;
    // The characters' ends along the shown stretch, whose widths grow along
    // it: the nearest found by halving.
    std::vector<size_t> ends{stretch.from};
    while (ends.back() < stretch.to) ends.push_back(std::min(stretch.to, nextCharacterBoundary(text(), ends.back())));
    size_t low = 0, high = ends.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (widthOf(stretch.from, ends[middle]) < target)
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && target - widthOf(stretch.from, ends[low - 1]) < widthOf(stretch.from, ends[low]) - target) --low;
    return ends[low];
}

// ---- drawing ------------------------------------------------------------------------------------

void TextField::drawRect(graphics::GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    switch (borderStyle_) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
            context.setStrokeColor(Color::black());
            context.setLineWidth(1);
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::Bezel:
            context.setStrokeColor(Color::grey(0.55));
            context.setLineWidth(1);
            context.strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::RoundedRect: {
            graphics::Path shape = graphics::Path::roundedRect(b.insetBy(0.5, 0.5), 5);
            context.setFillColor(Color::white());
            context.fillPath(shape);
            context.setStrokeColor(Color::grey(0.8));
            context.setLineWidth(1);
            context.strokePathWithContextSettings(shape);
            break;
        }
    }

    if (text().empty() && !placeholder_.empty())
        drawPlaceholderInRect(context, placeholderRectForBounds(b));
    else
        drawTextInRect(context, isEditing() ? editingRectForBounds(b) : textRectForBounds(b));

    if (isEditing() && selectedRange().length == 0) {
        Rect rect = editingRectForBounds(b);
        const Stretch stretch = shownStretch(rect);
        double x = stretch.x + widthOf(stretch.from, caret());
        context.setFillColor(tintColor());
        context.fillRect(Rect(std::min(x, rect.maxX() - kCaretWidth), lineTop(rect), kCaretWidth, font().lineHeight()));
    }

    if (isClearButtonVisible()) {
        Rect button = clearButtonRectForBounds(b);
        context.setFillColor(Color::grey(0.7));
        context.fillEllipse(button);
        context.setStrokeColor(Color::white());
        context.setLineWidth(1.5);
        Rect cross = button.insetBy(6, 6);
        context.strokeLine(Point{cross.minX(), cross.minY()}, Point{cross.maxX(), cross.maxY()});
        context.strokeLine(Point{cross.maxX(), cross.minY()}, Point{cross.minX(), cross.maxY()});
    }
}

double TextField::lineTop(const Rect& rect) const {
    double lineHeight = font().lineHeight();
    if (contentVerticalAlignment() == ControlContentVerticalAlignment::Top) return rect.origin.y;
    if (contentVerticalAlignment() == ControlContentVerticalAlignment::Bottom) return rect.maxY() - lineHeight;
    return rect.midY() - lineHeight / 2;
}

void TextField::drawTextInRect(graphics::GraphicsContext& context, const Rect& rect) {
    if (text().empty()) return;
    double lineHeight = font().lineHeight();
    double top = lineTop(rect);
    context.setFillColor(isEnabled() ? textColor() : textColor().withAlpha(textColor().alpha() * 0.5));
    if (!isEditing()) {
        // At rest the text is cut with an ellipsis.
        LabelTextLayout layout =
            layoutLabelText(text(), font(), rect.size.width, 1, graphics::LineBreakMode::TruncateTail);
        drawLabelText(context, layout, Rect(rect.origin.x, top, rect.size.width, lineHeight), font(), textAlignment());
        return;
    }
    // While editing the stretch around the caret is there, shifted to keep the caret in view.
    const Stretch stretch = shownStretch(rect);
    context.saveGState();
    context.clipToRect(
        Rect(rect.origin.x, rect.origin.y - lineHeight, rect.size.width, rect.size.height + 2 * lineHeight));
    if (TextRange selection = selectedRange(); selection.length > 0) {
        // The selection as far as it is shown.
        const auto shownAt = [&](size_t offset) {
            return stretch.x + widthOf(stretch.from, std::clamp(offset, stretch.from, stretch.to));
        };
        const double from = shownAt(selection.location), to = shownAt(selection.location + selection.length);
        context.setFillColor(tintColor().withAlpha(0.3));
        context.fillRect(Rect(from, top, to - from, lineHeight));
        context.setFillColor(isEnabled() ? textColor() : textColor().withAlpha(textColor().alpha() * 0.5));
    }
    context.drawText(text().substr(stretch.from, stretch.to - stretch.from), Point{stretch.x, top}, font());
    context.restoreGState();
}

void TextField::drawPlaceholderInRect(graphics::GraphicsContext& context, const Rect& rect) {
    double lineHeight = font().lineHeight();
    double top = lineTop(rect);
    LabelTextLayout layout =
        layoutLabelText(placeholder_, font(), rect.size.width, 1, graphics::LineBreakMode::TruncateTail);
    context.setFillColor(kPlaceholderColor);
    drawLabelText(context, layout, Rect(rect.origin.x, top, rect.size.width, lineHeight), font(), textAlignment());
}

// ---- editing ----------------------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

void TextField::didBeginEditing() {
    DelegatingEditableText::didBeginEditing();
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

void TextField::didEndEditing() {
    DelegatingEditableText::didEndEditing();
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

void TextField::textDidChange() { sendActionsForControlEvents(ControlEventEditingChanged); }

std::string TextField::acceptedText(std::string text) const { return withoutLineBreaks(text); }

bool TextField::insertText(const std::string& text) {
    if (isEditing() && (text == "\n" || text == "\r" || text == "\r\n")) {
        returnKeyPressed();
        return true;
    }
    return EditableText::insertText(text);
}

bool TextField::keyPressed(Key key, unsigned modifiers) {
    if (!isEditing()) return EditableText::keyPressed(key, modifiers);
    // One line: up and down go to its ends.
    if (key == Key::Up) return EditableText::keyPressed(Key::Home, modifiers);
    if (key == Key::Down) return EditableText::keyPressed(Key::End, modifiers);
    if (key == Key::Escape) {
        revertEditing();
        return true;
    }
    return EditableText::keyPressed(key, modifiers);
}

void TextField::returnKeyPressed() {
    ViewPtr keepAlive = weak_from_this().lock();
    // A delegate that refuses keeps the keyboard (it may have ended editing itself).
    if (delegate() && !delegate()->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    // On a desktop Return finishes the entry, as putting the keyboard away does.
    if (isEditing()) resignFirstResponder();
}

void TextField::clear() {
    ViewPtr keepAlive = weak_from_this().lock();
    if (delegate() && !delegate()->textFieldShouldClear(*this)) return;
    if (!isEditing() && !becomeFirstResponder()) return;
    if (text().empty()) return;
    applyEdit(TextRange{0, text().size()}, std::string());
}

// ---- touches ---------------------------------------------------------------------------------------------

bool TextField::beginTrackingWithTouch(const Touch& touch, const Event&) {
    touchOnClearButton_ =
        isClearButtonVisible() && clearButtonRectForBounds(bounds()).contains(touch.locationInView(this));
    return true;
}

void TextField::endTrackingWithTouch(const Touch& touch, const Event&) {
    Point p = touch.locationInView(this);
    if (!isPointInsideTrackingArea(p)) return;
    if (touchOnClearButton_ && clearButtonRectForBounds(bounds()).contains(p)) {
        clear();
        return;
    }
    if (!isEditing()) {
        becomeFirstResponder();
        return;
    }
    setSelectedRange(TextRange{caretOffsetAt(p), 0});
}

}  // namespace ui
