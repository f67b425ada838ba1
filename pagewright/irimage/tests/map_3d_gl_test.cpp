// The 3D map's OpenGL window and dialog with a real context (Mesa's
// software renderer under an X server): rendering, snapshots, mouse and
// wheel, and a confirmed dialog storing its snapshot in the map.
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "irimage/gl_map_wnd.h"
#include "irimage/map_prop_dlg.h"
#include "irimage/map_view_factory.h"
#include "test_path.h"
#include "test_support.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include "platform/dib.h"
#include "platform/dib_image.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace irtest;

namespace {

// The properties dialog's preview is the window linked into this test.
const bool kLinkedWindow = (UseMapViewFactory(&CGLMapWnd::Make), true);

// Data of w x h points, column by column: temperatures rising with x (a
// ramp) and colours red in the lowest row, green above it.
struct Surface {
    int w;
    int h;
    // Laid out column by column: the temperature of point (x, y) sits at index x * h + y, so with
    // flat off, column x holds 20 + x (column 3 gives 23.0).
    std::vector<float> temps;
    // Laid out row by row instead, three bytes per point at index 3 * (row * w + column), the
    // order SetData receives them in.
    std::vector<std::uint8_t> colors;
    Surface(int width, int height, bool flat) : w(width), h(height)
    {
        temps.resize(std::size_t(w * h));
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                temps[std::size_t(i * h + j)] = flat ? 25.0f : 20.0f + float(i);
        colors.resize(std::size_t(w * h * 3));
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                std::uint8_t* p = &colors[std::size_t(3 * (r * w + c))];
                // Rows below h / 2 count as the lowest half, so with h = 48 rows 0 to 23 are red
                // and rows 24 to 47 green.
                const bool lowest = r < h / 2;
                // With flat set this byte stays 0, so the snapshot test sees pure red and pure
                // green; otherwise column 32 of 64 gets 255 * 32 / 64 = 127.
                p[0] = flat ? 0 : std::uint8_t(255 * c / w); // blue rising along x
                p[1] = lowest ? 0 : 255;
                p[2] = lowest ? 255 : 0;
            }
        }
    }
};

// A shown window with a context; the tests skip when none can be made.
struct Window {
    CGLMapWnd wnd;
    // The window must be shown before a context can exist; events are pumped at most 20 times, and
    // a window still without one makes the tests skip.
    Window(int w, int h)
    {
        wnd.resize(w, h);
        wnd.show();
        for (int i = 0; i < 20 && !wnd.HasContext(); ++i)
            QCoreApplication::processEvents();
    }
};

// Creates the artifacts directory, parents included, so the saves below land in a directory that
// exists; callers append "/name".
QString Artifacts()
{
    const QString dir = suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

// The changed button is always reported as left; buttons is the held state, so a release passes
// NoButton and a hover move carries no drag.
void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// One vertical notch of delta (120 is one notch) at a fixed point, with no pixel delta, so only
// the angle drives the zoom.
void SendWheel(QWidget& w, int delta)
{
    QWheelEvent e(QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

// A report with image 1 (k4_320, a 40 x 20 rectangle analysis 1) and a
// 3000 x 3000 map, on a view.
struct MapReport {
    CDI_RptDoc doc;
    DrawView view;
    CDrawIR* image = nullptr;
    CDraw3DMap* map = nullptr;

    // The image is added and the map after it, and RebuildIRObjects runs only once both are in the
    // document.
    explicit MapReport(DocumentEnvironment& env) : doc(&env, &RegistryWithMaps())
    {
        doc.SetView(&view);
        auto ir = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000));
        ir->SetNumber(1);
        EXPECT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
        IRAnalysisItem rect;
        rect.kind = kAnalysisRect;
        rect.number = 1;
        // Left, top, right, bottom in image pixels: a 40 x 20 rectangle.
        rect.shape = {50, 60, 90, 80};
        rect.emissivity = 0.95f;
        rect.distance = 1.0f;
        ir->AddAnalysis(rect);
        image = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(ir)));
        map = static_cast<CDraw3DMap*>(doc.AddNoUndo(std::make_unique<CDraw3DMap>(&view, DocRect(0, 0, 3000, -3000))));
        view.RebuildIRObjects();
    }
    // Members are destroyed in reverse order, so the view dies before the document; detaching it
    // first leaves the document holding no pointer to a destroyed view.
    ~MapReport() { doc.SetView(nullptr); }
};

// Expands to a bare if, so it must be used as a statement of its own; GTEST_SKIP returns from the
// test.
#define REQUIRE_CONTEXT(window)                                                                                    \
    if (!(window).wnd.HasContext())                                                                                \
    GTEST_SKIP() << "no OpenGL context on this display"

} // namespace

TEST(Map3DWindow, AGradientRendersAsASurface)
{
    Window win(400, 300);
    REQUIRE_CONTEXT(win);
    Surface s(64, 48, false);
    win.wnd.SetData(QSize(s.w, s.h), s.colors.data(), s.temps.data());
    // A white background makes the sampled corner pixel predictable.
    win.wnd.SetBackColor(0xFFFFFF);
    win.wnd.SetRotationX(-40);
    win.wnd.SetRotationY(20);
    const QImage shot = win.wnd.grabFramebuffer();
    ASSERT_FALSE(shot.isNull());
    shot.save(Artifacts() + QStringLiteral("/map3d-gradient.png"));
    EXPECT_TRUE(win.wnd.IsListValid());
    EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 255, 255)) << "background in the corner";
    int red = 0, green = 0;
    // Every fourth pixel each way: 100 x 75 = 7500 samples of a 400 x 300 frame, of which more
    // than 100 must be clearly red and more than 100 clearly green.
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            const QRgb c = shot.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 60;
            green += qGreen(c) > 200 && qRed(c) < 60;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
}

TEST(Map3DWindow, ASnapshotIsAPaddedBottomUpDibThatOpensAsBmp)
{
    Window win(301, 200);
    REQUIRE_CONTEXT(win);
    // A flat surface with a zero first colour byte keeps the probed colours exact.
    Surface s(64, 48, true);
    win.wnd.SetData(QSize(s.w, s.h), s.colors.data(), s.temps.data());
    win.wnd.SetBackColor(0xFF0000); // blue
    platform::CDibImage picture;
    ASSERT_TRUE(picture.SetDib(win.wnd.SnapshotDib()));
    // 301 pixels of 3 bytes make 903 bytes, padded up to the next multiple of 4: 904.
    EXPECT_EQ(CGLMapWnd::SnapshotRowBytes(301), 904);
    const QByteArrayView dib = picture.GetDib();
    platform::DibInfoHeader header{};
    ASSERT_TRUE(platform::GetDIBInfoHeader(dib, &header));
    EXPECT_EQ(header.biWidth, 301);
    EXPECT_EQ(header.biHeight, 200);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSizeImage, 904u * 200u);
    EXPECT_EQ(header.biXPelsPerMeter, 300);
    EXPECT_EQ(header.biYPelsPerMeter, 300);
    // A 40-byte info header followed directly by the pixels, since a 24-bit DIB carries no
    // palette.
    EXPECT_EQ(dib.size(), 40 + 904 * 200);
    EXPECT_EQ(picture.GetHandle().left(2), QByteArray("BM")) << "a real file header";

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("snapshot.bmp"));
    ASSERT_TRUE(picture.Save(bmp, platform::CDibImage::kTypeBmp));
    picture.ToImage().save(Artifacts() + QStringLiteral("/map3d-snapshot-301.png"));
    // The surface (256 x 192 units, 1200 away: about 51 x 39 pixels) stands in the middle; its lowest
    // half red, its upper half green; the corners show the background.
    QProcess probe;
    // The external script reads the saved BMP and prints its size, then the colour of each listed
    // point as "x,y r g b", one per line.
    probe.start(QStringLiteral(IRIMAGE_TEST_PYTHON),
                {suite::test::qTestPath(IRIMAGE_TEST_SCRIPTS "/bmp_colour_probe.py"), bmp,
                 QStringLiteral("1,1"), QStringLiteral("299,198"), QStringLiteral("150,90"),
                 QStringLiteral("150,110")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QStringList lines = QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Fewer than five lines means the script failed; its error output is shown.
    ASSERT_GE(lines.size(), 5) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("301 200"));
    EXPECT_EQ(lines[1], QStringLiteral("1,1 0 0 255"));
    EXPECT_EQ(lines[2], QStringLiteral("299,198 0 0 255"));
    EXPECT_EQ(lines[3], QStringLiteral("150,90 0 255 0")) << "upper half green";
    EXPECT_EQ(lines[4], QStringLiteral("150,110 255 0 0")) << "lower half red";
}

TEST(Map3DWindow, DragRotatesAndTheWheelAndKeypadZoom)
{
    // This test needs no context: rotation and zoom are handled from events alone, so it never
    // skips.
    Window win(200, 150);
    std::vector<std::pair<int, float>> told;
    QObject::connect(&win.wnd, &CGLMapWnd::viewChanged, [&told](int kind, float v) { told.emplace_back(kind, v); });

    // A 10-pixel move in x turns about the y axis by 10 degrees; a 5-pixel move up gives -5 about
    // the x axis.
    SendMouse(win.wnd, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    SendMouse(win.wnd, QEvent::MouseMove, {60, 50}, Qt::LeftButton);
    EXPECT_EQ(win.wnd.RotationY(), 10.0f);
    EXPECT_EQ(win.wnd.RotationX(), 0.0f);
    SendMouse(win.wnd, QEvent::MouseMove, {60, 45}, Qt::LeftButton);
    EXPECT_EQ(win.wnd.RotationX(), -5.0f);
    SendMouse(win.wnd, QEvent::MouseButtonRelease, {60, 45}, Qt::NoButton);
    SendMouse(win.wnd, QEvent::MouseMove, {90, 90}, Qt::NoButton);
    EXPECT_EQ(win.wnd.RotationY(), 10.0f) << "no drag after the release";
    // Each drag move reports both axes, x (kind 0) then y (kind 1), so two moves give four signals
    // and the move after release gives none.
    const std::vector<std::pair<int, float>> rotations{{0, 0.0f}, {1, 10.0f}, {0, -5.0f}, {1, 10.0f}};
    EXPECT_EQ(told, rotations);

    told.clear();
    for (int i = 0; i < 3; ++i)
        SendWheel(win.wnd, 120);
    // Each notch up multiplies the scale by 1.1: three give 1.331.
    const float three = 1.0f * 1.1f * 1.1f * 1.1f;
    EXPECT_EQ(win.wnd.Scale(), three);
    SendWheel(win.wnd, -120);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-"));
    QCoreApplication::sendEvent(&win.wnd, &minus);
    // A notch down and keypad minus each divide by 1.1; the float compare allows the few ulps
    // between dividing and multiplying by 0.9090909.
    EXPECT_FLOAT_EQ(win.wnd.Scale(), three * 0.9090909f * 0.9090909f);
    ASSERT_EQ(told.size(), 5u);
    // Five signals: three notches up, one down, one key; the third carries the scale after three
    // notches, under kind 3.
    EXPECT_EQ(told[2], std::make_pair(3, three));
}

TEST(Map3DWindow, ConfirmingTheDialogStoresThePreviewInTheMap)
{
    TestEnvironment env;
    MapReport r(env);
    CDraw3DMap* map = r.map;
    C3DMapPropDlg dlg;
    dlg.SetMapObject(map);
    dlg.show();
    for (int i = 0; i < 20 && !dlg.Preview()->HasContext(); ++i)
        QCoreApplication::processEvents();
    if (!dlg.Preview()->HasContext())
        GTEST_SKIP() << "no OpenGL context on this display";
    // Feeds the dialog the change the preview would report after a drag, so the stored rotation
    // can be checked.
    dlg.OnPreviewChanged(CMapView::kRotationX, -30.0f);
    dlg.grab().save(Artifacts() + QStringLiteral("/map3d-dialog.png"));
    dlg.ClickButton(CDialog::kIdOk);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(map->m_bHasSnapshot, 1);
    // The stored snapshot is taken at the preview widget's current size.
    EXPECT_EQ(map->m_snapshot.GetWidth(), dlg.Preview()->Widget()->width());
    EXPECT_EQ(map->m_snapshot.GetHeight(), dlg.Preview()->Widget()->height());
    EXPECT_EQ(map->m_fRotX, -30.0f);
    EXPECT_EQ(map->m_nDataWidth, 318);
    map->m_snapshot.ToImage().save(Artifacts() + QStringLiteral("/map3d-snapshot.png"));
}

namespace {

// Runs the properties dialog as a user would: the area of 40 x 20 chosen,
// then OK.
class ConfirmingEnvironment : public TestEnvironment {
public:
    bool RunDialog(QDialog& dialog) override
    {
        // The cast holds only while the documents this environment serves open the map properties
        // dialog through it.
        auto& dlg = static_cast<C3DMapPropDlg&>(dialog);
        dlg.show();
        for (int i = 0; i < 20 && !dlg.Preview()->HasContext(); ++i)
            QCoreApplication::processEvents();
        // Recorded for the test, which can only skip after the command has returned.
        hadContext = dlg.Preview()->HasContext();
        auto* areas = dlg.GetDlgItemAs<QComboBox>(C3DMapPropDlg::kIdAreaCombo);
        areas->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which fires only on user choice, so the
        // signal is emitted by hand.
        emit areas->activated(0);
        dlg.ClickButton(CDialog::kIdOk);
        return dlg.result() == QDialog::Accepted;
    }
    bool hadContext = false;
};

} // namespace

TEST(Map3DWindow, ThePropertiesCommandFitsTheFrameToTheSnapshotInOneUndoStep)
{
    ConfirmingEnvironment env;
    MapReport r(env);
    CDraw3DMap* map = r.map;
    r.view.Select(map); // the command reaches the selected object

    // The command runs the dialog through ConfirmingEnvironment::RunDialog and returns 1 here.
    EXPECT_EQ(map->DoCommand(CDraw3DMap::kCmdSettings, QString(), 0), 1);
    if (!env.hadContext)
        GTEST_SKIP() << "no OpenGL context on this display";
    ASSERT_EQ(map->m_bHasSnapshot, 1);
    EXPECT_EQ(map->m_fZoom, 64.0f);
    // 3000 x 3000 is narrower than the snapshot's 4:3: the width follows.
    const double aspect = map->SnapshotAspect();
    // The height stays 3000 and the width follows the snapshot's aspect: at 4:3 the right edge
    // becomes 4000; top and bottom come back swapped.
    EXPECT_EQ(map->position, DocRect(0, -3000, int(3000 * aspect), 0));
    ASSERT_TRUE(r.doc.CanUndo());
    r.doc.OnEditUndo();
    // The map is looked up again among the document's objects rather than trusting the old pointer
    // after undo; with several maps the last one found is used.
    map = nullptr;
    for (CDrawObj* o : r.doc.GetObjects())
        if (auto* m = dynamic_cast<CDraw3DMap*>(o))
            map = m;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_bHasSnapshot, 0);
    EXPECT_EQ(map->m_bLinked, 0);
    // One undo restores the frame, the missing snapshot and the unlinked state together.
    EXPECT_EQ(map->position, DocRect(0, 0, 3000, -3000));
}
