#pragma once

// Line breaking shared by text measurement and text drawing, so that what
// is measured is what is drawn.

#include "platform/graphics/Font.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

class QPaintDevice;

namespace graphics::detail {

struct TextLine {
    QString text;  // as drawn (ellipsis included)
    double width = 0;
    size_t start = 0;  // the byte of the text the line starts at
};

// The text's paragraphs: a line feed, a carriage return and the pair of
// both each end one, as they do in every label of the platform.
QStringList paragraphsOf(const QString& text);

// Wrapping modes break lines as TextLines does; at most maxLines are laid
// out. The other modes make each paragraph one line and measure of a long
// one only what a line of maxWidth shows (Font::bytesShownIn): its start, its
// end or both, as the mode cuts it, with an ellipsis where the rest was left
// out (Clip shows none).
std::vector<TextLine> layoutText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode,
                                 size_t maxLines = SIZE_MAX);

// Adds to the bytes of text measured in this thread (Font::bytesMeasuredInThisThread).
void countMeasured(size_t bytes);

// A 72-dpi device for metrics, where one point is one unit.
QPaintDevice* referenceDevice();

// Throws std::logic_error when no QGuiApplication exists; registers the
// default face on first use.
void requireGuiApplication();

}  // namespace graphics::detail
