#pragma once

// Decoding the pictures a project stores for its frames (a frame's picture,
// the one its painting lies on) at no more than their use needs. Such a
// file may come from elsewhere, in an imported project: its headers are read
// first, and a picture larger than any camera or import of ours makes is
// never decoded at its full size.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <optional>

namespace storedpicture {

// The longest side of a picture decoded at its stored size: the largest
// pictures cameras and phones write (8K). Imports are scaled to 3840.
inline constexpr double kLargestSide = 8192;

// A stored picture's size once upright, from its headers alone; none when
// they cannot be read.
std::optional<graphics::Size> uprightSize(const foundation::Bytes& data);

// The picture: as stored when no side is longer than kLargestSide; a JPEG
// with a longer one is decoded at the smallest decoder scale that covers
// it fitted within kLargestSide, and scaled down to that (upright); any
// other picture that large is none of ours and is not decoded (an error).
foundation::Result<graphics::Image> decode(const foundation::Bytes& data);

// The picture filling `size` (upright pixels, as the painter's canvas shows
// a picture: scaled to fill and centred): as stored when it is that size,
// else from a decode no larger than filling it needs (a picture larger than
// kLargestSide that is no JPEG is not decoded: an error).
foundation::Result<graphics::Image> decodeFilling(const foundation::Bytes& data, graphics::Size size);

// `size` scaled down, keeping its shape, so that no side is longer than
// kLargestSide; as it is when none is.
graphics::Size fittedSize(graphics::Size size);

}  // namespace storedpicture
