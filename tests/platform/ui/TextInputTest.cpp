// Text fields and text views: keyboard input through the first responder,
// the delegate's say over every edit, the return key, editing events and
// notifications.

#include "ControlsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLines.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <functional>
#include <string>
#include <vector>

using graphics::Color;
using graphics::Point;
using graphics::Rect;
using ui::Key;
using ui::TextField;
using ui::TextRange;
using ui::TextView;

namespace {

// A delegate that writes down what it is asked and answers as told.
class FieldDelegate : public ui::TextFieldDelegate {
public:
    std::vector<std::string> log;
    std::vector<TextRange> ranges;
    bool allowBegin = true, allowEnd = true, allowChange = true, allowClear = true, answerReturn = true;
    bool resignOnReturn = false;

    bool textFieldShouldBeginEditing(TextField&) override { return log.push_back("should-begin"), allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("did-begin"); }
    bool textFieldShouldEndEditing(TextField&) override { return log.push_back("should-end"), allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("did-end"); }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override {
        log.push_back("change:" + text);
        ranges.push_back(range);
        return allowChange;
    }
    bool textFieldShouldClear(TextField&) override { return log.push_back("clear"), allowClear; }
    bool textFieldShouldReturn(TextField& field) override {
        log.push_back("return");
        // What the project card does: the delegate ends editing itself.
        if (resignOnReturn) field.resignFirstResponder();
        return answerReturn;
    }
};

class TextFieldTest : public controltest::ControlsTest {
protected:
    void SetUp() override {
        field = ui::makeView<TextField>(Rect(20, 20, 240, 31));
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setDelegate(&delegate);
        window->addSubview(field);
        const std::pair<unsigned, const char*> names[] = {
            {ui::ControlEventEditingDidBegin, "begin"},
            {ui::ControlEventEditingChanged, "changed"},
            {ui::ControlEventEditingDidEnd, "end"},
            {ui::ControlEventEditingDidEndOnExit, "exit"},
        };
        for (auto [event, name] : names) {
            std::string label = name;
            field->addTarget(
                this, [this, label](ui::Control&) { events.push_back(label); }, event);
        }
        for (const char* name : {TextField::TextDidBeginEditingNotification, TextField::TextDidChangeNotification,
                                 TextField::TextDidEndEditingNotification}) {
            tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
                name, field.get(), [this](const foundation::Notification& n) { notices.push_back(n.name); }));
        }
    }

    FieldDelegate delegate;
    std::shared_ptr<TextField> field;
    std::vector<std::string> events;
    std::vector<std::string> notices;
    std::vector<foundation::ObserverToken> tokens;
};

using Strings = std::vector<std::string>;

TEST_F(TextFieldTest, TapBeginsEditingAndTypedTextArrivesThroughTheWindow) {
    window->sendText("lost");  // nobody has the keyboard yet
    fingers.tap(centerOf(*field));
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), field.get());
    window->sendText("Rock");
    window->sendText("et");
    EXPECT_EQ(field->text(), "Rocket");
    EXPECT_EQ(events, (Strings{"begin", "changed", "changed"}));
    EXPECT_EQ(notices, (Strings{TextField::TextDidBeginEditingNotification, TextField::TextDidChangeNotification,
                                TextField::TextDidChangeNotification}));
    EXPECT_EQ(delegate.log, (Strings{"should-begin", "did-begin", "change:Rock", "change:et"}));
    EXPECT_EQ(delegate.ranges, (std::vector<TextRange>{{0, 0}, {4, 0}}));
}

TEST_F(TextFieldTest, BackspaceAndArrowsMoveByWholeCharacters) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // "e" plus a combining acute accent, and a thumb with a skin tone: each one character.
    window->sendText("Cafe\xCC\x81 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    window->sendKey(Key::Backspace);
    EXPECT_EQ(field->text(), "Cafe\xCC\x81 ");
    window->sendKey(Key::Left);
    window->sendKey(Key::Left);
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    window->sendText("f");
    EXPECT_EQ(field->text(), "Caffe\xCC\x81 ");
    window->sendKey(Key::Delete);
    EXPECT_EQ(field->text(), "Caff ") << "delete takes the accent with its letter";
    EXPECT_EQ(delegate.ranges.back(), (TextRange{4, 3}));
    window->sendKey(Key::Home);
    window->sendKey(Key::Backspace);  // nothing before the start
    EXPECT_EQ(field->text(), "Caff ");
    window->sendKey(Key::End);
    window->sendKey(Key::Backspace);
    EXPECT_EQ(field->text(), "Caff");
}

TEST_F(TextFieldTest, ATapWhileEditingPutsTheCaretAtTheNearestCharacter) {
    field->setText("abcdef");
    ASSERT_TRUE(field->becomeFirstResponder());
    Rect text = field->editingRectForBounds(field->bounds());
    double afterC = field->font().widthOfText("abc");
    fingers.tap(inWindow(*field, Point{text.origin.x + afterC + 1, text.midY()}));
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    window->sendText("-");
    EXPECT_EQ(field->text(), "abc-def");
    fingers.wait(1);
    fingers.tap(inWindow(*field, Point{text.origin.x - 5, text.midY()}));
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
}

TEST_F(TextFieldTest, TheDelegateCanRefuseAnEdit) {
    field->setText("Max");
    ASSERT_TRUE(field->becomeFirstResponder());
    events.clear();
    delegate.allowChange = false;
    window->sendText("!");
    window->sendKey(Key::Backspace);
    EXPECT_EQ(field->text(), "Max");
    EXPECT_EQ(delegate.ranges, (std::vector<TextRange>{{3, 0}, {2, 1}}));
    EXPECT_TRUE(events.empty()) << "a refused edit announces nothing";
}

TEST_F(TextFieldTest, CutCopyAndPasteUseTheClipboardAndAskTheDelegate) {
    field->setText("Sunrise");
    ASSERT_TRUE(field->becomeFirstResponder());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("kept");
    struct Step {
        std::vector<Key> keys;
        const char* copiedElsewhere;  // before the keys, as another program does
        bool allowChange;
        Strings asked;  // of the delegate
        const char* text;
        TextRange selection;
        const char* clipboardAfter;
    } steps[] = {
        {{Key::Copy, Key::Cut}, nullptr, true, {}, "Sunrise", {7, 0}, "kept"},  // nothing selected
        {{Key::SelectAll, Key::Copy}, nullptr, true, {}, "Sunrise", {0, 7}, "Sunrise"},
        {{Key::Cut, Key::Paste}, nullptr, true, {"change:", "change:Sunrise"}, "Sunrise", {7, 0}, "Sunrise"},
        {{Key::SelectAll, Key::Paste}, "\nTo\r\nday\n", true, {"change:To day"}, "To day", {6, 0}, "\nTo\r\nday\n"},
        {{Key::SelectAll, Key::Paste}, "", true, {}, "To day", {0, 6}, ""},
        {{Key::Paste}, "Dusk", false, {"change:Dusk"}, "To day", {0, 6}, "Dusk"},
        // Control characters and U+FFFF are no text.
        {{Key::Paste}, "\x01!\x7f\xef\xbf\xbf", true, {"change:!"}, "!", {1, 0}, "\x01!\x7f\xef\xbf\xbf"},
        {{Key::Paste}, "\u0085\u00e9\ufffe\t", true, {"change:\u00e9\t"}, "!\u00e9\t", {4, 0}, "\u0085\u00e9\ufffe\t"},
    };
    for (const Step& step : steps) {
        if (step.copiedElsewhere) clipboard->setText(step.copiedElsewhere);
        delegate.allowChange = step.allowChange;
        delegate.log.clear();
        for (Key key : step.keys) window->sendKey(key);
        EXPECT_EQ(delegate.log, step.asked) << step.text;
        EXPECT_EQ(std::pair(field->text(), field->selectedRange()), std::pair(std::string(step.text), step.selection));
        EXPECT_EQ(clipboard->text().toStdString(), step.clipboardAfter) << step.text;
    }
}

// A paste reads of the clipboard what it can take: the part of its text
// that makes more than `limit` bytes pastable, or all of it.
TEST_F(TextFieldTest, APasteConvertsOnlyWhatItTakesOfTheClipboard) {
    const std::string run(1 << 20, 'w'), controls = std::string(1000, '\x01') + "abc";
    struct Case {
        std::string clipboard;
        bool singleLine;
        size_t limit;
        std::string pasted;
        uint64_t mostConverted;
    } cases[] = {
        {"one\r\ntwo\n", true, 100, "one two", 9},
        {"one\r\ntwo\n", false, 100, "one\r\ntwo\n", 9},
        {run, true, 100, run.substr(0, 101), 101},
        {run, false, SIZE_MAX, run, run.size()},
        {controls, true, 2, "abc", 3 * controls.size()},               // what is dropped is read past
        {"\U0001F600\U0001F600\U0001F600", true, 2, "\U0001F600", 4},  // a pair of surrogates stays whole
        {"", true, 100, "", 0},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(c.clipboard));
        const uint64_t before = ui::clipboardBytesConverted();
        EXPECT_EQ(ui::pastableClipboardText(c.singleLine, c.limit), c.pasted) << c.clipboard.substr(0, 20);
        EXPECT_LE(ui::clipboardBytesConverted() - before, c.mostConverted) << c.clipboard.substr(0, 20);
    }
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateWhichMayEndEditing) {
    field->removeTarget(this, ui::ControlEventEditingDidEndOnExit);
    ASSERT_TRUE(field->becomeFirstResponder());
    window->sendKey(Key::Return);
    EXPECT_FALSE(field->isEditing()) << "a return the delegate allows ends the entry";
    EXPECT_EQ(delegate.log, (Strings{"should-begin", "did-begin", "return", "should-end", "did-end"}));

    events.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.resignOnReturn = true;
    delegate.answerReturn = false;
    window->sendKey(Key::Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(events, (Strings{"begin", "end"}));
    EXPECT_EQ(notices.back(), TextField::TextDidEndEditingNotification);
}

TEST_F(TextFieldTest, ReturnWithAnExitActionPutsTheKeyboardAway) {
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate.answerReturn = false;
    window->sendKey(Key::Return);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(events, (Strings{"begin"})) << "a refused return sends no exit event";

    delegate.answerReturn = true;
    window->sendText("\n");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "") << "a line break is never typed into a field";
    EXPECT_EQ(events, (Strings{"begin", "exit", "end"}));
}

TEST_F(TextFieldTest, TheDelegateDecidesWhenEditingBeginsAndEnds) {
    delegate.allowBegin = false;
    fingers.tap(centerOf(*field));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);

    delegate.allowBegin = true;
    delegate.allowEnd = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());

    // Leaving the window ends editing whatever the delegate says.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(events, (Strings{"begin", "end"}));
}

TEST_F(TextFieldTest, TappingAnotherFieldMovesTheKeyboard) {
    auto other = ui::makeView<TextField>(Rect(20, 80, 240, 31));
    window->addSubview(other);
    fingers.tap(centerOf(*field));
    fingers.wait(1);
    fingers.tap(centerOf(*other));
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(window->firstResponder(), other.get());
    EXPECT_EQ(events, (Strings{"begin", "end"}));
}

TEST_F(TextFieldTest, ClearButtonEmptiesTheFieldWhenTheDelegateAgrees) {
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("Untitled");
    EXPECT_FALSE(field->isClearButtonVisible()) << "only while editing";
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->isClearButtonVisible());
    Rect button = field->clearButtonRectForBounds(field->bounds());
    Point onButton = inWindow(*field, Point{button.midX(), button.midY()});

    delegate.allowClear = false;
    fingers.tap(onButton);
    EXPECT_EQ(field->text(), "Untitled");
    delegate.allowClear = true;
    fingers.wait(1);
    fingers.tap(onButton);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(events.back(), "changed");
    EXPECT_EQ(notices.back(), TextField::TextDidChangeNotification);
}

TEST_F(TextFieldTest, TextSetInCodeAnnouncesNothingAndLosesLineBreaks) {
    field->setText("Two\nlines");
    EXPECT_EQ(field->text(), "Twolines");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(notices.empty());
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder()) << "a disabled field takes no keyboard";
}

TEST_F(TextFieldTest, FieldsLookAsTheyShould) {
    window->setBackgroundColor(Color::grey(0.93));
    window->setTintColor(Color::rgb8(212, 3, 215));
    field->setPlaceholder("Name your movie");
    auto filled = ui::makeView<TextField>(Rect(20, 70, 240, 31));
    filled->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    filled->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    window->addSubview(filled);
    ASSERT_TRUE(filled->becomeFirstResponder());
    window->sendText("My first movie");

    graphics::Image picture = window->renderImage();
    controltest::savePicture(picture, "ui-textfield.png");
    auto grey = controltest::near(179, 179, 179, 30);
    EXPECT_GT(controltest::countPixels(picture, Rect(28, 25, 150, 20), grey), 20) << "the placeholder";
    EXPECT_GT(controltest::countPixels(picture, Rect(28, 75, 150, 20), controltest::isDark), 20) << "the text";
    auto tint = controltest::near(212, 3, 215, 30);
    EXPECT_GT(controltest::countPixels(picture, Rect(28, 75, 200, 20), tint), 10) << "the caret";
}

// A field holding megabytes (a name stored before fields had a bound) costs
// a draw, a key and a tap what it shows: the stretch around the caret, or
// at rest the start of its line; in any script.
TEST_F(TextFieldTest, AHugeTextCostsADrawAKeyAndATapWhatTheFieldShows) {
    field->setMaximumTextBytes(SIZE_MAX);
    const std::pair<std::string, std::string> texts[] = {
        {"Brown dogs jump over lazy foxes ", "Brown dogs"},
        {"\u0411\u0443\u0440\u044b\u0435 \u043f\u0441\u044b \u043f\u0440\u044b\u0433\u0430\u044e\u0442 ",
         "\u0411\u0443\u0440\u044b\u0435 \u043f\u0441\u044b"},  // no two ASCII bytes side by side
    };
    for (const auto& [sentence, words] : texts) {
        std::string name;
        while (name.size() < (4 << 20)) name += sentence;
        field->resignFirstResponder();
        field->setText(name);
        const Rect text = field->editingRectForBounds(field->bounds());
        const auto tapAt = [this, text](double x) {
            return [this, text, x] {
                fingers.wait(1);
                fingers.tap(inWindow(*field, Point{x, text.midY()}));
            };
        };
        const auto key = [this](Key key, unsigned modifiers = 0) {
            return [this, key, modifiers] { window->sendKey(key, modifiers); };
        };
        const size_t size = name.size(), at = words.size();
        struct Step {
            const char* name;
            std::function<void()> act;
            TextRange selection;
        } steps[] = {
            {"at rest", [] {}, {size, 0}},
            {"tapped: the caret at the end", tapAt(text.midX()), {size, 0}},
            {"typed", [this] { window->sendText("x"); }, {size + 1, 0}},
            {"backspace", key(Key::Backspace), {size, 0}},
            {"left", key(Key::Left), {size - 1, 0}},
            {"a tap at the right end", tapAt(text.maxX() - 1), {size - 1, 0}},
            {"home", key(Key::Home), {0, 0}},
            {"a tap after the second word", tapAt(text.origin.x + field->font().widthOfText(words)), {at, 0}},
            {"typed in the middle", [this] { window->sendText("!"); }, {at + 1, 0}},
            {"selected to the end", key(Key::End, ui::KeyModifierShift), {at + 1, size - at}},
            {"select all", key(Key::SelectAll), {0, size + 1}},
            {"resigned", [this] { field->resignFirstResponder(); }, {0, size + 1}},
        };
        for (const Step& step : steps) {
            const uint64_t before = graphics::Font::bytesMeasuredInThisThread();
            step.act();
            graphics::Image picture = ui::renderView(*field);
            EXPECT_LE(graphics::Font::bytesMeasuredInThisThread() - before, 32u << 10) << words << ": " << step.name;
            EXPECT_GT(controltest::countPixels(picture, Rect(0, 0, 240, 31), controltest::isDark), 100)
                << words << ": " << step.name << " shows text";
            EXPECT_EQ(field->selectedRange(), step.selection) << words << ": " << step.name;
        }
        EXPECT_EQ(field->text().substr(0, at + 2), words + "! ");
        EXPECT_EQ(field->text().size(), size + 1);
    }
}

// The caret steps over the characters Qt finds in the whole text, however
// they are made, though it looks at only a stretch around it.
TEST_F(TextFieldTest, TheCaretStepsOverWholeCharactersInEveryScript) {
    const char* const clusters[] = {
        "e\u0301",               // a combining accent
        "\u0E01\u0E33",          // Thai with SARA AM
        "\u1100\u1161\u11A8",    // Hangul jamo
        "\U0001F1EB\U0001F1F7",  // a flag
        "\U0001F44D\U0001F3FD",  // a thumb with a skin tone
        "\u0436",                // a plain Cyrillic letter
    };
    for (const char* cluster : clusters) {
        const std::string text = "a" + std::string(cluster) + cluster + " " + cluster + "b";
        // Qt's characters of the whole text, from the end back.
        const QString q = QString::fromStdString(text);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
        finder.toEnd();
        std::vector<size_t> expected;
        for (qsizetype at = finder.toPreviousBoundary(); at >= 0; at = finder.toPreviousBoundary())
            expected.push_back(size_t(QStringView(q).left(at).toUtf8().size()));
        field->resignFirstResponder();
        field->setText(text);
        ASSERT_TRUE(field->becomeFirstResponder());
        std::vector<size_t> stops;
        for (size_t i = 0; i < expected.size(); ++i) {
            window->sendKey(Key::Left);
            stops.push_back(field->selectedRange().location);
        }
        EXPECT_EQ(stops, expected) << cluster;
    }
}

// ---- text view ---------------------------------------------------------------------------------------

class ViewDelegate : public ui::TextViewDelegate {
public:
    std::vector<std::string> log;
    bool allowChange = true;
    bool shouldChangeTextInRange(TextView&, TextRange, const std::string& text) override {
        log.push_back("change:" + text);
        return allowChange;
    }
    void textViewDidChange(TextView&) override { log.push_back("did-change"); }
    void textViewDidBeginEditing(TextView&) override { log.push_back("did-begin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("did-end"); }
};

class TextViewTest : public controltest::ControlsTest {
protected:
    void SetUp() override {
        view = ui::makeView<TextView>(Rect(20, 20, 200, 120));
        view->setDelegate(&delegate);
        window->addSubview(view);
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            TextView::TextDidChangeNotification, view.get(), [this](const foundation::Notification&) { ++changes; });
    }
    ViewDelegate delegate;
    std::shared_ptr<TextView> view;
    foundation::ObserverToken token;
    int changes = 0;
};

TEST_F(TextViewTest, ReturnTypesALineBreakAndEveryEditIsAnnounced) {
    fingers.tap(centerOf(*view));
    ASSERT_TRUE(view->isEditing());
    window->sendText("Caption");
    window->sendKey(Key::Return);
    window->sendText("line two");
    EXPECT_EQ(view->text(), "Caption\nline two");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(delegate.log, (Strings{"did-begin", "change:Caption", "did-change", "change:\n", "did-change",
                                     "change:line two", "did-change"}));
    delegate.allowChange = false;
    window->sendKey(Key::Backspace);
    EXPECT_EQ(view->text(), "Caption\nline two");
    EXPECT_EQ(changes, 3);

    view->setText("Replaced");
    EXPECT_EQ(changes, 3) << "text set in code is not announced";
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(delegate.log.back(), "did-end");
}

TEST_F(TextViewTest, ItsSelectionShowsAndCutCopyAndPasteKeepItsLines) {
    view->setText("Caption\nline");
    view->setTintColor(Color::rgb(1, 0, 0));
    ASSERT_TRUE(view->becomeFirstResponder());
    struct Step {
        Key key;
        const char* text;
        TextRange selection;
        bool firstLineShown, secondLineShown;  // as selected
    } steps[] = {
        {Key::Left, "Caption\nline", {11, 1}, false, true},  // with Shift, as all of them
        {Key::SelectAll, "Caption\nline", {0, 12}, true, true},
        {Key::Cut, "", {0, 0}, false, false},
        {Key::Paste, "Caption\nline", {12, 0}, false, false},  // line break and all
        {Key::SelectAll, "Caption\nline", {0, 12}, true, true},
        {Key::Return, "\n", {1, 0}, false, false},  // in place of the selection
    };
    for (const Step& step : steps) {
        window->sendKey(step.key, ui::KeyModifierShift);
        EXPECT_EQ(view->text(), step.text) << int(step.key);
        EXPECT_EQ(view->selectedRange(), step.selection) << int(step.key);
        graphics::Image picture = ui::renderView(*view);
        for (int line : {0, 1}) {
            Rect band(0, view->textContainerInset().top + (line + 0.2) * view->font().lineHeight(), 200, 8);
            const bool shown = controltest::countPixels(picture, band, controltest::near(255, 178, 178, 30)) > 10;
            EXPECT_EQ(shown, line ? step.secondLineShown : step.firstLineShown) << int(step.key) << " line " << line;
        }
    }
}

TEST_F(TextViewTest, AReadOnlyViewTakesNoKeyboardAndMeasuresItsLines) {
    view->setEditable(false);
    fingers.tap(centerOf(*view));
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);

    view->setText("One");
    double one = view->sizeThatFits(graphics::Size{200, 0}).height;
    view->setText("One\nTwo\nThree");
    double three = view->sizeThatFits(graphics::Size{200, 0}).height;
    EXPECT_NEAR(three - one, 2 * view->font().lineHeight(), 1.0);
}

TEST_F(TextViewTest, TextViewShowsItsText) {
    view->setText("A caption that runs over several lines of the text view");
    view->setFont(graphics::Font::systemFont(15));
    graphics::Image picture = ui::renderView(*view, 2.0);
    controltest::savePicture(picture, "ui-textview.png");
    // Two lines at least: dark pixels in the first and in the second line.
    double lineHeight = view->font().lineHeight();
    EXPECT_GT(controltest::countPixels(picture, Rect(10, 16, 380, 2 * lineHeight), controltest::isDark), 50);
    EXPECT_GT(
        controltest::countPixels(picture, Rect(10, 16 + 2 * lineHeight, 380, 2 * lineHeight), controltest::isDark), 50);
}

// A text of megabytes costs a draw its shown lines: the lines up to the
// caret are found once and kept, a keystroke finds again those around it.
TEST_F(TextViewTest, AHugeTextCostsADrawItsShownLines) {
    view->setFont(graphics::Font("DejaVu Sans", 40, true));
    std::string prose;
    // Past the size that Qt shapes, so that no edit crosses it (which breaks the text anew).
    const size_t size = graphics::TextLines::kShapedTextBytes + 1;
    while (prose.size() < size) prose += "Brown dogs jump over lazy foxes.\nTwice, ";
    const std::pair<const char*, std::string> texts[] = {{"unbroken", std::string(size, 'w')}, {"prose", prose}};
    for (const auto& [what, text] : texts) {
        view->resignFirstResponder();
        view->setText(text);
        const auto key = [this](Key key) { return [this, key] { window->sendKey(key); }; };
        struct Step {
            const char* name;
            std::function<void()> act;
            uint64_t most;  // bytes of text broken into lines for the draw after it
        } steps[] = {
            {"at rest", [] {}, 20 << 10},
            {"editing: the caret at the end", [this] { ASSERT_TRUE(view->becomeFirstResponder()); }, prose.size() + (20 << 10)},
            {"drawn again", [] {}, 0},
            {"typed", [this] { window->sendText("x"); }, 20 << 10},
            {"backspace", key(Key::Backspace), 20 << 10},
            {"left", key(Key::Left), 0},
            {"home", key(Key::Home), 0},
            {"typed at the start", [this] { window->sendText("Once "); }, 20 << 10},
            {"end", key(Key::End), prose.size() + (20 << 10)},
            {"select all", key(Key::SelectAll), 0},
        };
        for (const Step& step : steps) {
            step.act();
            const uint64_t before = graphics::TextLines::bytesBrokenInThisThread();
            graphics::Image picture = ui::renderView(*view);
            EXPECT_LE(graphics::TextLines::bytesBrokenInThisThread() - before, step.most) << what << ": " << step.name;
            EXPECT_GT(controltest::countPixels(picture, Rect(0, 0, 200, 120), controltest::isDark), 100)
                << what << ": " << step.name << " shows text";
        }
        EXPECT_EQ(view->text().substr(0, 6), "Once " + text.substr(0, 1));
        EXPECT_EQ(view->selectedRange(), (TextRange{0, view->text().size()}));
    }
}

}  // namespace
