#include "app/core/StoredPicture.h"

#include "app/core/UIImage_Resize.h"
#include "platform/graphics/JpegCodec.h"

#include <algorithm>
#include <cmath>

namespace storedpicture {

namespace {

foundation::Error tooLarge(graphics::Size size) {
    return foundation::Error(graphics::kImageErrorDomain, graphics::kImageErrorCorruptData,
                             "The picture is " + std::to_string(int64_t(size.width)) + " × " +
                                 std::to_string(int64_t(size.height)) + " pixels, larger than any picture of ours.");
}

bool withinLargest(graphics::Size size) { return std::max(size.width, size.height) <= kLargestSide; }

foundation::Result<graphics::Image> filled(const foundation::Result<graphics::Image>& decoded, graphics::Size size) {
    if (!decoded) return decoded.error();
    auto picture = UIImage_Resize::imageByScalingAndCroppingForSize(*decoded, size);
    if (!picture)
        return foundation::Error(graphics::kImageErrorDomain, graphics::kImageErrorEmptyImage,
                                 "The picture has no pixels.");
    return *picture;
}

// A JPEG decoded at the smallest decoder scale whose upright result covers
// `size`, then filled into it upright.
foundation::Result<graphics::Image> decodeJpegFilling(const foundation::Bytes& data, graphics::Size upright,
                                                      graphics::Size size) {
    const auto header = graphics::jpeg::readHeader(data.data(), data.size());
    if (!header) return header.error();
    const double scale = std::max(size.width / upright.width, size.height / upright.height);
    const int width = int(std::ceil(header->width * scale)), height = int(std::ceil(header->height * scale));
    return filled(graphics::jpeg::decodeForMaximumSize(data.data(), data.size(), width, height), size);
}

}  // namespace

std::optional<graphics::Size> uprightSize(const foundation::Bytes& data) {
    if (graphics::jpeg::looksLikeJpeg(data.data(), data.size())) {
        const auto header = graphics::jpeg::readHeader(data.data(), data.size());
        if (!header) return std::nullopt;
        const graphics::Size stored{double(header->width), double(header->height)};
        return graphics::orientationSwapsAxes(header->orientation) ? graphics::Size{stored.height, stored.width}
                                                                   : stored;
    }
    const auto stored = graphics::Image::storedPixelSize(data);
    return stored ? std::optional(*stored) : std::nullopt;
}

graphics::Size fittedSize(graphics::Size size) {
    const double longest = std::max(size.width, size.height);
    if (longest <= kLargestSide) return size;
    const double scale = kLargestSide / longest;
    return {std::max(1.0, std::round(size.width * scale)), std::max(1.0, std::round(size.height * scale))};
}

foundation::Result<graphics::Image> decode(const foundation::Bytes& data) {
    const auto upright = uprightSize(data);
    if (!upright || withinLargest(*upright)) return graphics::Image::decode(data);
    return decodeFilling(data, fittedSize(*upright));
}

foundation::Result<graphics::Image> decodeFilling(const foundation::Bytes& data, graphics::Size size) {
    const auto upright = uprightSize(data);
    if (!upright) return graphics::Image::decode(data);  // says why it cannot be read
    if (*upright == size && withinLargest(size)) return graphics::Image::decode(data);
    if (graphics::jpeg::looksLikeJpeg(data.data(), data.size())) return decodeJpegFilling(data, *upright, size);
    if (!withinLargest(*upright)) return tooLarge(*upright);
    return filled(graphics::Image::decode(data), size);
}

}  // namespace storedpicture
