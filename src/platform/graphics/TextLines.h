#pragma once

// The lines of a text broken at a width, as Font::sizeOfText and drawText
// break them: a line feed, a carriage return or the pair of both end a
// paragraph; word wrap breaks after spaces and, where one word is wider than
// the whole line, anywhere in it; character wrap breaks anywhere.
//
// Lines are found only as far as they are asked for and kept until the text
// changes, and a change keeps the lines before it: drawing the lines around
// a caret costs the lines drawn (once the lines up to it are known), not the
// whole text again. Offsets are bytes of the UTF-8 text, which the caller
// keeps and passes to every call; every change of it goes through replaced().
//
// A paragraph of up to kShapedParagraphBytes, in a text of up to
// kShapedTextBytes, is broken by Qt's own layout, as every label's is (Qt
// shapes text at some 4 MB a second). A longer one, or any paragraph of a
// longer text, is broken by adding up the advances of
// its characters (without kerning, so a line never comes out wider than
// shaping makes it), in one pass: a paragraph of megabytes, or a run of
// them without a space, costs in proportion to its length.

#include "platform/graphics/Font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace graphics {

class TextLines {
public:
    struct Line {
        size_t start = 0;  // the line's first byte
        size_t end = 0;    // past its last byte drawn: the spaces at its end and a paragraph's break left out
        size_t next = 0;   // where the next line starts; the text's size after the last line
        bool operator==(const Line&) const = default;
    };

    static constexpr size_t kShapedParagraphBytes = 4096;
    static constexpr size_t kShapedTextBytes = 1 << 20;

    // Widths that are not positive or not finite leave lines unbroken but
    // at paragraph ends. Only the wrap modes break; the others keep each
    // paragraph whole.
    TextLines(Font font, double width, LineBreakMode mode = LineBreakMode::WordWrap);

    const Font& font() const { return font_; }
    double width() const { return width_; }
    LineBreakMode mode() const { return mode_; }

    // `removed` bytes at `location` became `inserted` bytes; `text` is the
    // text now. The lines from a little before the change are found again.
    void replaced(const std::string& text, size_t location, size_t removed, size_t inserted);

    // The index of the line that holds the offset: the last one that starts
    // at or before it. A text has one line at least (an empty one when empty).
    size_t lineHolding(const std::string& text, size_t offset);
    // The line of an index; none past the text's last line.
    std::optional<Line> line(const std::string& text, size_t index);
    size_t count(const std::string& text);

    // How many bytes of text have been broken into lines so far: what the
    // lines have cost.
    uint64_t bytesBroken() const { return bytesBroken_; }
    // Those of them broken by Qt's layout, which costs many times more.
    uint64_t bytesShaped() const { return bytesShaped_; }
    // The same for every TextLines of this thread since it started: what a
    // draw made of text costs.
    static uint64_t bytesBrokenInThisThread();

private:
    // Finds the next lines; false once the text's last line is known.
    bool breakMore(const std::string& text);
    // All lines of the paragraph [start, end), by Qt's layout.
    void breakShapedParagraph(const std::string& text, size_t start, size_t end);
    // The end of the line that starts at `start` in a long paragraph: where
    // the next line starts, or where the paragraph ends.
    size_t endOfLongLine(const std::string& text, size_t start);
    void countBroken(size_t bytes);

    Font font_;
    double width_;
    LineBreakMode mode_;
    // The starts of the lines found, in order.
    std::vector<size_t> starts_;
    // Where the next line to find starts; the text's last line is known once complete_.
    size_t frontier_ = 0;
    bool complete_ = false;
    uint64_t bytesBroken_ = 0;
    uint64_t bytesShaped_ = 0;
};

}  // namespace graphics
