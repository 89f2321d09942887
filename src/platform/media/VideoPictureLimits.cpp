#include "platform/media/VideoPictureLimits.h"

#include "platform/foundation/Localized.h"
#include "platform/media/MediaError.h"

namespace media {

bool videoPictureFits(int64_t width, int64_t height) {
    return width <= kMaximumVideoPictureEdge && height <= kMaximumVideoPictureEdge &&
           (width <= 0 || height <= 0 || width * height <= kMaximumVideoPicturePixels);
}

foundation::Error videoPictureTooLargeError(int64_t width, int64_t height) {
    return foundation::Error(
        kMediaErrorDomain, kMediaErrorOperationNotSupportedForAsset,
        foundation::localizedFormat("The video's pictures are %d × %d pixels. Videos of up to %d × %d pixels (8K) "
                                    "can be read.",
                                    {foundation::Value(width), foundation::Value(height),
                                     foundation::Value(kMaximumVideoPictureEdge),
                                     foundation::Value(kMaximumVideoPicturePixels / kMaximumVideoPictureEdge)}));
}

}  // namespace media
