// CDI_RptView: the tool commands, selection and editing commands, the
// context menu, colour styles, the logo and the in-place editor's
// formatting changes.
#include "rpt_view.h"
#include "platform/regular_file.h"

#include "frame_resources.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "split_frame.h"

#include "content/draw_table.h"
#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "content/draw_time_profile.h"
#include "document/draw_photo.h"
#include "document/draw_rect.h"
#include "platform/dialog_folder.h"
#include "document/draw_tool.h"
#include "document/ir_image_object.h"
#include "document/rpt_doc.h"

#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "skin/clipboard_offer.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"
#include "skin/skin_scroll_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {

// Pairs a menu or toolbar command id with the shape kind its drawing tool makes; SetupCommands
// turns each pair into a command handler and an update handler.
struct ToolCommand {
    int id = 0;
    int kind = 0;
};

// Each entry makes its command call SetTool with the entry's kind, and shows as the checked radio
// item while that kind is the current tool.
constexpr ToolCommand kToolCommands[] = {
    {32770, kShapeSelect},      {32771, kShapeLine},    {32772, kShapeRect},      {32773, kShapeRoundRect},
    {32774, kShapeEllipse},     {32782, kShapePoly},    {32812, kShapeText},      {32815, kShapeIRImage},
    {32816, kShapeField},       {32820, kShapeTable},   {32966, kShapeResultTable}, {32813, kShapeProfile},
    {33086, kShapeHistogram},   {32804, kShapePhoto},   {32972, kShapeLogo},      {34020, kShape3DMap},
    {34007, kShapeTimeProfile}, {34023, kShapeArrow},
};

// Pen widths of the line-width commands 32985 to 32997.
constexpr int kLineWidths[] = {1, 2, 3, 4, 5, 6, 8, 10, 12};

using namespace res;

// The four stacking commands are consecutive ids, so one OnCommandRange and one OnUpdateRange
// cover them; restack sends any id other than the last three to MoveToFront.
constexpr int ID_MOVE_TO_FRONT = 32777;
constexpr int ID_MOVE_TO_BACK = 32778;
constexpr int ID_MOVE_FORWARD = 32779;
constexpr int ID_MOVE_BACKWARD = 32780;
// Six consecutive ids; the style index is id minus ID_STYLE_FIRST, so 34067 selects style 2.
constexpr int ID_STYLE_FIRST = 34065;
constexpr int ID_STYLE_LAST = 34070;

// Whether embedded items draw their borders (shared by every view).
bool g_showOleItems = true;

// The test goes by the run-time class name, so only objects reporting "CDrawText" count as text.
bool IsTextObject(const CDrawObj* obj) { return IsKindOfName(obj, "CDrawText"); }

// The paragraph commands of the format bar.
constexpr int kAlignCenterCommand = 119;
// Together with kAlignCenterCommand, these are the alignments a result table refuses in
// TakesTextFormat.
constexpr int kAlignRightCommand = 121;

} // namespace

// Registers every handler of the view: the tool commands here, then the status panes, then the
// edit, page and image command groups in turn.
void CDI_RptView::SetupCommands()
{
    for (const ToolCommand& t : kToolCommands) {
        CCmdTarget::OnCommand(t.id, [this, kind = t.kind](int) { SetTool(kind); });
        CCmdTarget::OnUpdate(t.id, [kind = t.kind](CCmdUI& ui) {
            // Text, image, field and table tools, and the kinds from kShapeResultTable to
            // kShapeTimeProfile by enum value, need an object factory; their buttons stay disabled
            // until HasToolObjectFactory reports one, while the other shapes are always enabled.
            const bool band = kind == kShapeText || kind == kShapeIRImage || kind == kShapeField ||
                              kind == kShapeTable || (kind >= kShapeResultTable && kind <= kShapeTimeProfile);
            ui.Enable(!band || HasToolObjectFactory(kind));
            // The radio mark follows the shared tool state, so every view shows the same checked
            // tool.
            ui.SetRadio(DrawTools().currentKind == kind);
        });
    }
    // The number pane names the selection of this report as it is now: the
    // object selected last (the one clicked), or "None". A new report, or
    // another one brought to the front, shows its own; an image just made,
    // or a chart bound to another image, shows its number at once.
    CCmdTarget::OnUpdate(res::ID_INDICATOR_NONE, [this](CCmdUI& ui) {
        // Zero stands for an empty selection, and also for an object whose ShownNumber is zero;
        // both show the "None" text.
        const int number = GetSelection().empty() ? 0 : ShownNumber(GetSelection().back());
        // A shown number of 7 gives the pane text "NO.7".
        ui.SetText(number != 0 ? QStringLiteral("NO.%1").arg(number) : LoadString(doc_string::kNone));
    });
    // The lock pane shows this report's lock, not the last one changed.
    CCmdTarget::OnUpdate(res::ID_INDICATOR_LOCKED,
                         [this](CCmdUI& ui) { ui.Enable(GetDocument() != nullptr && GetDocument()->IsLocked()); });
    // Each group adds its own handlers; they only register callbacks, so nothing runs until a
    // command arrives.
    SetupEditCommands();
    SetupPageCommands();
    SetupIRCommands();
}

// Decides whether a format-bar command id can reach the current selection, mirroring the branches
// of OnTextFormatChange so the buttons are enabled exactly where a change would be applied.
bool CDI_RptView::TakesTextFormat(int id) const
{
    // As OnTextFormatChange hands the change on: one text while its editor
    // is open, one field, table or result table (which aligns its text to
    // the left only); or, of several, any text or field.
    const std::vector<CDrawObj*>& selection = GetSelection();
    // Text objects and fields are the only kinds a change to several objects touches.
    const auto textOrField = [](const CDrawObj* obj) { return IsTextObject(obj) || IsKindOfName(obj, "CDrawField"); };
    // With zero or several selected objects, one text or field is enough; an empty selection gives
    // false.
    if (selection.size() != 1)
        return std::any_of(selection.begin(), selection.end(), textOrField);
    const CDrawObj* obj = selection.front();
    // A lone text object takes formatting only through its open in-place editor.
    if (IsTextObject(obj))
        return IsTextEditorVisible();
    // A result table takes every format command except centre and right alignment.
    if (IsKindOfName(obj, "CDrawResultTable"))
        return id != kAlignCenterCommand && id != kAlignRightCommand;
    // Any other single object takes formatting only when it is a field or a plain table.
    return IsKindOfName(obj, "CDrawField") || IsKindOfName(obj, "CDrawTable");
}

// Makes kind the current drawing tool, except that a locked document is forced back to the
// selection tool with no tool mode.
void CDI_RptView::SetTool(int kind)
{
    CDI_RptDoc* doc = GetDocument();
    // Any drawing tool is refused on a locked report; the select tool stays allowed so objects can
    // still be picked.
    if (kind != kShapeSelect && doc != nullptr && doc->IsLocked()) {
        DrawTools().currentKind = kShapeSelect;
        DrawTools().toolMode = kModeNone;
        return;
    }
    // A drawing tool first ends the current editing, so a new shape is not started while the
    // in-place editor stays open.
    if (kind != kShapeSelect)
        EndEditing();
    DrawTools().currentKind = kind;
    // Only the selection tool resets the mode; other tools keep whatever mode is set.
    if (kind == kShapeSelect)
        DrawTools().toolMode = kModeNone;
}

// Returns true, after telling the user, when the document's version differs from the program's
// version; the clipboard commands stop on true.
bool CDI_RptView::VersionMismatch()
{
    CDI_RptDoc* doc = GetDocument();
    if (doc == nullptr || doc->GetVersion() == doc->GetProgVersion())
        return false;
    doc->Environment().MessageBox(doc_string::kVersionMismatch);
    return true;
}

namespace {
// The table commands of the cell menu.
constexpr int kAddRowColumnCommand = 32964;
// Both delete commands act on the column or row picked inside the single selected table.
constexpr int kDeleteRowCommand = 32977;
constexpr int kDeleteColumnCommand = 32978;
} // namespace

// Registers the editing handlers; each command is paired with an update handler that enables it
// only when its own action would find a target.
void CDI_RptView::SetupEditCommands()
{
    // Three common enable rules: anything selected; something selected while the selection tool is
    // active; exactly one object selected.
    const auto hasSelection = [this](CCmdUI& ui) { ui.Enable(!GetSelection().empty()); };
    const auto editable = [this](CCmdUI& ui) { ui.Enable(!GetSelection().empty() && DrawTools().currentKind == kShapeSelect); };
    const auto oneSelected = [this](CCmdUI& ui) { ui.Enable(GetSelection().size() == 1); };

    // Selecting.
    const auto selectAllUpdate = [this](CCmdUI& ui) {
        // Select all and select page need a document with at least one object and the selection
        // tool active.
        ui.Enable(GetDocument() != nullptr && !GetDocument()->GetObjects().empty() && DrawTools().currentKind == kShapeSelect);
    };
    CCmdTarget::OnCommand(res::ID_EDIT_SELECT_ALL, [this](int) {
        // The loop walks a copy of the document's list, so it does not depend on that vector
        // staying unchanged while objects are selected.
        for (CDrawObj* obj : std::vector<CDrawObj*>(GetDocument()->GetObjects()))
            Select(obj, true);
    });
    CCmdTarget::OnUpdate(res::ID_EDIT_SELECT_ALL, selectAllUpdate);
    CCmdTarget::OnCommand(ID_SELECT_PAGE, [this](int) {
        // Only objects whose page field equals the current page are added to the selection.
        const auto page = static_cast<std::uint32_t>(GetDocument()->GetCurPage());
        for (CDrawObj* obj : std::vector<CDrawObj*>(GetDocument()->GetObjects())) {
            if (obj->page == page)
                Select(obj, true);
        }
    });
    CCmdTarget::OnUpdate(ID_SELECT_PAGE, selectAllUpdate);

    // The selected table's rows and columns: add or delete through its
    // dialog, delete the picked column or row.
    const auto selectedTable = [this]() -> CDrawTable* {
        // Yields the table only when exactly one object is selected and it is a CDrawTable or
        // derived from it; otherwise null, which disables the table commands.
        return GetSelection().size() == 1 ? dynamic_cast<CDrawTable*>(GetSelection().front()) : nullptr;
    };
    const auto oneTable = [selectedTable](CCmdUI& ui) { ui.Enable(selectedTable() != nullptr); };
    CCmdTarget::OnCommand(kAddRowColumnCommand, [selectedTable](int) {
        if (CDrawTable* t = selectedTable())
            t->InsertRowsColumns();
    });
    CCmdTarget::OnUpdate(kAddRowColumnCommand, oneTable);
    CCmdTarget::OnCommand(kDeleteColumnCommand, [selectedTable](int) {
        if (CDrawTable* t = selectedTable())
            t->DeleteColumn();
    });
    // Deleting needs a picked column (row) and never takes the last one.
    CCmdTarget::OnUpdate(kDeleteColumnCommand, [selectedTable](CCmdUI& ui) {
        const CDrawTable* t = selectedTable();
        // A negative selected column means none is picked; a table with a single column keeps it,
        // so the command stays disabled.
        ui.Enable(t != nullptr && t->GetSelectedColumn() >= 0 && t->GetColumnCount() != 1);
    });
    CCmdTarget::OnCommand(kDeleteRowCommand, [selectedTable](int) {
        if (CDrawTable* t = selectedTable())
            t->DeleteRow();
    });
    CCmdTarget::OnUpdate(kDeleteRowCommand, [selectedTable](CCmdUI& ui) {
        const CDrawTable* t = selectedTable();
        ui.Enable(t != nullptr && t->GetSelectedRow() >= 0 && t->GetRowCount() != 1);
    });

    // Delete, cut, copy, paste.
    CCmdTarget::OnCommand(res::ID_EDIT_CLEAR, [this](int) { OnEditClear(); });
    CCmdTarget::OnUpdate(res::ID_EDIT_CLEAR, editable);
    // Cut is copy followed by delete; a version mismatch stops both, so nothing is removed without
    // being copied.
    CCmdTarget::OnCommand(res::ID_EDIT_CUT, [this](int) {
        if (VersionMismatch())
            return;
        OnEditCopy();
        OnEditClear();
    });
    CCmdTarget::OnUpdate(res::ID_EDIT_CUT, editable);
    CCmdTarget::OnCommand(res::ID_EDIT_COPY, [this](int) {
        if (!VersionMismatch())
            OnEditCopy();
    });
    CCmdTarget::OnUpdate(res::ID_EDIT_COPY, editable);
    CCmdTarget::OnCommand(res::ID_EDIT_PASTE, [this](int) {
        if (!VersionMismatch())
            OnEditPaste();
    });
    CCmdTarget::OnUpdate(res::ID_EDIT_PASTE, [](CCmdUI& ui) {
        // Paste is offered only while the clipboard holds the report's own format and the
        // selection tool is active.
        ui.Enable(skin::ClipboardOffers(QString::fromLatin1(kClipboardFormat)) && DrawTools().currentKind == kShapeSelect);
    });

    // Stacking order of the first selected object.
    const auto restack = [this](int id) {
        // Only the first selected object is restacked; an empty selection does nothing.
        CDrawObj* obj = GetSelection().empty() ? nullptr : GetSelection().front();
        CDI_RptDoc* doc = GetDocument();
        if (obj == nullptr)
            return;
        switch (id) {
        case ID_MOVE_BACKWARD: doc->MoveBackward(obj); break;
        case ID_MOVE_FORWARD: doc->MoveForward(obj); break;
        case ID_MOVE_TO_BACK: doc->MoveToBack(obj); break;
        default: doc->MoveToFront(obj); break;
        }
    };
    CCmdTarget::OnCommandRange(ID_MOVE_TO_FRONT, ID_MOVE_BACKWARD, restack);
    CCmdTarget::OnUpdateRange(ID_MOVE_TO_FRONT, ID_MOVE_BACKWARD, hasSelection);

    // Colours, line widths, arrowheads.
    CCmdTarget::OnCommand(ID_FILL_COLOR, [this](int) {
        // With nothing selected the colour dialog opens on white (0xFFFFFF) for fill and on 0 for
        // line colour.
        const COLORREF initial = GetSelection().empty() ? 0xFFFFFF : GetSelection().front()->GetFillColor();
        // A cancelled dialog gives no value, and nothing changes.
        if (const std::optional<COLORREF> c = GetDocument()->Environment().ChooseColor(initial))
            ApplyColor(true, c);
    });
    CCmdTarget::OnUpdate(ID_FILL_COLOR, hasSelection);
    CCmdTarget::OnCommand(ID_LINE_COLOR, [this](int) {
        const COLORREF initial = GetSelection().empty() ? 0 : GetSelection().front()->GetLogPen().color;
        if (const std::optional<COLORREF> c = GetDocument()->Environment().ChooseColor(initial))
            ApplyColor(false, c);
    });
    CCmdTarget::OnUpdate(ID_LINE_COLOR, hasSelection);
    const auto buttonColor = [](int id) -> COLORREF {
        const CDI_RptApp* app = theAppOrNull();
        // Without an application or main frame the button colour is -1, which becomes 0xFFFFFFFF
        // after the cast.
        const long c = app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetColorButton(id) : -1;
        return static_cast<COLORREF>(c);
    };
    CCmdTarget::OnCommand(res::ID_FILL_COLOR_BUTTON, [this, buttonColor](int id) {
        const COLORREF c = buttonColor(id);
        ApplyColor(true, c);
        if (IsTextEditorVisible())
            GetTextEditor()->SetBackground(c == 0xFFFFFFFF ? 0xFFFFFF : c);
    });
    CCmdTarget::OnUpdate(res::ID_FILL_COLOR_BUTTON, hasSelection);
    CCmdTarget::OnCommand(res::ID_LINE_COLOR_BUTTON, [this, buttonColor](int id) { ApplyColor(false, buttonColor(id)); });
    // The widths the menu names (the four ids after them have none).
    CCmdTarget::OnCommandRange(32985, 32993, [this](int id) {
        // Ids 32985 to 32993 index the nine widths in order, so 32991 picks kLineWidths[6], a
        // width of 8.
        const int width = kLineWidths[id - 32985];
        for (CDrawObj* obj : std::vector<CDrawObj*>(GetSelection()))
            obj->SetLineWidth(width);
    });
    CCmdTarget::OnUpdateRange(32985, 32993, hasSelection);
    // Arrowheads apply only to one selected rectangle-based object that reports itself as a line
    // shape.
    const auto arrowTarget = [this]() -> CDrawRect* {
        if (GetSelection().size() != 1)
            return nullptr;
        auto* rect = dynamic_cast<CDrawRect*>(GetSelection().front());
        return rect != nullptr && rect->IsLineShape() ? rect : nullptr;
    };
    CCmdTarget::OnCommandRange(34025, 34028, [this, arrowTarget](int id) {
        if (CDrawRect* rect = arrowTarget()) {
            // The four ids map to styles 0 to 3; 34027 sets style 2. The document is marked
            // modified and every view repainted.
            rect->arrowStyle = id - 34025;
            GetDocument()->SetModifiedFlag(true);
            InvalidateAll();
        }
    });
    CCmdTarget::OnUpdateRange(34025, 34028, [arrowTarget](CCmdUI& ui) { ui.Enable(arrowTarget() != nullptr); });

    // Alignment.
    CCmdTarget::OnCommandRange(34002, 34005, [this](int id) { Align(id); });
    // Alignment needs a reference object and at least one other.
    CCmdTarget::OnUpdateRange(34002, 34005, [this](CCmdUI& ui) { ui.Enable(GetSelection().size() >= 2); });

    // Guides, embedded items, properties, cancel.
    CCmdTarget::OnCommand(ID_GRID, [this](int) {
        // The grid flag belongs to this view only; the embedded-item flag below is shared by all
        // views, which are all told to repaint.
        m_bGrid = !m_bGrid;
        InvalidateAll();
    });
    CCmdTarget::OnUpdate(ID_GRID, [this](CCmdUI& ui) { ui.SetCheck(m_bGrid ? 1 : 0); });
    CCmdTarget::OnCommand(ID_SHOW_OBJECTS, [this](int) {
        g_showOleItems = !g_showOleItems;
        GetDocument()->UpdateAllViews(nullptr, kHintOleItems);
    });
    CCmdTarget::OnUpdate(ID_SHOW_OBJECTS, [](CCmdUI& ui) { ui.SetCheck(g_showOleItems ? 1 : 0); });
    CCmdTarget::OnCommand(ID_PROPERTIES, [this](int) {
        // Properties go to the selection tool, which opens the dialog of the one selected object.
        if (GetSelection().size() == 1 && DrawTools().currentKind == kShapeSelect)
            FindTool(kShapeSelect)->OnEditProperties(*this);
    });
    CCmdTarget::OnUpdate(ID_PROPERTIES, [this](CCmdUI& ui) {
        ui.Enable(GetSelection().size() == 1 && DrawTools().currentKind == kShapeSelect);
    });
    CCmdTarget::OnCommand(kCancelCommand, [this](int) {
        // Cancel closes any in-place item, releases the mouse, lets the current tool drop its
        // pending work, then returns to the selection tool with an empty band.
        CloseInPlaceItem();
        ReleaseCapture();
        if (CDrawTool* tool = FindTool(DrawTools().currentKind))
            tool->OnCancel();
        DrawTools().currentKind = kShapeSelect;
        DrawTools().toolMode = kModeNone;
        SetBand({});
    });

    // Commands of the selected object.
    for (int id : {32984, 34021, 32971, 34055}) {
        // Each of these commands is passed on to the single selected object with its own id, an
        // empty text and a zero value.
        CCmdTarget::OnCommand(id, [this](int cmd) {
            if (GetSelection().size() == 1)
                GetSelection().front()->DoCommand(static_cast<unsigned>(cmd), QString(), 0);
        });
        CCmdTarget::OnUpdate(id, oneSelected);
    }
    // The settings of the selected line profile or histogram.
    CCmdTarget::OnCommand(32969, [this](int) {
        // The settings dialog opens only when the single selected object is of the matching chart
        // type; for any other object the command does nothing.
        if (GetSelection().size() == 1)
            if (auto* profile = dynamic_cast<CDrawProfile*>(GetSelection().front()))
                profile->EditSettings();
    });
    CCmdTarget::OnCommand(32970, [this](int) {
        if (GetSelection().size() == 1)
            if (auto* histogram = dynamic_cast<CDrawHistogram*>(GetSelection().front()))
                histogram->EditSettings();
    });
    CCmdTarget::OnCommand(32983, [this](int) {
        if (GetSelection().size() == 1)
            if (auto* timeProfile = dynamic_cast<CDrawTimeProfile*>(GetSelection().front()))
                timeProfile->EditSettings();
    });
    CCmdTarget::OnUpdate(32969, oneSelected);
    CCmdTarget::OnUpdate(32983, oneSelected);
    CCmdTarget::OnUpdate(32970, oneSelected);
    // The editor's format states, while the selection holds something the
    // change reaches (OnTextFormatChange); the remaining update-only
    // commands.
    for (int id : {104, 108, 111, 119, 117, 121}) {
        // Each format button shows the editor's enabled and checked state only when
        // TakesTextFormat accepts the id and the editor reports a state; in every other case it is
        // disabled.
        CCmdTarget::OnUpdate(id, [this](CCmdUI& ui) {
            bool enabled = false;
            bool checked = false;
            if (TakesTextFormat(ui.GetID()) && GetTextEditor() != nullptr &&
                GetTextEditor()->UpdateCommand(ui.GetID(), enabled, checked)) {
                ui.Enable(enabled);
                ui.SetCheck(checked ? 1 : 0);
                return;
            }
            ui.Enable(false);
        });
    }
    // These two ids only get an update rule here, enabled while anything is selected.
    CCmdTarget::OnUpdateRange(32921, 32922, hasSelection);

    // Colour styles and the logo.
    CCmdTarget::OnCommandRange(ID_STYLE_FIRST, ID_STYLE_LAST, [this](int id) { OnColorStyle(id - ID_STYLE_FIRST); });
    CCmdTarget::OnUpdateRange(ID_STYLE_FIRST, ID_STYLE_LAST, [](CCmdUI& ui) {
        const CDI_RptApp* app = theAppOrNull();
        // The checked style is the one stored in the application's skin, so every view shows the
        // same choice.
        ui.SetRadio(app != nullptr && app->m_skin.m_nStyleNum == ui.GetID() - ID_STYLE_FIRST);
    });
    CCmdTarget::OnCommand(ID_LOGO, [this](int) { OnLogo(); });
}

// Sets the fill or line colour of every selected object between a redo snapshot and an undo
// snapshot, both anchored on the first selected object.
void CDI_RptView::ApplyColor(bool fill, std::optional<COLORREF> color)
{
    CDI_RptDoc* doc = GetDocument();
    // No colour chosen, or an empty selection, leaves the document untouched and takes no
    // snapshots.
    if (!color || GetSelection().empty())
        return;
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, GetSelection().front(), 1);
    for (CDrawObj* obj : std::vector<CDrawObj*>(GetSelection())) {
        if (fill)
            obj->SetFillColor(*color);
        else
            obj->SetLineColor(*color);
    }
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoChange, GetSelection().front(), 1);
}

// Lines every selected object after the first up with one edge of the first object's normalized
// rectangle, recording the whole move as one change.
void CDI_RptView::Align(int id)
{
    const std::vector<CDrawObj*> selection = GetSelection();
    if (selection.size() < 2)
        return;
    CDI_RptDoc* doc = GetDocument();
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, selection.front(), 1);
    // Normalizing the rectangles first means flipped rectangles are compared by their real edges.
    const DocRect ref = selection.front()->position.Normalized();
    for (std::size_t i = 1; i < selection.size(); ++i) {
        CDrawObj* obj = selection[i];
        const DocRect n = obj->position.Normalized();
        // Edges are widened to 64 bits before subtracting.
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        switch (id) {
        // If the reference left edge is 100 and the object's left is 250, dx is -150 and the
        // object moves left by 150 while keeping its size.
        case 34002: dx = std::int64_t(ref.left) - n.left; break;
        case 34003: dx = std::int64_t(ref.right) - n.right; break;
        case 34004: dy = std::int64_t(ref.top) - n.top; break;       // the lower edge
        default: dy = std::int64_t(ref.bottom) - n.bottom; break;    // the upper edge
        }
        // Moves skip their own undo records, because the snapshots around the loop cover them all.
        obj->MoveTo(obj->position.Translated(dx, dy), CDrawObj::kMoveNoUndo, this);
        // Tables redo their cell layout after being moved.
        if (IsKindOfName(obj, "CDrawTable"))
            obj->RecalcLayout();
    }
    InvalidateAll();
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoChange, selection.front(), 1);
}

// Drops obj from the view's image list when it is in it: the entries after it are shifted down by
// one, then it is removed.
void CDI_RptView::RemoveImage(CDrawObj* obj)
{
    const std::vector<CDrawObj*>& images = GetIRObjects();
    const auto it = std::find(images.begin(), images.end(), obj);
    if (it == images.end())
        return;
    ShiftImageList(static_cast<int>(it - images.begin()), -1);
    RemoveIRObject(obj);
}

// Deletes the selection, or, while the in-place text editor is open, passes the delete on to that
// editor instead.
void CDI_RptView::OnEditClear()
{
    CDI_RptDoc* doc = GetDocument();
    const std::vector<CDrawObj*> selection = GetSelection();
    // The other views are told of the removal before anything is deleted, with a copy of the
    // selection as the list of objects.
    doc->UpdateAllViews(this, kHintRemove, nullptr, &selection);
    OnRedrawSelection();
    if (IsTextEditorVisible()) {
        GetTextEditor()->OnCommand(res::ID_EDIT_CLEAR);
        return;
    }
    if (selection.empty())
        return;
    // Both snapshots are taken before any object is removed.
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoDelete, selection.front(), 1);
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoDelete, selection.front(), 1);
    for (CDrawObj* obj : selection) {
        // Images leave the view's image list before the document removes them.
        if (AsIRImage(obj) != nullptr)
            RemoveImage(obj);
        doc->Remove(obj);
        obj->Remove();
    }
    DrawView::ClearSelection();
}

// Puts the archived selection on the system clipboard under the report's own format, resets the
// paste offset and remembers the page it came from.
void CDI_RptView::OnEditCopy()
{
    CDI_RptDoc* doc = GetDocument();
    m_pasteOffset = QPoint(100, -100);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kClipboardFormat), doc->ArchiveObjects(GetSelection()));
    QGuiApplication::clipboard()->setMimeData(data);
    m_copyPage = doc->GetCurPage();
}

// Adds the clipboard's archived objects to the current page, selects them and renumbers any
// images; clipboard content in other formats is ignored.
void CDI_RptView::OnEditPaste()
{
    CDI_RptDoc* doc = GetDocument();
    OnRedrawSelection();
    ClearSelection();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kClipboardFormat);
    if (data == nullptr || !data->hasFormat(format))
        return; // embedded items are not pasted
    std::vector<std::unique_ptr<CDrawObj>> objects;
    // Unreadable or empty data adds nothing; the earlier selection is already cleared.
    if (!doc->ReadArchivedObjects(data->data(format), objects) || objects.empty())
        return;
    // Pasting onto the copy's page offsets the objects so they do not cover the originals; on
    // another page they keep their positions.
    const bool samePage = doc->GetCurPage() == m_copyPage;
    std::vector<CDrawObj*> pasted;
    for (std::unique_ptr<CDrawObj>& obj : objects) {
        obj->SetView(this);
        // The document takes ownership of each object and returns a plain pointer to it.
        pasted.push_back(doc->AddNoUndo(std::move(obj)));
    }
    // Zero means no image has been pasted yet.
    int firstImage = 0;
    for (CDrawObj* obj : pasted) {
        Select(obj, true);
        DocRect r = obj->position;
        if (samePage)
            r = r.Translated(m_pasteOffset.x(), m_pasteOffset.y());
        obj->MoveTo(r, CDrawObj::kMoveNoUndo, this);
        obj->page = static_cast<std::uint32_t>(doc->GetCurPage());
        if (IRImageObject* image = AsIRImage(obj)) {
            // Each pasted image gets the next free number and its place in the view's image list;
            // the list entries from its index onward are shifted up by one.
            const int n = NextFreeIRNumber();
            image->SetIRNumber(n);
            if (firstImage == 0)
                firstImage = n;
            InsertIRObject(obj);
            const std::vector<CDrawObj*>& images = GetIRObjects();
            ShiftImageList(static_cast<int>(std::find(images.begin(), images.end(), obj) - images.begin()), 1);
        }
    }
    if (firstImage != 0) {
        // Every pasted object linked to an image is rebound to the first image pasted with it;
        // with no image pasted, links are left as they were.
        for (CDrawObj* obj : pasted) {
            if (IRLinkedObject* linked = AsIRLinked(obj))
                linked->SetLinkedIRNumber(firstImage);
        }
    }
    if (samePage)
        m_pasteOffset += QPoint(100, -100);
    // The paste is recorded as one addition with no anchor object, then all views refresh their
    // lists.
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoAdd, nullptr, 1);
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoAdd, nullptr, 1);
    doc->UpdateAllViews(nullptr, kHintList);
}

// Builds the right-click menu for the object under the click, or for the empty page; returns null
// while an analysis tool mode is active.
QMenu* CDI_RptView::BuildContextMenu(QPoint client)
{
    CDI_RptDoc* doc = GetDocument();
    if (doc == nullptr || (DrawTools().toolMode >= kModePointAnalysis && DrawTools().toolMode <= kModeScaleIsotherm))
        return nullptr;
    if (DrawTools().currentKind == kShapePoly) {
        // A right click ends the polygon being drawn.
        CDrawTool* poly = FindTool(kShapePoly);
        // With the polygon tool, a right click adds a last point and a double click at the same
        // spot, finishing the shape instead of opening a menu.
        poly->OnLButtonDown(*this, 0, client);
        poly->OnLButtonDblClk(*this, 0, client);
        return nullptr;
    }
    return BuildObjectMenu(doc->ObjectAt(ToolDocPoint(*this, client)));
}

// Finds where the last selected object shows and writes that point to at, even when no menu is
// built, then builds that object's menu.
QMenu* CDI_RptView::BuildSelectionMenu(QPoint* at)
{
    CDrawObj* obj = GetSelection().empty() ? nullptr : GetSelection().back();
    // Where the object shows: its middle, kept inside the window.
    const QRect window = rect();
    QPoint point = window.center();
    if (obj != nullptr) {
        const DocRect r = DrawView::DocToClient(obj->position);
        // The object's client rectangle, shifted by the view's horizontal pixel offset, is clipped
        // to the window; if none of it shows, the window's centre is used.
        const QRect shown =
            QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized().translated(PixelShift(), 0) & window;
        if (!shown.isEmpty())
            point = shown.center();
    }
    if (at != nullptr)
        *at = point;
    // The same refusals as BuildContextMenu: no document, an analysis mode, or the polygon tool.
    if (GetDocument() == nullptr || (DrawTools().toolMode >= kModePointAnalysis && DrawTools().toolMode <= kModeScaleIsotherm) ||
        DrawTools().currentKind == kShapePoly)
        return nullptr;
    return BuildObjectMenu(obj);
}

// Fills a new menu, owned by this view, from the menu resources: the object's popup when obj is
// given, otherwise the page menu.
QMenu* CDI_RptView::BuildObjectMenu(CDrawObj* obj)
{
    const CDI_RptApp* app = theAppOrNull();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    auto* menu = new QMenu(this);
    // Uses the main frame's shared action for the id when there is a frame, otherwise a new action
    // that stores the id; the text keeps only the part before a tab, so "Copy\tCtrl+C" shows
    // "Copy".
    const auto action = [frame, menu](int id, const QString& text) -> QAction* {
        QAction* a = frame != nullptr ? frame->GetCommandAction(id) : new QAction(menu);
        if (frame == nullptr)
            a->setData(id);
        a->setText(text.section(QLatin1Char('\t'), 0, 0));
        return a;
    };
    if (obj != nullptr) {
        // An object not yet selected is selected first, so the menu's commands, which act on the
        // selection, reach it.
        if (!IsSelected(obj))
            Select(obj, false);
        UpdateWindow();
        const std::vector<MenuItem>& popups = MenuResource(res::IDR_CONTEXT_MENU);
        const int index = obj->GetPopupMenuIndex();
        // An index outside the popup list leaves the object's menu empty.
        if (index >= 0 && index < int(popups.size()))
            BuildMenu(menu, popups[std::size_t(index)].items, action);
        const bool oneTable = GetSelection().size() == 1 && IsKindOfName(obj, "CDrawTable");
        // The add-row-or-column item is kept only for a single selected table.
        if (!oneTable) {
            for (QAction* a : menu->actions()) {
                if (a->data().toInt() == 32964)
                    menu->removeAction(a);
            }
        }
    } else {
        const std::vector<MenuItem>& top = MenuResource(res::IDR_REPORTTYPE);
        // With no object, the second top-level menu is used after dropping its third entry and the
        // listed command ids.
        if (top.size() > 1) {
            std::vector<MenuItem> items = top[1].items;
            if (items.size() > 2)
                items.erase(items.begin() + 2);
            std::erase_if(items, [](const MenuItem& m) {
                return m.id == 32824 || m.id == 32825 || m.id == 57856 || m.id == 57857 || m.id == 57872 ||
                       m.id == 32785;
            });
            BuildMenu(menu, items, action);
        }
    }
    // The frame refreshes its actions' states before the menu opens.
    if (frame != nullptr)
        frame->UpdateCommandUI();
    return menu;
}

// Switches the application to colour style k: rebuilds the skin bitmaps from its preset, gives
// each split frame's scroll bars the new bitmap, saves the choice and repaints.
void CDI_RptView::OnColorStyle(int k)
{
    CDI_RptApp* app = theAppOrNull();
    // An index outside 0 to kStyleCount-1 changes nothing.
    if (app == nullptr || k < 0 || k >= skin::SkinState::kStyleCount)
        return;
    // The main frame follows the skin's changed() signal.
    app->m_skin.m_nStyleNum = k;
    app->m_skin.BuildSkinBitmaps(app->m_skin.m_clrStylePresets[std::size_t(k)]);
    if (CMainFrame* frame = app->GetMainFrame()) {
        for (QMdiSubWindow* w : frame->GetMdiClient()->subWindowList()) {
            if (auto* child = qobject_cast<CSplitFrame*>(w)) {
                // Both scroll bars, index 0 and 1, take the new bitmap when the frame has them.
                for (int bar : {0, 1}) {
                    if (CSkinScrollBar* b = child->GetScrollBar(bar))
                        b->SetBitmap(app->m_skin.m_hSkinScrollBitmap);
                }
                child->update();
            }
        }
    }
    // The choice is saved as text under COMMON/StyleNum, so style 2 writes "2".
    platform::IniFile(platform::ResolveProgramFile(app->GetAppDirectory(), QStringLiteral("field.ini")))
        .writeString(u"COMMON", u"StyleNum", QString::asprintf("%d", k));
    InvalidateAll();
}

// Asks for a picture file and hands it to the document as the logo; the chosen path becomes the
// folder offered the next time.
void CDI_RptView::OnLogo()
{
    CDI_RptDoc* doc = GetDocument();
    const QString filter = skin::FileDialogFilter(QString::fromLatin1(CDrawPhoto::kPictureFilter));
    DocumentEnvironment& env = doc->Environment();
    const QString path = skin::GetOpenFileName(this, QString(), platform::ProposedFolder(env.PicPath()), filter);
    // A cancelled dialog gives an empty path, and nothing changes.
    if (path.isEmpty())
        return;
    env.SetPicPath(path);
    if (doc->ChooseLogoFile(path))
        InvalidateAll();
}

// Applies format code and value to the selection: one object directly, or each text and field of
// several by streaming its stored text through the in-place editor.
void CDI_RptView::OnTextFormatChange(int code, std::intptr_t value)
{
    CDI_RptDoc* doc = GetDocument();
    const std::vector<CDrawObj*> selection = GetSelection();
    if (doc == nullptr || selection.empty())
        return;
    if (selection.size() == 1) {
        CDrawObj* obj = selection.front();
        if (IsTextObject(obj)) {
            // A single text changes only while its editor is open; the value travels in
            // formatValue and the command gets zero.
            if (!IsTextEditorVisible())
                return;
            obj->formatValue = static_cast<int>(value);
            obj->DoCommand(CDrawObj::kFormatCommand, QString::number(code), 0);
            return;
        }
        // Photos, logos, 3D maps and polygons ignore text formatting.
        if (IsKindOfName(obj, "CDrawPhoto") || IsKindOfName(obj, "CDrawLogo") || IsKindOfName(obj, "CDraw3DMap") ||
            IsKindOfName(obj, "CDrawPoly"))
            return;
        // Other single objects take the change with the value also passed to DoCommand, after a
        // redo snapshot.
        doc->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, obj, 1);
        obj->formatValue = static_cast<int>(value);
        obj->DoCommand(CDrawObj::kFormatCommand, QString::number(code), static_cast<int>(value));
        return;
    }
    InPlaceTextEditor* editor = GetTextEditor();
    doc->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, selection.front(), 1);
    for (CDrawObj* obj : selection) {
        // Only codes 0 to 7 reach several objects, and only texts and fields, and only when an
        // editor exists.
        if (editor == nullptr || code < 0 || code > 7 || !(IsTextObject(obj) || IsKindOfName(obj, "CDrawField")))
            continue;
        CRtfMemFile* store = obj->GetTextStore();
        // An empty store starts from the program folder's default text file, read up to 16 MiB
        // minus one byte; if reading is refused, the editor starts empty.
        if (store->GetLength() == 0) {
            // An empty text takes the default text of the program folder.
            CRtfMemFile defaultText;
            QByteArray bytes;
            if (platform::ReadRegularFile(platform::ResolveProgramFile(doc->Environment().ProgramFolder(),
                                                                       QStringLiteral("wenben.dat")),
                                          (16 << 20) - 1, &bytes) == platform::OpenRefusal::None)
                defaultText.Assign(bytes);
            editor->StreamIn(defaultText);
        } else {
            store->Rewind();
            editor->StreamIn(*store);
        }
        // The whole text is selected and formatted, then the store is emptied and rewound and the
        // editor's result is written back into it.
        editor->SetSel(0, -1);
        editor->ApplyFormat(code, value);
        store->SetLength(0);
        store->Rewind();
        editor->StreamOut(*store);
        store->Rewind();
    }
    // One undo snapshot closes the change to every object, then all views repaint.
    doc->SaveUndoSnapshot(CDI_RptDoc::kUndoChange, selection.front(), 1);
    InvalidateAll();
}
