#pragma once

// The largest video pictures the media layer decodes: what cameras write, up
// to 8K (cinema's 8192 × 4320; television's 7680 × 4320 and a phone's upright
// 4320 × 7680 fit too). Nothing this system makes comes near: its largest
// movie is 3840 × 2160. A movie of larger pictures is refused before any of
// them is decoded, and a picture larger than its file said is refused before
// the decoder takes memory for it: one such picture can take gigabytes and
// minutes to decode.

#include "platform/foundation/Error.h"

#include <cstdint>

namespace media {

inline constexpr int64_t kMaximumVideoPictureEdge = 8192;
inline constexpr int64_t kMaximumVideoPicturePixels = kMaximumVideoPictureEdge * 4320;

// Whether a picture of that many pixels may be decoded (sizes not known
// yet, zero, pass).
bool videoPictureFits(int64_t width, int64_t height);

// kMediaErrorOperationNotSupportedForAsset with a text for the user that
// says the size and the limit.
foundation::Error videoPictureTooLargeError(int64_t width, int64_t height);

}  // namespace media
