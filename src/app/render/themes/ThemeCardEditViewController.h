#pragma once

// Edits the text of one text card over its theme's background. Closing
// with a text longer than the project can hold says so and by how much, and
// keeps the editor open with nothing changed or written. Otherwise closing
// renders the card again when the text changed (through the card renderer,
// with the text as the card's only text) and stores the picture as the
// frame's picture files; handlerComplete hears the frame when editing has
// ended either way. A card that cannot be rendered keeps its old pictures
// and says why.
//
// A quit while the editor is open (QuitKeeper) keeps a typed text as Done
// does, through the same bound: the list of frames is saved, and the card
// drawn at once after it (cardsbehind). A text the project cannot hold is not kept, as Done
// keeps nothing of it: a quit the user asked for waits for their answer, a
// signal's says so on standard error. (Cut to fit, the text would fill the
// list to its bound, and the project could take no further frame or text.)
//
// Main thread only.

#include "app/core/Frame.h"
#include "app/core/ProjectModel.h"
#include "app/render/themes/WebRenderer.h"
#include "app/widgets/alerts/QuitKeeper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/TextView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Keyboard notifications of a screen keyboard, when the platform has one.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";

class ThemeCardEditViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    // The placeholder text of a card without text (localized).
    static constexpr const char* kTapToEdit = "Tap to edit.";
    // The title of what is said of a text the project cannot hold.
    static constexpr const char* kTextTooLongTitle = "Text Too Long";
    // How far the text moves while a screen keyboard shows.
    static constexpr double kKeyboardShift = 15;

    // `nibName` chooses the layout: "ThemeCardEditViewController_iPad" the
    // tablet's, anything else the phone's.
    ThemeCardEditViewController(std::string nibName, FramePtr andFrame, std::shared_ptr<ProjectModel> andProject);
    ~ThemeCardEditViewController() override;

    const std::function<void(FramePtr)>& handlerComplete() const { return handlerComplete_; }
    void setHandlerComplete(std::function<void(FramePtr)> handler) { handlerComplete_ = std::move(handler); }

    void actionClose();
    void updateFrameWithImage(const graphics::Image& image);

    bool textViewShouldBeginEditing(ui::TextView& textView) override;

    ui::ImageView* imageViewTextEditBG() const { return imageViewTextEditBG_.get(); }
    ui::TextView* textViewCardEdit() const { return textViewCardEdit_.get(); }
    ui::View* textView() const { return textView_.get(); }
    ui::Button* closeButton() const { return closeButton_.get(); }
    // The renderer of the card, kept while it renders.
    WebRenderer* webRenderer() const { return webRenderer_.get(); }

    // The card's template for a theme: its own title template, or the shared
    // text-card template for themes 20 and above.
    static std::string templateForTheme(int64_t theme);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void keyboardWillMove(double shift);
    // What taking the typed text onto the card came to.
    enum class Take { Same, Taken, TooLong };
    // Puts the typed text, filtered, on the card as Done does: not when the
    // card has that text already, and not when the project's list of frames
    // could not hold it (then `excess` says by how many bytes).
    Take takeTypedText(size_t& excess);
    static std::string tooLongMessage(size_t excess);
    std::optional<QuitKeeper::Unkept> keepTextAtQuit();
    void finish();

    std::shared_ptr<ui::ImageView> imageViewTextEditBG_;
    std::shared_ptr<ui::TextView> textViewCardEdit_;
    std::shared_ptr<ui::View> textView_;
    std::shared_ptr<ui::Button> closeButton_;
    FramePtr frame_;
    std::unique_ptr<WebRenderer> webRenderer_;
    std::shared_ptr<ProjectModel> project_;
    std::function<void(FramePtr)> handlerComplete_;
    std::string nibName_;
    foundation::ObserverToken keyboardShow_;
    foundation::ObserverToken keyboardHide_;
    // The text the editor opened with.
    std::string shownText_;
    bool finished_ = false;
    // A quit took the text onto the card, but the list was not saved.
    bool unsavedAtQuit_ = false;
    QuitKeeper quitKeeper_;
};
