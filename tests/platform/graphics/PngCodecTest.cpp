#include "Printers.h"
#include "platform/graphics/PngCodec.h"
#include "support/Pictures.h"
#include "support/Process.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace graphics;

namespace {

// Writes small PNGs in forms our encoder never makes (grey, grey+alpha,
// palette with transparency, 16-bit RGBA), byte by byte, so the reader's
// conversions are checked against known values.
const char* kPngWriter = R"PY(
import struct, sys, zlib
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
def png(path, width, height, depth, colour, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
    data += extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
folder = sys.argv[1]
png(folder + "/grey.png", 2, 1, 8, 0, [bytes([0, 200])])
png(folder + "/greyalpha.png", 2, 1, 8, 4, [bytes([100, 255, 50, 128])])
palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([255, 0]))
png(folder + "/palette.png", 2, 1, 8, 3, [bytes([0, 1])], palette)
png(folder + "/deep.png", 1, 1, 16, 6, [struct.pack(">HHHH", 0xFFFF, 0x8080, 0x0000, 0xFFFF)])
)PY";

foundation::Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return foundation::Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PngCodecTest, AlphaRoundTripIsExact) {
    QImage bitmap(17, 9, QImage::Format_RGBA8888);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            bitmap.setPixelColor(x, y, QColor(x * 15, y * 28, (x * y) % 256, (x * 16 + y) % 256));
    Image source(bitmap);
    auto png = source.pngData();
    ASSERT_TRUE(png.ok()) << png.error().description;
    auto back = Image::decode(*png);
    ASSERT_TRUE(back.ok()) << back.error().description;
    ASSERT_EQ(back->pixelWidth(), 17);
    ASSERT_EQ(back->pixelHeight(), 9);
    EXPECT_TRUE(back->hasAlpha());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(back->pixelAt(x, y), source.pixelAt(x, y)) << x << "," << y;
}

TEST(PngCodecTest, OpaquePicturesAreWrittenWithoutAlpha) {
    auto png = testsupport::quadrantsImage(10, 10).pngData();
    ASSERT_TRUE(png.ok());
    // Colour type in the IHDR chunk: 2 is RGB, 6 would be RGBA.
    EXPECT_EQ((*png)[25], 2);
    auto back = Image::decode(*png);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pixelAt(9, 9), (RGBA{255, 255, 255, 255}));
}

TEST(PngCodecTest, GreyPaletteAndSixteenBitInputReadAsRGBA) {
    std::string folder = testsupport::writeTestFile("marker", {});
    folder = folder.substr(0, folder.rfind('/'));
    auto made = testsupport::runPython(kPngWriter, {folder});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    auto grey = Image::load(folder + "/grey.png");
    ASSERT_TRUE(grey.ok()) << grey.error().description;
    EXPECT_EQ(grey->pixelAt(0, 0), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(grey->pixelAt(1, 0), (RGBA{200, 200, 200, 255}));

    auto greyAlpha = Image::load(folder + "/greyalpha.png");
    ASSERT_TRUE(greyAlpha.ok());
    EXPECT_EQ(greyAlpha->pixelAt(0, 0), (RGBA{100, 100, 100, 255}));
    EXPECT_EQ(greyAlpha->pixelAt(1, 0), (RGBA{50, 50, 50, 128}));

    auto palette = Image::load(folder + "/palette.png");
    ASSERT_TRUE(palette.ok());
    EXPECT_EQ(palette->pixelAt(0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(palette->pixelAt(1, 0).a, 0);

    auto deep = Image::load(folder + "/deep.png");
    ASSERT_TRUE(deep.ok());
    EXPECT_EQ(deep->pixelAt(0, 0), (RGBA{255, 128, 0, 255}));
}

TEST(PngCodecTest, TruncatedOrCorruptDataIsAnError) {
    auto png = testsupport::quadrantsImage(40, 40).pngData();
    ASSERT_TRUE(png.ok());
    for (size_t keep : {png->size() - 13, png->size() / 2, size_t(30), size_t(8)}) {
        auto image = Image::decode(png->data(), keep);
        ASSERT_FALSE(image.ok()) << "kept " << keep << " bytes";
        EXPECT_EQ(image.error().code, kImageErrorCorruptData);
    }
    // A flipped bit in the image data fails its checksum.
    foundation::Bytes damaged = *png;
    damaged[damaged.size() - 20] ^= 0x01;
    EXPECT_FALSE(Image::decode(damaged).ok());
    // A header that asks for an absurd size is refused before any allocation.
    foundation::Bytes huge = *png;
    huge[16] = 0x7F;  // width 0x7F0000xx
    EXPECT_FALSE(Image::decode(huge).ok());
}

TEST(PngCodecTest, OutsideToolsReadOurFiles) {
    QImage bitmap(33, 21, QImage::Format_RGBA8888);
    bitmap.fill(QColor(10, 20, 30, 40));
    auto png = Image(bitmap).pngData();
    ASSERT_TRUE(png.ok());
    std::string path = testsupport::writeTestFile("picture.png", *png);
    auto identify = testsupport::runProcess({"identify", "-format", "%m %w %h %A", path});
    ASSERT_EQ(identify.exitCode, 0) << identify.output;
    EXPECT_EQ(identify.output, "PNG 33 21 True");  // "True": it has an alpha channel
    auto pixel = testsupport::runPython(
        "import sys, zlib, struct\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "pos, idat = 8, b''\n"
        "while pos < len(d):\n"
        "    n, = struct.unpack('>I', d[pos:pos+4]); kind = d[pos+4:pos+8]\n"
        "    if kind == b'IDAT': idat += d[pos+8:pos+8+n]\n"
        "    pos += 12 + n\n"
        "raw = zlib.decompress(idat)\n"
        "print(raw[0], list(raw[1:5]))\n",
        {path});
    ASSERT_EQ(pixel.exitCode, 0) << pixel.output;
    EXPECT_EQ(pixel.output.substr(pixel.output.find(' ') + 1), "[10, 20, 30, 40]\n");
    EXPECT_EQ(readBytes(path), *png);
}

// The stored size comes from the headers alone (a PNG's IHDR, a JPEG's frame
// header), whatever the pixels would take, and no decode starts; headers
// that cannot give one are an error.
TEST(PngCodecTest, TheHeadersTellThePictureSizeWithoutDecoding) {
    const foundation::Bytes png = testsupport::quadrantsImage(17, 9).pngData().value();
    const auto sized = [](foundation::Bytes bytes, uint32_t width, uint32_t height) {
        for (const auto& [at, value] : {std::pair{16, width}, std::pair{20, height}})
            for (int i = 0; i < 4; ++i) bytes[size_t(at + i)] = uint8_t(value >> (24 - 8 * i));
        return bytes;
    };
    foundation::Bytes notFirst = png;
    notFirst[12] = 'i';
    const struct {
        const char* what;
        foundation::Bytes bytes;
        std::optional<Size> size;
    } cases[] = {
        {"a PNG", png, Size{17, 9}},
        {"a PNG whose header says 8000 x 8000", sized(png, 8000, 8000), Size{8000, 8000}},
        {"a JPEG", testsupport::quadrantsImage(32, 16).jpegData(0.9).value(), Size{32, 16}},
        {"a PNG cut within its header", foundation::Bytes(png.begin(), png.begin() + 20), std::nullopt},
        {"a PNG whose first chunk is no header", notFirst, std::nullopt},
        {"a PNG of no width", sized(png, 0, 9), std::nullopt},
        {"a PNG wider than PNG allows", sized(png, 0x80000000u, 9), std::nullopt},
        {"no picture", foundation::Bytes(64, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t decodes = png::decodeCountOnThisThread();
        const auto size = Image::storedPixelSize(c.bytes);
        EXPECT_EQ(size.ok() ? std::optional(*size) : std::nullopt, c.size);
        EXPECT_EQ(png::decodeCountOnThisThread(), decodes);
    }
    ASSERT_TRUE(Image::decode(png).ok());
    const uint64_t decodes = png::decodeCountOnThisThread();
    ASSERT_TRUE(Image::decode(png).ok());
    EXPECT_EQ(png::decodeCountOnThisThread(), decodes + 1);
}

// A text chunk put after the header reads back by its keyword alone, and
// the picture still decodes the same, for us and for Python's zlib-level
// reading of the chunk; a chunk whose CRC or keyword does not match, or one
// after the pixels, reads as none.
TEST(PngCodecTest, ATextChunkReadsBackByItsKeywordBeforeThePixels) {
    const foundation::Bytes png = testsupport::quadrantsImage(17, 9).pngData().value();
    const foundation::Bytes tagged = png::withText(png, "tollivar-strokes", "0a1b");
    EXPECT_EQ(png::decode(tagged.data(), tagged.size()).value().pixelAt(3, 3),
              png::decode(png.data(), png.size()).value().pixelAt(3, 3));
    const std::string path = testsupport::writeTestFile("tagged.png", tagged);
    auto chunks = testsupport::runPython(
        "import sys, struct, zlib\n"
        "d = open(sys.argv[1], 'rb').read(); pos = 8\n"
        "while pos < len(d):\n"
        "    n, = struct.unpack('>I', d[pos:pos+4]); body = d[pos+4:pos+8+n]\n"
        "    ok = struct.unpack('>I', d[pos+8+n:pos+12+n])[0] == zlib.crc32(body) & 0xffffffff\n"
        "    print(body[:4].decode(), body[4:].replace(b'\\0', b'=').decode() if body[:4] == b'tEXt' else '', ok)\n"
        "    pos += 12 + n\n",
        {path});
    ASSERT_EQ(chunks.exitCode, 0) << chunks.output;
    EXPECT_EQ(chunks.output.rfind("IHDR  True\ntEXt tollivar-strokes=0a1b True\n", 0), 0u) << chunks.output;
    EXPECT_EQ(chunks.output.find("False"), std::string::npos) << chunks.output;
    foundation::Bytes badCrc = tagged;
    badCrc[33 + 32] ^= 1;  // the chunk's last CRC byte
    const foundation::Bytes afterPixels = [&] {
        foundation::Bytes bytes(png.begin(), png.end() - 12);  // before IEND
        const foundation::Bytes chunk(tagged.begin() + 33, tagged.begin() + 33 + 12 + 21);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        bytes.insert(bytes.end(), png.end() - 12, png.end());
        return bytes;
    }();
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"tollivar-strokes", "0a1b"}, {"tollivar", std::nullopt}, {"tollivar-strokes2", std::nullopt}};
    for (const auto& [keyword, text] : cases) EXPECT_EQ(png::textOf(tagged.data(), tagged.size(), keyword), text);
    for (const foundation::Bytes& none : {png, badCrc, afterPixels, foundation::Bytes(tagged.begin(), tagged.begin() + 40)})
        EXPECT_EQ(png::textOf(none.data(), none.size(), "tollivar-strokes"), std::nullopt);
}
