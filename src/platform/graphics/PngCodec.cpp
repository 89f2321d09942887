#include "platform/graphics/PngCodec.h"

#include <cstring>
#include <png.h>
#include <zlib.h>

namespace graphics::png {

namespace {

constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

foundation::Error corrupt(const char* detail) {
    return foundation::Error(kImageErrorDomain, kImageErrorCorruptData,
                             std::string("The PNG data cannot be read: ") + detail);
}

uint32_t bigEndian32(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

thread_local uint64_t decodesOnThisThread = 0;

struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

}  // namespace

bool looksLikePng(const uint8_t* data, size_t length) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && length >= 8 && std::memcmp(data, signature, 8) == 0;
}

foundation::Result<HeaderInfo> readHeader(const uint8_t* data, size_t length) {
    // The signature (8 bytes), then the header chunk: its length (4, always
    // 13), "IHDR" (4), width (4) and height (4), big-endian.
    constexpr uint8_t kHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!looksLikePng(data, length) || length < 24 || std::memcmp(data + 8, kHeaderChunk, 8) != 0)
        return corrupt("no header chunk");
    const HeaderInfo header{bigEndian32(data + 16), bigEndian32(data + 20)};
    constexpr uint32_t kLargestSide = 0x7FFFFFFF;
    if (header.width == 0 || header.height == 0 || header.width > kLargestSide || header.height > kLargestSide)
        return corrupt("unsupported picture size");
    return header;
}

uint64_t decodeCountOnThisThread() { return decodesOnThisThread; }

foundation::Result<Image> decode(const uint8_t* data, size_t length) {
    if (!looksLikePng(data, length)) return corrupt("not a PNG stream");
    ++decodesOnThisThread;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, data, length)) return corrupt(image.message);
    if (image.width == 0 || image.height == 0 || uint64_t(image.width) * image.height > kMaxPixels ||
        image.width > 32767 || image.height > 32767)
        return corrupt("unsupported picture size");
    // The simplified reader converts grey, palette and 16-bit pictures to
    // 8-bit RGBA with straight alpha, which is QImage's RGBA8888.
    image.format = PNG_FORMAT_RGBA;
    // Without this the reader takes 16-bit samples to be linear light and
    // brightens them on the way to 8 bits; PNG samples are gamma-encoded
    // like 8-bit ones unless a gAMA or sRGB chunk says otherwise.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    QImage bitmap(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888);
    if (bitmap.isNull())
        return foundation::Error(kImageErrorDomain, kImageErrorCorruptData, "Not enough memory for the picture.");
    if (!png_image_finish_read(&image, nullptr, bitmap.bits(), static_cast<png_int_32>(bitmap.bytesPerLine()), nullptr))
        return corrupt(image.message);
    return Image(std::move(bitmap));
}

foundation::Result<foundation::Bytes> encode(const QImage& source) {
    if (source.isNull()) return foundation::Error(kImageErrorDomain, kImageErrorEmptyImage, "The image has no pixels.");
    QImage bitmap;
    png_uint_32 format;
    if (source.format() == QImage::Format_Grayscale8) {
        bitmap = source;
        format = PNG_FORMAT_GRAY;
    } else if (source.hasAlphaChannel()) {
        bitmap = source.convertToFormat(QImage::Format_RGBA8888);
        format = PNG_FORMAT_RGBA;
    } else {
        bitmap = source.convertToFormat(QImage::Format_RGB888);
        format = PNG_FORMAT_RGB;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width());
    image.height = static_cast<png_uint_32>(bitmap.height());
    image.format = format;
    ImageGuard guard{&image};

    auto stride = static_cast<png_int_32>(bitmap.bytesPerLine());
    // Start with a guess; the writer says how much it needs when that was too little.
    foundation::Bytes out(static_cast<size_t>(bitmap.sizeInBytes()) / 2 + 4096);
    for (int attempt = 0; attempt < 2; ++attempt) {
        png_alloc_size_t size = out.size();
        if (png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.constBits(), stride, nullptr)) {
            out.resize(size);
            return out;
        }
        if (size <= out.size()) break;  // a real failure, not a short buffer
        out.resize(size);
        png_image_free(&image);
        image.warning_or_error = 0;
    }
    return foundation::Error(kImageErrorDomain, kImageErrorEncodingFailed,
                             std::string("The PNG encoder failed: ") + image.message);
}

namespace {

constexpr size_t kSignatureBytes = 8, kHeaderChunkBytes = 25;

void appendBigEndian32(foundation::Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

}  // namespace

foundation::Bytes withText(const foundation::Bytes& png, const std::string& keyword, const std::string& text) {
    if (!readHeader(png.data(), png.size()) || png.size() < kSignatureBytes + kHeaderChunkBytes) return png;
    foundation::Bytes chunk;
    appendBigEndian32(chunk, uint32_t(keyword.size() + 1 + text.size()));
    for (const char* part : {"tEXt", keyword.c_str()}) chunk.insert(chunk.end(), part, part + std::strlen(part));
    chunk.push_back(0);
    chunk.insert(chunk.end(), text.begin(), text.end());
    // The CRC covers the chunk's type and data, not its length.
    appendBigEndian32(chunk, uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    foundation::Bytes out(png.begin(), png.begin() + kSignatureBytes + kHeaderChunkBytes);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + kSignatureBytes + kHeaderChunkBytes, png.end());
    return out;
}

std::optional<std::string> textOf(const uint8_t* data, size_t length, const std::string& keyword) {
    if (!readHeader(data, length)) return std::nullopt;
    // Chunks up to the first of the pixels; each is its length (4 bytes),
    // type (4), data and CRC (4).
    for (size_t at = kSignatureBytes; length - at >= 12;) {
        const size_t size = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (size > length - at - 12 || std::memcmp(type, "IDAT", 4) == 0) return std::nullopt;
        const uint8_t* chunk = type + 4;
        if (std::memcmp(type, "tEXt", 4) == 0 && size > keyword.size() &&
            std::memcmp(chunk, keyword.data(), keyword.size()) == 0 && chunk[keyword.size()] == 0 &&
            bigEndian32(chunk + size) == uint32_t(crc32(0, type, uInt(size + 4))))
            return std::string(reinterpret_cast<const char*>(chunk) + keyword.size() + 1, size - keyword.size() - 1);
        at += size + 12;
    }
    return std::nullopt;
}

}  // namespace graphics::png
