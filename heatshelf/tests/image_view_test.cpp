// The image view in the main frame, over the library, on the core's camera
// files: the walk through the frame's commands, an empty folder, the two
// display modes, the level slider, the invert command, the result list,
// renaming and the voice note.
#include "app_test_support.h"
#include "image_view_support.h"

#include "current_folder.h"
#include "heatshelf_view.h"
#include "rename_dlg.h"
#include "resource_ids.h"
#include "string_table.h"

#include "heatshelf/header_ctrl_cl.h"
#include "heatshelf/result_rows.h"
#include "heatshelf/view_geometry.h"
#include "heatshelf/range_slider.h"
#include "heatshelf/scroll_list_ctrl.h"
#include "heatshelf/skin_list_ctrl.h"
#include "platform/recording_voice_player.h"
#include "skin/color_status_bar.h"
#include "skin/flat_combo_box.h"
#include "skin/skin_scroll_bar.h"

#include <QAbstractItemView>

#include <iterator>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

using namespace heatshelf;

namespace {

// Reads the text of one column from each top-level row, in order; a list with no rows gives an
// empty list.
QStringList rowTexts(const CScrollListCtrl* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Reads each column's header title, in column order.
QStringList headerTitles(const CScrollListCtrl* list)
{
    QStringList out;
    for (int i = 0; i < list->columnCount(); ++i)
        out << list->headerItem()->text(i);
    return out;
}

} // namespace

TEST(ImageView, WalksTheFolderThroughTheFrameCommands)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    f.ShowFolder(FixturePath(QStringLiteral("walk")));
    CHeatshelfView& v = *f.view;
    // The lambda re-reads the current file on each call, so it follows every step.
    const auto name = [&] { return QFileInfo(v.CurrentFileName()).fileName(); };
    EXPECT_EQ(name(), QStringLiteral("a.VNI"));
    EXPECT_EQ(v.CurrentIndex(), 0);
    EXPECT_TRUE(v.IsFirst());
    // On the first file the frame disables Previous.
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_PREVIOUS).IsEnabled());
    EXPECT_TRUE(f.frame->QueryCommand(res::ID_NEXT).IsEnabled());

    // The JPEG without a payload (b.jpg) and the cut file are neither shown
    // nor counted.
    const QStringList expected = {QStringLiteral("a.VNI"), QStringLiteral("c.vnv"), QStringLiteral("D.JPG")};
    // Starts at 1 because index 0 was checked above, and each Next is expected to move exactly one
    // file on.
    for (int i = 1; i < 3; ++i) {
        f.Run(res::ID_NEXT);
        EXPECT_EQ(name(), expected[i]);
        EXPECT_EQ(v.CurrentIndex(), i);
        EXPECT_FALSE(v.Core().picture().isNull());
    }
    EXPECT_TRUE(v.IsLast());
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_NEXT).IsEnabled());
    // Next on the last file keeps it shown.
    v.Step(res::kStepNext, false);
    f.Settle();
    EXPECT_EQ(name(), QStringLiteral("D.JPG"));
    EXPECT_TRUE(v.IsLast());
    EXPECT_FALSE(v.Core().picture().isNull());

    f.Run(res::ID_PREVIOUS);
    EXPECT_EQ(name(), QStringLiteral("c.vnv"));
    f.Run(res::ID_PREVIOUS);
    EXPECT_EQ(name(), QStringLiteral("a.VNI"));
    EXPECT_TRUE(v.IsFirst());
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_PREVIOUS).IsEnabled());
    EXPECT_FALSE(v.LevelSlider()->isHidden());
    EXPECT_FALSE(v.PaletteCombo()->isHidden());

    // The palette list: ten items, each two pixels taller than a plain
    // list's in the same font.
    ASSERT_EQ(v.PaletteCombo()->count(), 10);
    EXPECT_EQ(v.PaletteCombo()->itemText(9), QStringLiteral("Pallette10"));
    // A plain combo with the same font and one item gives the baseline row height. Each palette
    // row, first and last alike, must be exactly two pixels taller.
    CFlatComboBox plain;
    plain.setFont(v.PaletteCombo()->font());
    plain.addItem(QStringLiteral("Pallette1"));
    for (int row : {0, 9})
        EXPECT_EQ(v.PaletteCombo()->view()->sizeHintForRow(row), plain.view()->sizeHintForRow(0) + 2) << row;
}

TEST(ImageView, AnEmptyFolderOrAFileThatNoLongerOpensShowsNothing)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir withPhoto;
    CopyFixture(withPhoto, QStringLiteral("photo_raw.vni"), QStringLiteral("p.vni"));
    f.ShowFolder(withPhoto.path());
    ASSERT_FALSE(v.Core().photo().isNull());
    // The file's data rows.
    v.CategoryList()->setCurrentItem(v.CategoryList()->topLevelItem(3));
    v.OnCategoryClick();
    ASSERT_EQ(v.ResultList()->topLevelItemCount(), 5);

    QTemporaryDir empty;
    f.ShowFolder(empty.path());
    // An empty folder leaves no current index (-1).
    EXPECT_EQ(v.CurrentIndex(), -1);
    EXPECT_TRUE(v.NoFile());
    // Each control is checked on its own, and objectName labels a failure.
    for (QWidget* w : std::initializer_list<QWidget*>{v.PaletteCombo(), v.CategoryList(), v.ResultList(), v.LevelSlider()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(v.ResultList()->topLevelItemCount(), 0);
    EXPECT_TRUE(v.Core().photo().isNull());
    EXPECT_TRUE(v.Core().picture().isNull());
    // With nothing shown, Show Again is disabled.
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_SHOW_AGAIN).IsEnabled());
    // Nothing but the background.
    const QImage shot = Grab(v);
    // The pixel a third of the way in equals the corner pixel at (5, 5); if any picture or control
    // were drawn there, the two would differ.
    EXPECT_EQ(shot.pixel(shot.width() / 3, shot.height() / 3), shot.pixel(5, 5));

    // The file shown is spoilt and shown again: its rows and photo go.
    f.ShowFolder(withPhoto.path());
    ASSERT_FALSE(v.Core().photo().isNull());
    {
        QFile spoil(withPhoto.filePath(QStringLiteral("p.vni")));
        ASSERT_TRUE(spoil.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The truncating open replaces the whole file with text that is not a camera file, so the
        // reopen must fail.
        spoil.write("not a camera file, and longer than before: ..............................");
    }
    // kStepAgain reopens the current file from disk, which picks up the spoilt bytes.
    v.Step(res::kStepAgain, false);
    f.Settle();
    EXPECT_TRUE(v.Core().picture().isNull());
    EXPECT_TRUE(v.Core().photo().isNull());
    EXPECT_EQ(v.ResultList()->topLevelItemCount(), 0);
    EXPECT_TRUE(v.LevelSlider()->isHidden());
}

TEST(ImageView, DoubleClickSwitchesBetweenPictureAndGrid)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    f.ShowFolder(FixturePath(QStringLiteral("walk")));
    ASSERT_EQ(v.CurrentIndex(), 0);
    // Moving to index 1 first makes the grid's selection check below meaningful, since index 0
    // could be a default.
    f.Run(res::ID_NEXT);
    ASSERT_EQ(v.CurrentIndex(), 1);

    // The spy is made before the double-click so a fast "done" signal is still caught.
    QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
    QTest::mouseDClick(&v, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(f.WaitForGrid());
    EXPECT_TRUE(v.IsThumbnails());
    // DisplayBits is 2 in the grid and, as checked further down, 1 for the single picture.
    EXPECT_EQ(v.DisplayBits(), 2);
    EXPECT_TRUE(v.LevelSlider()->isHidden());
    // The grid counts the same three files the walk showed, in the same order.
    ASSERT_EQ(v.Grid().Thumbs().size(), 3u);
    EXPECT_EQ(v.Grid().Thumbs()[1].name, QStringLiteral("c.vnv"));
    EXPECT_EQ(v.Grid().SelectedThumb(), 1) << "the file shown is the one selected";
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    for (const ThumbnailGrid::GridThumb& t : v.Grid().Thumbs()) {
        EXPECT_EQ(t.state, ThumbnailGrid::GridThumb::Ready) << t.name.toStdString();
        EXPECT_EQ(t.picture.size(), ThumbnailGrid::kThumbPicture) << t.name.toStdString();
    }
    // In the grid there is no current file: the frame disables the steps.
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_NEXT).IsEnabled());
    EXPECT_TRUE(f.frame->QueryCommand(res::ID_THUMBNAILS).IsChecked());

    // A click selects, a double-click opens.
    const QRect last = v.Grid().ThumbCellRect(2);
    // A single click only moves the selection; the view stays in the grid until the double-click.
    QTest::mouseClick(&v, Qt::LeftButton, {}, last.center());
    EXPECT_EQ(v.Grid().SelectedThumb(), 2);
    QTest::mouseDClick(&v, Qt::LeftButton, {}, last.center());
    f.Settle(); // the cell's file is opened off the window's thread
    EXPECT_FALSE(v.IsThumbnails());
    EXPECT_EQ(v.DisplayBits(), 1);
    EXPECT_EQ(QFileInfo(v.CurrentFileName()).fileName(), QStringLiteral("D.JPG"));
    EXPECT_EQ(v.CurrentIndex(), 2);
    EXPECT_TRUE(v.IsLast());
    EXPECT_FALSE(v.LevelSlider()->isHidden());

    // And the frame's grid command goes back.
    f.Run(res::ID_THUMBNAILS);
    EXPECT_TRUE(v.IsThumbnails());
    EXPECT_EQ(v.Grid().Thumbs().size(), 3u);
}

namespace {

// A grid of count copies of one camera file, more than a window shows.
void ShowGridOf(ViewFixture& f, QTemporaryDir& folder, int count)
{
    for (int i = 0; i < count; ++i)
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("f%1.VNI").arg(i, 2, 10, QLatin1Char('0')));
    f.ShowFolder(folder.path());
    f.Run(res::ID_THUMBNAILS);
}

} // namespace

TEST(ImageView, TheWheelScrollsTheGridARowPerNotch)
{
    // A low 800 × 500 window makes 80 cells overflow, which enables the scroll bar.
    ViewFixture f(800, 500);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    ShowGridOf(f, folder, 80);
    ASSERT_TRUE(v.IsThumbnails());
    CSkinScrollBar* bar = f.frame->GetSkinScrollBar(1);
    ASSERT_TRUE(bar != nullptr && bar->isEnabled()) << "80 files overflow the grid";
    // Sends a wheel event with the vertical angle delta at view point (100, 100), lets it settle,
    // and returns the scroll bar's position.
    const auto wheel = [&](int delta) {
        const QPointF at(100, 100);
        QWheelEvent e(at, v.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &e);
        f.Settle();
        return bar->GetScrollInfo().nPos;
    };
    // −240 is two notches of 120, so the grid moves two rows down.
    EXPECT_EQ(wheel(-240), 2) << "two notches down";
    // −60 is half a notch; it is held back, and the next −60 completes the notch, moving to row 3.
    EXPECT_EQ(wheel(-60), 2) << "half a notch waits for the rest";
    EXPECT_EQ(wheel(-60), 3);
    // +360 is three notches up, taking the bar from row 3 to row 0.
    EXPECT_EQ(wheel(360), 0) << "up stops at the first row";
    EXPECT_EQ(v.Grid().GridTopRow(), 0);
    wheel(-120);
    // One notch down then moves both the bar and the grid's top row to 1.
    EXPECT_EQ(v.Grid().GridTopRow(), 1) << "the grid follows the bar";
}

namespace {

// What the view repaints, in its own coordinates.
class PaintRegionSpy : public QObject {
public:
    // Installs itself as the widget's event filter. It adds up every paint event's region and
    // returns false, so the widget still paints.
    explicit PaintRegionSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

} // namespace

TEST(ImageView, ASelectionInAScrolledGridWipesTheFrameBefore)
{
    ViewFixture f(800, 500);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    ShowGridOf(f, folder, 60);
    const QPointF at(100, 100);
    // Two notches down scroll the grid to top row 2 before any selection is made.
    QWheelEvent e(at, v.mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&v, &e);
    f.Settle();
    ASSERT_EQ(v.Grid().GridTopRow(), 2);
    // The first cell of the top visible row is row 2 times the number of columns that fit the
    // view's width.
    const int first = 2 * ThumbColumns(v.width());
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(first).center());
    f.Settle();
    ASSERT_EQ(v.Grid().SelectedThumb(), first);
    // The spy starts after the first selection, so it records only the repaint caused by the
    // second click.
    PaintRegionSpy spy(&v);
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(first + 1).center());
    f.Settle();
    ASSERT_EQ(v.Grid().SelectedThumb(), first + 1);
    // The old frame's corner, where it stands on screen, is painted over.
    EXPECT_TRUE(spy.region.contains(v.Grid().ThumbCellRect(first).topLeft() + QPoint(10, 3)));
    EXPECT_TRUE(spy.region.contains(v.Grid().ThumbCellRect(first + 1).topLeft() + QPoint(10, 3)));
}

TEST(ImageView, ASliderDragRendersAndInvertKeepsTheUsersLevel)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    CopyFixture(folder, QStringLiteral("big.vni"));
    f.ShowFolder(folder.path());
    ASSERT_FALSE(v.Core().picture().isNull());
    Grab(v); // the first paint places the slider and the combo
    CRangeSlider* slider = v.LevelSlider();
    // The slider must be wider than the 70-pixel drag below, so the drag stays on it.
    ASSERT_GT(slider->width(), 100);
    // Level, span and picture are recorded before the drag for the comparisons below.
    const float low = v.Core().levelLow();
    const float high = v.Core().levelHigh();
    const QImage picture = v.Core().picture();
    const QImage before = Grab(v);

    QSignalSpy moved(slider, &CRangeSlider::thumbMoved);
    // Thumb 0 is the low thumb, so dragging it right raises only the low level.
    const QPoint from = slider->Thumb(0)->body.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QTest::mouseMove(slider, from + QPoint(30, 0));
    QTest::mouseMove(slider, from + QPoint(60, 0));
    // Moves are counted during the drag, before the release, to show that they are reported while
    // dragging.
    const int duringDrag = int(moved.count());
    // Released further on: the last move is reported with the release.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(70, 0));
    EXPECT_GT(duringDrag, 0);
    EXPECT_GT(moved.count(), duringDrag) << "the release is reported";
    EXPECT_GT(v.Core().levelLow(), low);
    // The high level is unchanged because only thumb 0 was moved.
    EXPECT_EQ(v.Core().levelHigh(), high);
    EXPECT_NE(v.Core().picture(), picture);
    const QImage after = Grab(v);
    // The low end's label left of the colour bar changed.
    const std::optional<Rect> p = v.PictureRectangle();
    ASSERT_TRUE(p.has_value());
    // The low label's box is 54 × 16, starting at the picture's left edge, 3 rows below the
    // picture.
    const QRect lowLabel(p->left, p->bottom + 3, 54, 16);
    EXPECT_NE(before.copy(lowLabel), after.copy(lowLabel));

    // Invert keeps the level and span the user set: picture, slider and
    // scale agree with a fresh rendering at that level, inverted.
    const float userLow = v.Core().levelLow();
    const float userHigh = v.Core().levelHigh();
    float thumbs[2] = {};
    // GetThumbValues fills the array and returns how many thumbs it read; two are expected.
    ASSERT_EQ(slider->GetThumbValues(thumbs), 2);
    f.Run(res::ID_INVERT);
    EXPECT_TRUE(v.Invert());
    EXPECT_EQ(v.Core().levelLow(), userLow);
    EXPECT_EQ(v.Core().levelHigh(), userHigh);
    float thumbsAfter[2] = {};
    slider->GetThumbValues(thumbsAfter);
    EXPECT_EQ(thumbsAfter[0], thumbs[0]);
    EXPECT_EQ(thumbsAfter[1], thumbs[1]);
    // A separate core renders the same file in the same order: invert first, then render, then set
    // the low (1) and high (2) levels. Its picture must match the view's pixel for pixel.
    ImageViewCore reference(f.box.ProgramFolder());
    reference.SetFolder(folder.path());
    reference.SetCurrentFile(folder.filePath(QStringLiteral("big.vni")));
    reference.SetInvert(true);
    ASSERT_TRUE(reference.RenderCurrent());
    reference.SetLevel(1, userLow);
    reference.SetLevel(2, userHigh);
    EXPECT_EQ(v.Core().picture(), reference.picture());
}

TEST(ImageView, LevelMessagesWithoutAPictureChangeNothing)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir empty;
    f.ShowFolder(empty.path());
    const float low = v.Core().levelLow();
    // With no picture, setting the low (1) and high (2) levels must leave the stored levels as
    // they were.
    v.OnLevelSpan(1, low + 7.0f);
    v.OnLevelSpan(2, 1.0f);
    EXPECT_EQ(v.Core().levelLow(), low);
    EXPECT_TRUE(v.Core().picture().isNull());

    // A file that has gone: the reopen fails, the slider drives nothing.
    QTemporaryDir folder;
    const QString path = CopyFixture(folder, QStringLiteral("big.vni"), QStringLiteral("a.vni"));
    f.ShowFolder(folder.path());
    ASSERT_FALSE(v.Core().picture().isNull());
    // Removing the file before kStepAgain makes the reopen fail, so the slider has nothing to
    // drive.
    QFile::remove(path);
    v.Step(res::kStepAgain, false);
    f.Settle();
    const float high = v.Core().levelHigh();
    v.OnLevelSpan(2, high - 5.0f);
    EXPECT_EQ(v.Core().levelHigh(), high);
    EXPECT_TRUE(v.Core().picture().isNull());
}

TEST(ImageView, TheResultListShowsEachCategoryOfTheFile)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    CopyFixture(folder, QStringLiteral("records_zero.vni"));
    f.ShowFolder(folder.path());
    ASSERT_FALSE(v.Core().picture().isNull());
    // The first paint lays out the two lists, so the clicks below land on their items.
    Grab(v);
    CSkinListCtrl* categories = v.CategoryList();
    CScrollListCtrl* results = v.ResultList();
    // Clicks the centre of the category's row, as a user would, and reports whether the view took
    // that category.
    const auto choose = [&](int category) {
        QTreeWidgetItem* item = categories->topLevelItem(category);
        QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, categories->visualItemRect(item).center());
        return v.Category() == category;
    };
    // Each case gives the expected header titles and the values of one chosen column, row by row.
    struct Case {
        int category;
        QStringList titles;
        int column;
        QStringList values;
    };
    const QString name = QStringLiteral("名称");
    const Case cases[] = {
        {0, {name, QStringLiteral("温度")}, 0,
         {"SP1", "SP3", "SP4", "AR2", "LN1", "LN2"}},
        {1, {name, "X1", "Y1", "X2", "Y2", QStringLiteral("宽度"), QStringLiteral("高度")}, 1,
         {"150", "10", "-2", "50", "5", "0"}},
        // Point 1 stores emissivity 0: shown 0.90; its distance 0 stays empty.
        {2, {name, QStringLiteral("发射率"), QStringLiteral("环境温度"), QStringLiteral("距离"), QStringLiteral("备注")}, 1,
         {"0.90", "0.95", "0.95", "0.95", "0.95", "0.95"}},
        {3, {name, QStringLiteral("内容")}, 0,
         {QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("文件名"), QStringLiteral("仪器型号"),
          QStringLiteral("测温档位")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(choose(c.category));
        EXPECT_EQ(headerTitles(results), c.titles);
        // The header control's own titles must agree with the list's header items.
        EXPECT_EQ(v.ResultHeader()->m_titles, c.titles);
        EXPECT_EQ(rowTexts(results, c.column), c.values);
    }
    ASSERT_TRUE(choose(2));
    // In category 2, row 0 (point 1, which stores distance 0) has an empty distance cell while row
    // 1's is filled, and row 0's remark column is empty.
    EXPECT_EQ(results->topLevelItem(0)->text(3), QString());
    EXPECT_FALSE(results->topLevelItem(1)->text(3).isEmpty());
    EXPECT_EQ(results->topLevelItem(0)->text(4), QString());
    ASSERT_TRUE(choose(3));
    // In category 3 the third row's value is the shown file's name.
    EXPECT_EQ(results->topLevelItem(2)->text(1), QStringLiteral("records_zero.vni"));
    ASSERT_TRUE(choose(0));
    EXPECT_EQ(results->topLevelItem(0)->text(1), QStringLiteral("36.5"));

    // A click below the items changes nothing: the category stays chosen,
    // so the next file's rows are its own, not the last file's.
    CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("second.vni"));
    const auto clickBelow = [&] {
        // Clicks 2 pixels above the bottom of the category viewport, near its left edge.
        QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, QPoint(5, categories->viewport()->height() - 2));
    };
    for (const int category : {0, 3}) {
        SCOPED_TRACE(category);
        ASSERT_TRUE(choose(category));
        const int rows = results->topLevelItemCount();
        clickBelow();
        EXPECT_EQ(v.Category(), category);
        EXPECT_EQ(results->topLevelItemCount(), rows);
        ASSERT_EQ(categories->selectedItems().size(), 1);
        EXPECT_EQ(categories->selectedItems().first(), categories->topLevelItem(category));
        // Steps to whichever neighbour exists, so each pass changes the shown file whatever its
        // position in the folder.
        f.Run(v.IsFirst() ? res::ID_NEXT : res::ID_PREVIOUS);
        const QString shown = QFileInfo(v.CurrentFileName()).fileName();
        // The expected table is built from the same holder and file name. Cells with a string id
        // are compared to the loaded resource text, and the others to their literal text.
        const ResultTable truth = BuildResultTable(category, &v.Core().holder(), v.CurrentFileName());
        ASSERT_EQ(results->topLevelItemCount(), int(truth.rows.size())) << shown.toStdString();
        for (int r = 0; r < int(truth.rows.size()); ++r) {
            for (int c = 0; c < int(truth.rows[size_t(r)].size()); ++c) {
                const Cell& cell = truth.rows[size_t(r)][size_t(c)];
                EXPECT_EQ(results->topLevelItem(r)->text(c), cell.stringId != 0 ? LoadStringRes(cell.stringId) : cell.text);
            }
        }
        // For the information category the name row must show the new file, not the previous one.
        if (category == 3) {
            EXPECT_EQ(results->topLevelItem(2)->text(1), shown);
        }
    }

    // With no file shown only the titles remain.
    QTemporaryDir empty;
    f.ShowFolder(empty.path());
    for (const Case& c : cases) {
        // Sets the current item and calls the handler directly, because with no file there may be
        // nothing to click.
        categories->setCurrentItem(categories->topLevelItem(c.category));
        v.OnCategoryClick();
        EXPECT_EQ(headerTitles(results), c.titles);
        EXPECT_EQ(results->topLevelItemCount(), 0);
    }
}

TEST(ImageView, RenameRefusesBadNamesAndFollowsAGoodOne)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    CopyFixture(folder, QStringLiteral("walk/a.VNI"));
    // This name carries an inner dot, so the existing-name refusal is tested on a name with two
    // suffixes.
    CopyFixture(folder, QStringLiteral("big.vni"), QStringLiteral("c.vnv.VNI"));
    f.ShowFolder(folder.path());
    QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(v.Grid().Thumbs().size(), 2u);
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));

    // The right button picks the file the menu's rename works on.
    QTest::mouseClick(&v, Qt::RightButton, {}, v.Grid().ThumbCellRect(0).center());
    ASSERT_EQ(v.Grid().ThumbMenuItem(), 0);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // The bytes of both files are kept so that after the refusals the files can be shown
    // untouched.
    const QByteArray aBytes = ReadAll(folder.filePath(QStringLiteral("a.VNI")));
    const QByteArray cBytes = ReadAll(folder.filePath(QStringLiteral("c.vnv.VNI")));
    // Each refused name says why, and the dialog is asked again; the file
    // and the grid stay as they were.
    const struct {
        const char* name;
        int reason;
    } refused[] = {
        {"../x.VNI", res::IDS_RENAME_INVALID_NAME}, {"a/b", res::IDS_RENAME_INVALID_NAME},
        {"", res::IDS_RENAME_INVALID_NAME},         {".", res::IDS_RENAME_INVALID_NAME},
        {"..", res::IDS_RENAME_INVALID_NAME},       {"c.vnv.VNI", res::IDS_RENAME_NAME_EXISTS},
    };
    QStringList reasons;
    // Replaces the dialog with a hook that gets the old name and a tryName callback. tryName
    // returns a refusal text, or an empty one when the name is taken; the hook's false means
    // cancelled.
    v.Grid().askNewName = [&](const QString& old, const ThumbnailGrid::TryName& tryName) {
        EXPECT_EQ(old, QStringLiteral("a.VNI"));
        for (const auto& r : refused) {
            reasons << tryName(QString::fromUtf8(r.name));
            EXPECT_EQ(v.Grid().Thumbs()[0].name, QStringLiteral("a.VNI"));
        }
        return false; // cancelled
    };
    v.Grid().OnRename();
    ASSERT_EQ(reasons.size(), int(std::size(refused)));
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].name);
        // Only the name-exists message takes the name as an argument; the invalid-name message is
        // used as loaded.
        const QString expected = refused[i].reason == res::IDS_RENAME_NAME_EXISTS
                                     ? LoadStringRes(refused[i].reason).arg(QString::fromUtf8(refused[i].name))
                                     : LoadStringRes(refused[i].reason);
        EXPECT_EQ(reasons[int(i)], expected);
    }
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("a.VNI"))), aBytes);
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("c.vnv.VNI"))), cBytes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    // "../x.VNI" must not have created a file in the temporary folder's parent.
    EXPECT_FALSE(QFile::exists(QFileInfo(folder.path()).dir().filePath(QStringLiteral("x.VNI"))));

    // The real dialog: a refused name keeps it open with a message, a good
    // one closes it.
    v.Grid().askNewName = nullptr;
    {
        CRenameDlg dlg(f.app->GetTheme(), &v);
        // The stub refuses only "c.vnv.VNI", with the name-exists reason, and accepts any other
        // name.
        dlg.tryName = [&](const QString& name) {
            return name == QStringLiteral("c.vnv.VNI") ? ThumbnailGrid::RenameRefusal(RenameOutcome::NameExists, name)
                                                      : QString();
        };
        dlg.show();
        dlg.Edit()->setText(QStringLiteral("c.vnv.VNI"));
        // The sandbox keeps each message box shown, so exactly one new message is expected for the
        // refused name.
        const size_t before = f.box.messages.size();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(f.box.messages.size(), before + 1);
        EXPECT_TRUE(f.box.messages.back().text.contains(QStringLiteral("c.vnv.VNI")));
        dlg.Edit()->setText(QStringLiteral("free.VNI"));
        dlg.accept();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.m_strNewName, QStringLiteral("free.VNI"));
    }

    // The hook accepts b.VNI when tryName returns no refusal.
    v.Grid().askNewName = [](const QString&, const ThumbnailGrid::TryName& tryName) {
        return tryName(QStringLiteral("b.VNI")).isEmpty();
    };
    v.Grid().OnRename();
    // After a good rename the cell, the file on disk (same bytes), and the view's current file all
    // carry the new name, and the cell stays Ready.
    EXPECT_EQ(v.Grid().Thumbs()[0].name, QStringLiteral("b.VNI"));
    EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("b.VNI"))), aBytes);
    EXPECT_EQ(v.CurrentFileName(), QDir(folder.path()).filePath(QStringLiteral("b.VNI")));
    EXPECT_EQ(v.Grid().Thumbs()[0].state, ThumbnailGrid::GridThumb::Ready);
    // Opening it from the grid shows the renamed file.
    QTest::mouseDClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(0).center());
    f.Settle(); // the cell's file is opened off the window's thread
    EXPECT_EQ(QFileInfo(v.CurrentFileName()).fileName(), QStringLiteral("b.VNI"));
    EXPECT_FALSE(v.Core().picture().isNull());
}

TEST(ImageView, TheVoiceNoteIsExtractedFreshAndPlayed)
{
    // Declared before the fixture and so destroyed after it, the recording player keeps each
    // play's path and bytes.
    platform::RecordingVoicePlayer player;
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    // The file with the note is copied as a.vni so it sorts first and is shown when the folder
    // opens.
    CopyFixture(folder, QStringLiteral("records.vni"), QStringLiteral("b.vni"));
    CopyFixture(folder, QStringLiteral("sound.vni"), QStringLiteral("a.vni"));
    f.ShowFolder(folder.path());
    ASSERT_TRUE(v.HasSoundNote());
    ASSERT_TRUE(f.frame->QueryCommand(res::ID_PLAY_SOUND).IsEnabled());
    f.Run(res::ID_PLAY_SOUND); // posted by the frame
    // The frame posts the play, so one more round of events runs it.
    QApplication::processEvents();
    ASSERT_EQ(player.played.size(), 1u);
    QTemporaryDir out;
    // The note's bytes are written to a file for the Python check to read as WAV.
    const QString wav = out.filePath(QStringLiteral("note.wav"));
    {
        QFile w(wav);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(player.played[0].bytes);
    }
    EXPECT_EQ(RunExtractCheck({QStringLiteral("wav"), wav}), 0) << "Python's wave reads the note";
    // Each play extracts anew.
    EXPECT_EQ(PlayVoice(v), 1);
    ASSERT_EQ(player.played.size(), 2u);
    // Each play extracts to a new path, yet the bytes stay the same.
    EXPECT_NE(player.played[1].path, player.played[0].path);
    EXPECT_EQ(player.played[1].bytes, player.played[0].bytes);

    // A file without a note plays nothing, not the note before.
    f.Run(res::ID_NEXT);
    EXPECT_FALSE(v.HasSoundNote());
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_PLAY_SOUND).IsEnabled());
    // PlayVoice returns 0 for a file without a note, and the player is not called again.
    EXPECT_EQ(PlayVoice(v), 0);
    EXPECT_EQ(player.played.size(), 2u);
}

// Without a sound output the note plays unheard: the status bar says so.
TEST(ImageView, ANoteWithoutSoundOutputIsSaidInTheStatusBar)
{
    platform::RecordingVoicePlayer player;
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    QTemporaryDir folder;
    CopyFixture(folder, QStringLiteral("sound.vni"), QStringLiteral("a.vni"));
    f.ShowFolder(folder.path());
    CColorStatusBar* bar = f.frame->StatusBarCtrl();
    ASSERT_NE(bar, nullptr);
    const QString noOutput = LoadStringRes(res::IDS_NO_SOUND_OUTPUT);
    ASSERT_FALSE(noOutput.isEmpty());
    EXPECT_EQ(PlayVoice(*f.view), 1);
    EXPECT_NE(bar->GetPaneText(0), noOutput);
    // With output turned off, the play is still recorded (two in all), and the status bar's first
    // pane shows the no-output text.
    player.hasOutput = false;
    f.Run(res::ID_PLAY_SOUND);
    QApplication::processEvents();
    EXPECT_EQ(player.played.size(), 2u);
    EXPECT_EQ(bar->GetPaneText(0), noOutput);
}

namespace {

// A colour counts as blue when red and green are under 40 and blue is over 200; as dark when all
// three channels are under 90.
bool isBlue(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) > 200; }
bool isDark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

// Clips the rectangle to the image first, so an area reaching past the edge counts only its pixels
// inside, and one wholly outside gives 0.
int countIn(const QImage& image, const QRect& r, bool (*test)(QRgb))
{
    int n = 0;
    const QRect inside = r.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// A long name, Chinese ones too, is cut to its cell; the selected cell's
// frame leaves the name readable.
TEST(ImageView, GridNamesFitTheirCellsAndTheFrameLeavesThemVisible)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    const QString longName = QString::fromUtf8("热像仪现场检测记录第一组第二号图像.VNI");
    CopyFixture(folder, QStringLiteral("walk/a.VNI"), QStringLiteral("a.VNI"));
    CopyFixture(folder, QStringLiteral("walk/a.VNI"), longName);
    f.ShowFolder(folder.path());
    QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(v.Grid().Thumbs().size(), 2u);
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    // The long name sorts after a.VNI, so it is cell 1.
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(1).center());
    ASSERT_EQ(v.Grid().SelectedThumb(), 1);
    // Converting to RGB32 gives every pixel read an opaque 32-bit value, independent of the grab's
    // format.
    const QImage shot = Grab(v).convertToFormat(QImage::Format_RGB32);
    SaveShot(shot, QStringLiteral("image-grid-long-names"));

    const QRect cell = v.Grid().ThumbCellRect(1);
    const QRect name = v.Grid().ThumbNameQRect(1);
    ASSERT_EQ(v.Grid().Thumbs()[1].name, longName);
    // The label holds the elided text actually drawn; it keeps the name's first three characters.
    const QString shown = v.Grid().Thumbs()[1].label.text();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("热像仪"))) << shown.toStdString();
    EXPECT_LE(v.Grid().Thumbs()[1].label.size().width(), name.width()) << shown.toStdString();
    EXPECT_TRUE(cell.contains(name));
    // The name is drawn, and nothing blue lies on it.
    EXPECT_GT(countIn(shot, name, isDark), 20);
    EXPECT_EQ(countIn(shot, name, isBlue), 0);
    // The frame runs along the cell's edge.
    EXPECT_GT(countIn(shot, QRect(cell.left(), cell.top(), cell.width(), 2), isBlue), cell.width());
    // Nothing of the long name reaches the cell before it, right of that
    // cell's own short name (under its picture, whose last row the band's
    // first row meets).
    const QRect before = v.Grid().ThumbCellRect(0);
    ASSERT_EQ(before.top(), cell.top());
    // The probe runs from 20 pixels inside the previous cell's right edge up to this cell's left
    // edge, skipping the band's first row. With before.right() 199 and cell.left() 210 it covers x
    // 179 to 209.
    EXPECT_EQ(countIn(shot, QRect(before.right() - 20, name.top() + 1, cell.left() - before.right() + 20, name.height() - 1), isDark), 0);
}

// In a 640 x 480 window the level slider stays clear of the two lists,
// and the category list has no horizontal scroll bar.
TEST(ImageView, ASmallWindowKeepsTheSliderOffTheLists)
{
    ViewFixture f(640, 480);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    f.ShowFolder(FixturePath(QStringLiteral("walk")));
    // A longer settle lets the small window's layout finish before the slider is checked.
    f.Settle(100);
    ASSERT_FALSE(v.LevelSlider()->isHidden());
    (void)Grab(v); // the controls are placed at a paint
    const QRect slider = v.LevelSlider()->geometry();
    for (QWidget* list : {static_cast<QWidget*>(v.CategoryList()), static_cast<QWidget*>(v.ResultList())}) {
        // The list as placed: its skin frame when it has one.
        const QWidget* placed = list->parentWidget() == &v ? list : list->parentWidget();
        const QRect r = placed->geometry();
        EXPECT_FALSE(slider.intersects(r)) << "slider " << slider.y() << "+" << slider.height() << ", list " << r.y();
        EXPECT_GT(r.height(), 20);
    }
    // A maximum of 0 means the category list has nothing to scroll sideways.
    EXPECT_EQ(v.CategoryList()->horizontalScrollBar()->maximum(), 0);
    SaveShot(Grab(*f.frame), QStringLiteral("image-640x480"));
}

// A level change repaints the scale under the picture too, which in a low
// window reaches below the top 60 % of the view.
TEST(ImageView, ALevelChangeRepaintsTheScaleUnderThePicture)
{
    ViewFixture f(640, 400);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    f.ShowFolder(FixturePath(QStringLiteral("walk")));
    (void)Grab(v);
    const std::optional<Rect> p = v.PictureRectangle();
    ASSERT_TRUE(p.has_value());
    // The tick labels' band ends 43 pixels under the picture.
    const QPoint scaleLabel(p->left + 20, p->bottom + 42);
    // The probe must lie below 60 % of the view's height, so a repaint limited to the upper part
    // would miss it.
    ASSERT_GT(scaleLabel.y(), int(v.height() * 0.6));
    // The spy starts after the grab, so it records only the paints that follow the level change.
    PaintRegionSpy spy(&v);
    v.OnLevelSpan(1, v.Core().levelLow() + 1.0f);
    f.Settle();
    EXPECT_TRUE(spy.region.contains(scaleLabel));
}
