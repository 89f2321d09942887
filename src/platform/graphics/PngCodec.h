#pragma once

// PNG through libpng. Every input form (grey, palette, 16-bit, with or
// without alpha) reads as 8-bit RGBA.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <cstdint>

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

}  // namespace graphics::png
