// Every command the program carries out can be reached by the user: each
// object's commands stand in its own context menu (or on a shown toolbar),
// and every command the report's view, its document, the frames and the
// application handle is in a menu, a context menu, a shown toolbar or a key.
#include "answer_when_shown.h"
#include "every_object_report.h"

#include "frame_resources.h"
#include "resource_ids.h"

#include "content/draw_table.h"
#include "content/text_edit_view.h"
#include "document/draw_tool.h"
#include "skin/skin_resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

void CollectMenuIds(const std::vector<MenuItem>& items, std::set<int>& ids)
{
    for (const MenuItem& item : items) {
        if (item.id > 0)
            ids.insert(item.id);
        CollectMenuIds(item.items, ids);
    }
}

std::vector<int> MenuIds(const QMenu& menu)
{
    std::vector<int> ids;
    for (QAction* a : menu.actions()) {
        if (!a->isSeparator() && a->menu() == nullptr)
            ids.push_back(a->data().toInt());
    }
    return ids;
}

// True when wanted appears in ids in the same order (other ids between).
bool InOrder(const std::vector<int>& ids, const std::vector<int>& wanted)
{
    auto at = ids.begin();
    for (int id : wanted) {
        at = std::find(at, ids.end(), id);
        if (at == ids.end())
            return false;
        ++at;
    }
    return true;
}

// The toolbars the main frame shows.
constexpr int kShownBars[] = {res::IDR_STANDARD_BAR, res::IDR_MEASURE_BAR, res::IDR_OBJECT_BAR, res::IDR_ADJUST_BAR,
                              res::IDR_PAGE_BAR,     res::IDR_PLAY_BAR,    res::IDR_FORMAT_BAR};

std::set<int> ToolbarIds()
{
    std::set<int> ids;
    for (int bar : kShownBars) {
        const skin::ToolBarResource* resource = skin::FindToolBar(bar);
        EXPECT_NE(resource, nullptr) << bar;
        if (resource == nullptr)
            continue;
        for (int id : resource->commands) {
            if (id > 0)
                ids.insert(id);
        }
    }
    return ids;
}

struct ObjectCommands {
    const char* className;
    std::vector<int> commands; // in the order of the object's command table
};

// The commands each object carries out from its context menu.
const ObjectCommands kObjectCommands[] = {
    {"CDrawIR",
     {32840, 32841, 32847, 32798, 32799, 32848, 32850, 32852, 32856, 32857, 32858, 32859, 32860, 32861, 32862, 32863,
      32866, 32838, 32839, 34037, 34038}},
    {"CDrawTable", {32964, 32978, 32977}},
    {"CDrawProfile", {32969}},
    {"CDrawHistogram", {32970}},
    {"CDrawTimeProfile", {32983, 32984}},
    {"CDrawPhoto", {32971, 34055}},
    {"CDrawLogo", {32971, 34055}},
    {"CDraw3DMap", {34021}},
};

} // namespace

TEST(CommandReach, EachObjectsCommandsAreInItsOwnContextMenu)
{
    ViewFixture f;
    QTemporaryDir dir;
    const EveryObjectReport report(f, dir);
    CDI_RptView* view = f.View();
    CDI_RptDoc* doc = f.Doc();
    std::set<std::string> seen;
    for (CDrawObj* obj : std::vector<CDrawObj*>(doc->GetObjects())) {
        // The most derived class listed (a logo is also a photo).
        const ObjectCommands* expected = nullptr;
        for (const ObjectCommands& entry : kObjectCommands) {
            if (IsKindOfName(obj, entry.className))
                expected = &entry;
        }
        if (expected == nullptr)
            continue;
        doc->SetCurPage(int(obj->page));
        view->ClearSelection();
        const DocRect r = obj->position.Normalized();
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_EQ(doc->ObjectAt(centre), obj) << expected->className;
        std::unique_ptr<QMenu> menu(view->BuildContextMenu(f.Client(centre)));
        ASSERT_NE(menu, nullptr) << expected->className;
        EXPECT_TRUE(InOrder(MenuIds(*menu), expected->commands)) << expected->className;
        // Each is enabled with the object alone selected (and a picture).
        if (std::string(expected->className) == "CDrawIR") {
            for (int id : {32848, 32856, 32858, 32862})
                EXPECT_TRUE(f.Frame()->GetCommandAction(id)->isEnabled()) << id;
        }
        seen.insert(expected->className);
    }
    for (const ObjectCommands& entry : kObjectCommands)
        EXPECT_TRUE(seen.count(entry.className)) << entry.className << " is not in the report";
}

TEST(CommandReach, EveryHandledCommandIsInAMenuAToolbarOrAKey)
{
    ViewFixture f;
    CMainFrame* frame = f.Frame();
    ASSERT_NE(frame->MDIGetActive(), nullptr);

    std::set<int> reachable = ToolbarIds();
    for (int menu : {res::IDR_MAINFRAME, res::IDR_REPORTTYPE, res::IDR_CONTEXT_MENU, res::IDR_LINE_WIDTH_MENU,
                     res::IDR_ARROW_MENU})
        CollectMenuIds(MenuResource(menu), reachable);
    // The File menu's recent files follow its first entry.
    for (int id = res::ID_FILE_MRU_FILE1; id <= res::ID_FILE_MRU_FILE4; ++id)
        reachable.insert(id);
    // Escape in the view cancels what the mouse is doing.
    reachable.insert(32768);
    // Handled but doing nothing: a command that nothing needs to reach.
    const std::set<int> inert = {32809};

    std::vector<int> unreachable;
    for (int id = 1; id <= 0xFFFF; ++id) {
        if (!frame->RouteCmdMsg(id, CCmdTarget::CmdMode::Probe, nullptr))
            continue;
        if (!reachable.count(id) && !inert.count(id))
            unreachable.push_back(id);
    }
    EXPECT_TRUE(unreachable.empty()) << ::testing::PrintToString(unreachable);
}

// A cell being edited offers the table's row and column commands: on the
// right button and on the menu key alike.
TEST(CommandReach, AnEditedCellShowsTheCellMenu)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    const CDrawTable* table = EditTableCell(f, DocRect(600, -2400, 3600, -400), QPoint(1350, -900));
    CTextEditView* editor = f.View()->TextEditView();
    ASSERT_NE(table->GetActiveCell(), nullptr);
    ASSERT_TRUE(editor->IsVisible());

    std::unique_ptr<QMenu> menu(editor->MakeContextMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(InOrder(MenuIds(*menu), {res::ID_EDIT_CUT, res::ID_EDIT_COPY, res::ID_EDIT_PASTE, 32964, 32978, 32977}))
        << ::testing::PrintToString(MenuIds(*menu));

    // Shift+F10 and the menu key: the same menu, shown at the caret.
    for (const QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        std::vector<int> shown;
        const suite::test::AnswerWhenShown<QMenu> answer([&shown](QMenu& popup) {
            shown = MenuIds(popup);
            popup.close();
        });
        QTest::keyClick(editor, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(answer.answered()) << key.key();
        EXPECT_EQ(shown, MenuIds(*menu)) << key.key();
    }
}
