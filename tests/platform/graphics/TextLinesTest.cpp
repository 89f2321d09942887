// Lines of a text broken at a width: found as far as asked, kept across
// edits, and in proportion to the text for paragraphs of megabytes.

#include "Printers.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextLines.h"

#include <QTextLayout>
#include <gtest/gtest.h>
#include <random>

using namespace graphics;

namespace {

const Font kCardFont("DejaVu Sans", 40, true);

std::string prose(size_t bytes) {
    static const char* const words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "a ", "lazy ", "dog.\n"};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) text += words[i % 9 == 8 && (i / 9) % 40 != 39 ? 0 : i % 9];
    return text.substr(0, bytes);
}

// A paragraph's lines as Qt's own layout breaks them.
std::vector<std::string> shapedLines(const std::string& paragraph, const Font& font, double width) {
    const QString text = QString::fromStdString(paragraph);
    QTextLayout layout(text, font.qfont(), detail::referenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::string> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines.push_back(part.toStdString());
    }
    layout.endLayout();
    return lines;
}

// Every line as drawn: the lines cover the text in order, each within the
// width (one character alone may be wider), without spaces or a paragraph
// break at its end, and a line ends at a paragraph's end or before the text
// that did not fit on it.
std::vector<TextLines::Line> checkedLines(TextLines& lines, const std::string& text) {
    std::vector<TextLines::Line> all;
    for (size_t index = 0;; ++index) {
        std::optional<TextLines::Line> line = lines.line(text, index);
        if (!line) break;
        all.push_back(*line);
    }
    EXPECT_FALSE(all.empty());
    size_t start = 0;
    // Shaping every line of megabytes would take long: a sample is measured.
    const size_t step = all.size() / 64 + 1;
    for (size_t index = 0; index < all.size(); ++index) {
        const TextLines::Line& line = all[index];
        EXPECT_EQ(line.start, start);
        EXPECT_LE(line.start, line.end);
        EXPECT_LE(line.end, line.next);
        const std::string drawn = text.substr(line.start, line.end - line.start);
        if (drawn.size() > 4 && index % step == 0) {
            EXPECT_LE(lines.font().widthOfText(drawn), lines.width() + 0.01) << drawn;
        }
        EXPECT_TRUE(drawn.empty() || (drawn.back() != ' ' && drawn.back() != '\n')) << drawn;
        EXPECT_EQ(text.substr(line.end, line.next - line.end).find_first_not_of(" \r\n"), std::string::npos);
        start = line.next;
    }
    EXPECT_EQ(all.back().next, text.size());
    EXPECT_EQ(lines.count(text), all.size());
    return all;
}

std::vector<std::string> drawnLines(TextLines& lines, const std::string& text) {
    std::vector<std::string> drawn;
    for (const TextLines::Line& line : checkedLines(lines, text))
        drawn.push_back(text.substr(line.start, line.end - line.start));
    return drawn;
}

}  // namespace

// A short paragraph is broken by Qt's layout, as labels always were: the
// same lines, in the same places; paragraphs end at every kind of break.
TEST(TextLinesTest, ShortParagraphsBreakAsLabelsDo) {
    struct Case {
        std::string text;
        double width;
    } cases[] = {
        {"", 100},
        {"the quick brown fox jumps", 200},
        {"wwwwwwwwwwwwwwwwwwww", 150},
        {"a wwwwwwwwwwwwwww b", 150},
        {"Größe, ça va? «Très» bien — 中文字符在这里 😀👍🏽 e\u0301", 180},
        {[] {
             std::string text = prose(4000);
             std::replace(text.begin(), text.end(), '\n', ' ');
             return text;
         }(),
         333},
    };
    for (const Case& c : cases) {
        TextLines lines(kCardFont, c.width);
        EXPECT_EQ(drawnLines(lines, c.text), c.text.empty() ? std::vector<std::string>{""}
                                                            : shapedLines(c.text, kCardFont, c.width))
            << c.text;
        EXPECT_EQ(lines.bytesBroken(), c.text.size()) << "each byte once";
        EXPECT_EQ(lines.bytesShaped(), c.text.size()) << "by Qt's layout";
    }
    TextLines paragraphs(kCardFont, 1000);
    EXPECT_EQ(drawnLines(paragraphs, "one\ntwo\r\nthree\rfour\n"),
              (std::vector<std::string>{"one", "two", "three", "four", ""}));
}

// A paragraph of megabytes, words or one unbroken run, is broken in one
// pass, and only as far as asked.
TEST(TextLinesTest, LongParagraphsCostTheirLengthOnceAndOnlyAsFarAsAsked) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"unbroken", std::string(1 << 20, 'w')},
        {"prose without breaks", [] {
             std::string text = prose(1 << 20);
             std::replace(text.begin(), text.end(), '\n', ' ');
             return text;
         }()},
        {"short paragraphs past the shaped size", prose(TextLines::kShapedTextBytes + 1)},
    };
    for (const Case& c : cases) {
        TextLines lines(kCardFont, 600);
        const size_t breaks = size_t(std::count(c.text.begin(), c.text.end(), '\n'));
        ASSERT_TRUE(lines.line(c.text, 2));
        EXPECT_LT(lines.bytesBroken(), 20u << 10) << c.what << ": the first lines break a batch";
        const size_t middle = lines.lineHolding(c.text, c.text.size() / 2);
        EXPECT_LT(lines.bytesBroken(), c.text.size() / 2 + (20u << 10)) << c.what;
        const std::vector<TextLines::Line> all = checkedLines(lines, c.text);
        EXPECT_EQ(lines.bytesBroken(), c.text.size() - breaks) << c.what << ": each byte once";
        EXPECT_EQ(lines.bytesShaped(), 0u) << c.what << ": none by Qt's layout, which is slow";
        EXPECT_GT(all.size(), c.text.size() / 40) << c.what;
        EXPECT_LE(all[middle].start, c.text.size() / 2);
        EXPECT_GT(all[middle].next, c.text.size() / 2);
    }
}

// Past the shaped length, lines come from the characters' advances: they
// agree with the shaped lines of ordinary prose, so a paragraph does not
// jump when it grows past that length.
TEST(TextLinesTest, LongParagraphsBreakWhereShortOnesDo) {
    std::string text;
    while (text.size() < 3 * TextLines::kShapedParagraphBytes) text += "Brown dogs jump over lazy foxes, twice. ";
    for (double width : {300.0, 611.0, 987.0}) {
        TextLines lines(Font::systemFont(17), width);
        EXPECT_EQ(drawnLines(lines, text), shapedLines(text, Font::systemFont(17), width)) << width;
    }
}

// After any edit the kept lines and those found again are the lines of the
// new text laid out afresh, and an edit costs the lines around it.
TEST(TextLinesTest, EditsKeepTheLinesBeforeThemAndAgreeWithAFreshLayout) {
    std::string text = std::string(3 << 10, 'x') + " " + prose(12 << 10) + std::string(6 << 10, 'y');
    TextLines lines(kCardFont, 500);
    lines.count(text);
    std::mt19937 random(7);
    const std::string inserts[] = {"", " ", "\n", "zz", "a long word", std::string(5000, 'q')};
    for (int step = 0; step < 24; ++step) {
        const size_t location = random() % (text.size() + 1);
        const size_t removed = std::min<size_t>(random() % 3 == 0 ? random() % 6000 : random() % 4, text.size() - location);
        const std::string& inserted = inserts[random() % std::size(inserts)];
        text.replace(location, removed, inserted);
        const uint64_t before = lines.bytesBroken();
        lines.replaced(text, location, removed, inserted.size());
        const size_t holding = lines.lineHolding(text, location);
        EXPECT_LT(lines.bytesBroken() - before, (24u << 10) + inserted.size())
            << "step " << step << ": the lines up to the edit (and a batch after), found again";
        TextLines fresh(kCardFont, 500);
        EXPECT_EQ(checkedLines(lines, text), checkedLines(fresh, text)) << "step " << step;
        EXPECT_EQ(holding, fresh.lineHolding(text, location));
    }
}

// Labels and drawn text take at most the lines they show.
TEST(TextLinesTest, DrawnTextLaysOutOnlyTheLinesThatFit) {
    const std::string text(4 << 20, 'w');
    const uint64_t before = TextLines::bytesBrokenInThisThread();
    std::vector<detail::TextLine> lines = detail::layoutText(text, kCardFont, 300, LineBreakMode::WordWrap, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, QString(lines[0].text.size(), QLatin1Char('w')));
    EXPECT_LT(TextLines::bytesBrokenInThisThread() - before, 20u << 10);
}
