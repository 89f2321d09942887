#include "platform/ui/text/TextEditing.h"

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/EditMenu.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

namespace {

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The start of the code point that holds the offset; the end of it.
size_t codePointStart(const std::string& text, size_t offset) {
    while (offset > 0 && offset < text.size() && isContinuation(text[offset])) --offset;
    return offset;
}
size_t codePointEnd(const std::string& text, size_t offset) {
    while (offset < text.size() && isContinuation(text[offset])) ++offset;
    return offset;
}

char32_t codePointAt(const std::string& text, size_t at) {
    uint32_t code = 0;
    return foundation::decodeUtf8(text, at, code) > 0 ? code : 0xFFFD;
}

// A code point that no rule of user-perceived characters joins to the one
// before or after it: a letter, digit, punctuation, symbol or space, but
// not one that extends the one before (Thai and Lao AM, the halfwidth sound
// marks, skin tones), stands before the next (the prepended signs of a few
// scripts), pairs up (the regional indicators of flags) or builds Hangul
// syllables (jamo). Marks, joiners and other format characters never do.
bool standsAlone(char32_t c) {
    if (c < 0x80) return true;
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return false;
        default:
            break;
    }
    const auto within = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    return !(c == 0x0E33 || c == 0x0EB3 || within(0xFF9E, 0xFF9F) || within(0x1F3FB, 0x1F3FF) || c == 0x0D4E ||
             within(0x111C2, 0x111C3) || c == 0x1193F || c == 0x11941 || c == 0x11A3A || within(0x11A84, 0x11A89) ||
             c == 0x11D46 || c == 0x11F02 || within(0x1F1E6, 0x1F1FF) || within(0x1100, 0x11FF) ||
             within(0xA960, 0xA97F) || within(0xD7B0, 0xD7FF));
}

// Where a character surely begins, whatever comes before: at the text's
// ends, after a line break (but not inside CR LF), and between two code
// points that stand alone. Looking for characters only between two such
// places keeps a caret's step as cheap in a text of megabytes, in any
// script, as in a word.
bool beginsCharacter(const std::string& text, size_t at) {
    if (at == 0 || at >= text.size()) return true;
    if (isContinuation(text[at])) return false;
    const auto before = static_cast<unsigned char>(text[at - 1]);
    const auto after = static_cast<unsigned char>(text[at]);
    if (before == '\r') return after != '\n';
    if (before == '\n' || (before < 0x80 && after < 0x80)) return true;
    return standsAlone(codePointAt(text, codePointStart(text, at - 1))) && standsAlone(codePointAt(text, at));
}

// Past this many bytes without a sure beginning (runs of hundreds of marks
// or flags, which nobody types) a stretch is cut at a code point.
constexpr size_t kLongestStretch = 1 << 10;

// The character boundary next to `offset`, a code point's start, in the
// stretch around it: the one before it, or the one after it when `forward`.
size_t characterBoundaryNear(const std::string& text, size_t offset, bool forward) {
    size_t from = forward ? offset : offset - 1;
    while (!beginsCharacter(text, from) && offset - from < kLongestStretch) --from;
    from = codePointStart(text, from);
    size_t to = forward ? offset + 1 : offset;
    while (!beginsCharacter(text, to) && to - offset < kLongestStretch) ++to;
    to = codePointEnd(text, to);
    graphics::detail::countMeasured(to - from);
    const char* stretch = text.data() + from;
    const QString q = QString::fromUtf8(stretch, static_cast<qsizetype>(to - from));
    // Qt counts in UTF-16 units; our offsets count UTF-8 bytes.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    finder.setPosition(QString::fromUtf8(stretch, static_cast<qsizetype>(offset - from)).size());
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (found < 0) return forward ? to : from;
    return from + static_cast<size_t>(QStringView(q).left(found).toUtf8().size());
}

}  // namespace

size_t previousCharacterBoundary(const std::string& text, size_t offset) {
    // Inside a code point: the start of the character that holds it.
    offset = codePointEnd(text, std::min(offset, text.size()));
    return offset == 0 ? 0 : characterBoundaryNear(text, offset, false);
}

size_t nextCharacterBoundary(const std::string& text, size_t offset) {
    offset = codePointStart(text, std::min(offset, text.size()));
    return offset == text.size() ? offset : characterBoundaryNear(text, offset, true);
}

std::string withoutLineBreaks(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '\n' && c != '\r') result.push_back(c);
    }
    return result;
}

// ---- editing ----------------------------------------------------------------------------

template <class Base>
EditableText<Base>::EditableText(const graphics::Rect& frame, graphics::Font font,
                                 TextEditingNotifications notifications)
    : Base(frame), notifications_(notifications), font_(std::move(font)) {
    // A touch screen's way to the edit menu. The recogniser belongs to the
    // view, so its action never outlives it.
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget([this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureState::Began) showEditMenu(recognizer.locationInView(this));
    });
    this->addGestureRecognizer(std::move(press));
}

template <class Base>
void EditableText<Base>::setText(std::string text) {
    const size_t removed = text_.size();
    text_ = acceptedText(std::move(text));
    textReplaced(0, removed, text_.size());
    caret_ = anchor_ = text_.size();
    this->setNeedsDisplay();
}

template <class Base>
void EditableText<Base>::setFont(graphics::Font font) {
    font_ = std::move(font);
    this->setNeedsDisplay();
}

template <class Base>
void EditableText<Base>::setTextColor(graphics::Color color) {
    textColor_ = std::move(color);
    this->setNeedsDisplay();
}

template <class Base>
void EditableText<Base>::setTextAlignment(graphics::TextAlignment alignment) {
    alignment_ = alignment;
    this->setNeedsDisplay();
}

template <class Base>
size_t EditableText<Base>::boundaryAtOrBefore(size_t location) const {
    location = std::min(location, text_.size());
    // Back to the start of the character the location falls in.
    return location == text_.size() ? location
                                    : previousCharacterBoundary(text_, nextCharacterBoundary(text_, location));
}

template <class Base>
void EditableText<Base>::setSelectedRange(TextRange range) {
    size_t start = std::min(range.location, text_.size());
    anchor_ = boundaryAtOrBefore(start);
    caret_ = boundaryAtOrBefore(start + std::min(range.length, text_.size() - start));
    this->setNeedsDisplay();
}

template <class Base>
void EditableText<Base>::moveCaret(size_t to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = to;
}

template <class Base>
bool EditableText<Base>::becomeFirstResponder() {
    if (editing_) return true;
    if (!this->canBecomeFirstResponder()) return false;
    ViewPtr keepAlive = this->weak_from_this().lock();
    if (!shouldBeginEditing()) return false;
    if (!Base::becomeFirstResponder()) return false;
    editing_ = true;
    caret_ = anchor_ = text_.size();
    textBeforeEditing_ = text_;
    this->setNeedsDisplay();
    didBeginEditing();
    post(notifications_.didBegin);
    return true;
}

template <class Base>
bool EditableText<Base>::resignFirstResponder() {
    if (!editing_) return Base::resignFirstResponder();
    ViewPtr keepAlive = this->weak_from_this().lock();
    if (!shouldEndEditing()) return false;
    if (!Base::resignFirstResponder()) return false;
    finishEditing();
    return true;
}

template <class Base>
void EditableText<Base>::finishEditing() {
    if (!editing_) return;
    editing_ = false;
    this->setNeedsDisplay();
    didEndEditing();
    post(notifications_.didEnd);
}

template <class Base>
void EditableText<Base>::willMoveToWindow(Window* newWindow) {
    Base::willMoveToWindow(newWindow);
    // An editor that leaves its window stops editing, whatever its delegate says.
    if (editing_ && newWindow != this->window()) {
        if (this->isFirstResponder()) Base::resignFirstResponder();
        finishEditing();
    }
}

template <class Base>
void EditableText<Base>::post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name, static_cast<const void*>(this));
}

template <class Base>
TextRange EditableText<Base>::clamped(TextRange range) const {
    range.location = std::min(range.location, text_.size());
    range.length = std::min(range.length, text_.size() - range.location);
    return range;
}

template <class Base>
bool EditableText<Base>::replaceRange(TextRange range, const std::string& replacement) {
    ViewPtr keepAlive = this->weak_from_this().lock();
    range = clamped(range);
    if (const size_t room = roomInPlaceOf(range); replacement.size() > room) {
        // What fits, to a whole character.
        const std::string fitting = foundation::utf8ClusterPrefix(replacement, room);
        const bool changed = !fitting.empty() && replaceRange(range, fitting);
        tellTextTooLong();
        return changed;
    }
    if (!shouldChangeText(range, replacement)) return false;
    // The delegate may have changed the text meanwhile; never write past it.
    applyEdit(range, replacement);
    return true;
}

template <class Base>
size_t EditableText<Base>::roomInPlaceOf(TextRange range) const {
    const size_t kept = text_.size() - range.length;
    return maximumTextBytes_ > kept ? maximumTextBytes_ - kept : 0;
}

template <class Base>
void EditableText<Base>::tellTextTooLong() const {
    auto alert = makeView<AlertView>(
        foundation::localized("Text Too Long"),
        foundation::localizedFormat("This field holds at most %@ bytes of text: what would go past that was left out.",
                                    {foundation::Value(uint64_t(maximumTextBytes_))}),
        nullptr, foundation::localized("OK"), std::vector<std::string>{});
    alert->show();
}

template <class Base>
void EditableText<Base>::applyEdit(TextRange range, const std::string& replacement) {
    range = clamped(range);
    text_.replace(range.location, range.length, replacement);
    textReplaced(range.location, range.length, replacement.size());
    caret_ = anchor_ = range.location + replacement.size();
    this->setNeedsDisplay();
    textDidChange();
    post(notifications_.didChange);
}

template <class Base>
bool EditableText<Base>::insertText(const std::string& text) {
    if (!editing_) return Base::insertText(text);
    std::string typed = acceptedText(text);
    if (!typed.empty()) replaceRange(selectedRange(), typed);
    return true;
}

template <class Base>
void EditableText<Base>::copy() {
    const TextRange selection = selectedRange();
    if (editing_ && selection.length > 0) setClipboardText(text_.substr(selection.location, selection.length));
}

template <class Base>
void EditableText<Base>::cut() {
    const TextRange selection = selectedRange();
    if (!editing_ || selection.length == 0) return;
    copy();
    replaceRange(selection, std::string());
}

template <class Base>
void EditableText<Base>::paste() {
    if (!editing_) return;
    const size_t room = roomInPlaceOf(selectedRange());
    // A byte more than fits, so that a paste too long is cut, and told, as typing is.
    const std::string pasted = pastableClipboardText(holdsOneLine(), room == SIZE_MAX ? room : room + 1);
    if (!pasted.empty()) insertText(pasted);
}

template <class Base>
void EditableText<Base>::showEditMenu(graphics::Point point) {
    if (!editing_ && !becomeFirstResponder()) return;
    const TextRange selection = selectedRange();
    std::vector<EditMenu::Item> items;
    const auto weak = foundation::weakFrom(this);
    const auto offer = [&](const char* title, void (EditableText::*action)()) {
        items.push_back({foundation::localized(title), [weak, action] {
                             if (auto self = weak.lock()) ((*self).*action)();
                         }});
    };
    if (selection.length > 0) {
        offer("Cut", &EditableText::cut);
        offer("Copy", &EditableText::copy);
    }
    if (clipboardHasText()) offer("Paste", &EditableText::paste);
    if (selection.length < text_.size()) offer("Select All", &EditableText::selectAll);
    if (items.empty()) return;
    std::make_shared<EditMenu>(std::move(items))->showFromRect(graphics::Rect(point.x, point.y, 1, 1), this, true);
}

template <class Base>
bool EditableText<Base>::secondaryClick(graphics::Point windowLocation) {
    if (!editing_ && !this->canBecomeFirstResponder()) return Base::secondaryClick(windowLocation);
    showEditMenu(this->convertPointFromView(windowLocation, nullptr));
    return true;
}

template <class Base>
void EditableText<Base>::revertEditing() {
    if (!editing_) return;
    ViewPtr keepAlive = this->weak_from_this().lock();
    if (text_ != textBeforeEditing_) applyEdit(TextRange{0, text_.size()}, textBeforeEditing_);
    this->resignFirstResponder();
}

template <class Base>
bool EditableText<Base>::keyPressed(Key key, unsigned modifiers) {
    if (!editing_) return Base::keyPressed(key, modifiers);
    const bool extend = (modifiers & KeyModifierShift) != 0;
    const TextRange selection = selectedRange();
    switch (key) {
        case Key::Return:
            returnKeyPressed();
            return true;
        case Key::Backspace:
            if (selection.length > 0) {
                replaceRange(selection, std::string());
            } else if (caret_ > 0) {
                size_t start = previousCharacterBoundary(text_, caret_);
                replaceRange(TextRange{start, caret_ - start}, std::string());
            }
            return true;
        case Key::Delete:
            if (selection.length > 0) {
                replaceRange(selection, std::string());
            } else if (caret_ < text_.size()) {
                size_t end = nextCharacterBoundary(text_, caret_);
                replaceRange(TextRange{caret_, end - caret_}, std::string());
            }
            return true;
        case Key::Left:
            // Without Shift a selection collapses to its start.
            moveCaret(!extend && selection.length > 0 ? selection.location : previousCharacterBoundary(text_, caret_),
                      extend);
            break;
        case Key::Right:
            moveCaret(!extend && selection.length > 0 ? selection.location + selection.length
                                                      : nextCharacterBoundary(text_, caret_),
                      extend);
            break;
        case Key::Home:
            moveCaret(0, extend);
            break;
        case Key::End:
            moveCaret(text_.size(), extend);
            break;
        case Key::SelectAll:
            selectAll();
            break;
        case Key::Cut:
            cut();
            return true;
        case Key::Copy:
            copy();
            return true;
        case Key::Paste:
            paste();
            return true;
        case Key::Up:
        case Key::Down:
        case Key::Escape:
        case Key::Tab:
        case Key::PageUp:
        case Key::PageDown:
        case Key::Undo:
        case Key::Redo:
        case Key::Open:
        case Key::Other:
            return Base::keyPressed(key, modifiers);
    }
    this->setNeedsDisplay();
    return true;
}

template class EditableText<View>;
template class EditableText<Control>;

}  // namespace ui
