// A three-page report with shapes, a photo, a logo and an infrared image through
// rptdump --docx: opened by python-docx, converted by LibreOffice (one
// headless conversion), its pages rendered by pdftoppm and left in the build
// tree to be looked at.
#include "run_to_end.h"
#include "scratch_kept_on_failure.h"
#include "test_path.h"
#include "test_support.h"

#include "irimage/draw_ir.h"

#include "document/docx_export.h"
#include "document/draw_photo.h"
#include "document/draw_rect.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace irtest;

namespace {

CDrawRect* AddShape(CDI_RptDoc& doc, int page, int shape, DocRect r)
{
    auto obj = std::make_unique<CDrawRect>(nullptr, r);
    obj->shape = shape;
    obj->page = std::uint32_t(page);
    return static_cast<CDrawRect*>(doc.AddNoUndo(std::move(obj)));
}

// Points from the page corner of a report point.
QString At(double x, double y)
{
    return QStringLiteral("%1,%2").arg(50 + DocxExport::LeftPoints(x)).arg(50 + DocxExport::TopPoints(y));
}

} // namespace

TEST(ReportExport, ThreePagesConvertWithEachObjectOnItsPage)
{
    ReportWithView r;
    r.doc.InsertPage(0, QStringLiteral("2"));
    r.doc.InsertPage(0, QStringLiteral("3"));
    AddShape(r.doc, 0, CDrawRect::rectangle, DocRect(600, -650, 2600, -2650));
    AddShape(r.doc, 0, CDrawRect::line, DocRect(3500, -1500, 6000, -4000));
    for (int style = 1; style <= 3; ++style)
        AddShape(r.doc, 1, CDrawRect::arrow, DocRect(1000, -1000 * style, 5000, -1000 * style))->arrowStyle = style;
    QTemporaryDir dir;
    const QString pictureFile = dir.filePath(QStringLiteral("photo.bmp"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 160));
    ASSERT_TRUE(picture.save(pictureFile, "BMP"));
    auto* photo = static_cast<CDrawPhoto*>(
        r.doc.AddNoUndo(std::make_unique<CDrawPhoto>(nullptr, DocRect(1000, -3500, 4000, -5750))));
    ASSERT_TRUE(photo->LoadPicture(pictureFile));
    photo->page = 1;
    r.doc.AddNoUndo(std::make_unique<CDrawLogo>(nullptr, DocRect(6500, -1000, 7500, -2000)))->page = 0;
    CDrawIR* ir = r.AddImage(1);
    ASSERT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
    ir->position = DocRect(1000, -5000, 5199, -7400);
    ir->page = 2;
    ir->SetView(nullptr);

    const QString report = dir.filePath(QStringLiteral("three.rpt"));
    ASSERT_TRUE(r.doc.SaveToPath(report));
    const QString docx = dir.filePath(QStringLiteral("three.docx"));
    const suite::test::RunResult dump =
        suite::test::RunProgram(suite::test::qTestPath(IRIMAGE_TEST_RPTDUMP), {report, QStringLiteral("--docx"), docx});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();

    const suite::test::ScratchKeptOnFailure rendered("the rendered pages are in");
    ASSERT_TRUE(rendered.isValid());
    const QString out = rendered.path();
    // Probes: the rectangle's corner, the line's middle, each arrow's middle,
    // the middle of the image, the middle of the photo, the logo's corner.
    suite::test::RunOptions options;
    options.timeoutMs = 180000;
    const suite::test::RunResult check = suite::test::RunProgram(
        QStringLiteral(IRIMAGE_TEST_PYTHON),
        {suite::test::qTestPath(IRIMAGE_DOCX_SCRIPTS "/docx_render_check.py"), docx, out, At(600, -650),
         At(4750, -2750), At(3000, -1000), At(3000, -2000), At(3000, -3000), At(2000, -6200), At(2500, -4625),
         At(6500, -1000)},
        options);
    if (check.exitCode == 77)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.out).object();
    EXPECT_EQ(result["pages"].toInt(), 3);
    EXPECT_NEAR(result["size"].toArray()[0].toDouble(), 8330.0 / 1008.0 * 72.0, 1.0);
    EXPECT_NEAR(result["size"].toArray()[1].toDouble(), 11790.0 / 1008.0 * 72.0, 1.0);
    const QJsonArray pages = result["rendered"].toArray();
    ASSERT_EQ(pages.size(), 3);
    // The rectangle at (600, -650) starts where the page has it within a
    // point: 72 points an inch of 1008 units, the page's top at y = -105.
    const QJsonArray ink0 = pages[0].toObject()["ink"].toArray();
    ASSERT_EQ(ink0.size(), 4);
    EXPECT_NEAR(ink0[0].toDouble(), 600 * 72.0 / 1008.0, 1.0);
    EXPECT_NEAR(ink0[1].toDouble(), (650 - 105) * 72.0 / 1008.0, 1.0);
    // The image fills its place on the last page (its frame is its edge).
    const QJsonArray ink2 = pages[2].toObject()["ink"].toArray();
    ASSERT_EQ(ink2.size(), 4);
    EXPECT_NEAR(ink2[0].toDouble(), 50 + DocxExport::LeftPoints(1000), 1.5);
    EXPECT_NEAR(ink2[1].toDouble(), 50 + DocxExport::TopPoints(-5000), 1.5);
    EXPECT_NEAR(ink2[2].toDouble(), 50 + DocxExport::LeftPoints(5199), 1.5);
    // Below it, "NO.1" where the page draws it (13 units down, 128 high).
    EXPECT_GT(ink2[3].toDouble(), 50 + DocxExport::TopPoints(-7400) + 3);
    EXPECT_LT(ink2[3].toDouble(), 50 + DocxExport::TopPoints(-7400 - 13 - 192) + 1.5);
    // The logo's corner: the logo covers its frame, as on the page.
    const std::vector<std::vector<bool>> expected{{true, true, false, false, false, false, false, false},
                                                  {false, false, true, true, true, false, true, false},
                                                  {false, false, false, false, false, true, false, false}};
    for (int p = 0; p < 3; ++p) {
        const QJsonArray probes = pages[p].toObject()["probes"].toArray();
        ASSERT_EQ(probes.size(), 8);
        for (int i = 0; i < probes.size(); ++i)
            EXPECT_EQ(probes[i].toBool(), expected[std::size_t(p)][std::size_t(i)]) << "page " << p << " probe " << i;
    }
}
