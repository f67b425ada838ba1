// The whole image object as a picture: BMP files read back by PIL, the batch
// step's bitmaps, the one-shot number flag, the clipboard left alone, the
// visible photo, and the markers of profile charts.
#include "run_to_end.h"
#include "test_path.h"
#include "test_support.h"

#include "irimage/draw_ir.h"
#include "irimage/ir_profile_link.h"

#include "document/page_dc.h"
#include "document/page_render.h"
#include "document/shown_drawings.h"
#include "document/word_export.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace irtest;

namespace {

struct BmpInfo {
    int width = 0;
    int height = 0;
    int stride = 0;
    QString mode;
};

BmpInfo ReadBmp(const QString& path)
{
    const suite::test::RunResult probe = suite::test::RunProgram(
        QStringLiteral(IRIMAGE_TEST_PYTHON), {suite::test::qTestPath(IRIMAGE_TEST_SCRIPTS "/bmp_probe.py"), path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    const QStringList lines = QString::fromUtf8(probe.out).split(QLatin1Char('\n'));
    if (lines.size() < 4)
        return {};
    return {lines[0].toInt(), lines[1].toInt(), lines[2].toInt(), lines[3]};
}

int Stride24(int width) { return (width * 3 + 3) & ~3; }

// An image object 2400 units high with its bar: 4199 x 2400 units, at zoom
// z trunc(1008 / z) units per 96 pixels.
struct RenderReport : ReportWithView {
    CDrawIR* ir = AddImage(3);
    QTemporaryDir dir;
    RenderReport()
    {
        EXPECT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
        ir->position = DocRect(1000, -3400, 5199, -1000);
        ir->AddAnalysis(Shape(kAnalysisRect, {50, 50, 150, 120}));
        ir->ModifyAnalysis(0, [](IRAnalysisItem& a) {
            a.labelMode = 1;
            a.color = 0xFFFF00;
        });
        ir->RecomputeAll();
        doc.SetShowNumbers(true);
    }
    static int Pixels(int units, double zoom) { return int(std::lround(units * 96.0 / int(1008 / zoom))); }
};

// A profile chart bound to image 3, its cursor half-way along line 1.
class FakeProfile : public CDrawObj, public IRProfileCursors {
public:
    FakeProfile(int number, COLORREF colour, float position) : m_number(number), m_colour(colour), m_at(position) {}
    int ProfileImageNumber() const override { return m_number; }
    COLORREF ProfileCursorColor() const override { return m_colour; }
    float ProfileCursorPosition(int line) const override { return line == 1 ? m_at : 0.0f; }

private:
    int m_number;
    COLORREF m_colour;
    float m_at;
};

} // namespace

TEST(DrawIrRender, BmpFilesHoldTheObjectAtTheViewsZoom)
{
    RenderReport r;
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        const QString path = r.dir.filePath(QStringLiteral("frame%1.bmp").arg(zoom));
        ASSERT_TRUE(r.ir->SaveFrameAsBmp(path, zoom));
        const BmpInfo info = ReadBmp(path);
        EXPECT_EQ(info.width, RenderReport::Pixels(4199, zoom));
        EXPECT_EQ(info.height, RenderReport::Pixels(2400, zoom));
        EXPECT_EQ(info.stride, Stride24(info.width));
        EXPECT_EQ(info.mode, QStringLiteral("RGB"));
        const QImage picture = r.ir->RenderFrameImage(zoom);
        ASSERT_TRUE(picture.save(
            suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/ir-frame-zoom%1.png").arg(int(zoom))));
        // The picture and the white beyond the bar's labels.
        EXPECT_NE(picture.pixel(picture.width() / 4, picture.height() / 2), qRgb(255, 255, 255));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
    // No folder to write into: false, nothing left behind.
    EXPECT_FALSE(r.ir->SaveFrameAsBmp(r.dir.filePath(QStringLiteral("no/such/frame.bmp"))));
}

// "NO.n" of the whole-object picture (the .docx and BMP copies) sits in a
// corner on the scale's side, clear of the colour scale: no pixel of its
// text comes near a pixel of the bar or its values. With a long top value
// it moves to the lower corner. Hidden once, it is gone and then back.
TEST(DrawIrRender, TheNumberSitsInACornerClearOfTheColourScaleUnlessHiddenOnce)
{
    RenderReport r;
    // The pixels where two pictures differ.
    const auto differing = [](const QImage& a, const QImage& b) {
        std::vector<QPoint> points;
        for (int y = 0; y < a.height() && y < b.height(); ++y)
            for (int x = 0; x < a.width() && x < b.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    points.emplace_back(x, y);
        return points;
    };
    const auto box = [](const std::vector<QPoint>& points) {
        QRect b;
        for (const QPoint& p : points)
            b |= QRect(p, QSize(1, 1));
        return b;
    };
    const auto render = [&r](bool bar, bool number) {
        r.ir->m_bShowBar = bar ? 1 : 0;
        r.ir->m_bHideNumberOnce = !number;
        return r.ir->RenderFrameImage(1.0);
    };
    const struct {
        const char* what;
        int number;
        float high, low;
        bool upper;
    } cases[] = {
        {"the file's range", 3, 0, 0, true},
        {"three digits", 100, 65.5f, -20.5f, true},
        {"a long top value", 1000, 1234.5f, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.ir->SetNumber(c.number);
        r.ir->position = DocRect(1000, -3400, 5199, -1000);
        if (c.high > c.low) {
            r.ir->SetDisplayRange(c.high, c.low);
        }
        const QImage plain = render(true, false);
        const QImage numbered = render(true, true);
        EXPECT_FALSE(r.ir->m_bHideNumberOnce);
        const QImage withoutBar = render(false, false);
        const std::vector<QPoint> number = differing(plain, numbered);
        const std::vector<QPoint> scale = differing(withoutBar, plain);
        ASSERT_GT(number.size(), 20u);
        ASSERT_GT(scale.size(), 200u);
        const QRect numberBox = box(number);
        ASSERT_TRUE(QRect(QPoint(0, 0), numbered.size()).contains(numberBox));
        EXPECT_GT(numberBox.left(), numbered.width() * 3 / 4);
        if (c.upper)
            EXPECT_LT(numberBox.bottom(), numbered.height() / 4);
        else
            EXPECT_GT(numberBox.top(), numbered.height() * 3 / 4);
        const QRect near = numberBox.adjusted(-2, -2, 2, 2);
        const auto touching = std::count_if(scale.begin(), scale.end(), [&](const QPoint& p) { return near.contains(p); });
        EXPECT_EQ(touching, 0) << "number at " << numberBox.x() << "," << numberBox.y() << " " << numberBox.width()
                               << "x" << numberBox.height();
        const QString name =
            suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/ir-frame-number-%1.png").arg(c.number);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
        EXPECT_TRUE(numbered.save(name));
    }
}

TEST(DrawIrRender, TheBatchStepWritesTheFileOrTheObjectAndKeepsTheShownImage)
{
    RenderReport r;
    const QByteArray shownDib = r.ir->Dib();
    const QString picture = r.dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(r.ir->RenderFileToBitmap(false, Fixture("k8_640.vni"), picture, 2));
    BmpInfo info = ReadBmp(picture);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.stride, Stride24(640)) << "the picture's own DIB";
    const QString whole = r.dir.filePath(QStringLiteral("whole.bmp"));
    ASSERT_TRUE(r.ir->RenderFileToBitmap(true, Fixture("k8_640.vni"), whole, 2));
    info = ReadBmp(whole);
    EXPECT_EQ(info.width, RenderReport::Pixels(4199, 1.0));
    EXPECT_EQ(info.stride, Stride24(info.width));
    // A file that does not open writes nothing; the object shows its own
    // image, still measurable.
    EXPECT_FALSE(r.ir->RenderFileToBitmap(true, Fixture("bad_model.vni"), r.dir.filePath(QStringLiteral("x.bmp")), 0));
    EXPECT_FALSE(QFile::exists(r.dir.filePath(QStringLiteral("x.bmp"))));
    EXPECT_EQ(r.ir->Dib(), shownDib);
    EXPECT_EQ(r.ir->ImageWidth(), 320);
    EXPECT_TRUE(r.ir->PointTemperature(10, 10).has_value());
}

TEST(DrawIrRender, TheVisiblePhotoIsWrittenOnlyWhenTheFileHasOne)
{
    RenderReport r;
    const QString path = r.dir.filePath(QStringLiteral("photo.bmp"));
    EXPECT_FALSE(r.ir->ExportVisibleImage(path)) << "k4_320 has no photo";
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k8_640.vni")));
    ASSERT_TRUE(r.ir->ExportVisibleImage(path));
    // What the holder's photo writer gives, passed on whole.
    const QString direct = r.dir.filePath(QStringLiteral("direct.raw"));
    int format = 3;
    r.ir->Image().SaveCCDFile(direct, &format);
    EXPECT_EQ(ReadAll(path), ReadAll(direct));
    EXPECT_EQ(ReadAll(path).size(), 64 * 48 * 4);
    // The scratch copy is gone from the program's scratch folder.
    EXPECT_TRUE(QDir(r.env.TemporaryFolder()).entryList({QStringLiteral("photo-*")}).isEmpty());
}

TEST(DrawIrRender, ProfileChartsMarkTheirCursorOnLineOneInTenSlotsAtMost)
{
    RenderReport r;
    r.ir->ClearAnalyses();
    IRAnalysisItem line = Shape(kAnalysisLine, {20, 120, 220, 120});
    line.number = 1;
    r.ir->AddAnalysis(line);
    r.doc.AddNoUndo(std::make_unique<FakeProfile>(3, 0x00FF00, 0.5f));
    r.doc.AddNoUndo(std::make_unique<FakeProfile>(4, 0x0000FF, 0.25f)); // another image's
    for (int i = 0; i < 10; ++i)
        r.doc.AddNoUndo(std::make_unique<FakeProfile>(3, 0xFF0000, 0.0f)); // no cursor
    r.ir->CollectProfileLinks();
    int used = 0;
    for (const CDrawIR::ProfileLink& link : r.ir->ProfileLinks())
        used += link.used ? 1 : 0;
    EXPECT_EQ(used, 10) << "eleven charts of image 3, ten slots";
    EXPECT_EQ(r.ir->ProfileLinks()[0].colour, 0x00FF00u);
    // The cross half-way along the line (pixel 120, 120) in the chart's
    // colour.
    const QImage picture = r.ir->RenderFrameImage(1.0);
    const double unitsPerPixel = 2400.0 / 240;
    const int x = RenderReport::Pixels(int(120 * unitsPerPixel), 1.0);
    const int y = RenderReport::Pixels(int(120 * unitsPerPixel) + 50, 1.0);
    EXPECT_EQ(picture.pixel(x, y), qRgb(0, 255, 0));
}

namespace {

class PictureExport : public CWordExport {
public:
    void ExportImage(float l, float t, float w, float h, const QImage& picture, bool border) override
    {
        places.push_back({l, t, w, h});
        pictures.push_back(picture);
        borders.push_back(border);
    }
    void ExportRectangle(float l, float t, float w, float h, float weight, COLORREF color) override
    {
        frames.push_back({l, t, w, h, weight, float(color)});
    }
    std::vector<std::array<float, 6>> frames;
    std::vector<std::array<float, 4>> places;
    std::vector<QImage> pictures;
    std::vector<bool> borders;
};

} // namespace

TEST(DrawIrRender, TheWordExportPlacesTheWholeObjectPictureAtItsUpperLeft)
{
    RenderReport r;
    r.ir->position = DocRect(1000, -1000, 5199, -3400); // mirrored: normalised for the export
    PictureExport exporter;
    r.ir->ExportToWord(exporter);
    ASSERT_EQ(exporter.places.size(), 1u);
    // One pixel (10.5 units) wider and taller than the rectangle: the page
    // draws the frame's right and lower lines on the pixels past it.
    EXPECT_EQ(exporter.places[0], (std::array<float, 4>{1000, -1000, 4209.5f, 2410.5f}));
    EXPECT_FALSE(exporter.borders[0]);
    const QImage& picture = exporter.pictures[0];
    EXPECT_EQ(picture.size(), QSize(RenderReport::Pixels(4199, 1.0) + 1, RenderReport::Pixels(2400, 1.0) + 1));

    // A solid frame is a shape centred on the rectangle's edges, where the
    // page draws its lines, as wide as the pen (n pixels, n x 0.75 pt): a
    // picture's pixel could only lie beside them. The picture leaves it out.
    // A dashed frame stays in the picture (its last two pixels, as the
    // picture's own pixels end before them).
    const LogPen solid{PS_SOLID, 2, 2, RGB(200, 0, 0)};
    const LogPen dashed{PS_DASH, 1, 1, 0};
    for (const LogPen& pen : {solid, dashed}) {
        SCOPED_TRACE(testing::Message() << "pen style " << pen.style);
        r.ir->penOn = 1;
        r.ir->pen = pen;
        PictureExport e;
        r.ir->ExportToWord(e);
        ASSERT_EQ(e.pictures.size(), 1u);
        const QImage& p = e.pictures[0];
        // Inked pixels along the picture's last two columns and rows.
        int right = 0, lower = 0;
        for (int y = 0; y < p.height(); ++y)
            right += qGray(p.pixel(p.width() - 1, y)) < 200 || qGray(p.pixel(p.width() - 2, y)) < 200;
        for (int x = 0; x < p.width(); ++x)
            lower += qGray(p.pixel(x, p.height() - 1)) < 200 || qGray(p.pixel(x, p.height() - 2)) < 200;
        const bool inPicture = right > p.height() / 4 && lower > p.width() / 4;
        if (pen.style == PS_SOLID) {
            ASSERT_EQ(e.frames.size(), 1u);
            EXPECT_EQ(e.frames[0], (std::array<float, 6>{1000, -1000, 4199, 2400, 1.5f, float(RGB(200, 0, 0))}));
            EXPECT_FALSE(inPicture) << "the frame is drawn once";
        } else {
            EXPECT_TRUE(e.frames.empty());
            EXPECT_TRUE(inPicture) << "the frame's right and lower lines";
        }
    }
    r.ir->penOn = 0;
    PictureExport none;
    r.ir->ExportToWord(none);
    EXPECT_TRUE(none.frames.empty()) << "no frame without the pen";

    // Without a picture nothing is exported.
    CDrawIR* empty = r.AddImage(4);
    empty->ExportToWord(exporter);
    EXPECT_EQ(exporter.places.size(), 1u);
}

// A report's export renders the pictures of the pages not shown for itself
// and lets each go once it is exported (an export of many pages holds a few
// pictures at a time); the picture of the page shown stays. A picture let go
// is rendered again, the same, by the next export, and every exported
// picture is the object's whole picture as a fresh render draws it.
TEST(DrawIrRender, AReportExportLetsGoOfThePicturesItRenderedForItself)
{
    ReportWithView r;
    const int pages = 4;
    const std::vector<CDrawIR*> images = r.AddImagePages(pages);
    RenderPageImage(r.doc, 0, 1.0); // the first page is shown
    ASSERT_FALSE(images[0]->DrawingPreparation());

    PictureExport first;
    r.doc.ExportPages(first);
    ASSERT_EQ(first.pictures.size(), std::size_t(pages));
    EXPECT_FALSE(images[0]->DrawingPreparation()) << "the shown page's picture is kept";
    for (int p = 1; p < pages; ++p)
        EXPECT_TRUE(images[std::size_t(p)]->DrawingPreparation()) << "page " << p + 1 << "'s picture is still held";

    PictureExport second;
    r.doc.ExportPages(second);
    ASSERT_EQ(second.pictures.size(), std::size_t(pages));
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_EQ(second.pictures[std::size_t(p)], first.pictures[std::size_t(p)]);
        EXPECT_EQ(first.pictures[std::size_t(p)], images[std::size_t(p)]->RenderFrameImage(1.0, true));
    }
}

// The pictures kept for the pages shown are bounded in bytes: paging through
// a report keeps those of the pages last shown, the earlier ones are let go
// of (and made again, the same, when their page is shown again), and the
// page being drawn always keeps its own whatever the bound.
TEST(DrawIrRender, PagesShownKeepTheirPicturesWithinTheBound)
{
    ReportWithView r;
    const int pages = 6;
    const std::vector<CDrawIR*> images = r.AddImagePages(pages);
    const std::size_t saved = shown_drawings::Bound();
    const std::size_t before = shown_drawings::HeldBytes();
    // The pages' pictures are of two sizes (640 x 480 and 320 x 240): room
    // for the pictures of the last two pages beside what others hold.
    std::vector<std::size_t> sizes;
    for (CDrawIR* image : images)
        sizes.push_back(std::size_t(image->Dib().size()));
    ASSERT_GT(sizes[0], sizes[1]);
    shown_drawings::SetBound(before + sizes[pages - 1] + sizes[pages - 2] + sizes[1] / 2);
    std::vector<QImage> shown;
    for (int p = 0; p < pages; ++p)
        shown.push_back(RenderPageImage(r.doc, p, 1.0));
    EXPECT_LE(shown_drawings::HeldBytes(), shown_drawings::Bound());
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_EQ(bool(images[std::size_t(p)]->DrawingPreparation()), p < pages - 2)
            << "only the two pages shown last keep their pictures";
    }
    // Shown again, the first page is drawn as before.
    EXPECT_EQ(RenderPageImage(r.doc, 0, 1.0), shown[0]);
    EXPECT_FALSE(images[0]->DrawingPreparation());

    // A bound below one picture: the page drawn keeps its own.
    shown_drawings::SetBound(0);
    EXPECT_EQ(RenderPageImage(r.doc, 3, 1.0), shown[3]);
    EXPECT_FALSE(images[3]->DrawingPreparation());
    EXPECT_TRUE(images[0]->DrawingPreparation());
    shown_drawings::SetBound(saved);
}
