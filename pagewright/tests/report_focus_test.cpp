// With several reports side by side, the keys and the menus act on the
// report the user clicked last, and the Window menu's layouts keep that
// report in front.
#include "view_test_support.h"

#include "resource_ids.h"
#include "split_frame.h"

#include "skin/metrics.h"

#include "content/draw_table.h"
#include "content/text_edit_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

namespace {

CSplitFrame* FrameOf(CDI_RptView* view)
{
    for (QWidget* w = view; w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CSplitFrame*>(w))
            return frame;
    }
    return nullptr;
}

// Two reports tiled: the blank report of the start with a rectangle
// (first), and an opened one whose table cell is being edited (second).
struct TwoReports {
    explicit TwoReports(ViewFixture& f)
    {
        // The keys reach the window the user works in.
        f.Frame()->activateWindow();
        QApplication::setActiveWindow(f.Frame());
        first = f.View();
        rect = std::make_unique<CDrawRect>(first, DocRect(1000, -1000, 3000, -3000)).release();
        first->GetDocument()->AddNoUndo(std::unique_ptr<CDrawObj>(rect));
        const QString path = dir.filePath(QStringLiteral("second.rpt"));
        EXPECT_TRUE(WriteShapesReport(path, 1));
        second = f.Open(path);
        f.Command(res::ID_WINDOW_TILE_HORZ);
        table = EditTableCell(f, DocRect(1000, -11000, 4000, -9000), QPoint(1500, -9500));
        EXPECT_TRUE(second->TextEditView()->IsVisible());
        EXPECT_EQ(f.Frame()->MDIGetActive(), FrameOf(second));
    }

    // A click on the rectangle of the first report.
    void ClickRect() const
    {
        const QPoint p = first->DocToClient(QPoint(2000 + first->m_xOffset, -2000));
        QTest::mouseMove(first, p);
        QTest::mouseClick(first, Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    CDI_RptView* first = nullptr;
    CDI_RptView* second = nullptr;
    CDrawRect* rect = nullptr;
    CDrawTable* table = nullptr;
};

} // namespace

TEST(ReportFocus, KeysAndMenusActOnTheReportClickedLast)
{
    for (const bool keys : {true, false}) {
        SCOPED_TRACE(keys ? "keys" : "menu");
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        TwoReports two(f);
        const std::size_t firstCount = two.first->GetDocument()->GetObjects().size();
        const std::size_t secondCount = two.second->GetDocument()->GetObjects().size();

        two.ClickRect();
        ASSERT_EQ(two.first->GetSelection().size(), 1u);
        EXPECT_EQ(f.Frame()->MDIGetActive(), FrameOf(two.first));
        if (keys) {
            QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : two.first;
            QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target, Qt::Key_V,
                            Qt::ControlModifier);
        } else {
            f.Frame()->UpdateCommandUI();
            f.Frame()->GetCommandAction(res::ID_EDIT_COPY)->trigger();
            f.Frame()->UpdateCommandUI();
            f.Frame()->GetCommandAction(res::ID_EDIT_PASTE)->trigger();
        }
        QApplication::processEvents();
        EXPECT_EQ(two.first->GetDocument()->GetObjects().size(), firstCount + 1);
        EXPECT_EQ(two.second->GetDocument()->GetObjects().size(), secondCount);
    }
}

TEST(ReportFocus, CascadeKeepsTheReportClickedLastInFrontWithItsCaptionShown)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    TwoReports two(f);
    two.ClickRect();
    f.Command(res::ID_WINDOW_CASCADE);
    QMdiArea* area = f.Frame()->GetMdiClient();
    CSplitFrame* front = FrameOf(two.first);
    EXPECT_EQ(f.Frame()->MDIGetActive(), front);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), front);
    // No other report covers its caption.
    const QRect caption(front->geometry().topLeft(), QSize(front->width(), skin::kCaptionHeight));
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (qsizetype i = stack.indexOf(front) + 1; i < stack.size(); ++i)
        EXPECT_FALSE(stack[i]->geometry().intersects(caption));
}
