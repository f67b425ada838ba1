// The report view in the running program: opening reports, mouse scripts of
// the drawing tools, the editing commands, pages and zoom.
#include "answer_when_shown.h"
#include "view_test_support.h"
#include "app_environment.h"

#include "new_page_dlg.h"
#include "resource_ids.h"
#include "split_frame.h"

#include "content/draw_histogram.h"
#include "content/draw_result_table.h"
#include "content/chart_objects.h"
#include "content/draw_table.h"
#include "content/table_objects.h"
#include "document/draw_poly.h"
#include "document/draw_tool.h"

#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"

#include "skin/color_picker_button.h"
#include "skin/color_status_bar.h"
#include "skin/skin_scroll_bar.h"
#include "skin/tool_bar_ex.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <array>

#include "platform/compound_file.h"
#include "platform/ini_file.h"
#include "platform/storage.h"

// Each test drives the running program through one ViewFixture. The fixture holds the application,
// its main frame and the report in front, reached through f.View(), f.Doc() and f.Frame(). The
// temporary folder dir takes the report files a test writes and opens, and it is removed with the
// test.
class ReportViewTest : public ::testing::Test {
protected:
    // Every test here needs a running application and a view in front. Stopping here keeps a
    // failed start from turning into null dereferences later in the test body.
    void SetUp() override
    {
        ASSERT_NE(f.app, nullptr);
        ASSERT_NE(f.View(), nullptr);
    }

    // The undo count stands for the number of recorded steps. Tests compare it to prove that a
    // gesture or command recorded exactly one step, or none when it was refused.
    int Steps() const { return f.Doc()->GetUndoCount(); }
    // This is a copy of the document's object list in stacking order, taken fresh on each call.
    // Indexes into it follow paste and reorder commands.
    std::vector<CDrawObj*> Objects() const { return f.Doc()->GetObjects(); }

    ViewFixture f;
    QTemporaryDir dir;
};

namespace {

// Answers the next modal dialog with a function, then OK.
template <class Dlg>
void AnswerDialog(std::function<void(Dlg&)> fill, bool ok = true)
{
    // The command that opens the dialog blocks in the dialog's own event loop. A zero-delay timer
    // set up before that command therefore fires inside that loop, once the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [fill, ok] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda only leaves the lambda. If no dialog of the expected class
        // is up, the failure is recorded and nothing is clicked.
        ASSERT_NE(dlg, nullptr);
        fill(*dlg);
        // The dialog closes through its own button handler, with OK or Cancel as asked, so the
        // command continues as it would after a real click.
        dlg->ClickButton(ok ? CDialog::kIdOk : CDialog::kIdCancel);
    });
}

} // namespace

TEST_F(ReportViewTest, NewAndOpenShowReportsInMaximisedChildFrames)
{
    QMdiArea* mdi = f.Frame()->GetMdiClient();
    // The program starts with one blank report. That is why the counts below go 1, 2, 3.
    ASSERT_EQ(mdi->subWindowList().size(), 1); // the blank report of the start
    EXPECT_TRUE(mdi->subWindowList().front()->isMaximized());
    // The view fills the frame but for its scroll bar.
    EXPECT_GE(f.View()->width(), mdi->width() - 40);
    f.Command(res::ID_FILE_NEW);
    EXPECT_EQ(mdi->subWindowList().size(), 2);

    const QString path = dir.filePath(QStringLiteral("two.rpt"));
    // This writes a report with two pages of shapes. The checks below then see two pages in both
    // the document and the frame's page list.
    ASSERT_TRUE(WriteShapesReport(path, 2));
    CDI_RptView* view = f.Open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mdi->subWindowList().size(), 3);
    EXPECT_TRUE(mdi->activeSubWindow()->isMaximized());
    // The subwindow title is the file name without its extension.
    EXPECT_EQ(mdi->activeSubWindow()->windowTitle(), QStringLiteral("two"));
    EXPECT_EQ(view->GetDocument()->GetPageCount(), 2);
    EXPECT_EQ(f.Frame()->GetPageCombo()->count(), 2);
    // Opening it again shows the same frame.
    EXPECT_EQ(f.Open(path), view);
    EXPECT_EQ(mdi->subWindowList().size(), 3);
    // A file that is not a report opens nothing and says why.
    const QString bad = dir.filePath(QStringLiteral("bad.rpt"));
    // Opening for writing creates an empty file, which cannot be read as a report.
    QFile(bad).open(QIODevice::WriteOnly);
    // The message list is cleared so that only the refusal of this one open is counted.
    f.box.messages.clear();
    EXPECT_FALSE(f.app->OpenReport(bad));
    EXPECT_EQ(mdi->subWindowList().size(), 3);
    EXPECT_EQ(f.box.messages.size(), 1u);
}

TEST_F(ReportViewTest, RectangleClickGivesFiftyUnitsAndOneStep)
{
    // This command switches to the rectangle tool, as the check after it shows.
    f.Command(32772);
    EXPECT_EQ(DrawTools().currentKind, kShapeRect);
    // A click with no drag still makes a shape, of the fixed 50 by 50 units checked below.
    f.Click({2000, -2000});
    ASSERT_EQ(Objects().size(), 1u);
    const DocRect r = Objects()[0]->position.Normalized();
    EXPECT_EQ(r.Width(), 50);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(Steps(), 1);
    // After one shape the tool falls back to selection, so a second click would not draw again.
    EXPECT_EQ(DrawTools().currentKind, kShapeSelect);
    f.Command(res::ID_UNDO);
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ReportViewTest, MovesHaveADeadZoneAndVerticalStepsOf100)
{
    CDrawRect* rect = f.AddRect({2000, -2000, 4000, -4000});
    const QPoint centre(3000, -3000);
    f.Click(centre);
    ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{rect});
    // The start rectangle is copied so that every later check compares against the position before
    // any drag.
    const DocRect start = rect->position;

    // A 2 pixel drag stays inside the dead zone. Nothing moves and no undo step is recorded.
    f.DragPixels(centre, {2, 2});
    EXPECT_EQ(rect->position, start);
    EXPECT_EQ(Steps(), 0);

    f.DragPixels(centre, {30, 37});
    // The differences are taken in 64 bits so that subtracting document coordinates cannot
    // overflow int.
    const std::int64_t dx = std::int64_t(rect->position.left) - start.left;
    const std::int64_t dy = std::int64_t(rect->position.top) - start.top;
    EXPECT_GT(dx, 100);
    EXPECT_LT(dy, 0);
    // The vertical part snaps to multiples of 100 units. The 37 pixel drag moves down by a whole
    // number of those steps, while x is only checked to be past 100.
    EXPECT_EQ(dy % 100, 0);
    // A move shifts the rectangle and keeps its size.
    EXPECT_EQ(rect->position.Width(), start.Width());
    EXPECT_EQ(Steps(), 1);
    f.Command(res::ID_UNDO);
    EXPECT_EQ(f.Doc()->GetObjects()[0]->position, start);
}

TEST_F(ReportViewTest, AClickBesideAThinLinePicksTheLine)
{
    CDrawRect* shape = f.AddRect({1000, -1000, 7000, -7000});
    shape->brushOn = 1;
    const QPoint click = f.Client({3500, -3000});
    // The click is turned into the tool's document point, so the line can be placed exactly 7
    // units above the spot that is clicked.
    const QPoint local = ToolDocPoint(*f.View(), click);
    CDrawRect* line = f.AddRect({2000, local.y() + 7, 5000, local.y() + 7});
    // An arrow style of 0 makes the rectangle a plain line with no heads, lying inside the filled
    // shape.
    line->shape = CDrawRect::arrow;
    line->arrowStyle = 0;

    // The line is 7 units from the click, within its pick tolerance, so the line wins over the
    // filled shape under it.
    QTest::mouseClick(f.View(), Qt::LeftButton, {}, click);
    EXPECT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{line});
    QTest::mouseClick(f.View(), Qt::LeftButton, {}, click + QPoint(0, 3)); // about 30 units off
    EXPECT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{shape});
}

TEST_F(ReportViewTest, PolygonClosesOnItsFirstPointOrRemovesItself)
{
    const QPoint a(2000, -2000), b(5000, -2000), c(3500, -5000);
    // This starts the polygon tool, whose object is checked below as a CDrawPoly.
    f.Command(32782);
    // The fourth click lands back on the first point, which closes the polygon with three points.
    for (QPoint p : {a, b, c, a})
        f.Click(p);
    ASSERT_EQ(Objects().size(), 1u);
    auto* poly = dynamic_cast<CDrawPoly*>(Objects()[0]);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetPointCount(), 3);
    EXPECT_EQ(DrawTools().currentKind, kShapeSelect);
    // Closing releases the mouse capture that the polygon tool holds between clicks.
    EXPECT_FALSE(f.View()->HasCapture());

    // One point and back to it: too few points, the polygon goes.
    const std::vector<QPoint> points = poly->points;
    const int before = Steps();
    f.Command(32782);
    f.Click({6000, -6000});
    EXPECT_EQ(Objects().size(), 2u);
    // A second click on the only point closes a polygon of one point. That polygon is too small,
    // so it removes itself and the count falls back to 1.
    f.Click({6000, -6000});
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(DrawTools().currentKind, kShapeSelect);
    // Its steps undo cleanly and leave the first polygon alone.
    for (int i = Steps(); i > before; --i)
        f.Command(res::ID_UNDO);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(static_cast<CDrawPoly*>(Objects()[0])->points, points);
    // Removing the short polygon happens without any message box.
    EXPECT_TRUE(f.box.messages.empty());
}

TEST_F(ReportViewTest, ALockedReportTakesOnlyTheSelectionAndAnalysisTools)
{
    // The fake image classes are registered only while this object lives.
    FakeIRRegistration ir;
    CDrawRect* rect = f.AddRect({2000, -2000, 4000, -4000});
    auto* image = static_cast<FakeIRImage*>(
        f.Doc()->AddNoUndo(std::make_unique<FakeIRImage>(f.View(), DocRect(5000, -2000, 7000, -4000))));
    // From here on the document is locked. The rectangle tool command is then refused and the tool
    // stays on selection.
    f.Doc()->SetLocked(true);
    f.Command(32772);
    EXPECT_EQ(DrawTools().currentKind, kShapeSelect);

    DrawTools().currentKind = kShapeRect; // set behind the command's back: the mouse is still refused
    f.Click({1000, -6000});
    // The click with the rectangle kind set by hand makes no object, so the count stays at the two
    // objects added before the lock.
    EXPECT_EQ(Objects().size(), 2u);
    DrawTools().currentKind = kShapeSelect;

    const DocRect start = rect->position;
    // Dragging the selected rectangle on a locked report leaves its position unchanged.
    f.Drag({3000, -3000}, {3500, -3600});
    EXPECT_EQ(rect->position, start);
    EXPECT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{rect}); // selecting still works

    // The analysis tool in point mode still works on the locked report and adds one point analysis
    // to the image.
    DrawTools().currentKind = kShapeAnalysis;
    DrawTools().toolMode = kModePointAnalysis;
    f.Click({6000, -3000});
    EXPECT_EQ(image->analyses.size(), 1u);
}

TEST_F(ReportViewTest, ImagesAreNumberedFromOneAndNumbersAreReused)
{
    FakeIRRegistration ir;
    // Each call chooses the image tool, drags out a 2000 by 1500 image and returns the new image.
    // Drawing leaves that image selected.
    const auto draw = [&](QPoint at) {
        f.Command(32815);
        f.Drag(at, at + QPoint(2000, -1500));
        return static_cast<FakeIRImage*>(f.View()->GetSelection().front());
    };
    FakeIRImage* first = draw({1000, -1000});
    FakeIRImage* second = draw({4000, -1000});
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(second->number, 2);
    // The view keeps its list of images in the order they were made.
    EXPECT_EQ(f.View()->GetIRObjects(), (std::vector<CDrawObj*>{first, second}));
    EXPECT_EQ(f.View()->FindIRObject(2), second);

    f.Click({1500, -1500});
    ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{first});
    // Deleting image 1 frees its number, so the next image made takes 1 again rather than 3.
    f.Command(res::ID_EDIT_CLEAR);
    EXPECT_EQ(f.View()->GetIRObjects(), std::vector<CDrawObj*>{second});
    FakeIRImage* third = draw({1000, -4000});
    EXPECT_EQ(third->number, 1);
    // Numbers 1 and 2 are in use after the reuse, so the next free one is 3.
    EXPECT_EQ(f.View()->NextFreeIRNumber(), 3);
    // The status bar shows the number of a clicked image.
    f.Click({4500, -1500});
    // The click on the second image at 4500,-1500 puts its number into the status text.
    EXPECT_EQ(f.View()->GetStatusText(), QStringLiteral("NO.2"));
    // A click on empty page clears the selection, and the text becomes "None".
    f.Click({9000, -9000});
    EXPECT_EQ(f.View()->GetStatusText(), QStringLiteral("None"));
}

TEST_F(ReportViewTest, BandToolsWithoutTheirObjectAreDisabled)
{
    // The table tool's object factory is left empty for this test's scope. The override undoes
    // itself when it goes out of scope.
    const ToolFactoryOverride noTable(kShapeTable, {});
    // Both actions are looked up before the command UI update and read again after it, so the
    // enabled and checked states read are the ones that update set.
    f.Frame()->GetCommandAction(32820);
    f.Frame()->GetCommandAction(32772);
    f.Frame()->UpdateCommandUI();
    EXPECT_FALSE(f.Frame()->GetCommandAction(32820)->isEnabled()); // table
    EXPECT_TRUE(f.Frame()->GetCommandAction(32772)->isEnabled());
    f.Command(32772);
    f.Frame()->UpdateCommandUI();
    // The chosen drawing tool shows as the checked action.
    EXPECT_TRUE(f.Frame()->GetCommandAction(32772)->isChecked());
}

TEST_F(ReportViewTest, UndoAndRedoFromTheMenuAndTheBar)
{
    f.Command(32772);
    f.Click({2000, -2000});
    ASSERT_EQ(Objects().size(), 1u);
    QAction* undo = f.Frame()->GetCommandAction(res::ID_UNDO);
    f.Frame()->UpdateCommandUI();
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    // Pending events are run so that the triggered action's handling is complete before the
    // objects are counted.
    QApplication::processEvents();
    EXPECT_TRUE(Objects().empty());
    f.Frame()->GetCommandAction(res::ID_REDO)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Objects().size(), 1u);

    // The standard bar's button is the same command.
    CToolBarEx* bar = f.Frame()->GetControlBar(res::AFX_IDW_TOOLBAR);
    QAction* button = nullptr;
    // Toolbar actions carry their command id in their data. The undo button is found by that id
    // rather than by its place on the bar.
    for (QAction* a : bar->actions()) {
        if (a->data().toInt() == res::ID_UNDO)
            button = a;
    }
    ASSERT_NE(button, nullptr);
    button->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ReportViewTest, PasteCascadesOnItsPageAndKeepsPlacesOnAnother)
{
    CDrawRect* rect = f.AddRect({2000, -2000, 3000, -3000});
    f.View()->Select(rect);
    f.Command(res::ID_EDIT_COPY);
    // Each paste on the page it was copied from moves 100 units right and down from the one
    // before. The copy at 2000,-2000 gives 2100,-2100 and then 2200,-2200.
    f.Command(res::ID_EDIT_PASTE);
    f.Command(res::ID_EDIT_PASTE);
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_EQ(Objects()[1]->position, DocRect(2100, -2100, 3100, -3100));
    EXPECT_EQ(Objects()[2]->position, DocRect(2200, -2200, 3200, -3200));
    EXPECT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{Objects()[2]});
    // Two pastes record two steps. Copying records none.
    EXPECT_EQ(Steps(), 2);
    f.Command(res::ID_UNDO);
    EXPECT_EQ(Objects().size(), 2u);

    // The new page goes in at index 0. ID_LAST_PAGE then shows page 1, and a paste there keeps the
    // copied rectangle's own place.
    f.Doc()->InsertPage(0, QStringLiteral("Second"));
    f.View()->OnPageCommand(CDI_RptDoc::ID_LAST_PAGE);
    f.Command(res::ID_EDIT_PASTE);
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_EQ(Objects()[2]->position, rect->position);
    // The pasted object takes the page it is pasted on, not the page it was copied from.
    EXPECT_EQ(Objects()[2]->page, 1u);

    // Paste is offered while the clipboard holds objects, and follows every
    // change of the clipboard, another program's too.
    const auto pasteOffered = [&] {
        f.Frame()->UpdateCommandUI();
        return f.Frame()->GetCommandAction(res::ID_EDIT_PASTE)->isEnabled();
    };
    EXPECT_TRUE(pasteOffered());
    // Plain text from anywhere leaves the clipboard without the report's object format, so paste
    // is disabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("另一个程序的文字"));
    EXPECT_FALSE(pasteOffered());
    f.View()->Select(Objects()[2]);
    f.Command(res::ID_EDIT_COPY);
    EXPECT_TRUE(pasteOffered());
    // An empty clipboard also disables paste.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pasteOffered());
}

TEST_F(ReportViewTest, PastedTablesAndChartsFollowThePastedImage)
{
    // The program's image, table and chart classes, for this test only.
    struct Registration {
        // A copy of the standard registry is kept, so the destructor can put it back for later
        // tests after the real image, table and chart classes are added.
        DrawClassRegistry saved = DrawClassRegistry::Standard();
        Registration()
        {
            CDrawIR::Register(DrawClassRegistry::Standard());
            RegisterTableObjects(DrawClassRegistry::Standard());
            RegisterChartObjects(DrawClassRegistry::Standard());
        }
        ~Registration()
        {
            // The image tool factory set by the image registration is also cleared when the test
            // ends.
            SetToolObjectFactory(kShapeIRImage, {});
            DrawClassRegistry::Standard() = saved;
        }
    } registration;
    auto* image = static_cast<CDrawIR*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawIR>(f.View(), DocRect(1000, -1000, 3000, -2500))));
    image->SetIRNumber(1);
    // The image joins the view's numbered image list, as one drawn with the tool would.
    f.View()->InsertIRObject(image);
    auto* table = static_cast<CDrawResultTable*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawResultTable>(f.View(), DocRect(4000, -1000, 6000, -1300))));
    auto* histogram = static_cast<CDrawHistogram*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawHistogram>(f.View(), DocRect(4000, -3000, 6000, -5000))));
    // The table and the histogram are bound to image 1. The paste below has to carry those
    // bindings over to the pasted image.
    table->SetIRNumber(1);
    histogram->SetLinkedIRNumber(1);
    // A click on the table names the image it is bound to.
    f.Click({5000, -1100});
    ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{table});
    EXPECT_EQ(f.View()->GetStatusText(), QStringLiteral("NO.1"));

    f.View()->Select(image);
    f.View()->Select(table, true);
    f.View()->Select(histogram, true);
    f.Command(res::ID_EDIT_COPY);
    f.Command(res::ID_EDIT_PASTE);
    // The three pasted objects follow the three originals in the list, in the same order.
    ASSERT_EQ(Objects().size(), 6u);
    const auto* pastedImage = dynamic_cast<CDrawIR*>(Objects()[3]);
    const auto* pastedTable = dynamic_cast<CDrawResultTable*>(Objects()[4]);
    const auto* pastedHistogram = dynamic_cast<CDrawHistogram*>(Objects()[5]);
    ASSERT_TRUE(pastedImage != nullptr && pastedTable != nullptr && pastedHistogram != nullptr);
    // The pasted image takes the next free number, 2. The pasted table and histogram are rebound
    // to 2, and the originals stay on 1.
    EXPECT_EQ(pastedImage->GetIRNumber(), 2);
    EXPECT_EQ(pastedTable->GetIRNumber(), 2);
    EXPECT_EQ(pastedHistogram->GetLinkedIRNumber(), 2);
    EXPECT_EQ(table->GetIRNumber(), 1);
    EXPECT_EQ(histogram->GetLinkedIRNumber(), 1);
}

// A click names the image a bound object follows; one bound to no image
// (an unlinked 3D map, a table whose image number is gone) shows "None" as
// an object without a number does, never "NO.-1".
TEST_F(ReportViewTest, TheStatusBarShowsNoneForAnObjectBoundToNoImage)
{
    auto* bound = static_cast<CDrawResultTable*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawResultTable>(f.View(), DocRect(1000, -1000, 3000, -1300))));
    bound->SetIRNumber(1);
    auto* unbound = static_cast<CDrawResultTable*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawResultTable>(f.View(), DocRect(1000, -2000, 3000, -2300))));
    // A number of -1 binds the table to no image, so its click must show "None".
    unbound->SetIRNumber(-1);
    auto* map = static_cast<CDraw3DMap*>(
        f.Doc()->AddNoUndo(std::make_unique<CDraw3DMap>(f.View(), DocRect(4000, -1000, 5000, -2000))));
    // A new 3D map is unlinked, and its linked number is -1, which is why its click also shows
    // "None".
    ASSERT_EQ(map->m_bLinked, 0);
    ASSERT_EQ(map->GetLinkedIRNumber(), -1);
    const struct {
        QPoint at;
        CDrawObj* obj;
        const char* shown;
    } cases[] = {
        {{2000, -1100}, bound, "NO.1"},
        {{4500, -1500}, map, "None"},
        {{2000, -2100}, unbound, "None"},
    };
    // For each case the click has to select exactly that object before the pane text is checked.
    for (const auto& c : cases) {
        f.Click(c.at);
        ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{c.obj}) << c.shown;
        EXPECT_EQ(f.View()->GetStatusText(), QString::fromLatin1(c.shown));
    }
}

// The pane names what was last clicked in the report in front: a new
// report shows "None", and going back to the first shows its number again.
TEST_F(ReportViewTest, TheNumberPaneFollowsTheReportInFront)
{
    auto* table = static_cast<CDrawResultTable*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawResultTable>(f.View(), DocRect(1000, -1000, 3000, -1300))));
    table->SetIRNumber(1);
    CColorStatusBar* status = f.Frame()->GetStatusBar();
    // The pane's text is read after a command UI update, because that update is what writes the
    // text for the report in front.
    const auto pane = [&] {
        f.Frame()->UpdateCommandUI();
        return status->GetPaneText(status->CommandToIndex(res::ID_INDICATOR_NONE));
    };
    f.Click({2000, -1100});
    QMdiSubWindow* first = f.Frame()->GetMdiClient()->activeSubWindow();
    EXPECT_EQ(pane(), QStringLiteral("NO.1"));
    // A new report becomes the one in front. It has had no click, so its pane reads "None".
    f.Command(res::ID_FILE_NEW);
    ASSERT_NE(f.Frame()->GetMdiClient()->activeSubWindow(), first);
    EXPECT_EQ(pane(), QStringLiteral("None"));
    // Bringing the first report back shows its last click's number again. The value is kept per
    // report, not in the status bar.
    f.Frame()->GetMdiClient()->setActiveSubWindow(first);
    EXPECT_EQ(pane(), QStringLiteral("NO.1"));
}

// The pane names the selection as it is now, not the last click: an image
// just made (selected without a click) shows its number, a chart rebound to
// another image shows the new number, and nothing selected shows "None".
TEST_F(ReportViewTest, TheNumberPaneFollowsTheSelectionAsItChanges)
{
    CColorStatusBar* status = f.Frame()->GetStatusBar();
    const auto pane = [&] {
        f.Frame()->UpdateCommandUI();
        return status->GetPaneText(status->CommandToIndex(res::ID_INDICATOR_NONE));
    };
    auto* histogram = static_cast<CDrawHistogram*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawHistogram>(f.View(), DocRect(4000, -3000, 6000, -5000))));
    histogram->SetLinkedIRNumber(1);
    f.Click({5000, -4000});
    ASSERT_EQ(f.View()->GetSelection(), std::vector<CDrawObj*>{histogram});
    EXPECT_EQ(pane(), QStringLiteral("NO.1"));
    // The pane follows the binding as it is now, without another click.
    histogram->SetLinkedIRNumber(2); // its settings bound it to image 2
    EXPECT_EQ(pane(), QStringLiteral("NO.2"));

    auto* image = static_cast<CDrawIR*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawIR>(f.View(), DocRect(1000, -1000, 3000, -2500))));
    image->SetIRNumber(1);
    f.View()->InsertIRObject(image);
    // Selecting the image from code stands for the image tool leaving a new image selected, with
    // no mouse click involved.
    f.View()->Select(image); // as the image tool leaves a new image
    EXPECT_EQ(pane(), QStringLiteral("NO.1"));

    // Selecting null clears the selection.
    f.View()->Select(nullptr);
    EXPECT_EQ(pane(), QStringLiteral("None"));
}

// The lock pane shows the lock of the report in front: a locked report
// brought behind an unlocked one hides it, brought back shows it again.
TEST_F(ReportViewTest, TheLockPaneFollowsTheReportInFront)
{
    CColorStatusBar* status = f.Frame()->GetStatusBar();
    const auto shown = [&] {
        f.Frame()->UpdateCommandUI();
        // The lock pane is shown when its style is anything other than disabled.
        return status->GetPaneStyle(status->CommandToIndex(res::ID_INDICATOR_LOCKED)) != SBPS_DISABLED;
    };
    f.Doc()->SetLocked(true);
    EXPECT_TRUE(shown());
    QMdiSubWindow* locked = f.Frame()->GetMdiClient()->activeSubWindow();
    // The new, unlocked report comes to the front and the pane is hidden. Making the locked one
    // active again shows the pane.
    f.Command(res::ID_FILE_NEW);
    ASSERT_NE(f.Frame()->GetMdiClient()->activeSubWindow(), locked);
    EXPECT_FALSE(shown());
    f.Frame()->GetMdiClient()->setActiveSubWindow(locked);
    EXPECT_TRUE(shown());
}

TEST_F(ReportViewTest, MalformedClipboardBytesPasteNothing)
{
    CDrawRect* rect = f.AddRect({2000, -2000, 3000, -3000});
    f.View()->Select(rect);
    f.Command(res::ID_EDIT_COPY);
    // These are the bytes a real copy of one rectangle puts on the clipboard in the report's own
    // format.
    const QByteArray whole = QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(CDI_RptView::kClipboardFormat));
    ASSERT_GT(whole.size(), 20);
    // There are four broken inputs: the copy cut 3 bytes short, only its first 6 bytes, five
    // unrelated bytes, and the whole copy with junk appended. None may add an object or record a
    // step.
    for (const QByteArray& bytes : {whole.left(whole.size() - 3), whole.left(6), QByteArray("\x05\x00\xff\xff\x00", 5),
                                    whole + QByteArray("junk")}) {
        // The clipboard takes ownership of the QMimeData it is given, so each case builds a new
        // one.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(CDI_RptView::kClipboardFormat), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        f.Command(res::ID_EDIT_PASTE);
        EXPECT_EQ(Objects().size(), 1u);
        EXPECT_EQ(Steps(), 0);
    }
}

TEST_F(ReportViewTest, SelectAllTakesEveryPageSelectPageOnlyTheCurrent)
{
    f.Doc()->InsertPage(0, QStringLiteral("Second"));
    f.Doc()->SetCurPage(0);
    // The last argument is the page: two rectangles on page 0 and one on page 1.
    f.AddRect({1000, -1000, 2000, -2000}, 0);
    f.AddRect({3000, -1000, 4000, -2000}, 0);
    f.AddRect({1000, -1000, 2000, -2000}, 1);
    // Select all takes objects from every page, 3 here. Select page takes only the current page 0,
    // which gives 2.
    f.Command(res::ID_EDIT_SELECT_ALL);
    EXPECT_EQ(f.View()->GetSelection().size(), 3u);
    f.View()->ClearSelection();
    f.Command(res::ID_SELECT_PAGE);
    EXPECT_EQ(f.View()->GetSelection().size(), 2u);
}

TEST_F(ReportViewTest, StackingOrderThenUndoActsOnTheRightObject)
{
    CDrawRect* a = f.AddRect({1000, -1000, 2000, -2000});
    CDrawRect* b = f.AddRect({3000, -1000, 4000, -2000});
    CDrawRect* c = f.AddRect({5000, -1000, 6000, -2000});
    f.View()->Select(a);
    f.Command(32988); // line width 4
    EXPECT_EQ(a->pen.widthX, 4);
    f.View()->Select(b);
    // Bringing b to the front moves it to the end of the list, which is drawn last.
    f.Command(32777); // to the front
    EXPECT_EQ(Objects(), (std::vector<CDrawObj*>{a, c, b}));
    f.Command(res::ID_UNDO);
    ASSERT_EQ(Objects().size(), 3u);
    // The first undo puts b back in the middle.
    EXPECT_EQ(Objects()[1]->position, b->position);
    f.Command(res::ID_UNDO);
    // The second undo puts a's pen width back to 1 and leaves its position where it was.
    EXPECT_EQ(Objects()[0]->GetLogPen().widthX, 1);
    EXPECT_EQ(Objects()[0]->position, DocRect(1000, -1000, 2000, -2000));
    EXPECT_EQ(Objects()[1]->GetLogPen().widthX, 1);
}

TEST_F(ReportViewTest, EditingAReportOfAnotherVersionIsRefused)
{
    // A version 3.0 report: no show-numbers field after the lock.
    const QString six = dir.filePath(QStringLiteral("six.rpt"));
    ASSERT_TRUE(WriteShapesReport(six, 1));
    QByteArray contents;
    std::unique_ptr<platform::Storage> root = platform::openCompoundFile(six);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->readStream(QStringLiteral("Contents"), contents, 1 << 20));
    // The version float is written over bytes 4 to 7. The four bytes at 24 are removed, as the
    // comment above describes for a 3.0 file.
    const float v3 = 3.0f;
    contents.replace(4, 4, QByteArray(reinterpret_cast<const char*>(&v3), 4));
    contents.remove(24, 4);
    platform::MemoryStorage out;
    ASSERT_TRUE(out.writeStream(QStringLiteral("Contents"), contents));
    const QString three = dir.filePath(QStringLiteral("three.rpt"));
    // The edited stream is saved as a new compound file, which is then opened like any report.
    ASSERT_TRUE(platform::saveCompoundFile(out, three));

    CDI_RptView* view = f.Open(three);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDocument()->GetVersion(), 3.0f);
    view->Select(view->GetDocument()->GetObjects()[0]);
    const std::size_t count = view->GetDocument()->GetObjects().size();
    // Cut, copy and paste on a report of another version each show the same one message and change
    // no objects.
    for (int id : {res::ID_EDIT_CUT, res::ID_EDIT_COPY, res::ID_EDIT_PASTE}) {
        f.box.messages.clear();
        f.Command(id);
        ASSERT_EQ(f.box.messages.size(), 1u) << id;
        EXPECT_EQ(f.box.messages[0].stringId, 61503);
    }
    EXPECT_EQ(view->GetDocument()->GetObjects().size(), count);
}

TEST_F(ReportViewTest, ContextMenusFollowTheObjectUnderTheMouse)
{
    f.AddRect({2000, -2000, 4000, -4000});
    const auto ids = [](QMenu* menu) {
        std::vector<int> out;
        for (QAction* a : menu->actions())
            out.push_back(a->data().toInt());
        return out;
    };
    // Building the menu over an object also selects that object, as the selection check after it
    // shows.
    std::unique_ptr<QMenu> onObject(f.View()->BuildContextMenu(f.Client({3000, -3000})));
    ASSERT_NE(onObject, nullptr);
    const std::vector<int> objectIds = ids(onObject.get());
    EXPECT_NE(std::find(objectIds.begin(), objectIds.end(), res::ID_EDIT_CLEAR), objectIds.end());
    // The object menu offers delete, and it does not contain 32964, which the table test below
    // finds in a table's own menu.
    EXPECT_EQ(std::find(objectIds.begin(), objectIds.end(), 32964), objectIds.end());
    EXPECT_EQ(f.View()->GetSelection().size(), 1u);

    std::unique_ptr<QMenu> onPage(f.View()->BuildContextMenu(f.Client({6000, -6000})));
    ASSERT_NE(onPage, nullptr);
    const std::vector<int> pageIds = ids(onPage.get());
    EXPECT_NE(std::find(pageIds.begin(), pageIds.end(), res::ID_EDIT_PASTE), pageIds.end());
    // None of these commands appear in the menu over empty page.
    for (int gone : {32824, 32825, 57856, 57857, 57872, 32785})
        EXPECT_EQ(std::find(pageIds.begin(), pageIds.end(), gone), pageIds.end()) << gone;
    // Inside an analysis sub-mode there is no menu.
    DrawTools().toolMode = kModeLineAnalysis;
    // With an analysis sub-mode set, no menu is built and null is returned.
    EXPECT_EQ(f.View()->BuildContextMenu(f.Client({3000, -3000})), nullptr);
}

TEST_F(ReportViewTest, DeletingARowOrColumnNeedsOnePickedAndNeverTakesTheLast)
{
    // The action is looked up before the command UI update so that the update sets its enabled
    // state.
    const auto enabled = [this](int id) {
        f.Frame()->GetCommandAction(id);
        f.Frame()->UpdateCommandUI();
        return f.Frame()->GetCommandAction(id)->isEnabled();
    };
    // Column strips run along the upper edge, row strips along the left one.
    const QPoint columnStrip(1100, -1020);
    const QPoint rowStrip(1020, -2500);
    struct Case {
        int columns;
        int rows;
        QPoint pick;
        bool column;
        bool row;
    };
    // There are six cases: nothing picked enables neither command. A picked column or row enables
    // only its own command. The only column or the only row can never be deleted.
    const Case cases[] = {
        {3, 2, {}, false, false},         // nothing picked
        {3, 2, columnStrip, true, false}, // a column
        {3, 2, rowStrip, false, true},    // a row
        {1, 2, columnStrip, false, false}, // the only column
        {1, 2, rowStrip, false, true},
        {3, 1, rowStrip, false, false}, // the only row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " at " << c.pick.x() << "," << c.pick.y());
        f.View()->ClearSelection();
        auto* table = static_cast<CDrawTable*>(f.Doc()->AddNoUndo(
            std::make_unique<CDrawTable>(f.View(), DocRect(1000, -3020, 4020, -1000), c.columns, c.rows)));
        // The layout is computed before hit testing, so that the strips exist where the pick
        // points fall.
        table->RecalcLayout();
        f.View()->Select(table);
        if (!c.pick.isNull())
            table->HitTest(c.pick, f.View(), true, 1);
        // 32978 is checked against the column flag and 32977 against the row flag.
        EXPECT_EQ(enabled(32978), c.column);
        EXPECT_EQ(enabled(32977), c.row);
        f.View()->ClearSelection();
        // The table is taken out of the document and removed, so each case starts with only the
        // next table.
        f.Doc()->Remove(table);
        table->Remove();
    }
}

// ---- pages and zoom

TEST_F(ReportViewTest, NewPagePlacementsMoveObjectPages)
{
    struct Case {
        int choice;
        std::vector<std::uint32_t> pages;
        int current;
    };
    // Each new report has three pages, each with one rectangle, and page 1 current. Appending
    // keeps the pages 0, 1, 2 and shows page 3. Inserting in front moves every object up one and
    // shows 0. Before the current page shifts the objects from page 1 on and shows 1. After it
    // shifts only page 2's object and shows 2.
    const Case cases[] = {{0, {0, 1, 2}, 3}, {1, {1, 2, 3}, 0}, {2, {0, 2, 3}, 1}, {3, {0, 1, 3}, 2}};
    // The radio buttons are listed in the same order as the choice values in the cases.
    const int radios[] = {res::IDC_APPEND_END, res::IDC_INSERT_FRONT, res::IDC_BEFORE_CURRENT, res::IDC_AFTER_CURRENT};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.choice);
        f.Command(res::ID_FILE_NEW);
        CDI_RptDoc* doc = f.Doc();
        doc->InsertPage(0, QStringLiteral("B"));
        doc->InsertPage(0, QStringLiteral("C"));
        for (int p = 0; p < 3; ++p)
            f.AddRect({1000, -1000, 2000, -2000}, p);
        doc->SetCurPage(1);
        AnswerDialog<CNewPageDlg>([&](CNewPageDlg& d) {
            d.GetDlgItemAs<QAbstractButton>(radios[k.choice])->click();
            d.GetDlgItemAs<QLineEdit>(res::IDC_NEW_PAGE_TITLE)->setText(QStringLiteral("New"));
        });
        // This is the new page command. The answer set up above fills the dialog that this command
        // opens.
        f.Command(32826);
        EXPECT_EQ(doc->GetPageCount(), 4);
        EXPECT_EQ(doc->GetCurPage(), k.current);
        EXPECT_EQ(doc->GetPageTitle(k.current), QStringLiteral("New"));
        std::vector<std::uint32_t> pages;
        for (CDrawObj* o : doc->GetObjects())
            pages.push_back(o->page);
        EXPECT_EQ(pages, k.pages);
        // Adding a page with its object moves records one step, and one undo takes the page away
        // again.
        EXPECT_EQ(doc->GetUndoCount(), 1);
        f.Command(res::ID_UNDO);
        EXPECT_EQ(doc->GetPageCount(), 3);
    }
}

TEST_F(ReportViewTest, ACancelledNewPageRecordsNoStep)
{
    // The dialog is answered with Cancel, and no page or step may follow.
    AnswerDialog<CNewPageDlg>([](CNewPageDlg&) {}, false);
    f.Command(32826);
    EXPECT_EQ(f.Doc()->GetPageCount(), 1);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ReportViewTest, DeletingTheLastPageShowsTheOneBefore)
{
    CDI_RptDoc* doc = f.Doc();
    doc->InsertPage(0, QStringLiteral("B"));
    doc->InsertPage(0, QStringLiteral("C"));
    f.AddRect({1000, -1000, 2000, -2000}, 2);
    // The message box hook answers each confirmation with the current value of answer. It starts
    // as no, which refuses the delete.
    int answer = IDNO_ANSWER;
    SetMessageBoxHook([&answer](const MessageBoxRequest&) { return answer; });
    // The current page is the last one, page 2. That is the one whose rectangle disappears, and
    // page 1 is then shown.
    f.Command(1499);
    EXPECT_EQ(doc->GetPageCount(), 3);
    answer = IDYES_ANSWER;
    f.Command(1499);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetCurPage(), 1);
    EXPECT_TRUE(doc->GetObjects().empty());
    f.Command(1499);
    EXPECT_EQ(doc->GetPageCount(), 1);
    // With one page left, the delete page command is disabled.
    f.Frame()->GetCommandAction(1499);
    f.Frame()->UpdateCommandUI();
    EXPECT_FALSE(f.Frame()->GetCommandAction(1499)->isEnabled());
    // The message box hook is cleared so later tests get real boxes.
    SetMessageBoxHook({});
}

TEST_F(ReportViewTest, ZoomStepsAndWholePage)
{
    CDI_RptView* view = f.View();
    struct Case {
        float from;
        int id;
        float to;
    };
    // 32833 zooms in and 32834 zooms out through the steps 0.5, 0.75, 1.0, 1.5 and 2.0. A value
    // between steps goes to the next one in that direction: 0.62 goes up to 0.75 and down to 0.5.
    // At 2.0 in, and at 0.5 out, nothing changes.
    const Case cases[] = {{0.62f, 32833, 0.75f}, {0.62f, 32834, 0.5f}, {0.5f, 32833, 0.75f}, {1.0f, 32833, 1.5f},
                          {2.0f, 32833, 2.0f},   {0.5f, 32834, 0.5f}, {1.5f, 32834, 1.0f}, {0.4f, 32833, 0.5f},
                          {0.8f, 32834, 0.75f},  {0.8f, 32833, 1.0f}};
    const QSize page = f.Doc()->GetPageSize();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " " << k.id);
        view->m_fZoom = k.from;
        // Setting the page size to 1 by 1 leaves stale scroll sizes. The zoom is set again after
        // it, so the command starts from k.from, and the check proves the command rebuilds the
        // sizes.
        f.View()->SetPageSize(1, 1); // stale scroll sizes
        view->m_fZoom = k.from;
        f.Command(k.id);
        EXPECT_FLOAT_EQ(view->m_fZoom, k.to);
        // Zoom 1.0 gives d = 1008, so the total width is the page width times 96/1008 plus 5
        // pixels. Zoom 0.5 gives d = 2016, half as many pixels. The height gets a 20 pixel margin.
        const int d = int(1008.0 / k.to);
        EXPECT_EQ(view->GetTotalSize(), QSize(MulDiv(page.width(), 96, d) + 5, MulDiv(page.height(), 96, d) + 20));
    }
    // Each of the five zoom commands from 32931 shows as checked after it runs.
    for (int id = 32931; id <= 32935; ++id) {
        f.Command(id);
        f.Frame()->UpdateCommandUI();
        EXPECT_TRUE(f.Frame()->GetCommandAction(id)->isChecked());
    }
    // Whole page, in a normal window and in a tiny one.
    f.Command(32835);
    EXPECT_GT(view->m_fZoom, 0.1f);
    EXPECT_LT(view->m_fZoom, 2.0f);
    // In a 3 by 2 pixel view, the whole page zoom still stays at or above 0.1.
    view->resize(3, 2);
    f.View()->OnPageCommand(32835);
    EXPECT_GE(view->m_fZoom, 0.1f);
}

TEST_F(ReportViewTest, ScrollingPastAPageEndTurnsThePage)
{
    CDI_RptDoc* doc = f.Doc();
    doc->InsertPage(0, QStringLiteral("B"));
    f.View()->OnPageCommand(CDI_RptDoc::ID_FIRST_PAGE);
    CDI_RptView* view = f.View();
    // Scrolling to the total height is clamped at the bottom. A bottom above 0 shows the page is
    // taller than the window.
    view->ScrollToPosition({0, view->GetTotalSize().height()});
    const QPoint bottom = view->m_scrollPos;
    ASSERT_GT(bottom.y(), 0);
    // Scrolling down at the bottom turns to the next page and shows it from the top. The false
    // result is what the checks above and below expect for a page turn.
    EXPECT_FALSE(view->OnScrollBy({0, 16}));
    EXPECT_EQ(doc->GetCurPage(), 1);
    EXPECT_EQ(view->m_scrollPos, QPoint(0, 0));
    // Scrolling up at the top turns back and shows the previous page at the bottom it had.
    EXPECT_FALSE(view->OnScrollBy({0, -16}));
    EXPECT_EQ(doc->GetCurPage(), 0);
    EXPECT_EQ(view->m_scrollPos.y(), bottom.y());
    // At the bottom of the last page nothing happens.
    f.View()->OnPageCommand(CDI_RptDoc::ID_LAST_PAGE);
    view->ScrollToPosition({0, view->GetTotalSize().height()});
    EXPECT_FALSE(view->OnScrollBy({0, 16}));
    EXPECT_EQ(doc->GetCurPage(), 1);
}

// The wheel scrolls the report three lines (48 pixels) a notch, over the
// page and over the page's vertical scroll bar alike, in whole notches or in
// the parts of a notch a finer wheel or a touchpad sends, and past the
// page's end turns to the next page's top: a whole notch stops there, the
// lines of a notch sent in parts after the one that turned it go on down.
TEST_F(ReportViewTest, TheWheelScrollsAndTurnsPagesOverThePageAndItsScrollBar)
{
    CDI_RptDoc* doc = f.Doc();
    doc->InsertPage(0, QStringLiteral("B"));
    CDI_RptView* view = f.View();
    CSplitFrame* frame = nullptr;
    // The loop walks up the parents to the split frame that owns the view's scroll bars.
    for (QWidget* w = view; w != nullptr && frame == nullptr; w = w->parentWidget())
        frame = qobject_cast<CSplitFrame*>(w);
    ASSERT_NE(frame, nullptr);
    // Scroll bar 1 is the page's vertical bar, which receives the same wheel events as the page.
    QWidget* bar = frame->GetScrollBar(1);
    const auto turn = [](QWidget* target, const std::vector<int>& deltas) {
        for (const int delta : deltas) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            // Only the angle delta is set, with no pixel delta, so each event reads as a wheel
            // notch or a fraction of one.
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &e);
        }
    };
    struct Case {
        const char* name;
        QWidget* target;
        std::vector<int> deltas; // one notch down
        int afterTurn;           // where the next page is shown
    };
    // A notch of 120 is three 16 pixel lines, so a line is 40. With eighths of -15, the first
    // three parts (45) make the line that turns the page. The last five, with the 5 left over,
    // make 80, two lines or 32 pixels. With thirds of -40, the first third turns the page and the
    // other two give 32. A whole notch stops at the top, 0.
    for (const Case& c : {Case{"page, a notch", view, {-120}, 0}, Case{"bar, a notch", bar, {-120}, 0},
                          Case{"page, eighths of a notch", view, std::vector<int>(8, -15), 32},
                          Case{"bar, thirds of a notch", bar, {-40, -40, -40}, 32}}) {
        SCOPED_TRACE(c.name);
        view->OnPageCommand(CDI_RptDoc::ID_FIRST_PAGE);
        view->ScrollToPosition({0, 0});
        turn(c.target, c.deltas);
        EXPECT_EQ(view->m_scrollPos.y(), 48);
        EXPECT_EQ(doc->GetCurPage(), 0);
        view->ScrollToPosition({0, view->GetTotalSize().height()});
        turn(c.target, c.deltas);
        EXPECT_EQ(doc->GetCurPage(), 1) << "past the end: the next page";
        EXPECT_EQ(view->m_scrollPos.y(), c.afterTurn);
    }
}

TEST_F(ReportViewTest, PageOffsetCentresAWidePageAndKeepsObjectCoordinates)
{
    CDI_RptView* view = f.View();
    CDrawRect* rect = f.AddRect({2000, -2000, 4000, -4000});
    bool narrow = false;
    bool wide = false;
    for (int frameWidth : {600, 1500}) {
        f.Frame()->resize(frameWidth, 900);
        QApplication::processEvents();
        const int width = view->width();
        // Page width is measured in document units, which this compares with the view width times
        // 10.5. Only a view wider than the page gets an offset.
        if (width * 10.5 < f.Doc()->GetPageSize().width()) {
            narrow = true;
            EXPECT_EQ(view->m_xOffset, 0);
        } else {
            wide = true;
            // The spare width is split evenly. For example, a 1400 pixel view gives 14700 units,
            // and a page of 8000 units would be offset by 3350.
            EXPECT_EQ(view->m_xOffset, int((width * 10.5 - f.Doc()->GetPageSize().width()) * 0.5));
        }
        // The same document point still hits the rectangle, whatever the offset.
        f.Click({3000, -3000});
        EXPECT_EQ(view->GetSelection(), std::vector<CDrawObj*>{rect}) << width;
        view->ClearSelection();
    }
    EXPECT_TRUE(narrow && wide);
}

TEST_F(ReportViewTest, ADragStepRepaintsOnlyTheOldAndNewPlaces)
{
    CDI_RptDoc* doc = f.Doc();
    // 500 rectangles in 25 columns spaced 300 apart and 20 rows spaced 500 apart fill the page, so
    // a full repaint would be large.
    for (int i = 0; i < 500; ++i) {
        const int x = 300 + (i % 25) * 300;
        const int y = -300 - (i / 25) * 500;
        f.AddRect({x, y, x + 250, y - 400});
    }
    CDrawRect* moving = f.AddRect({3000, -5000, 3800, -5600});
    CDI_RptView* view = f.View();
    const QPoint from = f.Client({3400, -5300});
    QTest::mouseMove(view, from);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // The first 5 pixel move leaves the dead zone and starts the move. The area painted after it
    // is the old place.
    QTest::mouseMove(view, from + QPoint(5, 0)); // arms the move
    const DocRect oldArea = view->PaintedArea(moving);
    // Invalidations are cleared so that only the next 10 pixel step's repaint is measured.
    view->ResetInvalidatedRegion();
    QTest::mouseMove(view, from + QPoint(15, 0));
    const DocRect newArea = view->PaintedArea(moving);
    ASSERT_NE(oldArea, newArea);
    const auto client = [&](const DocRect& r) {
        const DocRect c = view->DocToClient(r);
        // The client rectangle is shifted by the view's pixel shift and grown by 2 pixels on each
        // side, to allow for pen and handle edges.
        return QRect(QPoint(c.left + view->PixelShift(), c.top), QPoint(c.right + view->PixelShift(), c.bottom))
            .adjusted(-2, -2, 2, 2);
    };
    const QRegion expected = QRegion(client(oldArea)) + client(newArea);
    EXPECT_FALSE(view->InvalidatedRegion().isEmpty());
    // Either the bounding box of the repainted region lies in the old and new places, or the
    // region itself does.
    EXPECT_TRUE(expected.contains(view->InvalidatedRegion().boundingRect()) ||
                (view->InvalidatedRegion() - expected).isEmpty());
    // The repainted box must stay under a tenth of the window's area, so the other 500 rectangles
    // are not all repainted.
    EXPECT_LT(view->InvalidatedRegion().boundingRect().width() * view->InvalidatedRegion().boundingRect().height(),
              view->width() * view->height() / 10);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(15, 0));
    // A whole drag, with all its steps, records one undo step.
    EXPECT_EQ(doc->GetUndoCount(), 1);
}

TEST_F(ReportViewTest, TheAnalysisToolMeasuresOnImagesAndReadsTemperatures)
{
    FakeIRRegistration ir;
    auto* image = static_cast<FakeIRImage*>(
        f.Doc()->AddNoUndo(std::make_unique<FakeIRImage>(f.View(), DocRect(2000, -2000, 9000, -5000))));
    CDI_RptView* view = f.View();
    // The lambda gives the document point as the tool sees it, through the client point. Expected
    // shapes are built from these points.
    const auto local = [&](QPoint doc) { return ToolDocPoint(*view, f.Client(doc)); };
    DrawTools().currentKind = kShapeAnalysis;

    struct Case {
        int mode;
        QPoint from;
        QPoint to;
    };
    const Case cases[] = {
        {kModeLineAnalysis, {3000, -2500}, {5000, -4000}},
        {kModeAreaAnalysis, {3000, -2500}, {5000, -4000}},
        {kModeEllipseAnalysis, {5000, -2500}, {3000, -3000}}, // left and down: y2 goes down by the width
        {kModeEllipseAnalysis, {3000, -4500}, {5000, -3000}}, // right and up: y2 goes up
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        DrawTools().toolMode = k.mode;
        f.Drag(k.from, k.to);
        ASSERT_FALSE(image->analyses.empty());
        const QPoint a = local(k.from);
        const QPoint b = local(k.to);
        QPoint end = b;
        if (k.mode == kModeEllipseAnalysis) {
            const int ex = a.x() - b.x();
            const int ey = a.y() - b.y();
            // The ellipse end is moved so its height equals its width. If a.x - b.x and a.y - b.y
            // have the same sign, y goes to a.y - ex, otherwise to a.y + ex. In the third case,
            // with tool points equal to document points, ex = 2000 and ey = 500, which gives -2500
            // - 2000 = -4500.
            end.setY((ex > 0) == (ey > 0) && ex != 0 && ey != 0 ? a.y() - ex : a.y() + ex);
        }
        EXPECT_EQ(image->analyses.back(), DocRect(a, end));
        EXPECT_EQ(DrawTools().currentKind, kShapeAnalysis); // the tool stays while a sub-mode is set
        EXPECT_FALSE(view->HasCapture());
    }
    // A point is added on the button-down; a drag that ends off the image
    // adds nothing.
    DrawTools().toolMode = kModePointAnalysis;
    const std::size_t before = image->analyses.size();
    f.Click({4000, -3000});
    ASSERT_EQ(image->analyses.size(), before + 1);
    // A point analysis is stored as a rectangle of zero size at the click.
    EXPECT_EQ(image->analyses.back(), DocRect(local({4000, -3000}), local({4000, -3000})));
    DrawTools().toolMode = kModeLineAnalysis;
    // The image ends at y = -5000, so a line dragged to -7000 ends off it and adds nothing.
    f.Drag({4000, -3000}, {4000, -7000});
    EXPECT_EQ(image->analyses.size(), before + 1);

    // Read-outs: the spot's temperature is its picture column here.
    DrawTools().toolMode = kModeSpotReadout;
    const QPoint spot = local({5500, -3000});
    DispatchToolEvent(*view, ToolEvent::Move, 0, f.Client({5500, -3000}));
    // The fake image spans 7000 units from x = 2000 with 100 picture columns. At 5500 that gives
    // 3500 × 100/7000 = 50, shown as "50.0".
    const int px = int((spot.x() - 2000) * (100.0 / 7000.0));
    EXPECT_EQ(view->GetToolTipText(), QString::fromUtf8("温度:") + QString::asprintf("%4.1f", double(px)));
    // Unit 1 shows Fahrenheit: 50 becomes 50 × 1.8 + 32 = 122.0.
    f.app->GetDocumentEnvironment().SetTempUnit(1);
    EXPECT_EQ(f.app->tempetype, 1) << "the program's setting follows the one unit";
    DispatchToolEvent(*view, ToolEvent::Move, 0, f.Client({5500, -3000}));
    EXPECT_EQ(view->GetToolTipText(), QString::fromUtf8("温度:") + QString::asprintf("%4.1f", px * 1.8 + 32));
    f.app->GetDocumentEnvironment().SetTempUnit(0);
    // At x = 1000 the mouse is off the image, so no tooltip text is shown.
    DispatchToolEvent(*view, ToolEvent::Move, 0, f.Client({1000, -3000}));
    EXPECT_TRUE(view->GetToolTipText().isEmpty());
    // The colour bar: 50 units right of 1.33333 x the height, 260 wide,
    // 300 in from each end; linear from the range's low to its high.
    DrawTools().toolMode = kModeScaleIsotherm;
    const QPoint bar = local({6150, -3500});
    DispatchToolEvent(*view, ToolEvent::Move, 0, f.Client({6150, -3500}));
    // The image runs from -2000 to -5000, so 300 in from each end makes the bar span -2300 to
    // -4700, which is 2400 tall. The bar lies across from 2000 + 4000 + 50 = 6050 to 6310. At y =
    // -3500, t = 100 × 1200/2400 = 50.0.
    const double t = 100.0 * (bar.y() - (-4700)) / 2400.0;
    EXPECT_EQ(view->GetToolTipText(), QString::fromUtf8("温度:") + QString::asprintf("%4.1f", t));
    // At x = 5000 the mouse is left of the bar, so there is no reading.
    DispatchToolEvent(*view, ToolEvent::Move, 0, f.Client({5000, -3500}));
    EXPECT_TRUE(view->GetToolTipText().isEmpty());
}

TEST_F(ReportViewTest, TheImageListKeepsItsOrderThroughUndoAndShiftsTimeProfiles)
{
    FakeIRRegistration ir;
    std::vector<std::array<int, 3>> shifts;
    // The hook records each shift of the image list as index, delta and the count that goes with
    // it.
    DrawView::SetImageListShift([&shifts](CDI_RptDoc&, int index, int delta, int count) {
        shifts.push_back({index, delta, count});
    });
    std::vector<FakeIRImage*> images;
    for (int i = 0; i < 3; ++i) {
        f.Command(32815);
        f.Drag({1000 + 2500 * i, -1000}, {3000 + 2500 * i, -2500});
        images.push_back(static_cast<FakeIRImage*>(f.View()->GetSelection().front()));
    }
    // Each new image is added at the end, at index i with a delta of +1, and the count grows to i
    // + 1.
    EXPECT_EQ(shifts, (std::vector<std::array<int, 3>>{{0, 1, 1}, {1, 1, 2}, {2, 1, 3}}));
    shifts.clear();

    f.View()->Select(images[1]);
    f.Command(res::ID_EDIT_CLEAR);
    // Deleting the middle image shifts at index 1 by -1. The count is 3, the number there before
    // the removal.
    EXPECT_EQ(shifts, (std::vector<std::array<int, 3>>{{1, -1, 3}}));
    ASSERT_EQ(f.View()->GetIRObjects().size(), 2u);

    // Undo brings image 2 back between 1 and 3; redo takes it out again.
    f.Command(res::ID_UNDO);
    std::vector<int> numbers;
    for (CDrawObj* o : f.View()->GetIRObjects())
        numbers.push_back(static_cast<FakeIRImage*>(o)->number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    f.Command(res::ID_REDO);
    numbers.clear();
    for (CDrawObj* o : f.View()->GetIRObjects())
        numbers.push_back(static_cast<FakeIRImage*>(o)->number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
    // The hook is cleared so other tests record nothing.
    DrawView::SetImageListShift({});
}

TEST_F(ReportViewTest, ColourStylesRebuildTheSkinAndAreKept)
{
    // This colour style command sets style 1 and builds the skin colour from that style's preset.
    f.Command(34066);
    EXPECT_EQ(f.app->m_skin.m_nStyleNum, 1);
    EXPECT_EQ(f.app->m_skin.m_clrSkinBase, f.app->m_skin.m_clrStylePresets[1]);
    // The style number is written to the ini file in the COMMON section, so it is kept for the
    // next start.
    const platform::IniFile ini(f.app->FieldIniPath());
    EXPECT_EQ(ini.readInt(QStringLiteral("COMMON"), QStringLiteral("StyleNum"), -1), 1);
    f.Frame()->GetCommandAction(34066);
    f.Frame()->UpdateCommandUI();
    EXPECT_TRUE(f.Frame()->GetCommandAction(34066)->isChecked());
    // Only the chosen style's action is checked.
    EXPECT_FALSE(f.Frame()->GetCommandAction(34065)->isChecked());
}

TEST_F(ReportViewTest, EscapeEndsThePolygonBeingDrawn)
{
    f.Command(32782);
    f.Click({2000, -2000});
    ASSERT_TRUE(f.View()->HasCapture());
    // Escape ends the polygon being drawn, releases the capture and returns to the selection tool.
    QTest::keyClick(f.View(), Qt::Key_Escape);
    EXPECT_FALSE(f.View()->HasCapture());
    EXPECT_EQ(DrawTools().currentKind, kShapeSelect);
    // The next click of the selection tool starts no polygon.
    f.Click({5000, -5000});
    // After the escape, a click with the selection tool adds nothing, and the count stays at one.
    EXPECT_EQ(Objects().size(), 1u);
}

TEST_F(ReportViewTest, ThePageListAndNavigationShowTheChosenPage)
{
    CDI_RptDoc* doc = f.Doc();
    doc->InsertPage(0, QStringLiteral("B"));
    doc->InsertPage(0, QStringLiteral("C"));
    f.View()->OnPageCommand(CDI_RptDoc::ID_FIRST_PAGE);
    QComboBox* combo = f.Frame()->GetPageCombo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    // setCurrentIndex does not emit activated, so the signal the user's choice would send is
    // emitted by hand.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurPage(), 2);
    struct Step {
        int id;
        int page;
    };
    // On the last page, 32831 stays on 2. 32830 goes back to 1, 32829 goes to the first page,
    // 32830 on the first stays on 0, and 32832 goes to the last page. The combo follows each
    // change.
    for (const Step& s : {Step{32831, 2}, Step{32830, 1}, Step{32829, 0}, Step{32830, 0}, Step{32832, 2}}) {
        f.Command(s.id);
        EXPECT_EQ(doc->GetCurPage(), s.page) << s.id;
        EXPECT_EQ(combo->currentIndex(), s.page) << s.id;
    }
}

TEST_F(ReportViewTest, AlignmentArrowheadsAndTheColourButtons)
{
    CDrawRect* ref = f.AddRect({1000, -1000, 2000, -2000});
    CDrawRect* other = f.AddRect({3000, -2500, 4500, -3000});
    struct Case {
        int id;
        DocRect expect;
    };
    // The reference rectangle spans 1000 to 2000 across. The other is 1500 wide and 500 tall. Left
    // edges move it to 1000 to 2500, and right edges to 500 to 2000. Lower edges put its bottom at
    // -2000, and upper edges put its top at -1000. Each alignment moves only the second selected
    // object and records one step.
    const Case cases[] = {{34002, {1000, -2500, 2500, -3000}},  // left edges
                          {34003, {500, -2500, 2000, -3000}},   // right edges
                          {34004, {3000, -1500, 4500, -2000}},  // lower edges
                          {34005, {3000, -1000, 4500, -1500}}}; // upper edges
    const DocRect start = other->position;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        // The moved rectangle is put back before each case, so every alignment starts from the
        // same place.
        other->position = start;
        f.View()->Select(ref);
        f.View()->Select(other, true);
        const int steps = Steps();
        f.Command(k.id);
        EXPECT_EQ(other->position, k.expect);
        EXPECT_EQ(ref->position, DocRect(1000, -1000, 2000, -2000));
        EXPECT_EQ(Steps(), steps + 1);
    }

    // Arrowheads only for one selected line.
    CDrawRect* line = f.AddRect({1000, -4000, 3000, -4000});
    line->shape = CDrawRect::arrow;
    f.View()->Select(line);
    // On one selected line, 34026 sets arrow style 1 and 34028 sets arrow style 3.
    f.Command(34026);
    EXPECT_EQ(line->arrowStyle, 1);
    f.Command(34028);
    EXPECT_EQ(line->arrowStyle, 3);
    f.View()->Select(ref);
    // With a rectangle selected, the arrowhead command 34025 is disabled.
    f.Frame()->GetCommandAction(34025);
    f.Frame()->UpdateCommandUI();
    EXPECT_FALSE(f.Frame()->GetCommandAction(34025)->isEnabled());

    // The object bar's fill and border colours, one step each: a colour
    // picked on a colour button runs its command.
    CToolBarEx* bar = f.Frame()->GetControlBar(res::IDW_OBJECT_BAR);
    const int steps = Steps();
    // A colour set on a picker button runs its command at once. Setting the fill also turns the
    // brush on.
    bar->GetColorPicker(res::ID_FILL_COLOR_BUTTON)->SetColor(RGB(1, 2, 3));
    bar->GetColorPicker(res::ID_LINE_COLOR_BUTTON)->SetColor(RGB(4, 5, 6));
    EXPECT_EQ(ref->brush.color, RGB(1, 2, 3));
    EXPECT_EQ(ref->brushOn, 1);
    EXPECT_EQ(ref->pen.color, RGB(4, 5, 6));
    // The fill and the border each record their own step.
    EXPECT_EQ(Steps(), steps + 2);
    f.Command(res::ID_UNDO);
    // Undo takes back the last step, the border colour, so the reference's pen is 0 again.
    EXPECT_EQ(f.Doc()->GetObjects()[0]->GetLogPen().color, 0u);
}

TEST_F(ReportViewTest, ABandFromAnEmptyPlaceSelectsWhatItTouchesOnThisPage)
{
    f.Doc()->InsertPage(0, QStringLiteral("B"));
    f.View()->OnPageCommand(CDI_RptDoc::ID_FIRST_PAGE);
    CDrawRect* a = f.AddRect({2000, -2000, 3000, -3000});
    CDrawRect* b = f.AddRect({3500, -3500, 4500, -4500});
    f.AddRect({6000, -6000, 7000, -7000});
    // This rectangle lies under the band on page 1, so the band must not take it.
    f.AddRect({2000, -2000, 3000, -3000}, 1); // under the band, but on the other page
    // A drag that starts on empty page draws a band and selects the two rectangles it touches on
    // this page. The band is gone afterwards, and nothing moves.
    f.Drag({1500, -1500}, {4000, -4000});
    EXPECT_EQ(f.View()->GetSelection(), (std::vector<CDrawObj*>{a, b}));
    EXPECT_EQ(f.View()->GetBand().kind, BandOverlay::None);
    EXPECT_EQ(a->position, DocRect(2000, -2000, 3000, -3000));
    // Shift keeps the selection; a plain click on the page clears it.
    f.Click({6500, -6500}, Qt::ShiftModifier);
    EXPECT_EQ(f.View()->GetSelection().size(), 3u);
    f.Click({8000, -9000});
    EXPECT_TRUE(f.View()->GetSelection().empty());
}

TEST_F(ReportViewTest, PhotoAndLogoToolsMakeTheirObjectsWithTheirMenus)
{
    const auto ids = [](QMenu* menu) {
        std::vector<int> out;
        for (QAction* a : menu->actions())
            out.push_back(a->data().toInt());
        return out;
    };
    f.Frame()->GetCommandAction(32804);
    f.Frame()->GetCommandAction(32972);
    f.Frame()->UpdateCommandUI();
    EXPECT_TRUE(f.Frame()->GetCommandAction(32804)->isEnabled());
    EXPECT_TRUE(f.Frame()->GetCommandAction(32972)->isEnabled());
    // The photo tool and the logo tool each make their object by a drag, in that order.
    f.Command(32804);
    f.Drag({1000, -1000}, {3000, -3000});
    f.Command(32972);
    f.Drag({5000, -1000}, {7000, -3000});
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_TRUE(IsKindOfName(Objects()[0], "CDrawPhoto"));
    EXPECT_TRUE(IsKindOfName(Objects()[1], "CDrawLogo"));

    std::unique_ptr<QMenu> onPhoto(f.View()->BuildContextMenu(f.Client({2000, -2000})));
    ASSERT_NE(onPhoto, nullptr);
    const std::vector<int> photoIds = ids(onPhoto.get());
    // The menu over the photo contains 34055.
    EXPECT_NE(std::find(photoIds.begin(), photoIds.end(), 34055), photoIds.end());
    std::unique_ptr<QMenu> onLogo(f.View()->BuildContextMenu(f.Client({6000, -2000})));
    ASSERT_NE(onLogo, nullptr);
    EXPECT_NE(std::find(ids(onLogo.get()).begin(), ids(onLogo.get()).end(), 32971), ids(onLogo.get()).end());
}

TEST_F(ReportViewTest, EmbeddedObjectCommandsAreDisabled)
{
    // The actions are looked up before the update so that it sets their state. The update then
    // disables all four.
    for (int id : {57856, 57638, 57857, 57872})
        f.Frame()->GetCommandAction(id);
    QAction* show = f.Frame()->GetCommandAction(res::ID_SHOW_OBJECTS);
    f.Frame()->UpdateCommandUI();
    for (int id : {57856, 57638, 57857, 57872})
        EXPECT_FALSE(f.Frame()->GetCommandAction(id)->isEnabled()) << id;
    EXPECT_TRUE(show->isChecked());
    // ID_SHOW_OBJECTS toggles its checked state. The second toggle puts it back for the rest of
    // the run.
    f.Command(res::ID_SHOW_OBJECTS);
    f.Frame()->UpdateCommandUI();
    EXPECT_FALSE(show->isChecked());
    f.Command(res::ID_SHOW_OBJECTS);
}

// Shift+F10 and the menu key on a selected table (not being edited) show the
// table's own menu, the one its right click shows, at the table; whatever
// lies under the middle of the window stays unselected.
TEST_F(ReportViewTest, MenuKeysShowTheSelectedObjectsMenuAtTheObject)
{
    // The table classes are registered in the standard registry, so a table can be made and given
    // its own menu.
    RegisterTableObjects(DrawClassRegistry::Standard());
    const QPoint middle = f.View()->rect().center();
    const QPoint middleDoc = ToolDocPoint(*f.View(), middle);
    // A 3000 unit square is centred under the window's middle. It must stay unselected when the
    // keys open the menu.
    CDrawRect* under = f.AddRect({middleDoc.x() - 1500, middleDoc.y() + 1500, middleDoc.x() + 1500, middleDoc.y() - 1500});
    auto* table = static_cast<CDrawTable*>(
        f.Doc()->AddNoUndo(std::make_unique<CDrawTable>(f.View(), DocRect(600, -400, 2600, -1400), 2, 2)));
    table->RecalcLayout();
    const auto ids = [](const QMenu& menu) {
        std::vector<int> out;
        for (QAction* a : menu.actions())
            out.push_back(a->data().toInt());
        return out;
    };
    const QPoint tableMiddle = f.Client(QPoint(1600, -900));
    std::unique_ptr<QMenu> rightClick(f.View()->BuildContextMenu(tableMiddle));
    ASSERT_NE(rightClick, nullptr);
    const std::vector<int> tableMenu = ids(*rightClick);
    // The right-click menu over the table is the reference list the keys must show.
    ASSERT_NE(std::find(tableMenu.begin(), tableMenu.end(), 32964), tableMenu.end()) << "not the table's menu";

    for (const QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        SCOPED_TRACE(key.key());
        // Only the table is selected, and the view gets the focus before each key.
        f.View()->Select(table, false);
        f.View()->setFocus();
        QApplication::processEvents();
        std::vector<int> shown;
        QPoint at;
        // The popup is answered as soon as it shows. Its command ids and position are taken, and
        // it is closed so the key press can return.
        const suite::test::AnswerWhenShown<QMenu> answer([&](QMenu& popup) {
            shown = ids(popup);
            at = f.View()->mapFromGlobal(popup.pos());
            popup.close();
        });
        QTest::keyClick(f.View(), key.key(), key.keyboardModifiers());
        QApplication::processEvents();
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(shown, tableMenu);
        // The menu opens within 40 pixels, measured along both axes together, of the table's
        // middle.
        EXPECT_LE((at - tableMiddle).manhattanLength(), 40) << at.x() << "," << at.y();
        ASSERT_EQ(f.View()->GetSelection().size(), 1u);
        EXPECT_EQ(f.View()->GetSelection().front(), table);
        EXPECT_FALSE(f.View()->IsSelected(under));
    }
}

// A page reached by a page command is shown from its top, wherever the page
// before was scrolled to: a new page, first, previous, next, last and the
// page list.
TEST_F(ReportViewTest, APageReachedByAPageCommandShowsFromItsTop)
{
    f.Command(32931); // 200 %: the page is taller than the window
    CDI_RptView* view = f.View();
    const struct {
        const char* name;
        int id;
        int page; // the page shown after it
    } steps[] = {
        {"new page", 32826, 1},          {"new page again", 32826, 2},
        {"first", CDI_RptDoc::ID_FIRST_PAGE, 0}, {"next", CDI_RptDoc::ID_NEXT_PAGE, 1},
        {"last", CDI_RptDoc::ID_LAST_PAGE, 2},   {"previous", CDI_RptDoc::ID_PREV_PAGE, 1},
        {"page list", res::ID_PAGE_COMBO, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Before each page command the view is scrolled 700 pixels down. At 200 percent that is
        // below the top, so a reset to 0 can be seen.
        view->ScrollToPosition(QPoint(0, 700));
        ASSERT_GT(view->m_scrollPos.y(), 0);
        if (step.id == 32826)
            AnswerDialog<CNewPageDlg>([](CNewPageDlg&) {});
        if (step.id == res::ID_PAGE_COMBO) {
            // The combo is filled with the page titles before its index is set, so that index
            // exists when ID_PAGE_COMMAND reads it.
            f.Frame()->FillPageTitles();
            f.Frame()->GetPageCombo()->setCurrentIndex(step.page);
        }
        f.Command(step.id);
        EXPECT_EQ(f.Doc()->GetCurPage(), step.page);
        EXPECT_EQ(view->m_scrollPos.y(), 0);
    }
}
