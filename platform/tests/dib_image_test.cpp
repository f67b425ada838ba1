/*
 * Checks CDibImage end to end: records made of a four-byte length and a file's bytes, loading from
 * memory and from files, saving by extension, drawing into a painter, archive serialisation, and a
 * pixel-size bound shared with ReadPictureFile. Helpers make a gradient picture, encode it as JPEG
 * in memory or as a BMP through the dib module, wrap bytes in a record and read or write whole
 * files. Many tests load over a picture already held, so that a failed load can be seen to leave
 * the old picture, bytes and path untouched. Pictures are compared after converting to RGB32, so
 * storage formats do not matter.
 */
#include "platform/dib_image.h"
#include "platform/dib.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

using platform::CDibImage;

namespace {

// Red rises from 0 at the left to 255 at the right, green from top to bottom, and blue stays 90.
// qMax keeps a one-pixel width or height from dividing by zero. For example, w = 40 and x = 39
// gives 39 * 255 / 39 = 255.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    return img;
}

// The quality is fixed by the caller so the bytes are repeatable. A failed write is recorded as a
// test failure, but whatever was written is still returned.
QByteArray jpegBytes(const QImage& img, int quality = 90)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(img));
    return out;
}

// A complete BMP file built by the dib module: the image becomes a packed DIB, and SaveDIB adds
// the file header.
QByteArray bmpBytes(const QImage& img) { return platform::SaveDIB(platform::BitmapToDIB(img)); }

// The length goes first, low byte first. For example, a 300-byte file (0x12C) gets the prefix 2C
// 01 00 00.
QByteArray record(const QByteArray& file)
{
    QByteArray r;
    const auto n = std::uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        r.append(char((n >> (8 * i)) & 0xFF));
    return r + file;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Matching ignores case and any folders before the name. .png, .jpeg and an empty path all give
// -1.
TEST(DibImage, FileTypeFromExtension)
{
    struct Case {
        const char* path;
        int type;
    } cases[] = {{"a.bmp", 1}, {"C:/x/A.BMP", 1}, {"a.gif", 2}, {"a.pcx", 3}, {"a.tga", 4},
                 {"a.jpg", 5}, {"a.JPG", 5}, {"a.tif", 6}, {"a.png", -1}, {"a.jpeg", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CDibImage::FileTypeFromExtension(QString::fromUtf8(c.path)), c.type) << c.path;
}

TEST(DibImage, BmpAndJpegRecordsKeepTheirBytes)
{
    const QImage img = gradient(40, 30);
    // The same checks run for a BMP record and a JPEG record.
    for (const QByteArray& file : {bmpBytes(img), jpegBytes(img)}) {
        CDibImage pic;
        std::size_t used = 0;
        // Four trailing bytes follow the record, so used must stop at its end: 4 plus the file's
        // size.
        const QByteArray rec = record(file) + "tail";
        ASSERT_TRUE(pic.LoadRecord(rec, &used));
        EXPECT_EQ(used, std::size_t(file.size()) + 4);
        EXPECT_EQ(pic.GetWidth(), 40);
        EXPECT_EQ(pic.GetHeight(), 30);
        EXPECT_EQ(pic.GetStatus(), CDibImage::kStatusDone);
        // Stored again without change: the very same bytes, however often.
        EXPECT_EQ(pic.StoreRecord(), record(file));
        // A second object loaded from the stored record must store the same bytes again.
        CDibImage again;
        ASSERT_TRUE(again.LoadRecord(pic.StoreRecord(), &used));
        EXPECT_EQ(again.StoreRecord(), record(file));
    }
}

// The widths sit either side of kMaxJpegRecordWidth. The branch then expects either the JPEG start
// FF D8 FF or the BMP signature BM, and both must read back at their full size.
TEST(DibImage, ChangedPicturesAreStoredAsJpegUpTo1666PixelsWide)
{
    for (int width : {1666, 1667}) {
        CDibImage pic;
        ASSERT_TRUE(pic.SetImage(gradient(width, 2)));
        const QByteArray rec = pic.StoreRecord();
        const QByteArray file = rec.mid(4);
        if (width <= CDibImage::kMaxJpegRecordWidth) {
            EXPECT_TRUE(file.startsWith("\xFF\xD8\xFF")) << width;
        } else {
            EXPECT_TRUE(file.startsWith("BM")) << width;
        }
        CDibImage back;
        std::size_t used = 0;
        ASSERT_TRUE(back.LoadRecord(rec, &used)) << width;
        EXPECT_EQ(back.GetWidth(), width);
        EXPECT_EQ(back.GetHeight(), 2);
    }
    // A JPEG picture replaced by another is no longer written verbatim.
    CDibImage pic;
    std::size_t used = 0;
    // Quality 100 for the original; once SetImage replaces the picture, the record is encoded
    // afresh, and its bytes differ from the file loaded.
    const QByteArray original = jpegBytes(gradient(8, 8), 100);
    ASSERT_TRUE(pic.LoadRecord(record(original), &used));
    ASSERT_TRUE(pic.SetImage(gradient(8, 8)));
    EXPECT_NE(pic.StoreRecord(), record(original));
}

TEST(DibImage, EmptyRecordIsFourZeroBytesAndLeavesTheObjectAlone)
{
    CDibImage empty;
    // A picture with nothing in it stores a length of zero and no file.
    EXPECT_EQ(empty.StoreRecord(), QByteArray(4, '\0'));

    CDibImage pic;
    ASSERT_TRUE(pic.SetImage(gradient(3, 3)));
    // used starts at 9 to show that LoadRecord sets it, here to the four length bytes.
    std::size_t used = 9;
    // A zero-length record succeeds but keeps the 3 x 3 picture already held.
    EXPECT_TRUE(pic.LoadRecord(QByteArray(4, '\0'), &used));
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(pic.GetWidth(), 3);
}

TEST(DibImage, DamagedPicturesFailCleanly)
{
    const QImage img = gradient(16, 16);
    const QByteArray bmp = bmpBytes(img);
    const QByteArray jpg = jpegBytes(img);
    QByteArray gif;
    {
        // GIF and PCX bytes come from the class's own encoder. The inner scopes let each helper
        // object go before the damaged copies are made.
        CDibImage p;
        p.SetImage(img);
        gif = p.Encode(CDibImage::kTypeGif);
    }
    QByteArray pcx;
    {
        CDibImage p;
        p.SetImage(img);
        pcx = p.Encode(CDibImage::kTypePcx);
    }
    ASSERT_FALSE(gif.isEmpty());
    ASSERT_FALSE(pcx.isEmpty());
    struct Case {
        const char* name;
        QByteArray file;
        int status;
    } cases[] = {
        {"unknown", QByteArray("hello, world"), CDibImage::kStatusUnknownType},
        {"bmp header only", bmp.left(20), CDibImage::kPicErrorMalformed},
        {"bmp rows cut", bmp.left(bmp.size() - 10), CDibImage::kPicErrorMalformed},
        {"jpeg without its end", jpg.left(jpg.size() / 2), CDibImage::kPicErrorMalformed},
        {"jpeg headers only", jpg.left(30), CDibImage::kPicErrorMalformed},
        {"gif cut", gif.left(gif.size() / 3), CDibImage::kPicErrorMalformed},
        {"pcx cut", pcx.left(140), CDibImage::kPicErrorMalformed},
        {"tiff", QByteArray("II*\0", 4) + QByteArray(40, '\0'), CDibImage::kPicErrorNoReader},
    };
    for (const Case& c : cases) {
        CDibImage pic;
        // Each case loads over a 16 x 16 picture, so the checks below can see that a failed load
        // keeps it.
        ASSERT_TRUE(pic.SetImage(img));
        EXPECT_FALSE(pic.LoadFromMemory(c.file)) << c.name;
        EXPECT_EQ(pic.GetStatus(), c.status) << c.name;
        // The picture held stays, every pixel of it.
        EXPECT_EQ(pic.GetWidth(), img.width()) << c.name;
        EXPECT_EQ(pic.ToImage().convertToFormat(QImage::Format_RGB32), img.convertToFormat(QImage::Format_RGB32))
            << c.name;
    }

    // A record whose length runs past the data consumes nothing.
    CDibImage pic;
    std::size_t used = 7;
    // The record is cut to 30 bytes while its length still names the whole BMP. It is refused, and
    // used is reset from 7 to 0. Three bytes cannot even hold a length.
    EXPECT_FALSE(pic.LoadRecord(record(bmp).left(30), &used));
    EXPECT_EQ(used, 0u);
    EXPECT_FALSE(pic.LoadRecord(QByteArray(3, '\0'), &used));
    // A record of a damaged picture is consumed; the object keeps what it
    // had (nothing here).
    const QByteArray bad = record(jpg.left(40));
    // The length fits the data, so all of it counts as used even though the JPEG inside is
    // damaged.
    EXPECT_FALSE(pic.LoadRecord(bad, &used));
    EXPECT_EQ(used, std::size_t(bad.size()));
    EXPECT_TRUE(pic.IsEmpty());
}

TEST(DibImage, SavesByExtensionAndReadsEveryFormatBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Four colours in an 8-bit indexed picture: the class keeps 8 bits, and its palette size is 4
    // entries x 4 bytes = 16.
    QImage indexed(7, 5, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(255, 255, 255)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, uint((x + y) % 4));
    CDibImage pic;
    ASSERT_TRUE(pic.SetImage(indexed));
    EXPECT_EQ(pic.GetBitCount(), 8);
    EXPECT_EQ(pic.GetPaletteBytes(), 16);
    // Each extension with a writer is saved and loaded back, and the type read must match the
    // extension. JPEG loses detail, so its pixels are not compared.
    for (const char* name : {"a.bmp", "a.gif", "a.pcx", "a.jpg"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(pic.Save(path)) << name;
        CDibImage back;
        ASSERT_TRUE(back.Load(path)) << name;
        EXPECT_EQ(back.GetFileType(), CDibImage::FileTypeFromExtension(path)) << name;
        EXPECT_EQ(back.GetWidth(), 7);
        EXPECT_EQ(back.GetHeight(), 5);
        if (QByteArray(name) != "a.jpg") { // lossless formats keep every pixel
            EXPECT_EQ(back.ToImage().convertToFormat(QImage::Format_RGB32),
                      indexed.convertToFormat(QImage::Format_RGB32))
                << name;
        }
    }
    // A true-colour picture through GIF and PCX.
    ASSERT_TRUE(pic.SetImage(gradient(300, 20)));
    EXPECT_EQ(pic.GetPaletteBytes(), 0);
    for (const char* name : {"b.gif", "b.pcx"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(pic.Save(path)) << name;
        CDibImage back;
        ASSERT_TRUE(back.Load(path)) << name;
        EXPECT_EQ(back.GetWidth(), 300);
    }
    // Kinds without a writer fail and write nothing.
    for (const char* name : {"c.tga", "c.tif", "c.png"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(pic.Save(path)) << name;
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
    CDibImage empty;
    // A picture with nothing in it cannot be saved.
    EXPECT_FALSE(empty.Save(dir.filePath("d.bmp")));
}

TEST(DibImage, FilesKeepTheirBytesWhenSavedAgainInTheirOwnKind)
{
    QTemporaryDir dir;
    // At quality 95, the loaded JPEG saved as .jpg and its stored record must both give back the
    // file's exact bytes.
    const QByteArray jpg = jpegBytes(gradient(20, 10), 95);
    ASSERT_TRUE(writeFile(dir.filePath("in.jpg"), jpg));
    CDibImage pic;
    ASSERT_TRUE(pic.Load(dir.filePath("in.jpg")));
    EXPECT_EQ(pic.GetPath(), dir.filePath("in.jpg"));
    ASSERT_TRUE(pic.Save(dir.filePath("out.jpg")));
    EXPECT_EQ(readFile(dir.filePath("out.jpg")), jpg);
    EXPECT_EQ(pic.StoreRecord(), record(jpg));
    // Saved as another kind, it is encoded.
    ASSERT_TRUE(pic.Save(dir.filePath("out.bmp")));
    EXPECT_TRUE(readFile(dir.filePath("out.bmp")).startsWith("BM"));

    // A file that cannot be read leaves the picture, its bytes and its path.
    const QString path = pic.GetPath();
    EXPECT_FALSE(pic.Load(dir.filePath("missing.bmp")));
    EXPECT_EQ(pic.GetStatus(), CDibImage::kPicErrorRead);
    // The failure is reported both on the object and through the class-wide GetLastPicLibError.
    EXPECT_EQ(CDibImage::GetLastPicLibError(), CDibImage::kPicErrorRead);
    EXPECT_EQ(pic.GetWidth(), 20);
    EXPECT_EQ(pic.GetPath(), path);
    EXPECT_EQ(pic.StoreRecord(), record(jpg));
}

TEST(DibImage, DrawsUprightIntoAYUpRectangle)
{
    // Each corner gets a different colour, so any flip or mirror shows up.
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0)); // top left red
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255)); // bottom left blue
    img.setPixel(1, 1, qRgb(255, 255, 255));
    CDibImage pic;
    ASSERT_TRUE(pic.SetImage(img));

    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter p(&target);
    // y up: logical y = 20 - device y.
    p.setTransform(QTransform(1, 0, 0, -1, 0, 20));
    ASSERT_TRUE(pic.Draw(p, 0, 20, 20, 0)); // top 20, bottom 0
    p.end();
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(2, 17), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(17, 2), qRgb(0, 255, 0));

    CDibImage empty;
    QPainter q(&target);
    // Drawing a picture with nothing in it fails and sets kStatusNoPicture.
    EXPECT_FALSE(empty.Draw(q, 0, 0, 5, 5));
    EXPECT_EQ(empty.GetStatus(), CDibImage::kStatusNoPicture);
    // DrawAt places the picture's top-left pixel at (1, 1), so the red corner lands there.
    EXPECT_TRUE(pic.DrawAt(q, 1, 1));
    q.end();
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
}

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

TEST(DibImage, ArchiveRecordsRoundTripAndRefuseShortData)
{
    CDibImage pic;
    ASSERT_TRUE(pic.SetImage(gradient(12, 6)));
    // The writer holds, in order, a 12 x 6 record, a marker word and an empty record. Reading the
    // marker back proves that the first record was consumed to its exact end.
    platform::ArchiveWriter out;
    pic.Serialize(out);
    out.writeU32(0x12345678); // what follows the record
    CDibImage empty;
    empty.Serialize(out);

    const platform::ArchiveClassRegistry registry;
    const QByteArray data = out.data();
    platform::ArchiveReader in(data, registry);
    CDibImage back;
    back.Serialize(in);
    EXPECT_EQ(back.GetWidth(), 12);
    EXPECT_EQ(in.readU32(), 0x12345678u);
    CDibImage stays;
    ASSERT_TRUE(stays.SetImage(gradient(2, 2)));
    // The empty record leaves the 2 x 2 picture in place, and afterwards nothing is left to read.
    stays.Serialize(in);
    EXPECT_EQ(stays.GetWidth(), 2); // a zero record leaves the object unchanged
    EXPECT_TRUE(in.atEnd());

    // Forty bytes end inside the first record, so deserialising must throw ArchiveError rather
    // than return a partial picture.
    const QByteArray cut = data.left(40);
    platform::ArchiveReader shortReader(cut, registry);
    CDibImage none;
    EXPECT_THROW(none.Serialize(shortReader), platform::ArchiveError);
}

// A 4 KB JPEG whose frame claims 65535 x 65535 pixels is refused by its size,
// before its pixels are allocated, by every reader of picture files: the
// programs' photo loading (ReadPictureFile) and the report's picture objects
// (CDibImage::Load); a picture within the bound reads through both.
TEST(PictureBound, EveryFileReaderRefusesAFrameBeyondTheBound)
{
    // Both readers are wrapped in the same signature so one loop can check them alike: a huge
    // frame, a small JPEG and a missing file.
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(gradient(40, 30).save(small, "JPG"));
    const QString huge = suite::test::qTestPath(PLATFORM_HUGE_FRAME_JPEG);

    const struct {
        const char* reader;
        std::function<QSize(const QString&, int*)> read;
    } readers[] = {
        {"ReadPictureFile",
         [](const QString& path, int* error) {
             const QImage image = platform::ReadPictureFile(path, error);
             return image.isNull() ? QSize() : image.size();
         }},
        {"CDibImage::Load",
         [](const QString& path, int* error) {
             CDibImage picture;
             const bool loaded = picture.Load(path);
             *error = loaded ? int(CDibImage::kPicErrorNone) : picture.GetLastPicLibError();
             return loaded ? QSize(picture.GetWidth(), picture.GetHeight()) : QSize();
         }},
    };
    for (const auto& r : readers) {
        // error starts at -1, so each call must overwrite it for the checks that follow to pass.
        int error = -1;
        // The oversized frame gives no size and kPicErrorTooLarge. The 40 x 30 file reads at full
        // size, and a missing file gives kPicErrorRead.
        EXPECT_FALSE(r.read(huge, &error).isValid()) << r.reader;
        EXPECT_EQ(error, CDibImage::kPicErrorTooLarge) << r.reader;
        EXPECT_EQ(r.read(small, &error), QSize(40, 30)) << r.reader;
        EXPECT_EQ(error, CDibImage::kPicErrorNone) << r.reader;
        EXPECT_FALSE(r.read(dir.filePath(QStringLiteral("none.jpg")), &error).isValid()) << r.reader;
        EXPECT_EQ(error, CDibImage::kPicErrorRead) << r.reader;
    }
}
