#pragma once

// A multi-line text area, editable by default. Editing works as in the text
// field (first responder, caret and selection, keys through the responder
// chain, cut, copy and paste), except that Return types a line break. Every
// change the user makes is offered to the delegate, then told to it
// (textViewDidChange) and posted as the text-did-change notification;
// setting the text in code does neither.
//
// Notifications are posted on the default centre with the text view (as a
// TextView pointer) as their object.

#include "platform/graphics/TextLines.h"
#include "platform/ui/text/TextEditing.h"

#include <optional>
#include <string>

namespace graphics {
class GraphicsContext;
}

namespace ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // The user is about to replace `range` of the text with `replacementText`.
    virtual bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& replacementText) {
        (void)range;
        (void)replacementText;
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public DelegatingEditableText<View, TextView, TextViewDelegate> {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
    static constexpr EditingDelegateCalls<TextView, TextViewDelegate> kDelegateCalls{
        &TextViewDelegate::textViewShouldBeginEditing, &TextViewDelegate::textViewDidBeginEditing,
        &TextViewDelegate::textViewShouldEndEditing,   &TextViewDelegate::textViewDidEndEditing,
        &TextViewDelegate::shouldChangeTextInRange,    &TextViewDelegate::textViewDidChange};

    TextView();
    explicit TextView(const graphics::Rect& frame);

    bool isEditable() const { return editable_; }
    // A view made read-only while editing stops editing.
    void setEditable(bool editable);
    // Space between the bounds and the text.
    graphics::EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(graphics::EdgeInsets inset);

    // The rectangle the text is laid out in.
    graphics::Rect textRect() const;
    // The text's height at the given width plus the insets.
    graphics::Size sizeThatFits(graphics::Size size) const override;
    void drawRect(graphics::GraphicsContext& context, const graphics::Rect& rect) override;

    bool canBecomeFirstResponder() const override { return editable_; }

    // A tap begins editing; the view keeps its touches to itself.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // A view made read-only is not asked whether it may stop.
    bool shouldEndEditing() override;
    // Types a line break in place of the selection.
    void returnKeyPressed() override;

    void textReplaced(size_t location, size_t removed, size_t inserted) override;

private:
    // The text's lines at a width, kept across draws and edits: a draw lays
    // out only the lines it shows (and, once, those up to the caret).
    graphics::TextLines& lines(double width) const;
    // Line index and x of a text offset in the text's lines.
    graphics::Point positionOf(graphics::TextLines& lines, size_t offset) const;

    graphics::EdgeInsets inset_{8, 5, 8, 5};
    bool editable_ = true;
    TouchPtr touch_;
    mutable std::optional<graphics::TextLines> lines_;
    mutable double linesWidth_ = 0;
};

}  // namespace ui
