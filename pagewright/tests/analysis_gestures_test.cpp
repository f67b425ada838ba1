// Gestures that cover no area make no analysis: every area and line tool of
// the infrared image given a click, a double-click, a drag inside one
// pixel, or a drag beside the picture. What such a gesture does make (a
// drag inside one pixel grows to two pixels) reads the temperatures of the
// pixels it covers, as the image's point read-out gives them.
#include "test_path.h"
#include "view_test_support.h"

#include "document/draw_class.h"
#include "document/draw_poly.h"
#include "document/draw_tool.h"
#include "irimage/draw_ir.h"
#include "irimage/ir_image.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

enum class Gesture { Click, DoubleClick, DragInOnePixel, DragBesideThePicture, DragOffTheImage };

const char* Name(Gesture g)
{
    switch (g) {
    case Gesture::Click: return "click";
    case Gesture::DoubleClick: return "double-click";
    case Gesture::DragInOnePixel: return "drag inside one pixel";
    case Gesture::DragBesideThePicture: return "drag over the colour bar";
    case Gesture::DragOffTheImage: return "drag beside the image";
    }
    return "";
}

} // namespace

class AnalysisGestures : public ::testing::Test {
protected:
    // The picture (16 x 12 pixels) fills the object's height: one pixel is
    // 2900 / 12 units high and as wide, some twenty screen pixels.
    void SetUp() override
    {
        ASSERT_NE(f.app, nullptr);
        view = f.View();
        ir = static_cast<CDrawIR*>(
            view->GetDocument()->AddNoUndo(std::make_unique<CDrawIR>(view, DocRect(100, -100, 4600, -3000))));
        view->InsertIRObject(ir);
        const QString file = folder.filePath(QStringLiteral("k4.vni"));
        ASSERT_TRUE(QFile::copy(suite::test::qTestPath(PAGEWRIGHT_IR_FIXTURES "/k4.vni"), file));
        ASSERT_TRUE(ir->LoadIRFile(file));
        ASSERT_EQ(ir->ImageWidth(), 16);
        ASSERT_EQ(ir->ImageHeight(), 12);
        view->Select(ir);
    }
    void TearDown() override
    {
        g_currentKind = kShapeSelect;
        g_toolMode = kModeNone;
    }

    // The page point in the middle of pixel (px, py), and a quarter pixel
    // right and down of it.
    QPoint PixelCentre(int px, int py) const
    {
        return {int(std::lround(100 + (px + 0.5) / double(ir->m_fScaleX))),
                int(std::lround(-100 - (py + 0.5) / double(ir->m_fScaleY)))};
    }
    QPoint QuarterOn(int px, int py) const
    {
        return {int(std::lround(100 + (px + 0.75) / double(ir->m_fScaleX))),
                int(std::lround(-100 - (py + 0.75) / double(ir->m_fScaleY)))};
    }

    // A double-click as the desktop delivers it to a window: press, release,
    // press, double-click, release (secondPress false: without the second
    // press, as some window systems report it).
    void DoubleClick(QPoint doc, bool secondPress = true)
    {
        const QPoint p = f.Client(doc);
        QTest::mouseMove(view, p);
        QTest::mousePress(view, Qt::LeftButton, {}, p);
        QTest::mouseRelease(view, Qt::LeftButton, {}, p);
        if (secondPress)
            QTest::mousePress(view, Qt::LeftButton, {}, p);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &twice);
        QTest::mouseRelease(view, Qt::LeftButton, {}, p);
    }

    void Make(Gesture g)
    {
        const int bar = 100 + int(2900 * 1.33333) + 50; // the colour bar's left edge
        switch (g) {
        case Gesture::Click: f.Click(PixelCentre(7, 5)); break;
        case Gesture::DoubleClick: DoubleClick(PixelCentre(7, 5)); break;
        case Gesture::DragInOnePixel: f.Drag(PixelCentre(7, 5), QuarterOn(7, 5)); break;
        case Gesture::DragBesideThePicture: f.Drag({bar + 20, -800}, {bar + 240, -2000}); break;
        case Gesture::DragOffTheImage: f.Drag({5000, -800}, {6000, -2000}); break;
        }
        QApplication::processEvents();
    }

    // The image's read-out of pixel (x, y), with the image's parameters.
    float ReadOut(int x, int y)
    {
        float t = 0;
        ir->Image().GetPointTemp(x, y, ir->m_fEmissivity, ir->m_fDistance, ir->m_fBackground, &t);
        return t;
    }

    ViewFixture f;
    ImageClassRegistration registration;
    QTemporaryDir folder;
    CDI_RptView* view = nullptr;
    CDrawIR* ir = nullptr;
};

// Tool by gesture: nothing, or (a drag inside one pixel) the two-pixel
// shape the tools grow it to, whose reading is that of the pixels under it.
TEST_F(AnalysisGestures, NoAnalysisOfNoExtentAndWhatIsMadeReadsItsPixels)
{
    struct Case {
        int mode;
        Gesture gesture;
        bool makes;
    };
    const Case cases[] = {
        {kModeLineAnalysis, Gesture::Click, false},
        {kModeLineAnalysis, Gesture::DoubleClick, false},
        {kModeLineAnalysis, Gesture::DragInOnePixel, true},
        {kModeLineAnalysis, Gesture::DragBesideThePicture, false},
        {kModeLineAnalysis, Gesture::DragOffTheImage, false},
        {kModeAreaAnalysis, Gesture::Click, false},
        {kModeAreaAnalysis, Gesture::DoubleClick, false},
        {kModeAreaAnalysis, Gesture::DragInOnePixel, true},
        {kModeAreaAnalysis, Gesture::DragBesideThePicture, false},
        {kModeAreaAnalysis, Gesture::DragOffTheImage, false},
        {kModeEllipseAnalysis, Gesture::Click, false},
        {kModeEllipseAnalysis, Gesture::DoubleClick, false},
        {kModeEllipseAnalysis, Gesture::DragInOnePixel, true},
        {kModeEllipseAnalysis, Gesture::DragBesideThePicture, false},
        {kModeEllipseAnalysis, Gesture::DragOffTheImage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << Name(c.gesture));
        ir->ClearAnalyses();
        const int undo = view->GetDocument()->GetUndoCount();
        g_currentKind = kShapeAnalysis;
        g_toolMode = c.mode;
        Make(c.gesture);
        if (!c.makes) {
            EXPECT_EQ(ir->Analyses().GetSize(), 0u);
            EXPECT_EQ(view->GetDocument()->GetUndoCount(), undo) << "no step of nothing";
            continue;
        }
        ASSERT_EQ(ir->Analyses().GetSize(), 1u);
        const IRAnalysisItem item = ir->Analyses()[0];
        const IRShape& s = item.shape;
        // The pixels covered: the line's two (the walker leaves out its end
        // point), the rectangle's and circle's inner corner.
        std::vector<float> under;
        switch (c.mode) {
        case kModeLineAnalysis:
            EXPECT_EQ(std::abs(s.right - s.left) + std::abs(s.bottom - s.top), 1);
            under = {ReadOut(s.left, s.top)};
            break;
        case kModeAreaAnalysis:
            EXPECT_EQ(s.right - s.left, 2);
            EXPECT_EQ(s.bottom - s.top, 2);
            for (int x = s.left; x < s.right; ++x)
                for (int y = s.top; y < s.bottom; ++y)
                    under.push_back(ReadOut(x, y));
            break;
        default:
            EXPECT_EQ(s.right - s.left, 2);
            EXPECT_EQ(s.bottom - s.top, 2);
            under = {ReadOut(s.left + 1, s.top + 1)};
            break;
        }
        ASSERT_TRUE(item.HasStatistics());
        EXPECT_EQ(item.maximum, *std::max_element(under.begin(), under.end()));
        EXPECT_EQ(item.minimum, *std::min_element(under.begin(), under.end()));
    }
}

// The polygon tool: a double-click where nothing was drawn leaves no
// polygon of one point behind, and neither does a polygon closed on its
// first point at once.
TEST_F(AnalysisGestures, APolygonOfOnePointIsNotKept)
{
    const auto polygons = [this] {
        return std::count_if(view->GetDocument()->GetObjects().begin(), view->GetDocument()->GetObjects().end(),
                             [](CDrawObj* o) { return dynamic_cast<CDrawPoly*>(o) != nullptr; });
    };
    const QPoint at(5000, -5000);
    struct Case {
        const char* what;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"double-click", [&] { DoubleClick(at); }},
        {"double-click reported without its second press", [&] { DoubleClick(at, false); }},
        {"click, then click on the first point", [&] {
             f.Click(at);
             f.Click(at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_currentKind = kShapePoly;
        c.gesture();
        QApplication::processEvents();
        EXPECT_EQ(polygons(), 0);
        EXPECT_EQ(g_currentKind, kShapeSelect);
        EXPECT_FALSE(view->HasCapture());
    }
    // Two points make a polygon.
    g_currentKind = kShapePoly;
    f.Click(at);
    QTest::mouseMove(view, f.Client(at + QPoint(600, -300)));
    DoubleClick(at + QPoint(600, -300));
    ASSERT_EQ(polygons(), 1);
}
