/*
 * Checks the packed-DIB helpers: header measurements, info-header filling, BMP file wrapping and
 * unwrapping, pixel decoding in every depth and compression, validation by CheckDib, conversion
 * from images, and painting. put16, put32 and makeDib build blocks byte by byte, as a 40-byte info
 * header followed by a colour table and raw bits, so each test controls every field. The decoding
 * tests compare against rows written out by hand, against Qt's own BMP reader, or against masks
 * scaled by hand. The writing tests compare BitmapToDIB's bits with rows laid out pixel by pixel.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdint>
#include <vector>

using namespace platform;

namespace {

// The low byte is written first.
void put16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// The low half goes first, so 40 is written as 28 00 00 00.
void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v));
    put16(b, std::uint16_t(v >> 16));
}

// A packed DIB with an info header, the given colour table (BGRA order
// written from RGB) and raw bits.
QByteArray makeDib(int width, int height, int bits, const std::vector<QRgb>& colours, const QByteArray& pixels,
                   std::uint32_t compression = kBiRgb, std::uint32_t clrUsed = 0)
{
    // The field order is: header size 40, width, height, one plane, bit count, compression, image
    // size, two resolutions, colours used and important colours. Every field this helper is not
    // given is written as zero. A negative width or height keeps its two's-complement bits through
    // the cast.
    QByteArray b;
    put32(b, 40);
    put32(b, std::uint32_t(width));
    put32(b, std::uint32_t(height));
    put16(b, 1);
    put16(b, std::uint16_t(bits));
    put32(b, compression);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, clrUsed);
    put32(b, 0);
    // Each colour entry is four bytes: blue, green, red and a zero.
    for (QRgb c : colours) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    // The bits follow the table directly. Callers pass bit-field masks at the start of pixels, so
    // they too come right after the header.
    b.append(pixels);
    return b;
}

// Each int is cut to its low byte.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

} // namespace

// With no colours used given, a depth of 8 or less has 1 << bits colours; a stated count overrides
// it, even at 24 bits. For example, 8 bits with 7 colours used gives a 28-byte palette, and the
// bits start at 40 + 28 = 68.
TEST(Dib, HeaderMeasuresFollowTheBitCountAndColoursUsed)
{
    struct Case {
        int bits;
        std::uint32_t clrUsed;
        std::uint32_t colours;
    } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 7, 7}, {24, 0, 0}, {24, 3, 3}, {16, 0, 0}};
    for (const Case& c : cases) {
        const QByteArray dib = makeDib(2, 2, c.bits, {}, {}, kBiRgb, c.clrUsed);
        EXPECT_EQ(DIBNumColors(dib), c.colours) << c.bits;
        EXPECT_EQ(PaletteSize(dib), c.colours * 4) << c.bits;
        EXPECT_EQ(FindDIBBits(dib), 40 + c.colours * 4) << c.bits;
    }
    // A core header: 16-bit sizes and three-byte colour entries.
    QByteArray core;
    // The 12-byte core header holds 16-bit width, height, planes and bit count, and its colour
    // entries are three bytes each: 256 * 3 = 768.
    put32(core, 12);
    put16(core, 300);
    put16(core, 2);
    put16(core, 1);
    put16(core, 8);
    EXPECT_FALSE(IsInfoHeader(core));
    EXPECT_EQ(DIBWidth(core), 300);
    EXPECT_EQ(DIBHeight(core), 2);
    EXPECT_EQ(PaletteSize(core), 256u * 3);
    // Too short for any header.
    EXPECT_EQ(DIBNumColors(QByteArray(5, '\0')), 0u);
    EXPECT_EQ(FindDIBBits(QByteArray(5, '\0')), 0u);
}

TEST(Dib, InfoHeaderFillsImageSizeAndColoursUsed)
{
    // The image size is computed: 3 pixels x 3 bytes = 9, padded to 12, times 5 rows = 60. At 4
    // bits, 3 pixels take 12 bits, padded to 4 bytes, times 2 rows = 8. Colours used is filled
    // with 16.
    DibInfoHeader h;
    ASSERT_TRUE(GetDIBInfoHeader(makeDib(3, 5, 24, {}, {}), &h));
    EXPECT_EQ(h.biSizeImage, 12u * 5); // rows of 9 bytes padded to 12
    EXPECT_EQ(h.biClrUsed, 0u);
    ASSERT_TRUE(GetDIBInfoHeader(makeDib(3, 2, 4, {}, {}), &h));
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(h.biClrUsed, 16u);
    EXPECT_FALSE(GetDIBInfoHeader(QByteArray(), &h));
}

TEST(Dib, BmpFileWrapsTheDibAndRecomputesTheImageSize)
{
    // 3 x 2, 24 bits: rows of 9 bytes padded to 12.
    const QByteArray dib = makeDib(3, 2, 24, {}, QByteArray(24, '\x11'));
    // The file adds a 14-byte header: bfSize is 14 + 40 + 24 = 78, and bfOffBits is 54 because 24
    // bits have no colour table.
    const QByteArray file = SaveDIB(dib);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file.left(2), "BM");
    DibInfoHeader h;
    const QByteArray back = ReadDIBFile(file);
    ASSERT_TRUE(GetDIBInfoHeader(back, &h));
    EXPECT_EQ(h.biSizeImage, 24u);
    EXPECT_EQ(std::uint8_t(file[2]) | (std::uint8_t(file[3]) << 8), 14 + 40 + 24); // bfSize
    EXPECT_EQ(std::uint8_t(file[10]), 54);                                        // bfOffBits
    // A wrong signature and a file with nothing after BM both read as empty.
    EXPECT_TRUE(ReadDIBFile(QByteArray("BX") + QByteArray(60, '\0')).isEmpty());
    EXPECT_TRUE(ReadDIBFile(QByteArray("BM")).isEmpty());
}

// Each 24-bit row is 6 bytes padded to 8, and the first stored row is y = 1.
TEST(Dib, RowsAreReadBottomUpInEveryDepth)
{
    const std::vector<QRgb> two = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // 24 bits, 2 x 2: stored bottom row first (blue, green, red).
    QImage img = DibToImage(makeDib(2, 2, 24, {},
                                    bytes({0, 0, 255, 0, 255, 0, 0, 0, /* bottom: red, green */
                                           255, 0, 0, 255, 255, 255, 0, 0 /* top: blue, white */})));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));

    // Negative height: top row first.
    img = DibToImage(makeDib(1, -2, 24, {}, bytes({0, 0, 255, 0, 255, 0, 0, 0})));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));

    // 1 bit: 0b10100000 -> white, black, white.
    img = DibToImage(makeDib(3, 1, 1, two, bytes({0xA0, 0, 0, 0})));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(255, 255, 255));

    // 4 bits: high nibble first.
    img = DibToImage(makeDib(2, 1, 4, {qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3)}, bytes({0x21, 0, 0, 0}), kBiRgb, 3));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(3, 3, 3));
    EXPECT_EQ(img.pixel(1, 0), qRgb(2, 2, 2));

    // RLE8: a run of three 1s, end of line, three literal pixels 0, 1, 0, end.
    img = DibToImage(makeDib(3, 2, 8, two, bytes({3, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1}), kBiRle8, 2));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(2, 1), qRgb(255, 255, 255)); // bottom row
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
}

// Every plain depth at widths that leave each amount of row padding, stored
// bottom-up and top-down, against Qt's own BMP reader given the same bits as
// a file; 16-bit and bit-field pictures, which that reader scales its own
// way, against each channel's value spread over 0..255.
TEST(Dib, EveryDepthReadsAsAnIndependentBmpReaderReadsIt)
{
    // A fixed linear congruential generator makes the random pixels repeatable, and bits 16 to 23
    // of its state form each byte.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return std::uint8_t(seed >> 16);
    };
    // One table of 256 distinct colours is cut down to 1 << bits entries for each indexed depth.
    std::vector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, 255 - i, (i * 37) & 0xFF));
    struct Case {
        int bits;
        std::uint32_t compression;
        // For bit-field cases these masks are written after the header and also drive the check by
        // hand below.
        std::vector<std::uint32_t> masks; // bit fields: red, green, blue
    };
    const Case cases[] = {
        {1, kBiRgb, {}},
        {4, kBiRgb, {}},
        {8, kBiRgb, {}},
        {16, kBiRgb, {}},
        {16, kBiBitfields, {0xF800, 0x07E0, 0x001F}},
        {24, kBiRgb, {}},
        {32, kBiRgb, {}},
        {32, kBiBitfields, {0x000000FF, 0x0000FF00, 0x00FF0000}},
        {32, kBiBitfields, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    };
    for (const Case& c : cases) {
        for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 33}) {
            for (int rows : {3, -3}) {
                SCOPED_TRACE(testing::Message() << c.bits << " bits, compression " << c.compression << ", "
                                                << width << " x " << rows);
                const int height = std::abs(rows);
                // The random bytes fill each whole stride, padding included, so both readers must
                // ignore padding bytes.
                const std::uint32_t stride = DibRowBytes(width, std::uint32_t(c.bits));
                QByteArray pixels;
                for (std::uint32_t i = 0; i < stride * std::uint32_t(height); ++i)
                    pixels.append(char(next()));
                std::vector<QRgb> colours;
                if (c.bits <= 8)
                    colours.assign(palette.begin(), palette.begin() + (1 << c.bits));
                QByteArray fields;
                for (std::uint32_t m : c.masks)
                    put32(fields, m);
                const QByteArray dib = makeDib(width, rows, c.bits, colours, fields + pixels, c.compression);
                const QImage image = DibToImage(dib);
                ASSERT_FALSE(image.isNull());
                ASSERT_EQ(image.size(), QSize(width, height));

                // 16-bit and bit-field pictures are checked by hand. Plain 16 bits uses masks
                // 0x7C00, 0x03E0 and 0x001F, five bits per channel.
                if (c.bits == 16 || c.compression == kBiBitfields) {
                    std::vector<std::uint32_t> masks = c.masks;
                    if (masks.empty())
                        masks = {0x7C00, 0x03E0, 0x001F};
                    // The field is shifted down to its lowest set bit and scaled by its largest
                    // value. For example, with mask 0x07E0 the shift is 5 and the top is 63, so a
                    // field of 63 gives 255 and 32 gives 32 * 255 / 63 = 129.
                    const auto spread = [](std::uint32_t pixel, std::uint32_t mask) {
                        int shift = 0;
                        while (((mask >> shift) & 1) == 0)
                            ++shift;
                        const std::uint32_t top = mask >> shift;
                        return int(((pixel & mask) >> shift) * 255 / top);
                    };
                    for (int y = 0; y < height; ++y) {
                        // Bottom-up storage puts image row y at stored row height - 1 - y.
                        const int stored = rows > 0 ? height - 1 - y : y;
                        for (int x = 0; x < width; ++x) {
                            const int at = stored * int(stride) + x * c.bits / 8;
                            std::uint32_t pixel = 0;
                            // The pixel's bytes are read little-endian, from the highest byte
                            // down.
                            for (int b = c.bits / 8 - 1; b >= 0; --b)
                                pixel = (pixel << 8) | std::uint8_t(pixels[at + b]);
                            ASSERT_EQ(image.pixel(x, y), qRgb(spread(pixel, masks[0]), spread(pixel, masks[1]),
                                                              spread(pixel, masks[2])))
                                << x << ", " << y;
                        }
                    }
                    continue;
                }
                // SaveDIB wraps the same block as a file for Qt's BMP reader. The reference
                // pixel's alpha is forced to opaque before comparing.
                const QImage reference = QImage::fromData(SaveDIB(dib), "BMP");
                ASSERT_EQ(reference.size(), image.size());
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(image.pixel(x, y), reference.pixel(x, y) | 0xFF000000u) << x << ", " << y;
                }
            }
        }
    }
}

// Each malformed block must get its own verdict: only the low byte of the header size changed,
// sizes zero, negative or 100000 square, a bit count of 7, colours used too large, or the bits 47
// bytes where 4 rows of 12 need 48. An 8-bit block with no table and colours used zero expects 256
// entries, so it is too short.
TEST(Dib, MalformedBlocksAreRefused)
{
    struct Case {
        const char* name;
        QByteArray dib;
        DibCheck expected;
    } cases[] = {
        {"empty", QByteArray(), DibCheck::TooShort},
        {"short info header", makeDib(1, 1, 24, {}, {}).left(30), DibCheck::TooShort},
        {"unknown header size", [] { QByteArray b = makeDib(1, 1, 24, {}, QByteArray(4, 0)); b[0] = 108; return b; }(),
         DibCheck::BadFormat},
        {"zero width", makeDib(0, 1, 24, {}, {}), DibCheck::BadSize},
        {"negative width", makeDib(-4, 1, 24, {}, {}), DibCheck::BadSize},
        {"zero height", makeDib(1, 0, 24, {}, {}), DibCheck::BadSize},
        {"huge", makeDib(100000, 100000, 24, {}, {}), DibCheck::BadSize},
        {"bit count 7", makeDib(1, 1, 7, {}, QByteArray(4, 0)), DibCheck::BadFormat},
        {"colour table past the end", makeDib(1, 1, 8, {}, QByteArray(4, 0)), DibCheck::TooShort},
        {"colours used above 256", makeDib(1, 1, 8, {}, {}, kBiRgb, 0x40000000), DibCheck::BadFormat},
        {"rows cut short", makeDib(4, 4, 24, {}, QByteArray(47, 0)), DibCheck::TruncatedBits},
        {"top-down RLE", makeDib(1, -1, 8, {}, {}, kBiRle8, 1), DibCheck::BadFormat},
        {"whole", makeDib(4, 4, 24, {}, QByteArray(48, 0)), DibCheck::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckDib(c.dib), c.expected) << c.name;
        // Every block CheckDib refuses must also convert to a null image.
        if (c.expected != DibCheck::Ok) {
            EXPECT_TRUE(DibToImage(c.dib).isNull()) << c.name;
        }
    }
}

TEST(Dib, ImagesConvertBothWaysWithPaddedRows)
{
    QImage rgb(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    // 5 pixels x 3 bytes = 15, padded to 16, times 3 rows, after a 40-byte header with no table.
    const QByteArray dib = BitmapToDIB(rgb);
    EXPECT_EQ(DIBHeight(dib), 3);
    EXPECT_EQ(dib.size(), 40 + 16 * 3); // 15-byte rows padded to 16
    EXPECT_EQ(DibToImage(dib), rgb);

    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
    indexed.fill(1);
    indexed.setPixel(0, 0, 0);
    // Each bit count tried, including 0, must give a DIB that keeps both colours where they were.
    for (int bits : {0, 1, 4, 8}) {
        const QByteArray d = BitmapToDIB(indexed, bits);
        ASSERT_FALSE(d.isEmpty()) << bits;
        const QImage back = DibToImage(d);
        EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30)) << bits;
        EXPECT_EQ(back.pixel(2, 1), qRgb(40, 50, 60)) << bits;
    }
    // A null image converts to an empty block.
    EXPECT_TRUE(BitmapToDIB(QImage()).isEmpty());
}

// Images written as DIBs in every depth and at widths that leave each
// amount of row padding, against the rows laid out pixel by pixel: the
// bottom row first, 24-bit pixels as blue, green and red, indexed pixels
// packed from the high bits down, every row padded with zeros to 4 bytes.
TEST(Dib, ImagesWriteEveryDepthAsThePixelsLaidOutOneByOne)
{
    for (int bits : {1, 4, 8, 24}) {
        for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 33}) {
            for (int height : {1, 3}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << width << " x " << height);
                const int colours = bits == 24 ? 0 : 1 << bits;
                QImage image(width, height, bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
                QVector<QRgb> table;
                for (int i = 0; i < colours; ++i)
                    table.append(qRgb(i, 255 - i, (i * 37) & 0xFF));
                if (bits != 24)
                    image.setColorTable(table);
                // Indexes cycle through every colour in the table, so no palette entry goes
                // unchecked.
                const auto index = [&](int x, int y) { return (x * 7 + y * 3) % colours; };
                const auto colour = [](int x, int y) { return qRgb((x * 29 + y) & 0xFF, (x * 5 + y * 71) & 0xFF, (x ^ (y * 13)) & 0xFF); };
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        if (bits == 24)
                            image.setPixel(x, y, colour(x, y));
                        else
                            image.setPixel(x, y, uint(index(x, y)));
                    }
                }
                // Each row's bits are rounded up to whole 32-bit words. For example, 5 pixels at 4
                // bits is 20 bits, giving 4 bytes, and 33 pixels at 1 bit give 8 bytes.
                const int stride = (width * bits + 31) / 32 * 4;
                QByteArray rows(stride * height, '\0');
                for (int row = 0; row < height; ++row) {
                    // The first stored row is the image's last.
                    const int y = height - 1 - row;
                    char* out = rows.data() + row * stride;
                    for (int x = 0; x < width; ++x) {
                        if (bits == 24) {
                            out[3 * x] = char(qBlue(colour(x, y)));
                            out[3 * x + 1] = char(qGreen(colour(x, y)));
                            out[3 * x + 2] = char(qRed(colour(x, y)));
                        } else {
                            const int bit = x * bits;
                            // Pixel x starts x * bits into the row, and the first pixel of each
                            // byte takes its high bits. For example, at 4 bits x = 1 starts at bit
                            // 4 and is shifted by 8 - 4 - 4 = 0, filling the low nibble.
                            out[bit / 8] = char(out[bit / 8] | index(x, y) << (8 - bits - bit % 8));
                        }
                    }
                }
                const QByteArray dib = BitmapToDIB(image, bits);
                // The DIB holds only the 40-byte header, 4 bytes per colour and the rows, with no
                // file header. DibRowBytes must agree with the stride worked out above.
                ASSERT_EQ(dib.size(), 40 + 4 * colours + rows.size());
                EXPECT_EQ(DibRowBytes(width, std::uint32_t(bits)) * std::uint32_t(height), std::uint32_t(rows.size()));
                EXPECT_EQ(dib.sliced(40 + 4 * colours), rows);
                // Read back, the written bits must give the same pixels as the source image.
                EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB32),
                          image.convertToFormat(QImage::Format_RGB32));
            }
        }
    }
}

TEST(Dib, PaintDibStretchesTheSourceRectangle)
{
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));
    rgb.setPixel(1, 0, qRgb(0, 0, 255));
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    // The 2 x 1 source is stretched over 4 x 2, so red fills the left half and blue the right.
    EXPECT_TRUE(PaintDIB(p, QRect(0, 0, 4, 2), BitmapToDIB(rgb), QRect(0, 0, 2, 1)));
    // A 3-byte block is refused, so nothing is painted from it.
    EXPECT_FALSE(PaintDIB(p, QRect(0, 0, 4, 2), QByteArray(3, 0), QRect(0, 0, 2, 1)));
    p.end();
    EXPECT_EQ(target.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 255));
}
