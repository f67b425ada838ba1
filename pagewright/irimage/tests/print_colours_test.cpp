// Printing images to PDF: the infrared picture and its colour bar reach the
// file without lossy compression, so that every colour printed inside the
// picture is one of its bar's, read back from the file by poppler; the file
// carries the report's name as its title. Printed into a PDF file it names,
// the printing puts the pictures in as indexed images; where it cannot, the
// file is printed again with the pictures as the writer writes them.
#include "run_to_end.h"
#include "test_path.h"
#include "test_support.h"

#include "../../document/tests/pdf_images.h"

#include "document/docx_export.h"
#include "document/page_render.h"
#include "document/parallel_work.h"
#include "platform/dib.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSet>

#include <gtest/gtest.h>

using namespace irtest;

namespace {

// A camera file of width x height pixels written by the independent
// generator.
QString CameraFile(const QTemporaryDir& dir, const char* model, int width, int height)
{
    const QString path = dir.filePath(QStringLiteral("%1_%2x%3.vni").arg(QLatin1String(model)).arg(width).arg(height));
    // Started without QProcess: the prints that follow run on threads (see
    // run_to_end.h).
    EXPECT_EQ(suite::test::RunToEnd(QStringLiteral(IRIMAGE_TEST_PYTHON),
                                    {suite::test::qTestPath(IRIMAGE_TEST_VNIGEN), QStringLiteral("image"),
                                     QStringLiteral("--model"), QLatin1String(model), QStringLiteral("--width"),
                                     QString::number(width), QStringLiteral("--height"), QString::number(height),
                                     QStringLiteral("--pattern"), QStringLiteral("blob"), QStringLiteral("-o"), path}),
              0);
    return path;
}

QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours;
}

// The pictures of a PDF file but its colour bars, in the file's order, as
// poppler reads them; their files go to a folder of their own in dir.
std::vector<QImage> PrintedPictures(const QTemporaryDir& dir, const QString& pdf)
{
    const QString folder = dir.filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral("_images"));
    EXPECT_TRUE(QDir().mkpath(folder));
    std::vector<QImage> printed;
    for (const pdf_test::PdfImage& image : pdf_test::PdfImages(pdf, folder)) {
        if (image.width > 1) // not a colour bar
            printed.push_back(image.pixels.convertToFormat(QImage::Format_RGB32));
    }
    return printed;
}

} // namespace

TEST(PrintColours, EveryColourOfAPrintedPictureIsOneOfItsBarsAndTheTitleIsTheReports)
{
    QTemporaryDir dir;
    struct Case {
        const char* model;
        int width, height, palette;
        bool inverted;
    };
    for (const Case c : {Case{"VN410K4", 8, 6, 0, false}, Case{"VN410K8", 8, 6, 3, true}, Case{"VN410K4", 320, 240, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.width << "x" << c.height);
        ReportWithView r;
        CDrawIR* ir = r.AddImage();
        ASSERT_TRUE(ir->LoadIRFile(CameraFile(dir, c.model, c.width, c.height)));
        ir->SetPalette(c.palette);
        ir->m_bInverted = c.inverted ? 1 : 0;
        ir->position = DocRect(600, -6000, 700, -600);
        ir->activeHandle = 2;
        r.doc.SetTitle(QStringLiteral("锅炉巡检 %1").arg(c.width));
        // Printed by the writer alone, and into the file it names.
        for (const bool intoFile : {false, true}) {
            SCOPED_TRACE(intoFile ? "into the file" : "by the writer");
            const QString name = QStringLiteral("%1_%2_%3").arg(QLatin1String(c.model)).arg(c.width).arg(int(intoFile));
            const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
            {
                QPdfWriter writer(pdf);
                writer.setResolution(1200);
                ASSERT_TRUE(PrintPages(r.doc, writer, false, nullptr, 0, -1, intoFile ? pdf : QString()));
            }
            EXPECT_EQ(pdf_test::PdfTitle(pdf), r.doc.GetTitle());

            const QString folder = dir.filePath(QStringLiteral("img_") + name);
            ASSERT_TRUE(QDir().mkpath(folder));
            const std::vector<pdf_test::PdfImage> images = pdf_test::PdfImages(pdf, folder);
            const pdf_test::PdfImage* picture = nullptr;
            const pdf_test::PdfImage* bar = nullptr;
            for (const pdf_test::PdfImage& image : images) {
                if (image.width == c.width && image.height == c.height)
                    picture = &image;
                else if (image.width == 1 && image.height > 256)
                    bar = &image;
            }
            ASSERT_NE(picture, nullptr) << "no picture of the camera's size in the PDF";
            ASSERT_NE(bar, nullptr) << "no colour bar picture in the PDF";
            EXPECT_NE(picture->encoding, QLatin1String("jpeg"));
            EXPECT_NE(bar->encoding, QLatin1String("jpeg"));
            EXPECT_EQ(picture->colour, intoFile ? QLatin1String("index") : QLatin1String("rgb"));

            // The bar holds the palette's entries, and nothing else.
            const QByteArray table = r.env.PaletteTable();
            QSet<QRgb> palette;
            for (int k = 0; k < 256; ++k) {
                const char* e = table.constData() + (c.palette * 256 + k) * 4;
                palette.insert(qRgb(std::uint8_t(e[2]), std::uint8_t(e[1]), std::uint8_t(e[0])));
            }
            const QSet<QRgb> barColours = Colours(bar->pixels);
            EXPECT_TRUE(palette.contains(barColours));
            EXPECT_GE(barColours.size(), 200);
            // Every colour of the printed picture is on the bar: the picture is
            // the one the screen shows, pixel for pixel.
            const QSet<QRgb> pictureColours = Colours(picture->pixels);
            EXPECT_GT(pictureColours.size(), 1);
            for (const QRgb colour : pictureColours)
                EXPECT_TRUE(barColours.contains(colour)) << std::hex << colour << " is not on the bar";
            EXPECT_EQ(picture->pixels.convertToFormat(QImage::Format_RGB32),
                      platform::DibToImage(ir->Dib()).convertToFormat(QImage::Format_RGB32));
        }
    }
}

// An image's drawing preparation is its pending render: made ahead, the page
// drawn is the page drawn without it; with nothing pending there is none.
TEST(PrintColours, AnImagePreparesItsDrawingByRenderingWhatIsPending)
{
    ReportWithView r;
    CDrawIR* ir = r.AddImage();
    ASSERT_TRUE(ir->LoadIRFile(Fixture("k8_640.vni")));
    ir->SetPalette(3);
    const QImage page = RenderPageImage(r.doc, 0, 1.0);
    EXPECT_FALSE(ir->DrawingPreparation()) << "drawn: nothing is pending";

    ir->SetPalette(0);
    const QImage otherPalette = RenderPageImage(r.doc, 0, 1.0);
    ASSERT_NE(page, otherPalette) << "the palettes give different pages";
    ir->SetPalette(3);
    const std::function<void()> prepare = ir->DrawingPreparation();
    ASSERT_TRUE(prepare);
    prepare();
    EXPECT_FALSE(ir->DrawingPreparation()) << "rendered by the preparation";
    EXPECT_EQ(RenderPageImage(r.doc, 0, 1.0), page);

    CDrawIR empty(nullptr, DocRect(0, 0, 100, 100));
    EXPECT_FALSE(empty.DrawingPreparation()) << "no picture, nothing to make";
}

// A report of several pages, each picture in a palette of its own: every
// page of the PDF carries its own page's picture, pixel for pixel, though
// each next page's picture is rendered while the page before is written.
TEST(PrintColours, EveryPrintedPageCarriesItsOwnPicture)
{
    QTemporaryDir dir;
    ReportWithView r;
    const int pages = 4;
    const std::vector<CDrawIR*> images = r.AddImagePages(pages);
    for (const bool intoFile : {false, true}) {
        SCOPED_TRACE(intoFile ? "into the file" : "by the writer");
        const QString pdf = dir.filePath(QStringLiteral("pages%1.pdf").arg(int(intoFile)));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            ASSERT_TRUE(PrintPages(r.doc, writer, false, nullptr, 0, -1, intoFile ? pdf : QString()));
        }
        const std::vector<QImage> printed = PrintedPictures(dir, pdf);
        ASSERT_EQ(printed.size(), std::size_t(pages));
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(printed[std::size_t(p)], platform::DibToImage(images[std::size_t(p)]->Dib())) << "page " << p + 1;
        // Pictures made again between the two printings (another palette)
        // are printed as they are now.
        for (int p = 0; p < pages; ++p)
            images[std::size_t(p)]->SetPalette(pages - 1 - p);
    }
}

// When the pictures cannot be put into the file named (here it is not the
// writer's file), the writer's file is printed again with the pictures as
// it writes them, and the file named is left as it was.
TEST(PrintColours, APdfWhosePicturesCannotBePutInIsPrintedAgainAsTheWriterWritesThem)
{
    QTemporaryDir dir;
    ReportWithView r;
    CDrawIR* ir = r.AddImage();
    ASSERT_TRUE(ir->LoadIRFile(Fixture("k8_640.vni")));
    ir->SetPalette(2);
    // A whole PDF of no page, which holds no stand-in.
    const QByteArray empty = "%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n9\n%%EOF\n";
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(empty);
    }
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        ASSERT_TRUE(PrintPages(r.doc, writer, false, nullptr, 0, -1, other));
    }
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), empty);
    const QString folder = dir.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::vector<pdf_test::PdfImage> images = pdf_test::PdfImages(pdf, folder);
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0].colour, QLatin1String("rgb"));
    EXPECT_EQ(images[0].pixels.convertToFormat(QImage::Format_RGB32), platform::DibToImage(ir->Dib()));
    for (const pdf_test::PdfImage& image : images)
        EXPECT_FALSE(image.width == 8 && image.height == 1) << "a stand-in left in the file";
}

// A print lets go of the pictures it rendered for itself once their pages
// are printed, and keeps the shown page's as it was; printed again, every
// page carries the same picture, the one the image shows.
TEST(PrintColours, APrintLetsGoOfThePicturesItRenderedForItself)
{
    QTemporaryDir dir;
    ReportWithView r;
    const int pages = 5;
    const int shownPage = 1;
    const std::vector<CDrawIR*> images = r.AddImagePages(pages);
    RenderPageImage(r.doc, shownPage, 1.0);
    ASSERT_FALSE(images[shownPage]->DrawingPreparation());
    const char* const shownPicture = images[shownPage]->Dib().constData();

    std::vector<std::vector<QImage>> prints;
    for (int run = 0; run < 2; ++run) {
        const QString pdf = dir.filePath(QStringLiteral("print%1.pdf").arg(run));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            ASSERT_TRUE(PrintPages(r.doc, writer, false, nullptr, 0, -1, pdf));
        }
        for (int p = 0; p < pages; ++p) {
            if (p == shownPage)
                EXPECT_FALSE(images[std::size_t(p)]->DrawingPreparation()) << "the shown page's picture is kept";
            else
                EXPECT_TRUE(images[std::size_t(p)]->DrawingPreparation()) << "page " << p + 1 << "'s picture is still held";
        }
        EXPECT_EQ(images[shownPage]->Dib().constData(), shownPicture) << "the shown page's picture was rendered again";
        prints.push_back(PrintedPictures(dir, pdf));
        ASSERT_EQ(prints.back().size(), std::size_t(pages));
    }
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_EQ(prints[1][std::size_t(p)], prints[0][std::size_t(p)]);
        EXPECT_EQ(prints[0][std::size_t(p)], platform::DibToImage(images[std::size_t(p)]->Dib()));
    }
}

namespace {

// The file's bytes with what changes from one print to the next (its
// creation time, and the stand-ins a print draws to name its pictures, each
// print's own) left out: the file as qpdf writes it again from its current
// objects, streams as they are, and the creation time blanked.
QByteArray LiveBytes(const QString& pdf)
{
    const QString out = pdf + QStringLiteral(".qdf");
    const int qpdf = suite::test::RunToEnd(QStringLiteral("qpdf"),
                                           {QStringLiteral("--qdf"), QStringLiteral("--static-id"),
                                            QStringLiteral("--object-streams=disable"),
                                            QStringLiteral("--decode-level=none"), pdf, out});
    EXPECT_TRUE(qpdf == 0 || qpdf == 3) << "qpdf exit code " << qpdf;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/CreationDate (");
    if (at >= 0)
        bytes.replace(at, bytes.indexOf(')', at) - at, "/CreationDate (");
    return bytes;
}

// A package's bytes with the time each file was written blanked (in the
// local headers and the central directory).
QByteArray WithoutZipTimes(QByteArray zip)
{
    const struct {
        const char* signature;
        qsizetype time;
    } headers[] = {{"PK\x03\x04", 10}, {"PK\x01\x02", 12}};
    for (const auto& header : headers) {
        for (qsizetype at = zip.indexOf(header.signature); at >= 0 && at + header.time + 4 <= zip.size();
             at = zip.indexOf(header.signature, at + 4))
            zip.replace(at + header.time, 4, QByteArray(4, '\0'));
    }
    return zip;
}

// Restores the number of threads the print and export work on.
struct WorkThreadsChosen {
    explicit WorkThreadsChosen(int threads) { SetWorkThreads(threads); }
    ~WorkThreadsChosen() { SetWorkThreads(0); }
};

} // namespace

// A print and a .docx export made on several threads are the very files
// made on one: the same pictures in the same order on the same pages, and
// the same bytes (of a PDF, all but what names a print's stand-ins and its
// time; of a package, all but the times its files were written). More
// pages than threads, each page's picture of its own.
TEST(PrintColours, PrintsAndExportsOnSeveralThreadsAreTheFilesOfOne)
{
    QTemporaryDir dir;
    ReportWithView r;
    const int pages = 11;
    const std::vector<CDrawIR*> images = r.AddImagePages(pages);
    struct Print {
        const char* what;
        bool intoFile;
        int first, last;
    };
    const Print prints[] = {{"into the file", true, 0, -1}, {"by the writer", false, 0, -1},
                            {"pages 2 to 9", true, 1, 8}};
    for (const Print& print : prints) {
        SCOPED_TRACE(print.what);
        std::vector<QByteArray> made;
        for (int threads : {1, 3, 8}) {
            WorkThreadsChosen chosen(threads);
            const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(print.what)).arg(threads));
            {
                QPdfWriter writer(pdf);
                writer.setResolution(300);
                ASSERT_TRUE(PrintPages(r.doc, writer, false, nullptr, print.first, print.last,
                                       print.intoFile ? pdf : QString()));
            }
            made.push_back(LiveBytes(pdf));
            ASSERT_FALSE(made.back().isEmpty());
            if (threads == 1) {
                const std::vector<QImage> printed = PrintedPictures(dir, pdf);
                const int last = print.last < 0 ? pages - 1 : print.last;
                ASSERT_EQ(printed.size(), std::size_t(last - print.first + 1));
                for (int p = print.first; p <= last; ++p) {
                    EXPECT_EQ(printed[std::size_t(p - print.first)],
                              platform::DibToImage(images[std::size_t(p)]->Dib()))
                        << "page " << p + 1;
                }
            }
        }
        EXPECT_EQ(made[1], made[0]) << "three threads";
        EXPECT_EQ(made[2], made[0]) << "eight threads";
    }

    std::vector<QByteArray> exported;
    for (int threads : {1, 3, 8}) {
        WorkThreadsChosen chosen(threads);
        DocxExport exporter;
        r.doc.ExportPages(exporter);
        exported.push_back(WithoutZipTimes(exporter.PackageBytes()));
        ASSERT_FALSE(exported.back().isEmpty());
    }
    EXPECT_EQ(exported[1], exported[0]) << "three threads";
    EXPECT_EQ(exported[2], exported[0]) << "eight threads";
}
