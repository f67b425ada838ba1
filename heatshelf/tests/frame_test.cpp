// The main frame against a fake image view: the command table, the folder
// pane, the caption buttons, the skin bars' scrolling.
#include "app_test_support.h"

#include "current_folder.h"
#include "left_view.h"
#include "resource_ids.h"

#include "skin/command_icons.h"
#include "skin/icon_menu.h"
#include "skin/my_splitter.h"
#include "skin/scroll_codes.h"
#include "skin/skin_scroll_bar.h"
#include "skin/tool_bar_ex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

using namespace heatshelf;

namespace {

// Starts the application in a sandbox with a fake image view, so that each test can set the view's
// state fields directly and read back what the frame told it in its log. The frame is sized and
// shown so that layout and painting really happen.
struct FrameFixture {
    FrameFixture()
    {
        heatshelf::StartupOptions options = box.Options();
        // The lambda keeps the widget it creates in view. If Start never calls makeView, view
        // stays null.
        options.makeView = [this](QWidget* parent) { return view = new FakeImageView(parent); };
        // Start returns null when startup fails. frame then stays null, and every test checks it
        // with ASSERT_NE before using it.
        app = box.Start(options);
        frame = app ? app->MainFrame() : nullptr;
        if (frame != nullptr) {
            // A fixed size that the caption button and pane geometry checks are computed from.
            // processEvents lets showing and the first layout settle before any test reads them.
            frame->resize(900, 600);
            frame->show();
            QApplication::processEvents();
        }
    }
    // Declared first, so it is destroyed last, after app: the sandbox outlives the application
    // started in it.
    StartupSandbox box;
    // Only a pointer to the view that Start built through makeView; the fixture never deletes it.
    FakeImageView* view = nullptr;
    std::unique_ptr<CHeatshelfApp> app;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST(MainFrame, CommandTableEnablesAndMarksByTheViewState)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    FakeImageView& v = *f.view;
    struct Row {
        const char* what;
        std::function<void(FakeImageView&)> set;
        int id;
        bool enabled;
        bool radio;
    };
    // none keeps the reset state (single mode, no file, marks on). middle gives a file that is
    // neither the first nor the last.
    const auto none = [](FakeImageView&) {};
    const auto middle = [](FakeImageView& w) { w.noFile = false; w.first = false; w.last = false; w.file = "a.vni"; };
    // Each row's setter runs after the reset in the loop, so rows never see each other's fields.
    // For example, "previous, first" applies middle and then sets first, which disables
    // ID_PREVIOUS. The radio column is compared with IsChecked.
    const Row rows[] = {
        {"grid, single mode", none, res::ID_THUMBNAILS, true, false},
        {"grid, grid mode", [](FakeImageView& w) { w.bits = 2; }, res::ID_THUMBNAILS, true, true},
        {"single, single mode", none, res::ID_SINGLE, true, true},
        {"single, grid mode", [](FakeImageView& w) { w.bits = 2; }, res::ID_SINGLE, true, false},
        {"previous, no file", none, res::ID_PREVIOUS, false, false},
        {"previous, middle", middle, res::ID_PREVIOUS, true, false},
        {"previous, first", [&](FakeImageView& w) { middle(w); w.first = true; }, res::ID_PREVIOUS, false, false},
        {"next, middle", middle, res::ID_NEXT, true, false},
        {"next, last", [&](FakeImageView& w) { middle(w); w.last = true; }, res::ID_NEXT, false, false},
        {"next, no file", none, res::ID_NEXT, false, false},
        {"1008, file", middle, res::ID_UNUSED_1008, false, false},
        {"1008, none", none, res::ID_UNUSED_1008, false, false},
        {"again, no file", none, res::ID_SHOW_AGAIN, false, false},
        {"again, file", middle, res::ID_SHOW_AGAIN, true, false},
        {"invert, no file", none, res::ID_INVERT, false, false},
        {"invert, file, on", [&](FakeImageView& w) { middle(w); w.invert = true; }, res::ID_INVERT, true, true},
        {"sound, none", middle, res::ID_PLAY_SOUND, false, false},
        {"sound, note", [&](FakeImageView& w) { middle(w); w.sound = true; w.soundButton = true; }, res::ID_PLAY_SOUND,
         true, true},
        {"sound, note, grid", [&](FakeImageView& w) { middle(w); w.sound = true; w.bits = 2; }, res::ID_PLAY_SOUND,
         false, false},
        {"sound, note, no name", [](FakeImageView& w) { w.noFile = false; w.sound = true; }, res::ID_PLAY_SOUND, false,
         false},
        {"marks on", none, res::ID_MEASURE_OBJECTS, true, true},
        {"marks off", [](FakeImageView& w) { w.marks = false; }, res::ID_MEASURE_OBJECTS, true, false},
        {"marks off, no file", [](FakeImageView& w) { w.marks = false; w.noFile = true; }, res::ID_MEASURE_OBJECTS,
         true, false},
    };
    for (const Row& r : rows) {
        // Resets every field any row touches: bits 1 (single mode), no file name, noFile true, all
        // flags false, marks on. A row that sets only one field is judged against these defaults.
        v.bits = 1; v.file.clear(); v.noFile = true; v.first = v.last = v.invert = v.sound = v.soundButton = false;
        v.marks = true;
        r.set(v);
        // The enable and check state the frame computes for this id from the fake view's fields.
        const CCmdUI ui = f.frame->QueryCommand(r.id);
        EXPECT_EQ(ui.IsEnabled(), r.enabled) << r.what;
        EXPECT_EQ(ui.IsChecked(), r.radio) << r.what;
    }
    // Display bits 0 become 1 at the first update.
    v.bits = 0;
    // Querying ID_NEXT is enough to run that first update, so bits changes as a side effect of a
    // query alone.
    f.frame->QueryCommand(res::ID_NEXT);
    EXPECT_EQ(v.bits, 1);
    // The palette selector has no handler here: disabled.
    EXPECT_FALSE(f.frame->QueryCommand(res::ID_PALETTE_SELECT).IsEnabled());
}

TEST(MainFrame, TheFolderSelectedAtStartIsTheOneShown)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    CShellTreeCtrl* tree = f.frame->GetLeftView()->Tree();
    // The folder path of the tree's current item; an empty path would mean startup selected
    // nothing.
    const QString selected = tree->PathOf(tree->currentIndex());
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(CurrentFolder(), selected);
    // The view was told to show that folder's first file, forced, once.
    const QString first = QStringLiteral("step %1 1").arg(res::kStepFirst);
    EXPECT_EQ(std::count(f.view->log.begin(), f.view->log.end(), first), 1);
}

TEST(MainFrame, CommandsTellTheView)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    FakeImageView& v = *f.view;
    // Drops the startup entries so only the commands below are compared.
    v.log.clear();
    v.file = QStringLiteral("a.vni");
    f.frame->RunCommand(res::ID_THUMBNAILS);
    EXPECT_EQ(v.bits, 2);
    EXPECT_TRUE(v.file.isEmpty());
    f.frame->RunCommand(res::ID_SINGLE);
    EXPECT_EQ(v.bits, 1);
    f.frame->RunCommand(res::ID_PREVIOUS);
    f.frame->RunCommand(res::ID_NEXT);
    f.frame->RunCommand(res::ID_SHOW_AGAIN);
    f.frame->RunCommand(res::ID_UNUSED_1008);
    f.frame->RunCommand(res::ID_INVERT);
    EXPECT_TRUE(v.invert);
    f.frame->RunCommand(res::ID_MEASURE_OBJECTS);
    EXPECT_FALSE(v.marks);
    f.frame->RunCommand(res::ID_PLAY_SOUND);
    // ID_INVERT and ID_MEASURE_OBJECTS only change fields and add no entry, and the play request
    // is not yet here. The six entries come from the mode and stepping commands, in the order they
    // ran.
    const std::vector<QString> sent = {"step 3 0", "step 3 0", "step 1 0", "step 2 0", "step 3 0", "step 3 0"};
    EXPECT_EQ(v.log, sent); // the voice note is posted, not sent
    QApplication::processEvents();
    // Once events run, the posted voice note reaches the view and is the newest log entry.
    EXPECT_EQ(v.log.back(), QStringLiteral("play"));

    // The toolbar's buttons run the same commands.
    v.log.clear();
    // Gives the view a file that is not the last, so ID_NEXT is enabled. UpdateCommandUI then
    // passes that state to the toolbar buttons; a disabled Qt button would swallow the click.
    v.noFile = false;
    v.last = false;
    v.file = QStringLiteral("a.vni");
    f.frame->UpdateCommandUI();
    QToolButton* next = f.frame->ToolBar()->GetButton(res::ID_NEXT);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QToolButton* grid = f.frame->ToolBar()->GetButton(res::ID_THUMBNAILS);
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton);
    // The parentheses keep the vector's comma out of the macro arguments. Next logs kind 2, and
    // the grid logs kind 3.
    EXPECT_EQ(v.log, (std::vector<QString>{"step 2 0", "step 3 0"}));
    EXPECT_EQ(v.bits, 2);
}

// The folder pane starts 180 wide and keeps its width, also one the user
// dragged it to, through hide and show.
TEST(MainFrame, FolderPaneKeepsItsWidthThroughHideAndShow)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    EXPECT_EQ(f.frame->FolderPaneWidth(), 180);
    EXPECT_TRUE(f.frame->QueryCommand(res::ID_FOLDER_PANE).IsChecked());
    // The first pass keeps the default width, so no drag is needed. The second drags to 230 and
    // checks that the dragged width, not 180, comes back after hide and show.
    for (const int width : {180, 230}) {
        SCOPED_TRACE(width);
        if (width != f.frame->FolderPaneWidth()) {
            // Keeps the splitter's total. With panes 180 and R, it asks for 230 and R - 50, so the
            // splitter applies the width unchanged instead of rescaling.
            const int total = f.frame->FolderPaneWidth() + f.frame->Splitter()->sizes().value(1);
            f.frame->Splitter()->setSizes({width, total - width});
            ASSERT_EQ(f.frame->FolderPaneWidth(), width);
        }
        // The first toggle hides the pane (width 0, unchecked); the second must restore the width
        // it had before hiding.
        f.frame->RunCommand(res::ID_FOLDER_PANE);
        EXPECT_EQ(f.frame->FolderPaneWidth(), 0);
        EXPECT_FALSE(f.frame->QueryCommand(res::ID_FOLDER_PANE).IsChecked());
        f.frame->RunCommand(res::ID_FOLDER_PANE);
        EXPECT_EQ(f.frame->FolderPaneWidth(), width);
        EXPECT_TRUE(f.frame->QueryCommand(res::ID_FOLDER_PANE).IsChecked());
    }

    // The bar between the panes is a split box in the base shade: white
    // along its top and left, black along its bottom and right.
    QSplitterHandle* handle = f.frame->Splitter()->handle(1);
    ASSERT_NE(handle, nullptr);
    // The box needs a column between its white left edge and black right edge, where the base
    // shade shows.
    ASSERT_GE(handle->width(), 3);
    // grab paints only the handle, so these pixels are the split box's own drawing at handle
    // coordinates.
    const QImage box = handle->grab().toImage();
    const int w = box.width(), h = box.height();
    EXPECT_EQ(PixelAt(box, 0, h / 2), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(box, w / 2, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(box, w - 1, h / 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(box, w / 2, h - 1), RGB(0, 0, 0));
    if (w >= 3) {
        EXPECT_EQ(PixelAt(box, 1, h / 2), f.app->GetTheme().SkinBase());
    }
}

TEST(MainFrame, PanesFillTheClientWhenTheToolbarOrStatusBarIsHiddenOrShown)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    QWidget* client = f.frame->centralWidget();
    ASSERT_NE(client, nullptr);
    // Each bar is hidden and then shown again, so both directions are checked for both bars.
    for (int command : {res::ID_VIEW_TOOLBAR, res::ID_VIEW_STATUS_BAR, res::ID_VIEW_TOOLBAR, res::ID_VIEW_STATUS_BAR}) {
        const int before = client->height();
        f.frame->RunCommand(command);
        QApplication::processEvents();
        // The client height must change each time, which proves the bar really went or came back.
        ASSERT_NE(client->height(), before) << command;
        // The splitter's bottom edge meets the client's, so the panes take up the space that was
        // freed or lost.
        EXPECT_EQ(f.frame->Splitter()->geometry().bottom(), client->rect().bottom()) << command;
    }
}

TEST(MainFrame, CaptionButtonsRunOnlyWhenReleasedOverThePressedOne)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    const skin::CaptionButtons& b = f.frame->CaptionButtons();
    // Buttons sit right-aligned within width - 4 on the caption's bottom, 25 high; close is 24
    // wide, max and min 23. At width 900, w is 896: close spans x 872..895, max 849..871, min
    // 826..848.
    const int w = f.frame->width() - 4, h = f.frame->CaptionHeight();
    EXPECT_EQ(b.Rect(skin::kCloseButton), QRect(w - 24, h - 25, 24, 25));
    EXPECT_EQ(b.Rect(skin::kMaxButton), QRect(w - 47, h - 25, 23, 25));
    EXPECT_EQ(b.Rect(skin::kMinButton), QRect(w - 70, h - 25, 23, 25));
    // Press on minimise, release on close: nothing runs, flags cleared.
    const QPoint min = b.Rect(skin::kMinButton).center(), close = b.Rect(skin::kCloseButton).center();
    QTest::mousePress(f.frame, Qt::LeftButton, {}, min);
    // The press records which button is under it; nothing runs yet.
    EXPECT_EQ(b.Pressed(), skin::kMinButton);
    QTest::mouseRelease(f.frame, Qt::LeftButton, {}, close);
    // Releasing over another button clears the record and runs neither, so sliding off a button
    // cancels it.
    EXPECT_EQ(b.Pressed(), skin::kNoButton);
    EXPECT_TRUE(f.frame->isVisible());
    EXPECT_FALSE(f.frame->isMinimized());
    // Press and release on maximise: maximised, then restored.
    const QPoint max = b.Rect(skin::kMaxButton).center();
    QTest::mouseClick(f.frame, Qt::LeftButton, {}, max);
    EXPECT_TRUE(f.frame->isMaximized());
    // Lets the maximised geometry settle: the buttons move with the new width, so their rectangle
    // is read again below.
    QApplication::processEvents();
    QTest::mouseClick(f.frame, Qt::LeftButton, {}, f.frame->CaptionButtons().Rect(skin::kMaxButton).center());
    EXPECT_FALSE(f.frame->isMaximized());
    // Close: the window goes.
    QApplication::processEvents();
    QTest::mouseClick(f.frame, Qt::LeftButton, {}, f.frame->CaptionButtons().Rect(skin::kCloseButton).center());
    EXPECT_FALSE(f.frame->isVisible());
}

TEST(MainFrame, LineAndPageScrollsRepaintTheViewAThumbTrackDoesNot)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    FakeImageView& v = *f.view;
    // Index 1 is the bar OnVScroll drives. Index 0 is the other skin bar, and index 2 gives null.
    CSkinScrollBar* bar = f.frame->GetSkinScrollBar(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(f.frame->GetSkinScrollBar(0)->objectName(), QStringLiteral("59904"));
    EXPECT_EQ(f.frame->GetSkinScrollBar(2), nullptr);
    // The view reaches the same bar object through GetScrollBarCtrl, so frame and view move one
    // shared position.
    EXPECT_EQ(v.GetScrollBarCtrl(1), bar);
    v.bits = 2;
    bar->setEnabled(true);
    bar->SetScrollInfo(0, 99, 10, 0);
    struct Step {
        int code;
        int position;
        int expected;
        bool repaint;
    };
    // With the bar set as above, positions run from 0 to 90. A line moves 1 and a page 10, both
    // clamped: 0 to 1, +10 = 11, -1 = 10, -10 = 0, and a line up stays at 0; from 85, a page down
    // stops at 90. A thumb track jumps to its position, and end-scroll keeps it; neither repaints.
    const Step steps[] = {
        {SB_LINEDOWN, 0, 1, true},  {SB_PAGEDOWN, 0, 11, true}, {SB_LINEUP, 0, 10, true},
        {SB_PAGEUP, 0, 0, true},    {SB_LINEUP, 0, 0, true},    {SB_THUMBTRACK, 50, 50, false},
        {SB_PAGEDOWN, 0, 60, true},       {SB_THUMBTRACK, 85, 85, false},   {SB_PAGEDOWN, 0, 90, true},
        {SB_LINEDOWN, 0, 90, true},       {SB_ENDSCROLL, 0, 90, false},
    };
    for (const Step& s : steps) {
        // Drains the previous step's events before the counters are reset.
        QApplication::processEvents();
        v.paints = 0;
        v.log.clear();
        f.frame->OnVScroll(s.code, s.position);
        // Each scroll is first passed on to the view, with its code and position.
        EXPECT_EQ(v.log.front(), QStringLiteral("scroll v %1 %2").arg(s.code).arg(s.position));
        EXPECT_EQ(bar->GetScrollInfo().nPos, s.expected) << s.code;
        // A repaint may come a few turns later on a loaded machine: wait for it,
        // so that it cannot land in the next step, which may expect none.
        if (s.repaint)
            EXPECT_TRUE(QTest::qWaitFor([&v] { return v.paints > 0; }, 10000)) << s.code;
        else {
            QApplication::processEvents();
            EXPECT_EQ(v.paints, 0) << s.code;
        }
    }
    // Single-image mode: the layout disables the bar and resets it.
    v.bits = 1;
    // Laying out in single mode disables both skin bars and resets the vertical one to 0.
    f.frame->RecalcPaneLayout();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->GetScrollInfo().nPos, 0);
    EXPECT_FALSE(f.frame->GetSkinScrollBar(0)->isEnabled());
}

namespace {

// Counts the paint events of every widget, by object name and class.
class PaintCounter : public QObject {
public:
    // Installed on the application object, so it sees the paint events of every widget. The
    // destructor removes it, so later tests are not counted.
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::vector<QString> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(QStringLiteral("%1 %2").arg(watched->metaObject()->className(), watched->objectName()));
        // Returning false lets every event go on to its widget; counting never stops a paint.
        return false;
    }
};

} // namespace

// The frame's half-second timer lays the panes out again while the grid's
// bar shows: with nothing changed, nothing is repainted; a bar out of place
// is put back and repainted.
TEST(MainFrame, AnIdleGridRepaintsNothing)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    FakeImageView& v = *f.view;
    CSkinScrollBar* bar = f.frame->GetSkinScrollBar(1);
    v.bits = 2;
    bar->setEnabled(true);
    bar->SetScrollInfo(0, 99, 10, 0);
    // Lays the grid out and drains events a few times, so paints left over from setup land before
    // counting starts.
    f.frame->RecalcPaneLayout();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QRect placed = bar->QWidget::geometry();
    ASSERT_FALSE(placed.isEmpty());
    {
        // Scoped so this counter is gone before the out-of-place check counts afresh.
        PaintCounter counter;
        v.paints = 0;
        for (int tick = 0; tick < 6; ++tick) {
            // Six half-second ticks, each laying the panes out again; with nothing changed, no
            // widget may get a paint event.
            f.frame->OnTimer();
            QApplication::processEvents();
        }
        EXPECT_EQ(counter.painted, std::vector<QString>());
        EXPECT_EQ(v.paints, 0);
    }
    // Shrinks the bar by 10 pixels at top and bottom; the next tick must put it back and repaint
    // it.
    bar->setGeometry(placed.adjusted(0, 10, 0, -10));
    QApplication::processEvents();
    PaintCounter counter;
    f.frame->OnTimer();
    QApplication::processEvents();
    EXPECT_EQ(bar->QWidget::geometry(), placed);
    EXPECT_NE(std::find(counter.painted.begin(), counter.painted.end(), QStringLiteral("CSkinScrollBar 59905")),
              counter.painted.end());
}

// The toolbar's and the menus' images come from icons (the theme's or our
// own), not from the hand-drawn fallback; the theme items show their colour.
TEST(MainFrame, EveryToolbarAndMenuImageIsAnIcon)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    CToolBarEx* bar = f.frame->ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    std::vector<int> fallBack;
    int buttons = 0;
    // Each action other than a separator is a button whose data holds its command id.
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        const int id = a->data().toInt();
        ++buttons;
        // IconSource::None means the image is the hand-drawn fallback.
        if (skin::CommandIconSource(skin::SkinLook::Browser, id) == skin::IconSource::None)
            fallBack.push_back(id);
    }
    EXPECT_EQ(buttons, 10);
    // Each of the three image lists holds one image per button.
    for (int list = 0; list < 3; ++list)
        EXPECT_EQ(bar->GetImageList(list).GetImageCount(), 10);

    const CIconMenu& icons = f.frame->IconMenu();
    int menuImages = 0;
    // Walks submenus recursively. Separators and items without an image are skipped. Theme items
    // show their colour, so they are checked as non-null but neither counted nor checked against
    // an icon source.
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu() != nullptr) {
                walk(a->menu());
                continue;
            }
            const int id = a->data().toInt();
            const QPixmap* image = a->isSeparator() ? nullptr : icons.GetImage(icons.FindImageIndex(id));
            if (image == nullptr)
                continue;
            EXPECT_FALSE(image->isNull()) << id;
            if (id >= res::ID_THEME_FIRST && id <= res::ID_THEME_LAST)
                continue;
            ++menuImages;
            if (skin::CommandIconSource(skin::SkinLook::Browser, id) == skin::IconSource::None)
                fallBack.push_back(id);
        }
    };
    for (QAction* top : f.frame->menuBar()->actions())
        walk(top->menu());
    EXPECT_EQ(menuImages, 8); // the view menu's commands of the toolbar
    // Reports the id of the first command drawn by the fallback, or 0 if none.
    EXPECT_TRUE(fallBack.empty()) << "first command drawn by the fallback: " << (fallBack.empty() ? 0 : fallBack[0]);
}

// The last toolbar button, the palette, names the view's palette selector,
// which no command of the frame runs: it is disabled, a click on it tells
// the view nothing, and it looks disabled, its glyph far lighter than the
// enabled buttons' (a grayed menu item's image likewise).
TEST(MainFrame, ThePaletteButtonIsDisabledAndLooksIt)
{
    FrameFixture f;
    ASSERT_NE(f.frame, nullptr);
    // Refreshes the command state, so the buttons' enabled flags reflect the frame's queries
    // before the checks.
    f.frame->UpdateCommandUI();
    QApplication::processEvents();
    CToolBarEx* bar = f.frame->ToolBar();
    QToolButton* palette = bar->GetButton(res::ID_PALETTE_SELECT);
    QToolButton* single = bar->GetButton(res::ID_SINGLE);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_TRUE(single->isEnabled());
    // The log size before the click; if it is unchanged afterwards, the view was told nothing.
    const std::size_t told = f.view->log.size();
    QTest::mouseClick(palette, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.view->log.size(), told);

    // The darkest pixel of each button's glyph as the bar paints it.
    const QImage painted = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The minimum gray level over the button's rectangle. geometry is relative to the bar, which
    // is also what grab painted.
    const auto darkest = [&](const QToolButton* b) {
        int dark = 255;
        const QRect r = b->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark = std::min(dark, qGray(painted.pixel(x, y)));
        return dark;
    };
    // The palette's darkest pixel must be at least 60 levels lighter: if the single-image glyph
    // reaches 20, the palette's may go no darker than 80.
    EXPECT_GE(darkest(palette), darkest(single) + 60) << darkest(palette) << " vs " << darkest(single);
    SaveShot(painted, QStringLiteral("toolbar-disabled-palette"));
}
