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
#include <QComboBox>
#include <QMdiArea>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace {

// Walks up the parent chain to the first CSplitFrame. Returns nullptr when the view sits in none.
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
    // The order matters: the frame is made active first so keys reach it, the rectangle goes into
    // the first report without undo, then the second report is opened and tiled, and its cell edit
    // leaves the second report in front.
    explicit TwoReports(ViewFixture& f)
    {
        // The keys reach the window the user works in.
        f.Frame()->activateWindow();
        QApplication::setActiveWindow(f.Frame());
        first = f.View();
        // The object is handed to the document through AddNoUndo's unique_ptr. rect keeps only a
        // non-owning pointer to it.
        rect = std::make_unique<CDrawRect>(first, DocRect(1000, -1000, 3000, -3000)).release();
        first->GetDocument()->AddNoUndo(std::unique_ptr<CDrawObj>(rect));
        const QString path = dir.filePath(QStringLiteral("second.rpt"));
        EXPECT_TRUE(WriteShapesReport(path, 1));
        second = f.Open(path);
        f.Command(res::ID_WINDOW_TILE_HORZ);
        table = EditTableCell(f, DocRect(1000, -11000, 4000, -9000), QPoint(1500, -9500));
        EXPECT_TRUE(second->TextEditView()->IsVisible());
        // The second report starts in front, so a click on the first has to move the front to be
        // seen.
        EXPECT_EQ(f.Frame()->MDIGetActive(), FrameOf(second));
    }

    // A click on the rectangle of the first report.
    void ClickRect() const
    {
        // (2000, -2000) is the centre of the rectangle spanning 1000..3000 by -1000..-3000. It is
        // shifted by the view's m_xOffset before DocToClient turns it into a client point.
        const QPoint p = first->DocToClient(QPoint(2000 + first->m_xOffset, -2000));
        QTest::mouseMove(first, p);
        QTest::mouseClick(first, Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }

    // Holds second.rpt for as long as the fixture lives.
    QTemporaryDir dir;
    CDI_RptView* first = nullptr;
    CDI_RptView* second = nullptr;
    CDrawRect* rect = nullptr;
    CDrawTable* table = nullptr;
};

// The page list a report puts in the page bar's combo, one entry a line.
std::string PageEntries(const CDI_RptDoc* doc)
{
    // Builds the expected combo text from the document, numbering pages from 1. The entries are
    // joined by newlines so a whole list compares as one string, in the same form ComboEntries
    // gives.
    QStringList entries;
    for (int i = 0; i < doc->GetPageCount(); ++i)
        entries << QStringLiteral("第%1页--").arg(i + 1) + doc->GetPageTitle(i);
    return entries.join(u'\n').toStdString();
}

std::string ComboEntries(const QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries.join(u'\n').toStdString();
}

} // namespace

TEST(ReportFocus, KeysAndMenusActOnTheReportClickedLast)
{
    // Runs once with the shortcut keys and once with the menu actions.
    for (const bool keys : {true, false}) {
        SCOPED_TRACE(keys ? "keys" : "menu");
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        TwoReports two(f);
        // The counts are taken first, so a paste shows as exactly one more object in the first
        // report and none in the second, whose table cell was being edited.
        const std::size_t firstCount = two.first->GetDocument()->GetObjects().size();
        const std::size_t secondCount = two.second->GetDocument()->GetObjects().size();

        two.ClickRect();
        ASSERT_EQ(two.first->GetSelection().size(), 1u);
        EXPECT_EQ(f.Frame()->MDIGetActive(), FrameOf(two.first));
        if (keys) {
            // Keys go to the focused widget, or to the first view when nothing has focus. Focus is
            // read again before the paste, since the copy may have moved it.
            QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : two.first;
            QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target, Qt::Key_V,
                            Qt::ControlModifier);
        } else {
            // UpdateCommandUI is called before each trigger, so each action fires only after the
            // frame has updated its commands.
            f.Frame()->UpdateCommandUI();
            f.Frame()->GetCommandAction(res::ID_EDIT_COPY)->trigger();
            f.Frame()->UpdateCommandUI();
            f.Frame()->GetCommandAction(res::ID_EDIT_PASTE)->trigger();
        }
        QApplication::processEvents();
        // The one extra object is the pasted copy of the selected rectangle.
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
    // In stacking order the last window is the topmost.
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), front);
    // No other report covers its caption.
    const QRect caption(front->geometry().topLeft(), QSize(front->width(), skin::kCaptionHeight));
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    // Only windows stacked above the front one can cover it, so only those are checked.
    for (qsizetype i = stack.indexOf(front) + 1; i < stack.size(); ++i)
        EXPECT_FALSE(stack[i]->geometry().intersects(caption));
}

TEST(ReportFocus, PageComboShowsThePagesOfTheReportInFront)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    f.Frame()->activateWindow();
    QApplication::setActiveWindow(f.Frame());
    // A one-page blank report (its page shown second) and a three-page
    // report on its second page.
    CDI_RptView* first = f.View();
    // Inserting "Cover" at 0 gives the blank report two pages, and SetCurPage(1) shows its second.
    first->GetDocument()->InsertPage(0, QStringLiteral("Cover"));
    first->GetDocument()->SetCurPage(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.rpt"));
    ASSERT_TRUE(WriteShapesReport(path, 3));
    CDI_RptView* second = f.Open(path);
    ASSERT_NE(second, nullptr);
    second->GetDocument()->SetCurPage(2);
    second->GetDocument()->FillPageTitles();
    // The two lists must differ, or the combo could not tell which report fills it.
    ASSERT_NE(PageEntries(first->GetDocument()), PageEntries(second->GetDocument()));
    f.Command(res::ID_WINDOW_TILE_HORZ);

    QMdiArea* area = f.Frame()->GetMdiClient();
    const QComboBox* combo = f.Frame()->GetPageCombo();
    ASSERT_NE(combo, nullptr);
    // Processes events first, so activation and the refill of the combo have taken place. It then
    // checks the front frame, the combo entries and the combo index against the view's document.
    const auto expectFront = [&](CDI_RptView* view, const char* how) {
        QApplication::processEvents();
        EXPECT_EQ(f.Frame()->MDIGetActive(), FrameOf(view)) << how;
        EXPECT_EQ(ComboEntries(combo), PageEntries(view->GetDocument())) << how;
        EXPECT_EQ(combo->currentIndex(), view->GetDocument()->GetCurPage()) << how;
    };
    const auto click = [](CDI_RptView* view) {
        const QPoint p = view->rect().center();
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    };
    expectFront(second, "opened");
    click(first);
    expectFront(first, "click on the first");
    click(second);
    expectFront(second, "click on the second");
    area->setActiveSubWindow(FrameOf(first));
    expectFront(first, "window menu");
    // With two windows, moving to the next one goes from the first report to the second.
    area->activateNextSubWindow();
    expectFront(second, "next window");
    f.Command(res::ID_WINDOW_CASCADE);
    expectFront(second, "cascade");
    click(first);
    f.Command(res::ID_WINDOW_TILE_HORZ);
    expectFront(first, "tile");
    // A page changed in the report behind leaves the list alone.
    second->GetDocument()->SetPageTitle(0, QStringLiteral("Renamed"));
    expectFront(first, "renamed behind");
    f.Command(res::ID_WINDOW_CASCADE);
    // Clearing the modified flag lets the close go through without a save question, which leaves
    // the second report in front.
    first->GetDocument()->SetModifiedFlag(false);
    FrameOf(first)->close();
    expectFront(second, "first closed");
}
