#include "app/capture/chromakey/ChromaKeyBackdrop.h"

#include "app/core/BundleImage.h"
#include "app/core/UIImage_ScaleAndRotate.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotFound.h"
#include "platform/graphics/JpegCodec.h"

#include <algorithm>

namespace chromakeybackdrop {

namespace {

foundation::Error photoError(int64_t code, const std::string& text) { return {kErrorDomain, code, text}; }

// The largest decoder scale (1/1, 1/2, 1/4, 1/8) whose result keeps the
// longer edge at or above the limit.
int scaleDenominatorFor(uint64_t longerEdge) {
    int denominator = 1;
    for (int candidate : {2, 4, 8})
        if ((longerEdge + candidate - 1) / candidate >= uint64_t(kMaxResolution)) denominator = candidate;
    return denominator;
}

}  // namespace

graphics::Image storedBackdrop(const ProjectModel* project) {
    if (project) {
        if (auto data = project->fileDataForFileWithPreferredFilename(kBackdropFile)) {
            auto image = graphics::Image::decode(*data);
            if (image && !image->isNull()) return std::move(image.value());
        }
    }
    return bundleImageNamed(kDefaultBackdrop).value_or(graphics::Image());
}

std::optional<int64_t> lastFrameIndex(int64_t count, int64_t captureIndex) {
    if (count < 2 || captureIndex == foundation::kNotFound || captureIndex < 0 || captureIndex >= count)
        return std::nullopt;
    return captureIndex == 0 ? count - 1 : captureIndex - 1;
}

foundation::Result<graphics::Image> preparePhoto(const std::string& path, graphics::ImageOrientation orientation) {
    auto data = foundation::readFile(path);
    if (!data) return data.error();
    const auto size = graphics::Image::storedPixelSize(*data);
    if (!size || size->width <= 0 || size->height <= 0)
        return photoError(kPhotoUnreadable, "The photo is not a JPEG or PNG picture that can be read.");
    const uint64_t width = uint64_t(size->width), height = uint64_t(size->height);
    if (width * height > kMaxPhotoPixels)
        return photoError(kPhotoTooLarge, "The photo is too large to use as a backdrop.");
    foundation::Result<graphics::Image> decoded =
        graphics::jpeg::looksLikeJpeg(data->data(), data->size())
            ? graphics::jpeg::decode(data->data(), data->size(), scaleDenominatorFor(std::max(width, height)))
            : graphics::Image::decode(*data);
    if (!decoded) return decoded.error();
    return prepareImage(decoded->withOrientation(orientation));
}

graphics::Image prepareImage(const graphics::Image& image) {
    if (image.isNull()) return image;
    return UIImage_ScaleAndRotate::scaledAndRotatedImageWithMaxResolution(image, kMaxResolution);
}

foundation::Status storeBackdrop(ProjectModel& project, const graphics::Image& image) {
    auto jpeg = image.jpegData(1.0);
    if (!jpeg) return jpeg.error();
    return project.updateRegularFileWithContents(*jpeg, kBackdropFile);
}

}  // namespace chromakeybackdrop
