// Pictures of few colours printed into a PDF file as indexed images: the
// pages poppler renders from such a file are those of the file the PDF
// writer makes of the pictures itself, the pictures poppler reads out are
// the pictures drawn, qpdf finds the file sound, and a file that is not as
// it was written is left as it is.
#include "pdf_images.h"
#include "test_support.h"

#include "document/page_dc.h"
#include "document/pdf_palette_pictures.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A palette picture of all 256 entries: a smooth ramp of indices with a
// little noise, on a palette that is no ramp of grays.
QImage ThermalPicture(int width, int height, int shift)
{
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.append(qRgb((i * 7 + shift) & 0xFF, 255 - i, (i * i) & 0xFF));
    picture.setColorTable(palette);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = uchar((x * 256 / width + y + (x * y) % 3) & 0xFF);
    return picture;
}

// A 32-bit picture of three colours (a logo).
QImage Logo()
{
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(qRgb(250, 250, 250));
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x)
            logo.setPixel(x, y, (x + y) % 2 ? qRgb(200, 20, 30) : qRgb(10, 60, 160));
    return logo;
}

// A 32-bit photo of far more than 256 colours.
QImage Photo()
{
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    return photo;
}

// A gray photo, 8 bits a pixel.
QImage GrayPhoto()
{
    QImage gray(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            gray.scanLine(y)[x] = uchar(x * 3 + y);
    return gray;
}

// A palette picture with a see-through colour.
QImage SeeThroughPicture()
{
    QImage picture(16, 12, QImage::Format_Indexed8);
    picture.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128)});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            picture.scanLine(y)[x] = uchar((x / 4 + y / 4) % 2);
    return picture;
}

using Page = std::vector<QImage>;

// The pages, each picture in a box of its own, printed by a PDF writer into
// path at 300 dpi; the pictures go to pictures when given (not finished).
void Print(const QString& path, const std::vector<Page>& pages, PdfPalettePictures* pictures)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter(&writer);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        PageDC dc(painter, PageMapping::ForResolution(300), true);
        dc.SetPdfPictures(pictures);
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            const int top = -200 - int(i) * 1600;
            dc.DrawImage(DocRect(200, top - 1500, 2200, top), pages[p][i]);
        }
    }
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The pages as poppler renders them.
std::vector<QImage> RenderedPages(const QString& pdf, const QString& prefix)
{
    std::vector<QImage> pages;
    if (!pdf_test::RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"),
                                                        QStringLiteral("-png"), pdf, prefix}))
        return pages;
    for (int page = 1;; ++page) {
        const QImage image(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
        if (image.isNull())
            break;
        pages.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

} // namespace

class PdfPalettePicturesTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(PdfPalettePicturesTest, PicturesOfFewColoursBecomeIndexedImagesAndThePagesPrintAsBefore)
{
    const QImage thermal = ThermalPicture(64, 48, 0);
    const QImage otherPalette = ThermalPicture(64, 48, 90);
    const QImage logo = Logo();
    const std::vector<Page> pages = {{thermal, logo, Photo()}, {GrayPhoto(), SeeThroughPicture(), otherPalette},
                                     {thermal}};
    const QString plain = Path(QStringLiteral("plain.pdf"));
    const QString indexed = Path(QStringLiteral("indexed.pdf"));
    Print(plain, pages, nullptr);
    PdfPalettePictures pictures;
    Print(indexed, pages, &pictures);
    ASSERT_TRUE(pictures.Finish(indexed));

    // The pages are the pages the writer makes of the pictures itself.
    const std::vector<QImage> expected = RenderedPages(plain, Path(QStringLiteral("plain")));
    const std::vector<QImage> printed = RenderedPages(indexed, Path(QStringLiteral("indexed")));
    ASSERT_EQ(expected.size(), pages.size());
    ASSERT_EQ(printed.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(printed[p], expected[p]) << "page " << p + 1;

    // Pictures of at most 256 opaque colours are indexed images of their
    // own pixels; the photos and the see-through picture are as the writer
    // made them.
    struct Expected {
        QImage picture;
        bool indexed;
    };
    const std::vector<Expected> images = {{thermal, true},       {logo, true},   {Photo(), false},
                                          {GrayPhoto(), false},  {SeeThroughPicture(), false},
                                          {otherPalette, true},  {thermal, true}};
    const QString folder = Path(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::vector<pdf_test::PdfImage> read = pdf_test::PdfImages(indexed, folder);
    ASSERT_EQ(read.size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        EXPECT_EQ(read[i].colour, images[i].indexed ? QLatin1String("index") : QLatin1String("rgb"));
        EXPECT_EQ(read[i].encoding, QLatin1String("image"));
        if (images[i].indexed) {
            EXPECT_EQ(read[i].pixels.convertToFormat(QImage::Format_RGB32),
                      images[i].picture.convertToFormat(QImage::Format_RGB32));
        }
    }
    EXPECT_TRUE(pdf_test::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), indexed}));
}

// What Finish does not find as it was drawn, it leaves as it is: a cut or
// damaged file, a file finished already, a stand-in the writer never wrote.
TEST_F(PdfPalettePicturesTest, AFileNotAsWrittenIsLeftAsItIs)
{
    const QString written = Path(QStringLiteral("written.pdf"));
    const std::vector<Page> pages = {{ThermalPicture(32, 24, 0)}, {Logo()}};
    PdfPalettePictures pictures;
    Print(written, pages, &pictures);
    const QByteArray bytes = rpt_test::FileBytes(written);
    ASSERT_FALSE(bytes.isEmpty());
    const qsizetype table = bytes.lastIndexOf("\nxref\n") + 1;
    const qsizetype standIn = bytes.indexOf("/Width 8\n/Height 1\n");
    const qsizetype standInStream = bytes.indexOf("stream\n", standIn) + 7;
    ASSERT_GT(table, 0);
    ASSERT_GT(standIn, 0);

    struct Case {
        const char* what;
        QByteArray file;
    };
    const qsizetype trailer = bytes.lastIndexOf("trailer");
    const qsizetype startxref = bytes.lastIndexOf("startxref\n") + 10;
    std::vector<Case> cases;
    for (const qsizetype cut : {qsizetype(0), qsizetype(9), bytes.size() / 2, table + 30, trailer + 12, startxref + 1})
        cases.push_back({"cut", bytes.left(cut)});
    const auto changed = [&](qsizetype at, QByteArrayView with) {
        QByteArray file = bytes;
        file.replace(at, with.size(), with.toByteArray());
        return file;
    };
    cases.push_back({"stand-in's stream", changed(standInStream + 3, "\x11\x22\x33")});
    cases.push_back({"stand-in's width", changed(standIn, "/Width 9")});
    cases.push_back({"table's offset", bytes.left(startxref) + QByteArray::number(table + 1) + "\n%%EOF\n"});
    cases.push_back({"table's first entry", changed(table + 5, "99999999 99999999")});
    cases.push_back({"table cut short", changed(table + 5, "0 4194000\n")});
    cases.push_back({"trailer's size", changed(bytes.indexOf("/Size ", table) + 6, "9")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QStringLiteral("damaged.pdf"));
        Write(path, c.file);
        EXPECT_FALSE(pictures.Finish(path));
        EXPECT_EQ(rpt_test::FileBytes(path), c.file);
    }

    // Finished once, the file is not finished again, neither by the same
    // pictures nor by others.
    ASSERT_TRUE(pictures.Finish(written));
    const QByteArray finished = rpt_test::FileBytes(written);
    EXPECT_FALSE(pictures.Finish(written));
    EXPECT_EQ(rpt_test::FileBytes(written), finished);

    // A picture kept whose stand-in never went to the writer.
    const QString missing = Path(QStringLiteral("missing.pdf"));
    PdfPalettePictures more;
    Print(missing, pages, &more);
    ASSERT_FALSE(more.Add(ThermalPicture(8, 8, 3)).isNull());
    const QByteArray before = rpt_test::FileBytes(missing);
    EXPECT_FALSE(more.Finish(missing));
    EXPECT_EQ(rpt_test::FileBytes(missing), before);
    EXPECT_FALSE(more.Finish(Path(QStringLiteral("absent.pdf"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("absent.pdf"))));
}

// Without a temporary file to wait in (the temporary folder is a file), the
// compressed pictures wait in memory and reach the file all the same.
TEST_F(PdfPalettePicturesTest, WithoutATemporaryFolderThePicturesWaitInMemory)
{
    const QString notAFolder = Path(QStringLiteral("not-a-folder"));
    Write(notAFolder, "a file");
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray kept = qgetenv("TMPDIR");
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    const QImage thermal = ThermalPicture(48, 36, 7);
    const QString path = Path(QStringLiteral("memory.pdf"));
    PdfPalettePictures pictures;
    Print(path, {{thermal}, {Logo()}}, &pictures);
    const bool finished = pictures.Finish(path);
    if (wasSet)
        qputenv("TMPDIR", kept);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(finished);
    const QString folder = Path(QStringLiteral("memory"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::vector<pdf_test::PdfImage> read = pdf_test::PdfImages(path, folder);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].colour, QLatin1String("index"));
    EXPECT_EQ(read[0].pixels.convertToFormat(QImage::Format_RGB32), thermal.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(read[1].pixels.convertToFormat(QImage::Format_RGB32), Logo());
}
