/*
 * Reads, checks, converts and writes device-independent bitmaps held as byte buffers: a header in
 * the short core form or the info form, an optional colour table, then the pixel rows. The small
 * header accessors all branch on IsInfoHeader, so each one reads the right offsets for either
 * form. CheckDib is the gate. DibToImage calls it first and then copies whole rows without testing
 * each pixel, because CheckDib has shown that every row lies inside the buffer. BitmapToDIB builds
 * an info-header DIB from a QImage, SaveDIB puts a BMP file header in front of a DIB, ReadDIBFile
 * strips one off, and PaintDIB decodes and draws.
 */
#include "platform/dib.h"

#include "picture_bytes.h"
#include "platform/memory_prefault.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

using picture::fits;
using picture::getI32;
using picture::getU16;
using picture::getU32;
using picture::getU8;

// True only when the buffer holds a whole info header and its leading size field equals that size.
// Any other leading size is treated as the core form by the helpers below.
bool IsInfoHeader(QByteArrayView dib)
{
    return fits(dib, 0, kInfoHeaderSize) && getU32(dib, 0) == kInfoHeaderSize;
}

namespace {

std::uint32_t headerSize(QByteArrayView dib) { return IsInfoHeader(dib) ? kInfoHeaderSize : kCoreHeaderSize; }

std::uint16_t bitCount(QByteArrayView dib) { return IsInfoHeader(dib) ? getU16(dib, 14) : getU16(dib, 10); }

// A core header has no compression field, so it always counts as uncompressed RGB.
std::uint32_t compression(QByteArrayView dib) { return IsInfoHeader(dib) ? getU32(dib, 16) : kBiRgb; }

} // namespace

std::int32_t DIBWidth(QByteArrayView dib)
{
    if (IsInfoHeader(dib))
        return getI32(dib, 4);
    // Core headers store width and height as unsigned 16-bit values, so they are never negative. A
    // buffer shorter than a core header yields 0.
    return fits(dib, 0, kCoreHeaderSize) ? getU16(dib, 4) : 0;
}

std::int32_t DIBHeight(QByteArrayView dib)
{
    if (IsInfoHeader(dib))
        return getI32(dib, 8);
    return fits(dib, 0, kCoreHeaderSize) ? getU16(dib, 6) : 0;
}

std::uint32_t DIBNumColors(QByteArrayView dib)
{
    // A nonzero biClrUsed (offset 32) wins at any depth. Otherwise the count follows from the
    // depth, so 16, 24 and 32 bits give 0 and no table.
    if (IsInfoHeader(dib)) {
        const std::uint32_t used = getU32(dib, 32);
        if (used != 0)
            return used;
    } else if (!fits(dib, 0, kCoreHeaderSize)) {
        return 0;
    }
    switch (bitCount(dib)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Info-header tables use four bytes per entry (blue, green, red, reserved) and core tables use
// three. For example, an 8-bit info DIB with biClrUsed 0 has 256 × 4 = 1024 bytes.
std::size_t PaletteSize(QByteArrayView dib)
{
    return std::size_t(DIBNumColors(dib)) * (IsInfoHeader(dib) ? 4 : 3);
}

// Gives the offset of the pixel data from the DIB start: header plus colour table. The three
// bitfield masks are not included, so callers add 12 themselves. Returns 0 when not even a core
// header fits.
std::size_t FindDIBBits(QByteArrayView dib)
{
    if (!fits(dib, 0, kCoreHeaderSize))
        return 0;
    return headerSize(dib) + PaletteSize(dib);
}

// Each row is padded to a multiple of four bytes. Width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12
// bytes, and width 5 at 1 bit gives 4. A negative width or a size past 32 bits gives 0, which
// callers treat as failure.
std::uint32_t DibRowBytes(std::int64_t width, std::uint32_t bits)
{
    if (width < 0)
        return 0;
    const std::int64_t bytes = (std::int64_t(bits) * width + 31) / 32 * 4;
    return bytes > 0xFFFFFFFFLL ? 0 : std::uint32_t(bytes);
}

std::uint32_t DibImageBytes(std::int64_t width, std::int64_t height, std::uint32_t bits)
{
    // The sign of the height only picks the row order, so its magnitude is used. A result of 0
    // covers zero width or height as well as an overflow past 32 bits.
    const std::int64_t rows = std::llabs(height);
    const std::int64_t total = std::int64_t(DibRowBytes(width, bits)) * rows;
    return total > 0xFFFFFFFFLL ? 0 : std::uint32_t(total);
}

// Fills out from either header form, returning false when out is null or no core header fits. For
// info headers, biSizeImage and biClrUsed are computed when they are stored as 0, so callers see
// real sizes. Core headers leave the fields they lack as a default-constructed DibInfoHeader has
// them.
bool GetDIBInfoHeader(QByteArrayView dib, DibInfoHeader* out)
{
    if (out == nullptr || !fits(dib, 0, kCoreHeaderSize))
        return false;
    DibInfoHeader h;
    if (IsInfoHeader(dib)) {
        h.biSize = kInfoHeaderSize;
        h.biWidth = getI32(dib, 4);
        h.biHeight = getI32(dib, 8);
        h.biPlanes = getU16(dib, 12);
        h.biBitCount = getU16(dib, 14);
        h.biCompression = getU32(dib, 16);
        h.biSizeImage = getU32(dib, 20);
        h.biXPelsPerMeter = getI32(dib, 24);
        h.biYPelsPerMeter = getI32(dib, 28);
        h.biClrUsed = getU32(dib, 32);
        h.biClrImportant = getU32(dib, 36);
        if (h.biSizeImage == 0)
            h.biSizeImage = DibImageBytes(h.biWidth, h.biHeight, h.biBitCount);
        if (h.biClrUsed == 0)
            h.biClrUsed = DIBNumColors(dib);
    } else {
        h.biSize = getU32(dib, 0);
        h.biWidth = getU16(dib, 4);
        h.biHeight = getU16(dib, 6);
        h.biPlanes = getU16(dib, 8);
        h.biBitCount = getU16(dib, 10);
    }
    *out = h;
    return true;
}

DibCheck CheckDib(QByteArrayView dib)
{
    // The size and format checks come before any offset is computed from the header, and the
    // byte-length checks come last.
    if (!fits(dib, 0, kCoreHeaderSize))
        return DibCheck::TooShort;
    const std::uint32_t size = getU32(dib, 0);
    // An info-size field with too few bytes behind it is short data, not a foreign format.
    if (size == kInfoHeaderSize && !IsInfoHeader(dib))
        return DibCheck::TooShort;
    if (size != kInfoHeaderSize && size != kCoreHeaderSize)
        return DibCheck::BadFormat; // the later header versions are converted on load
    const std::int64_t width = DIBWidth(dib);
    const std::int64_t height = DIBHeight(dib);
    // Width must be positive. Height may be negative (top-down) but not zero. Each side and the
    // pixel product, computed in 64 bits, are capped by kMaxDibSide and kMaxDibPixels.
    if (width <= 0 || height == 0 || width > kMaxDibSide || std::llabs(height) > kMaxDibSide ||
        width * std::llabs(height) > kMaxDibPixels)
        return DibCheck::BadSize;
    const std::uint16_t bits = bitCount(dib);
    const std::uint32_t comp = compression(dib);
    // RLE8 is accepted only at 8 bits and RLE4 only at 4, and bitfields only at 16 or 32 bits.
    // Anything else, such as RLE8 at 4 bits, is BadFormat.
    const bool rle = (comp == kBiRle8 && bits == 8) || (comp == kBiRle4 && bits == 4);
    const bool fields = comp == kBiBitfields && (bits == 16 || bits == 32);
    const bool plain = comp == kBiRgb && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // Compressed pictures must be bottom-up, so RLE with a negative height is refused.
    if (!(rle || fields || plain) || (rle && height < 0))
        return DibCheck::BadFormat;
    // An indexed picture whose biClrUsed claims more than 256 entries is refused.
    if (bits <= 8 && DIBNumColors(dib) > 256)
        return DibCheck::BadFormat;
    std::size_t bitsAt = FindDIBBits(dib);
    if (fields)
        bitsAt += 12; // three colour masks follow the header
    if (!fits(dib, 0, bitsAt))
        return DibCheck::TooShort;
    // RLE streams have no fixed length, so only uncompressed and bitfield data are measured here.
    // decodeRle bounds each of its own reads instead.
    if (!rle && !fits(dib, bitsAt, DibImageBytes(width, height, bits)))
        return DibCheck::TruncatedBits;
    return DibCheck::Ok;
}

// Converts the stored blue, green, red byte order to QRgb: bytes 10 20 30 give red 30, green 20,
// blue 10. The result is empty when there is no table, more than 256 entries, or a table that runs
// past the buffer.
QVector<QRgb> CreateDIBPalette(QByteArrayView dib)
{
    const std::uint32_t n = DIBNumColors(dib);
    const std::size_t entry = IsInfoHeader(dib) ? 4 : 3;
    const std::size_t at = fits(dib, 0, kCoreHeaderSize) ? headerSize(dib) : 0;
    QVector<QRgb> colours;
    if (n == 0 || n > 256 || !fits(dib, at, std::size_t(n) * entry))
        return colours;
    colours.reserve(int(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t p = at + i * entry;
        colours.append(qRgb(getU8(dib, p + 2), getU8(dib, p + 1), getU8(dib, p)));
    }
    return colours;
}

namespace {

// Decodes RLE8 or RLE4 rows into an indexed image (row 0 of the data is the
// bottom row). Damaged streams stop decoding; what was decoded stays.
void decodeRle(QByteArrayView data, bool four, QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    int x = 0;
    int y = 0; // counted from the bottom
    std::size_t p = 0;
    // put writes only inside the image. Pixels past the right edge or above the top are dropped
    // but still advance x, so a long run cannot write out of bounds.
    auto put = [&](int index) {
        if (x < w && y < h)
            image.scanLine(h - 1 - y)[x] = uchar(index);
        ++x;
    };
    // Each step reads a two-byte pair. A nonzero count is an encoded run of value, while a zero
    // count is an escape whose meaning is in value. Decoding also stops once y passes the top row.
    while (fits(data, p, 2) && y < h) {
        const int count = getU8(data, p);
        const int value = getU8(data, p + 1);
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return;
        } else if (value == 2) { // delta
            if (!fits(data, p, 2))
                return;
            // A delta moves right by the first byte and up by the second. The skipped pixels keep
            // whatever the image held before.
            x += getU8(data, p);
            y += getU8(data, p + 1);
            p += 2;
        } else { // absolute run of value pixels, padded to a word
            // RLE4 packs absolute pixels two per byte, so 5 pixels take 3 bytes.
            const std::size_t bytes = four ? std::size_t(value + 1) / 2 : std::size_t(value);
            if (!fits(data, p, bytes))
                return;
            for (int i = 0; i < value; ++i) {
                const int b = getU8(data, p + (four ? std::size_t(i / 2) : std::size_t(i)));
                put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // The run is padded to an even byte count: 3 bytes advance p by 4, and 4 bytes also by
            // 4.
            p += (bytes + 1) & ~std::size_t(1);
        }
    }
}

// Counts trailing zero bits, so 0x03E0 gives 5. A zero mask gives 0.
int maskShift(std::uint32_t mask)
{
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Gives the length of the lowest contiguous run of set bits: 0x03E0 gives 5 and 0xFF0000 gives 8.
// Bits above a gap in the mask are not counted.
int maskBits(std::uint32_t mask)
{
    mask >>= maskShift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One colour channel of a 16- or 32-bit pixel: its mask's contiguous low
// bits scaled to 0..255, worked out once per picture.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : m_mask(mask), m_shift(maskShift(mask))
    {
        const int bits = maskBits(mask);
        // m_max is the largest value the channel can hold, so 5 bits give 31. A zero mask leaves
        // it 0, and the channel then always reads 0.
        m_max = bits == 0 ? 0 : std::uint32_t((std::uint64_t(1) << bits) - 1);
    }
    int operator()(std::uint32_t pixel) const
    {
        if (m_max == 0)
            return 0;
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        // With mask 0x7C00, a field value of 31 gives 255 and 16 gives 16 × 255 / 31 = 131.
        return int(v * 255u / m_max);
    }

private:
    std::uint32_t m_mask;
    int m_shift;
    std::uint32_t m_max = 0;
};

// The rows of a picture whose every row lies inside the DIB (CheckDib):
// row r of the stored order, bottom-up or top-down, into the image line
// it shows as. Each depth has its own loop; no pixel is checked on its own.
template <typename RowFn>
void forEachRow(const std::uint8_t* bits, std::uint32_t stride, int height, bool bottomUp, QImage& image, RowFn row)
{
    for (int r = 0; r < height; ++r)
        row(bits + std::size_t(r) * stride, image.scanLine(bottomUp ? height - 1 - r : r));
}

// Expands 1-, 4- and 8-bit rows to one byte per pixel for Format_Indexed8. Any depth other than 8
// or 4 is unpacked as 1-bit.
void unpackIndexedRows(const std::uint8_t* bits, std::uint32_t stride, int width, int height, bool bottomUp,
                       std::uint16_t depth, QImage& image)
{
    switch (depth) {
    case 8:
        forEachRow(bits, stride, height, bottomUp, image,
                   [width](const std::uint8_t* in, uchar* out) { std::memcpy(out, in, std::size_t(width)); });
        break;
    case 4:
        forEachRow(bits, stride, height, bottomUp, image, [width](const std::uint8_t* in, uchar* out) {
            int x = 0;
            for (; x + 1 < width; x += 2, ++in) {
                // The high nibble is the left pixel. An odd width ends on one high nibble, so
                // width 3 reads two bytes.
                out[x] = uchar(*in >> 4);
                out[x + 1] = uchar(*in & 0x0F);
            }
            if (x < width)
                out[x] = uchar(*in >> 4);
        });
        break;
    default: // 1
        forEachRow(bits, stride, height, bottomUp, image, [width](const std::uint8_t* in, uchar* out) {
            for (int x = 0; x < width; ++x)
                out[x] = uchar((in[x >> 3] >> (7 - (x & 7))) & 1);
        });
        break;
    }
}

// A new image whose every pixel the conversion writes next: its pages are
// mapped in one call rather than faulted in one by one as the rows are
// written (a picture of 640 x 480 takes some 300 faults otherwise).
QImage imageToFill(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (!image.isNull())
        PrefaultForWriting(image.bits(), std::size_t(image.sizeInBytes()));
    return image;
}

// v as four little-endian bytes at p, in one store.
void storeU32(uchar* p, std::uint32_t v) { qToLittleEndian<quint32>(v, p); }

// These little-endian reads are built from single bytes, so they work at any alignment and on any
// host byte order.
std::uint32_t loadU16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

std::uint32_t loadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

} // namespace

// Returns a null image for anything CheckDib refuses or when the image cannot be allocated.
// Indexed depths become Format_Indexed8 with the DIB's colour table, and the other depths become
// Format_RGB32 with opaque alpha.
QImage DibToImage(QByteArrayView dib)
{
    if (CheckDib(dib) != DibCheck::Ok)
        return {};
    const int width = DIBWidth(dib);
    const int rawHeight = DIBHeight(dib);
    const int height = std::abs(rawHeight);
    // A positive height means the first stored row is the bottom line.
    const bool bottomUp = rawHeight > 0;
    const std::uint16_t bits = bitCount(dib);
    const std::uint32_t comp = compression(dib);
    std::size_t bitsAt = FindDIBBits(dib);
    const std::uint32_t stride = DibRowBytes(width, bits);

    if (bits <= 8) {
        QImage image = imageToFill(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return {};
        QVector<QRgb> colours = CreateDIBPalette(dib);
        colours.resize(256, qRgb(0, 0, 0)); // an index past the table draws black
        image.setColorTable(colours);
        if (comp == kBiRle8 || comp == kBiRle4) {
            image.fill(0); // what a damaged stream leaves undrawn
            // The RLE stream starts right after the colour table, since RLE DIBs carry no masks.
            decodeRle(dib.sliced(qsizetype(bitsAt)), comp == kBiRle4, image);
            return image;
        }
        // CheckDib found every row inside the bytes.
        const auto* data = reinterpret_cast<const std::uint8_t*>(dib.data()) + bitsAt;
        unpackIndexedRows(data, stride, width, height, bottomUp, bits, image);
        // The padding at the end of each line, as a cleared image has it.
        if (const qsizetype pad = image.bytesPerLine() - width; pad > 0) {
            for (int y = 0; y < height; ++y)
                std::memset(image.scanLine(y) + width, 0, std::size_t(pad));
        }
        return image;
    }

    // Without bitfields, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8 in the low
    // three bytes.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (comp == kBiBitfields) {
        // The three masks sit where the pixels would otherwise start, red first, so the pixel data
        // moves 12 bytes on.
        for (int i = 0; i < 3; ++i)
            masks[i] = getU32(dib, bitsAt + std::size_t(4 * i));
        bitsAt += 12;
    }
    QImage image = imageToFill(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Every row lies inside the bytes (checked above): read straight
    // through, a row at a time.
    const auto* data = reinterpret_cast<const std::uint8_t*>(dib.data()) + bitsAt;
    if (bits == 24) {
        // Four pixels are the twelve bytes of three little-endian words,
        // each pixel's blue, green and red the low three bytes of its
        // colour. The last pixels of a row (fewer than four) are read byte
        // by byte: no read reaches past the row's pixels.
        forEachRow(data, stride, height, bottomUp, image, [width](const std::uint8_t* p, uchar* out) {
            QRgb* line = reinterpret_cast<QRgb*>(out);
            int x = 0;
            // The bytes are laid out as a = B0 G0 R0 B1, b = G1 R1 B2 G2, c = R2 B3 G3 R3.
            // Shifting each pixel's three bytes into the low 24 bits and setting alpha gives
            // 0xFFRRGGBB.
            for (; x + 4 <= width; x += 4, p += 12) {
                const std::uint32_t a = loadU32(p);
                const std::uint32_t b = loadU32(p + 4);
                const std::uint32_t c = loadU32(p + 8);
                line[x] = a | 0xFF000000u;
                line[x + 1] = (a >> 24) | (b << 8) | 0xFF000000u;
                line[x + 2] = (b >> 16) | (c << 16) | 0xFF000000u;
                line[x + 3] = (c >> 8) | 0xFF000000u;
            }
            for (; x < width; ++x, p += 3)
                line[x] = qRgb(p[2], p[1], p[0]);
        });
        return image;
    }
    // With the default 8-8-8 masks, the pixel word is already a QRgb apart from its alpha.
    if (bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
        // The usual layout: blue, green, red and an unused byte.
        forEachRow(data, stride, height, bottomUp, image, [width](const std::uint8_t* p, uchar* out) {
            QRgb* line = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, p += 4)
                line[x] = loadU32(p) | 0xFF000000u;
        });
        return image;
    }
    // Every 16-bit picture, and any 32-bit picture with other masks, goes through per-channel
    // scaling.
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const auto convert = [&](auto load, int pixelBytes) {
        forEachRow(data, stride, height, bottomUp, image, [&](const std::uint8_t* p, uchar* out) {
            QRgb* line = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, p += pixelBytes) {
                const std::uint32_t pixel = load(p);
                line[x] = qRgb(red(pixel), green(pixel), blue(pixel));
            }
        });
    };
    if (bits == 16)
        convert(loadU16, 2);
    else
        convert(loadU32, 4);
    return image;
}

// A bits value of 0 picks 8 for an Indexed8 source with at most 256 colours and 24 otherwise. Only
// 1, 4, 8 and 24 bits are written. The result is an uncompressed, bottom-up info-header DIB.
QByteArray BitmapToDIB(const QImage& source, int bits)
{
    if (source.isNull())
        return {};
    if (bits == 0)
        bits = (source.format() == QImage::Format_Indexed8 && source.colorCount() <= 256) ? 8 : 24;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return {};
    const int width = source.width();
    const int height = source.height();
    QImage image;
    QVector<QRgb> colours;
    if (bits <= 8) {
        image = source.format() == QImage::Format_Indexed8 ? source : source.convertToFormat(QImage::Format_Indexed8);
        colours = image.colorTable();
        // The call is refused when the table has more entries than the depth can index, such as 20
        // colours at 4 bits.
        if (colours.size() > (1 << bits))
            return {};
        // An empty colour table still gets one black entry.
        if (colours.isEmpty())
            colours.append(qRgb(0, 0, 0));
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
    }
    const std::uint32_t stride = DibRowBytes(width, std::uint32_t(bits));
    const std::uint32_t imageBytes = DibImageBytes(width, height, std::uint32_t(bits));
    // A zero size covers both an empty picture and a size past 32 bits.
    if (imageBytes == 0)
        return {};

    QByteArray dib;
    dib.reserve(qsizetype(kInfoHeaderSize + colours.size() * 4 + imageBytes));
    picture::putU32(dib, kInfoHeaderSize);
    picture::putU32(dib, std::uint32_t(width));
    picture::putU32(dib, std::uint32_t(height));
    picture::putU16(dib, 1);
    picture::putU16(dib, std::uint16_t(bits));
    picture::putU32(dib, kBiRgb);
    picture::putU32(dib, imageBytes);
    // 3780 is in pixels per metre.
    picture::putU32(dib, 3780); // 96 dpi
    picture::putU32(dib, 3780);
    // A short colour table is named by biClrUsed; a full one by the depth.
    picture::putU32(dib, colours.size() < (1 << bits) ? std::uint32_t(colours.size()) : 0);
    picture::putU32(dib, 0);
    for (QRgb c : colours) {
        picture::putU8(dib, std::uint8_t(qBlue(c)));
        picture::putU8(dib, std::uint8_t(qGreen(c)));
        picture::putU8(dib, std::uint8_t(qRed(c)));
        picture::putU8(dib, 0);
    }
    const qsizetype bitsAt = dib.size();
    dib.resize(bitsAt + qsizetype(imageBytes)); // every byte is written below
    for (int row = 0; row < height; ++row) {
        uchar* out = reinterpret_cast<uchar*>(dib.data()) + bitsAt + qsizetype(row) * stride;
        // Bottom-up: the first stored row is the image's last line.
        const uchar* in = image.constScanLine(height - 1 - row);
        std::size_t used = 0; // bytes of the row the pixels take
        if (bits == 24) {
            // Four pixels as the three words their blue, green and red
            // make; the last pixels (fewer than four) byte by byte.
            const QRgb* px = reinterpret_cast<const QRgb*>(in);
            uchar* o = out;
            int x = 0;
            for (; x + 4 <= width; x += 4, o += 12) {
                // This is the reverse of DibToImage's 24-bit load. Each QRgb's low three bytes are
                // blue, green and red, so four pixels pack into three little-endian words and the
                // alpha is dropped.
                storeU32(o, (px[x] & 0xFFFFFFu) | px[x + 1] << 24);
                storeU32(o + 4, (px[x + 1] >> 8 & 0xFFFFu) | px[x + 2] << 16);
                storeU32(o + 8, (px[x + 2] >> 16 & 0xFFu) | px[x + 3] << 8);
            }
            for (; x < width; ++x, o += 3) {
                o[0] = uchar(qBlue(px[x]));
                o[1] = uchar(qGreen(px[x]));
                o[2] = uchar(qRed(px[x]));
            }
            used = 3 * std::size_t(width);
        } else if (bits == 8) {
            std::memcpy(out, in, std::size_t(width));
            used = std::size_t(width);
        } else {
            // 1- and 4-bit rows are cleared first because pixels are ORed in. At 4 bits pixel 0
            // lands at shift 4 and pixel 1 at shift 0; at 1 bit pixel 0 lands at shift 7. The
            // whole stride counts as used, so the padding memset below writes nothing.
            std::memset(out, 0, stride);
            const int perByte = 8 / bits;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (1 + x % perByte);
                out[x / perByte] = uchar(out[x / perByte] | (in[x] << shift));
            }
            used = stride;
        }
        std::memset(out + used, 0, stride - used); // the row's padding
    }
    return dib;
}

// Returns a BMP file made of a file header followed by a copy of the whole DIB. For uncompressed
// info-header DIBs, biSizeImage is rewritten with the computed size, while RLE DIBs keep their
// stored value. The result is empty if the header or colour table doesn't fit, or if the file size
// passes 32 bits.
QByteArray SaveDIB(QByteArrayView dib)
{
    if (!fits(dib, 0, kCoreHeaderSize))
        return {};
    QByteArray header(dib.data(), dib.size());
    const std::uint32_t hsize = headerSize(dib);
    const std::size_t palette = PaletteSize(dib);
    if (!fits(dib, 0, hsize + palette))
        return {};
    std::uint32_t imageBytes = 0;
    if (IsInfoHeader(dib)) {
        const std::uint32_t comp = compression(dib);
        if (comp == kBiRle8 || comp == kBiRle4) {
            imageBytes = getU32(dib, 20);
        } else {
            imageBytes = DibImageBytes(DIBWidth(dib), DIBHeight(dib), bitCount(dib));
            picture::setU32(header, 20, imageBytes);
        }
    } else {
        imageBytes = DibImageBytes(DIBWidth(dib), DIBHeight(dib), bitCount(dib));
    }
    // offBits points past the header and colour table. An 8-bit info DIB with 256 colours puts its
    // pixels at kBmpFileHeaderSize + kInfoHeaderSize + 1024.
    const std::uint64_t offBits = kBmpFileHeaderSize + hsize + palette;
    const std::uint64_t fileSize = offBits + imageBytes;
    if (fileSize > 0xFFFFFFFFULL)
        return {};
    QByteArray file;
    file.reserve(qsizetype(kBmpFileHeaderSize) + header.size());
    picture::putU16(file, kBmpSignature);
    picture::putU32(file, std::uint32_t(fileSize));
    // These are two reserved 16-bit fields.
    picture::putU16(file, 0);
    picture::putU16(file, 0);
    picture::putU32(file, std::uint32_t(offBits));
    file.append(header);
    return file;
}

// Everything after the file header is taken as the DIB. The file header's offset and size fields
// are not read.
QByteArray ReadDIBFile(QByteArrayView bmpFile)
{
    if (!fits(bmpFile, 0, kBmpFileHeaderSize) || getU16(bmpFile, 0) != kBmpSignature)
        return {};
    return bmpFile.sliced(qsizetype(kBmpFileHeaderSize)).toByteArray();
}

bool PaintDIB(QPainter& painter, const QRect& dest, QByteArrayView dib, const QRect& src)
{
    // The DIB is decoded on every call. A DIB that CheckDib refuses draws nothing and returns
    // false.
    return PaintImage(painter, dest, DibToImage(dib), src);
}

bool PaintImage(QPainter& painter, const QRect& dest, const QImage& image, const QRect& src)
{
    if (image.isNull())
        return false;
    // Smoothing is used only when the source is stretched or shrunk, so a 1:1 draw keeps exact
    // pixels. save and restore keep the hint from staying on the caller's painter.
    const bool same = dest.width() == src.width() && dest.height() == src.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !same);
    painter.drawImage(dest, image, src);
    painter.restore();
    return true;
}

} // namespace platform
