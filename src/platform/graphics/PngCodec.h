#pragma once

// PNG through libpng. Every input form (grey, palette, 16-bit, with or
// without alpha) reads as 8-bit RGBA.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace graphics::png {

bool looksLikePng(const uint8_t* data, size_t length);

struct HeaderInfo {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The size from the header chunk (IHDR) alone, without decoding pixels:
// what a decode would allocate. An error for data that does not begin with
// one, or whose size is zero or past what PNG allows.
foundation::Result<HeaderInfo> readHeader(const uint8_t* data, size_t length);

// Truncated or corrupt data is an error, never a partial picture.
foundation::Result<Image> decode(const uint8_t* data, size_t length);

// How many decodes the calling thread has started so far: lets tests show
// that a picture too large for its use was never decoded.
uint64_t decodeCountOnThisThread();

// 8-bit RGBA (RGB when the bitmap has no alpha channel), straight alpha.
foundation::Result<foundation::Bytes> encode(const QImage& bitmap);

// A text chunk (tEXt) of `keyword` (1 to 79 printable Latin-1 characters)
// and `text` put right after the header chunk of `png`, so that a reader
// finds it without walking the pixels; the data as it is when it does not
// begin with a header chunk.
foundation::Bytes withText(const foundation::Bytes& png, const std::string& keyword, const std::string& text);
// The text of the first text chunk of `keyword` before the pixels; none
// when there is none or the chunks before it are damaged.
std::optional<std::string> textOf(const uint8_t* data, size_t length, const std::string& keyword);

}  // namespace graphics::png
