/*
 * Detects picture formats by their leading bytes, checks JPEG structure and frame size without
 * decoding, and converts between files and the in-memory picture. The picture is a BMP file header
 * followed by a DIB, which Encode hands back unchanged as BMP. Decode bounds the size before any
 * pixels are read: a JPEG's frame header is checked against kMaxDibSide and kMaxDibPixels, then
 * its completeness, then it is read through ReadBounded. A BMP is kept as it stands when drawable
 * and converted otherwise. ReadPictureFile reads a regular file up to a limit and lets Qt's reader
 * pick the format under the same bound.
 */
#include "picture_library.h"

#include "platform/regular_file.h"

#include "picture_bytes.h"
#include "platform/dib.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace platform::picture {

// Checks run from the firmest signatures down. TGA comes last because it has no signature, and
// anything matching nothing gives kTypeNone.
int DetectFileType(QByteArrayView f)
{
    if (f.size() >= 2 && getU16(f, 0) == kBmpSignature)
        return CDibImage::kTypeBmp;
    if (f.startsWith("GIF87a") || f.startsWith("GIF89a"))
        return CDibImage::kTypeGif;
    if (f.size() >= 3 && getU8(f, 0) == 0xFF && getU8(f, 1) == 0xD8 && getU8(f, 2) == 0xFF)
        return CDibImage::kTypeJpg;
    // These are TIFF's little-endian and big-endian byte-order marks.
    if (f.startsWith("II*\0") || f.startsWith("MM\0*"))
        return CDibImage::kTypeTif;
    // PCX: manufacturer 10, a known version, encoding 0 or 1, a sane depth.
    if (f.size() >= 128 && getU8(f, 0) == 0x0A && getU8(f, 1) <= 5 && getU8(f, 2) <= 1) {
        const int bits = getU8(f, 3);
        if (bits == 1 || bits == 2 || bits == 4 || bits == 8)
            return CDibImage::kTypePcx;
    }
    // TGA has no signature: uncompressed or RLE true-colour or colour-mapped
    // with a plausible header.
    if (f.size() >= 18) {
        const int mapType = getU8(f, 1);
        const int kind = getU8(f, 2);
        const int depth = getU8(f, 16);
        // Kinds 1 to 3 are uncompressed and 9 to 11 RLE. The width and height at offsets 12 and 14
        // must both be nonzero.
        const bool knownKind = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11;
        if (mapType <= 1 && knownKind && (depth == 8 || depth == 16 || depth == 24 || depth == 32) &&
            getU16(f, 12) > 0 && getU16(f, 14) > 0)
            return CDibImage::kTypeTga;
    }
    return CDibImage::kTypeNone;
}

QByteArray ImageToPicture(const QImage& image)
{
    return SaveDIB(BitmapToDIB(image));
}

// Walks the marker segments after SOI. The result is true only when EOI follows at least one SOS.
// Running off the end, a non-FF byte where a marker belongs, or a length past the data gives
// false.
bool JpegIsComplete(QByteArrayView f)
{
    if (f.size() < 4 || getU8(f, 0) != 0xFF || getU8(f, 1) != 0xD8)
        return false;
    std::size_t p = 2;
    const std::size_t n = std::size_t(f.size());
    bool sawScan = false;
    while (p + 1 < n) {
        if (getU8(f, p) != 0xFF)
            return false;
        const int marker = getU8(f, p + 1);
        p += 2;
        if (marker == 0xFF) { // fill byte
            // Backing up one leaves p on the second FF, which is then read as the next marker's
            // lead byte.
            --p;
            continue;
        }
        if (marker == 0xD9)
            return sawScan;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (!fits(f, p, 2))
            return false;
        const std::size_t length = std::size_t(getU8(f, p)) << 8 | getU8(f, p + 1); // big-endian
        // The length counts its own two bytes, so values below 2 are invalid, and p + length lands
        // on the next marker.
        if (length < 2 || !fits(f, p, length))
            return false;
        p += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed zero nor a restart marker.
        sawScan = true;
        // The scan stops with p on the marker's FF, skipping FF 00, FF FF and FF D0 to D7.
        // Example: reaching FF D9 breaks here, and the outer loop then returns true.
        while (p + 1 < n) {
            if (getU8(f, p) == 0xFF) {
                const int next = getU8(f, p + 1);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                    break;
            }
            ++p;
        }
    }
    return false;
}

// Gives an empty size when SOS or EOI comes before any frame header, or when the data runs short.
QSize JpegFrameSize(QByteArrayView f)
{
    if (f.size() < 4 || getU8(f, 0) != 0xFF || getU8(f, 1) != 0xD8)
        return {};
    std::size_t p = 2;
    const std::size_t n = std::size_t(f.size());
    while (p + 1 < n) {
        if (getU8(f, p) != 0xFF)
            return {};
        const int marker = getU8(f, p + 1);
        p += 2;
        if (marker == 0xFF) { // fill byte
            --p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA || !fits(f, p, 2))
            return {}; // no frame before the image data
        const std::size_t length = std::size_t(getU8(f, p)) << 8 | getU8(f, p + 1); // big-endian
        if (length < 2 || !fits(f, p, length))
            return {};
        // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC): precision,
        // height, width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7)
                return {};
            // p is at the length field: precision is at p+2, height at p+3..4 and width at p+5..6.
            // Example: 00 11 08 01 E0 02 80 gives height 480 and width 640.
            const int height = getU8(f, p + 3) << 8 | getU8(f, p + 4);
            const int width = getU8(f, p + 5) << 8 | getU8(f, p + 6);
            return {width, height};
        }
        p += length;
    }
    return {};
}

namespace {

bool beyondBound(QSize size)
{
    // An invalid (unknown) size never counts as beyond the bound. The product is taken in 64 bits,
    // since 40000 × 40000 = 1.6e9 overflows int.
    return size.isValid() &&
           (size.width() > kMaxDibSide || size.height() > kMaxDibSide || qint64(size.width()) * size.height() > kMaxDibPixels);
}

// A BMP file kept as it is when its header and rows are ones this code
// draws; otherwise the image reader converts it (later header versions,
// bit fields, 16 and 32 bits, RLE).
QByteArray decodeBmp(QByteArrayView file, int* error)
{
    if (!fits(file, 0, kBmpFileHeaderSize + kCoreHeaderSize)) {
        *error = CDibImage::kPicErrorMalformed;
        return {};
    }
    // The file header's offset of the bits is at byte 10.
    const std::uint32_t offBits = getU32(file, 10);
    QByteArray dib = ReadDIBFile(file);
    const std::size_t packedBits = FindDIBBits(dib);
    // Some writers leave a gap before the bits; close it.
    if (offBits > kBmpFileHeaderSize + packedBits && fits(file, offBits, 0)) {
        QByteArray closed = dib.left(qsizetype(packedBits));
        closed.append(file.sliced(qsizetype(offBits)));
        dib = closed;
    }
    const DibCheck check = CheckDib(dib);
    if (check == DibCheck::TooShort || check == DibCheck::TruncatedBits) {
        *error = CDibImage::kPicErrorMalformed;
        return {};
    }
    if (check == DibCheck::BadSize) {
        *error = DIBWidth(dib) > 0 && DIBHeight(dib) != 0 ? CDibImage::kPicErrorTooLarge : CDibImage::kPicErrorMalformed;
        return {};
    }
    const int bits = getU16(dib, 14);
    // The fast path keeps a bottom-up BI_RGB info-header DIB of 1, 4, 8 or 24 bits byte for byte.
    if (check == DibCheck::Ok && IsInfoHeader(dib) && getU32(dib, 16) == kBiRgb &&
        (bits == 1 || bits == 4 || bits == 8 || bits == 24) && DIBHeight(dib) > 0)
        return SaveDIB(dib);
    QImage image;
    if (check == DibCheck::Ok) {
        image = DibToImage(dib);
    } else {
        QByteArray copy = file.toByteArray();
        QBuffer buffer(&copy);
        QImageReader reader(&buffer, "bmp");
        image = reader.read();
    }
    if (image.isNull()) {
        *error = CDibImage::kPicErrorMalformed;
        return {};
    }
    return ImageToPicture(image);
}

} // namespace

// Reads through a reader that has its device: the size first (the one the
// file's header states, when the caller read it, then the reader's), the
// pixels only within the bound.
QImage ReadBounded(QImageReader& reader, QSize stated, int* error)
{
    reader.setAutoTransform(false);
    // Qt's own allocation limit (256 MB) would refuse pictures within the
    // bound as malformed; the bound is checked here instead.
    reader.setAllocationLimit(int((kMaxDibPixels * 4) >> 20));
    // The stated size is checked before the reader's. An unknown size from either passes to the
    // read.
    if (beyondBound(stated) || beyondBound(reader.size())) {
        *error = CDibImage::kPicErrorTooLarge;
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        *error = CDibImage::kPicErrorMalformed;
    return image;
}

namespace {

QImage readWithPlugin(QByteArrayView file, const char* format, int* error)
{
    QByteArray copy = file.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only JPEG gets a stated size, taken from its frame header.
    return ReadBounded(reader, qstrcmp(format, "jpeg") == 0 ? JpegFrameSize(file) : QSize(), error);
}

QImage pictureImage(const QByteArray& picture)
{
    // qMin makes a picture shorter than its header give an empty view, which yields a null image.
    return DibToImage(QByteArrayView(picture).sliced(qMin<qsizetype>(picture.size(), kBmpFileHeaderSize)));
}

} // namespace

QByteArray Decode(QByteArrayView file, int type, int* error)
{
    *error = CDibImage::kPicErrorNone;
    QImage image;
    switch (type) {
    case CDibImage::kTypeBmp:
        return decodeBmp(file, error);
    case CDibImage::kTypeGif:
        image = readWithPlugin(file, "gif", error);
        break;
    case CDibImage::kTypePcx:
        image = DecodePcx(file, error);
        break;
    case CDibImage::kTypeJpg:
        // Size is judged before completeness, so an oversized truncated JPEG reports too large.
        if (beyondBound(JpegFrameSize(file))) {
            *error = CDibImage::kPicErrorTooLarge;
            return {};
        }
        if (!JpegIsComplete(file)) {
            *error = CDibImage::kPicErrorMalformed;
            return {};
        }
        image = readWithPlugin(file, "jpeg", error);
        break;
    case CDibImage::kTypeTga:
    // TGA and TIFF are detected but have no reader here.
    case CDibImage::kTypeTif:
        *error = CDibImage::kPicErrorNoReader;
        return {};
    default:
        *error = CDibImage::kPicErrorUnknown;
        return {};
    }
    // A null image means the reader path has already set the error.
    if (image.isNull())
        return {};
    // Sides are checked again after decoding, since GIF and PCX come with no stated size. An empty
    // conversion then counts as too large.
    if (image.width() > kMaxDibSide || image.height() > kMaxDibSide) {
        *error = CDibImage::kPicErrorTooLarge;
        return {};
    }
    QByteArray picture = ImageToPicture(image);
    if (picture.isEmpty())
        *error = CDibImage::kPicErrorTooLarge;
    return picture;
}

QByteArray Encode(const QByteArray& picture, int type, int quality, int* error)
{
    *error = CDibImage::kPicErrorNone;
    if (type == CDibImage::kTypeBmp)
        return picture;
    const QImage image = pictureImage(picture);
    if (image.isNull()) {
        *error = CDibImage::kPicErrorMalformed;
        return {};
    }
    QByteArray out;
    switch (type) {
    case CDibImage::kTypeGif:
        out = EncodeGif(image);
        break;
    case CDibImage::kTypePcx:
        out = EncodePcx(image);
        break;
    case CDibImage::kTypeJpg: {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // Quality is clamped to 0..100, and the image is converted to RGB32 before writing, so
        // alpha is dropped.
        writer.setQuality(qBound(0, quality, 100));
        if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
            out.clear();
        break;
    }
    default:
        *error = CDibImage::kPicErrorNoWriter;
        return {};
    }
    if (out.isEmpty())
        *error = CDibImage::kPicErrorEncode;
    return out;
}

} // namespace platform::picture

namespace platform {

QImage ReadPictureFile(const QString& path, int* error)
{
    int ignored = CDibImage::kPicErrorNone;
    // Callers may pass no error pointer; errors then go to a local.
    int* out = error != nullptr ? error : &ignored;
    *out = CDibImage::kPicErrorNone;
    QByteArray bytes;
    if (const OpenRefusal why = ReadRegularFile(path, CDibImage::kMaxFileSize, &bytes); why != OpenRefusal::None) {
        *out = why == OpenRefusal::TooLarge ? CDibImage::kPicErrorTooLarge : CDibImage::kPicErrorRead;
        return {};
    }
    // The reader's own size of a JPEG stops at 65,500 pixels a side; the
    // frame header's is read here.
    const QSize stated = picture::DetectFileType(bytes) == CDibImage::kTypeJpg ? picture::JpegFrameSize(bytes) : QSize();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return picture::ReadBounded(reader, stated, out);
}

} // namespace platform
