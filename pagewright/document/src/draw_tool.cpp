/*
 * Mouse tools for the report page: each CDrawTool joins a shared list when built, and
 * DispatchToolEvent hands each press, move, release or double-click to the tool whose kind equals
 * currentKind. DrawTools() holds what one gesture carries from press to release: tool mode,
 * dragged handle, press and last points, and whether a move has begun. The selection tool picks,
 * moves, resizes and band-selects; shape tools add a CDrawRect and drag its handle 1 through the
 * selection tool's move code; band tools build their object from a per-kind factory; the polyline
 * tool adds vertices; the analysis tool measures IR images.
 */
#include "document/draw_tool.h"

#include "document/draw_photo.h"
#include "document/draw_poly.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/ir_image_object.h"
#include "document/rpt_doc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

DrawToolState& DrawTools()
{
    // A function-local static is built on its first call, so the tool objects at the end of this
    // file can register from their constructors.
    static DrawToolState state;
    return state;
}

namespace {

std::array<ToolObjectFactory, kShapeKindCount>& factories()
{
    // The photo and the logo are this library's own; the other band tools'
    // objects come with their modules.
    static std::array<ToolObjectFactory, kShapeKindCount> list = [] {
        std::array<ToolObjectFactory, kShapeKindCount> l;
        l[kShapePhoto] = [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
            return std::make_unique<CDrawPhoto>(&view, rect);
        };
        l[kShapeLogo] = [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
            return std::make_unique<CDrawLogo>(&view, rect);
        };
        return l;
    }();
    return list;
}

bool IsLocked(const DrawView& view)
{
    // With no document the view counts as unlocked.
    return view.GetDocument() != nullptr && view.GetDocument()->IsLocked();
}

CDrawObj* FirstSelected(const DrawView& view)
{
    return view.GetSelection().empty() ? nullptr : view.GetSelection().front();
}

DocRect NormalRect(QPoint a, QPoint b)
{
    return DocRect(a, b).Normalized();
}

void SaveBefore(DrawView& view, int kind, CDrawObj* obj = nullptr)
{
    // The redo snapshot is taken before a change and the undo snapshot after it; each helper does
    // nothing without a document.
    if (CDI_RptDoc* doc = view.GetDocument())
        doc->SaveRedoSnapshot(kind, obj, 1);
}

void SaveAfter(DrawView& view, int kind, CDrawObj* obj = nullptr)
{
    if (CDI_RptDoc* doc = view.GetDocument())
        doc->SaveUndoSnapshot(kind, obj, 1);
}

} // namespace

int ShownNumber(CDrawObj* obj)
{
    int number = 0;
    if (const IRImageObject* image = AsIRImage(obj))
        number = image->GetIRNumber();
    else if (const IRLinkedObject* linked = AsIRLinked(obj))
        number = linked->GetLinkedIRNumber();
    // Numbers below 1 come back as 0, which the status text shows as none.
    return number >= 1 ? number : 0;
}

bool IsKindOfName(const CDrawObj* obj, const char* className)
{
    return obj != nullptr && obj->GetRuntimeClass().IsDerivedFrom(className);
}

QPoint ToolDocPoint(const DrawView& view, QPoint client)
{
    QPoint p = view.ClientToDoc(client);
    // Only x is shifted by the view's m_xOffset, in 64 bits and then through ClampToInt.
    p.setX(ClampToInt(std::int64_t(p.x()) - view.m_xOffset));
    return p;
}

void SetToolObjectFactory(int kind, ToolObjectFactory factory)
{
    // Kinds outside 0..kShapeKindCount-1 are ignored.
    if (kind >= 0 && kind < kShapeKindCount)
        factories()[static_cast<std::size_t>(kind)] = std::move(factory);
}

bool HasToolObjectFactory(int kind)
{
    return kind >= 0 && kind < kShapeKindCount && factories()[static_cast<std::size_t>(kind)] != nullptr;
}

ToolObjectFactory GetToolObjectFactory(int kind)
{
    return kind >= 0 && kind < kShapeKindCount ? factories()[static_cast<std::size_t>(kind)] : ToolObjectFactory();
}

void CloneSelection(DrawView& view)
{
    // The loop walks a copy of the selection, so whatever Clone does to the view's selection does
    // not disturb it; each clone goes into its original's document.
    const std::vector<CDrawObj*> selection = view.GetSelection();
    for (CDrawObj* obj : selection)
        obj->Clone(obj->GetDocument());
}

// ---- base

CDrawTool::CDrawTool(int kind) : m_kind(kind)
{
    // Registration order is construction order; the destructor takes the tool back out.
    DrawTools().toolList.push_back(this);
}

CDrawTool::~CDrawTool()
{
    std::erase(DrawTools().toolList, this);
}

namespace {

void ModeCursor(DrawView& view)
{
    // Other modes leave the cursor as it is.
    if (DrawTools().toolMode == kModeMove)
        view.SetToolCursor(HandleCursor::Drag);
    else if (DrawTools().toolMode == kModeSize)
        view.SetToolCursor(HandleCursor::Cross);
}

} // namespace

void CDrawTool::OnLButtonDown(DrawView& view, int flags, QPoint point)
{
    (void)flags;
    // These points are kept in client coordinates; tools convert them with ToolDocPoint when they
    // need page units.
    view.CloseInPlaceItem();
    view.SetCapture();
    DrawTools().downPoint = point;
    DrawTools().lastClientPoint = point;
    ModeCursor(view);
}

void CDrawTool::OnLButtonDblClk(DrawView& view, int flags, QPoint point)
{
    (void)view, (void)flags, (void)point;
}

void CDrawTool::OnLButtonUp(DrawView& view, int flags, QPoint point)
{
    (void)flags, (void)point;
    // Each tool is one-shot: a release brings back the selection tool.
    view.ReleaseCapture();
    DrawTools().currentKind = kShapeSelect;
}

void CDrawTool::OnMouseMove(DrawView& view, int flags, QPoint point)
{
    (void)flags;
    DrawTools().lastClientPoint = point;
    ModeCursor(view);
}

void CDrawTool::OnEditProperties(DrawView& view)
{
    (void)view;
}

void CDrawTool::OnCancel()
{
    DrawTools().currentKind = kShapeSelect;
}

CDrawTool* FindTool(int kind)
{
    // The first tool with the kind wins; an unregistered kind gives nullptr and the event is
    // dropped.
    for (CDrawTool* tool : DrawTools().toolList) {
        if (tool->m_kind == kind)
            return tool;
    }
    return nullptr;
}

void DispatchToolEvent(DrawView& view, ToolEvent event, int flags, QPoint point)
{
    CDrawTool* tool = FindTool(DrawTools().currentKind);
    if (tool == nullptr)
        return;
    if (event == ToolEvent::DoubleClick) {
        tool->OnLButtonDblClk(view, flags, point);
        return;
    }
    // A locked document lets only the selection and analysis tools act; double-clicks are passed
    // on before this check, so they reach any tool.
    if (IsLocked(view) && DrawTools().currentKind != kShapeSelect && DrawTools().currentKind != kShapeAnalysis)
        return;
    // A drawing tool starts its object only once the edit in progress has
    // been kept: the text typed is a step of undo before the new object's.
    if (event == ToolEvent::Down && DrawTools().currentKind != kShapeSelect)
        view.EndEditing();
    switch (event) {
    case ToolEvent::Down: tool->OnLButtonDown(view, flags, point); break;
    case ToolEvent::Up: tool->OnLButtonUp(view, flags, point); break;
    // Any other event is taken as a move.
    default: tool->OnMouseMove(view, flags, point); break;
    }
}

// ---- selection tool

namespace {

class CSelectionTool : public CDrawTool {
public:
    CSelectionTool() : CDrawTool(kShapeSelect) {}

    void OnLButtonDown(DrawView& view, int flags, QPoint point) override;
    void OnLButtonDblClk(DrawView& view, int flags, QPoint point) override;
    void OnLButtonUp(DrawView& view, int flags, QPoint point) override;
    void OnMouseMove(DrawView& view, int flags, QPoint point) override;
    void OnEditProperties(DrawView& view) override;
};

// The object under a click: a line or arrow within 10 units wins over
// whatever lies exactly at the point.
CDrawObj* PickObject(const CDI_RptDoc& doc, QPoint local)
{
    // 21 by 21 offsets, 441 lookups, scanned from the top row down; the first arrow found is
    // returned. The line tool also makes arrows, with style 0.
    for (int dy = -10; dy <= 10; ++dy) {
        for (int dx = -10; dx <= 10; ++dx) {
            CDrawObj* obj = doc.ObjectAt(QPoint(ClampToInt(std::int64_t(local.x()) + dx),
                                                ClampToInt(std::int64_t(local.y()) + dy)));
            const auto* rect = dynamic_cast<const CDrawRect*>(obj);
            if (rect != nullptr && rect->shape == CDrawRect::arrow)
                return obj;
        }
    }
    return doc.ObjectAt(local);
}

void CSelectionTool::OnLButtonDown(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    const QPoint local = ToolDocPoint(view, point);
    CDrawObj* first = FirstSelected(view);
    // With a text box first in the selection and its editor showing, the edit is ended, begun
    // again with 0 and the editor hidden before the click is read.
    if (view.IsTextEditorVisible() && IsKindOfName(first, "CDrawText")) {
        first->EndEdit(&view);
        first->BeginEdit(&view, 0);
        view.HideTextEditor();
    }
    // The mode starts from none on every press.
    DrawTools().toolMode = kModeNone;
    if (view.GetSelection().size() == 1) {
        // The click may pick an inner item (a table's column, row or cell).
        DrawTools().dragHandle = first->HitTest(local, &view, true, 1);
        // Handles 1 to 8 start a size drag, and its before snapshot is taken now; the size case of
        // OnLButtonUp takes the after.
        if (DrawTools().dragHandle >= 1 && DrawTools().dragHandle <= 8) {
            DrawTools().toolMode = kModeSize;
            SaveBefore(view, CDI_RptDoc::kUndoChange, first);
        }
    }
    if (DrawTools().toolMode == kModeNone) {
        CDrawObj* obj = PickObject(*doc, local);
        // A click away from a table ends the editing of its cell while the
        // table is still selected: the typed text goes into the cell as one
        // step of undo, and the cell's editor does not stay on the page.
        if (first != nullptr && obj != first && IsKindOfName(first, "CDrawTable"))
            first->EndEdit(&view);
        // Nothing under the click: the status text shows none and the click becomes a band
        // selection below.
        if (obj == nullptr) {
            view.SetStatusText(view.LoadString(doc_string::kNone));
        } else {
            DrawTools().toolMode = kModeMove;
            // An object already selected leaves the selection as it is, so a multi-selection is
            // dragged together; Shift adds a new pick to it.
            if (!view.IsSelected(obj))
                view.Select(obj, (flags & MK_SHIFT) != 0);
            const int number = ShownNumber(obj);
            view.SetStatusText(number != 0 ? QStringLiteral("NO.%1").arg(number) : view.LoadString(doc_string::kNone));
            // Ctrl clones every selected object in place before the drag.
            if ((flags & MK_CONTROL) != 0)
                CloneSelection(view);
        }
        // Empty space starts a band selection; without Shift the selection is cleared first.
        if (DrawTools().toolMode == kModeNone) {
            if ((flags & MK_SHIFT) == 0) {
                view.Select(nullptr, false);
                view.UpdateWindow();
            }
            DrawTools().toolMode = kModeNetSelect;
            view.SetBand({BandOverlay::FocusRect, point, point});
        }
    }
    if (DrawTools().toolMode == kModeMove) {
        CDrawObj* at = doc->ObjectAt(local);
        if (at != nullptr) {
            // A hit above 8, such as an inner item, drops to kModeNone, so the press does not
            // drag. An IR image takes a before snapshot here, which the kModeNone case of
            // OnLButtonUp matches with an after snapshot.
            if (at->HitTest(local, &view, false, 0) > 8) {
                DrawTools().toolMode = kModeNone;
                if (AsIRImage(at) != nullptr)
                    SaveBefore(view, CDI_RptDoc::kUndoChange, at);
            } else {
                // The move is not armed until the pointer leaves the 3-pixel dead zone in
                // OnMouseMove.
                DrawTools().moveStarted = false;
            }
        } else {
            // Move mode reached through PickObject's arrow tolerance with nothing exactly under
            // the point still waits for the dead zone.
            DrawTools().moveStarted = false;
            view.InvalidateAll();
        }
    }
    // lastDocPoint is the base from which each move's delta is taken.
    DrawTools().lastDocPoint = local;
    CDrawTool::OnLButtonDown(view, flags, point);
}

void CSelectionTool::OnMouseMove(DrawView& view, int flags, QPoint point)
{
    view.SetToolTipText({});
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    QPoint local = ToolDocPoint(view, point);
    if (view.HasCapture() && DrawTools().toolMode != kModeNetSelect) {
        const std::int64_t dx = std::int64_t(local.x()) - DrawTools().lastDocPoint.x();
        // Only the vertical delta goes through SnapY; lastDocPoint then advances by that snapped
        // delta, so the part SnapY leaves out is carried into the next move.
        const int dy = SnapY(ClampToInt(std::int64_t(local.y()) - DrawTools().lastDocPoint.y()));
        const bool locked = doc->IsLocked();
        const std::vector<CDrawObj*> selection = view.GetSelection();
        if (DrawTools().toolMode == kModeMove && !locked) {
            // Once armed, every selected object is shifted by the delta on each move.
            if (DrawTools().moveStarted) {
                for (CDrawObj* obj : selection)
                    obj->MoveTo(obj->position.Translated(dx, dy), flags, &view);
            } else if (std::abs(point.x() - DrawTools().downPoint.x()) >= 3 || std::abs(point.y() - DrawTools().downPoint.y()) >= 3) {
                // Past the dead zone: the move is armed, with one before
                // snapshot for all the selected objects.
                DrawTools().moveStarted = true;
                // No before snapshot is taken when the press hit a handle of a selected table.
                if (!(DrawTools().dragHandle != 0 && IsKindOfName(FirstSelected(view), "CDrawTable")))
                    SaveBefore(view, CDI_RptDoc::kUndoChange, FirstSelected(view));
                // Text still being typed is committed into each object and the editor hidden,
                // once, when the move arms.
                for (CDrawObj* obj : selection)
                    obj->CommitEditText();
                view.HideTextEditor();
            }
        } else if (DrawTools().toolMode != kModeMove && DrawTools().dragHandle != 0 && !locked) {
            // A handle drag in size mode, or from a hit above 8: only handles 1 to 8 snap their y,
            // and every selected object has the handle moved to the point.
            if (DrawTools().dragHandle >= 1 && DrawTools().dragHandle <= 8)
                local.setY(SnapY(local.y()));
            for (CDrawObj* obj : selection) {
                obj->CommitEditText();
                view.HideTextEditor();
                obj->MoveHandleTo(DrawTools().dragHandle, local, flags, &view);
            }
        }
        DrawTools().lastDocPoint = QPoint(ClampToInt(DrawTools().lastDocPoint.x() + dx), ClampToInt(std::int64_t(DrawTools().lastDocPoint.y()) + dy));
        return;
    }
    // A band selection only redraws its rectangle from the press point; the base records the
    // pointer.
    if (view.HasCapture() && DrawTools().toolMode == kModeNetSelect) {
        view.SetBand({BandOverlay::FocusRect, DrawTools().downPoint, point});
        CDrawTool::OnMouseMove(view, flags, point);
        return;
    }
    // Hover cursors are for the selection tool alone; the shape and polyline tools call this
    // method for their drags.
    if (DrawTools().currentKind != kShapeSelect)
        return;
    if (view.GetSelection().size() == 1) {
        CDrawObj* obj = FirstSelected(view);
        // Over a handle of the one selected object, that handle's cursor shows.
        if (const int hit = obj->HitTest(local, &view, true, 0); hit != 0) {
            view.SetToolCursor(obj->GetHandleCursor(hit));
            return;
        }
    }
    if (CDrawObj* obj = doc->ObjectAt(local)) {
        const int hit = obj->HitTest(local, &view, false, 0);
        // Handle 9 has its own cursor; elsewhere on an object the move cursor shows.
        view.SetToolCursor(hit == 9 ? obj->GetHandleCursor(9) : HandleCursor::Move);
    } else {
        view.SetToolCursor(HandleCursor::Arrow);
    }
}

void CSelectionTool::OnLButtonUp(DrawView& view, int flags, QPoint point)
{
    // A release without the mouse captured is ignored.
    if (!view.HasCapture())
        return;
    CDI_RptDoc* doc = view.GetDocument();
    const QPoint local = ToolDocPoint(view, point);
    CDrawObj* first = FirstSelected(view);
    switch (DrawTools().toolMode) {
    case kModeNetSelect: {
        view.SetBand({});
        // The press point is in client units, so it is converted before the band is made; objects
        // on the current page that the band meets are added to the selection.
        const DocRect band = NormalRect(ToolDocPoint(view, DrawTools().downPoint), local);
        if (doc != nullptr) {
            const auto page = static_cast<std::uint32_t>(doc->GetCurPage());
            const std::vector<CDrawObj*> objects = doc->GetObjects();
            for (CDrawObj* obj : objects) {
                if (obj->page == page && obj->Intersects(band))
                    view.Select(obj, true);
            }
        }
        if (InPlaceTextEditor* editor = view.GetTextEditor())
            editor->SetSel(0, -1);
        break;
    }
    case kModeMove:
        if (first != nullptr) {
            // A text box released on its handle 9 gets its editor placed; otherwise all of its
            // editor's text is selected.
            if (IsKindOfName(first, "CDrawText")) {
                if (first->HitTest(local, &view, true, 0) == 9)
                    first->PlaceEditor(&view);
                else if (InPlaceTextEditor* editor = view.GetTextEditor())
                    editor->SetSel(0, -1);
            } else if (IsKindOfName(first, "CDrawTable")) {
                first->PlaceEditor(&view);
            }
        }
        // The after snapshot is taken only for a drag that armed with no handle, matching the
        // before taken in OnMouseMove.
        if (DrawTools().dragHandle == 0 && DrawTools().moveStarted)
            SaveAfter(view, CDI_RptDoc::kUndoChange, first);
        break;
    case kModeSize:
        if (first != nullptr)
            first->PlaceEditor(&view);
        // Pairs with the before snapshot taken at the press.
        SaveAfter(view, CDI_RptDoc::kUndoChange, first);
        break;
    case kModeNone:
        if (first != nullptr) {
            if (first->HitTest(local, &view, true, 0) == 9)
                first->PlaceEditor(&view);
            else if (IsKindOfName(first, "CDrawText")) {
                if (InPlaceTextEditor* editor = view.GetTextEditor())
                    editor->SetSel(0, -1);
            } else if (AsIRImage(first) != nullptr) {
                // Pairs with the before snapshot OnLButtonDown takes for an IR image hit above 8.
                SaveAfter(view, CDI_RptDoc::kUndoChange, first);
            }
        }
        break;
    // Any other mode repaints every view.
    default:
        if (doc != nullptr)
            doc->UpdateAllViews(nullptr, DrawView::kHintAll);
        break;
    }
    // After any handle drag the whole view is repainted.
    if (DrawTools().dragHandle != 0)
        view.InvalidateAll();
    CDrawTool::OnLButtonUp(view, flags, point);
}

void CSelectionTool::OnLButtonDblClk(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    // Shift with a double-click takes a selected object under the point out of the selection.
    if ((flags & MK_SHIFT) != 0) {
        if (CDrawObj* obj = doc->ObjectAt(ToolDocPoint(view, point)); obj != nullptr && view.IsSelected(obj)) {
            view.RemoveFromSelection(obj);
            view.InvalObj(obj);
        }
        return;
    }
    // Otherwise a single selected object is opened.
    if (view.GetSelection().size() == 1)
        FirstSelected(view)->OnOpen(&view);
}

void CSelectionTool::OnEditProperties(DrawView& view)
{
    if (view.GetSelection().size() == 1)
        FirstSelected(view)->OnEditProperties();
}

// ---- shape tool (line, rectangle, round rectangle, ellipse, arrow)

class CShapeTool : public CDrawTool {
public:
    explicit CShapeTool(int kind) : CDrawTool(kind) {}

    void OnLButtonDown(DrawView& view, int flags, QPoint point) override
    {
        // The base press comes first: it captures the mouse and records the press point.
        CDrawTool::OnLButtonDown(view, flags, point);
        CDI_RptDoc* doc = view.GetDocument();
        if (doc == nullptr)
            return;
        QPoint local = ToolDocPoint(view, point);
        local.setY(SnapY(local.y()));
        auto obj = std::make_unique<CDrawRect>(&view, DocRect(local, local));
        // The line tool makes an arrow with style 0, which Draw shows as a plain line.
        switch (m_kind) {
        case kShapeLine:
            obj->shape = CDrawRect::arrow;
            obj->arrowStyle = 0;
            break;
        case kShapeRect: obj->shape = CDrawRect::rectangle; break;
        case kShapeRoundRect: obj->shape = CDrawRect::roundRectangle; break;
        case kShapeEllipse: obj->shape = CDrawRect::ellipse; break;
        default: obj->shape = CDrawRect::arrow; break; // the arrow keeps its default head
        }
        // Added without undo; the add step is recorded at release, once the size is known.
        CDrawObj* added = doc->AddNoUndo(std::move(obj));
        view.Select(added, false);
        // Size mode with handle 1 lets CSelectionTool::OnMouseMove drag the new shape's handle 1
        // to the pointer.
        DrawTools().toolMode = kModeSize;
        DrawTools().dragHandle = 1;
        DrawTools().lastDocPoint = local;
        view.SetBand({BandOverlay::FocusRect, point, point});
    }

    void OnMouseMove(DrawView& view, int flags, QPoint point) override;

    void OnLButtonUp(DrawView& view, int flags, QPoint point) override
    {
        view.SetBand({});
        CDrawObj* obj = FirstSelected(view);
        if (point == DrawTools().downPoint && obj != nullptr && DrawTools().dragHandle != 0) {
            // A click without a drag gives the default 50 x 50 size.
            QPoint p = ToolDocPoint(view, DrawTools().downPoint);
            p.setY(SnapY(p.y()));
            // Handle 1 moves to x + 50 and y - 50 with no undo snapshot of its own.
            obj->MoveHandleTo(DrawTools().dragHandle, QPoint(p.x() + 50, p.y() - 50), CDrawObj::kMoveNoUndo, &view);
        }
        // Before and after snapshots are taken back to back, making the sized shape one add step.
        if (obj != nullptr) {
            SaveBefore(view, CDI_RptDoc::kUndoAdd, obj);
            SaveAfter(view, CDI_RptDoc::kUndoAdd, obj);
        }
        CDrawTool::OnLButtonUp(view, flags, point);
    }
};

// ---- band tools

enum class BandStyle { Plain, Snapped, ResultTable };

class CBandTool : public CDrawTool {
public:
    CBandTool(int kind, BandStyle style, bool focusAtDown) : CDrawTool(kind), m_style(style), m_focusAtDown(focusAtDown)
    {
    }

    void OnLButtonDown(DrawView& view, int flags, QPoint point) override
    {
        // Size mode and handle 1 are set, though this tool's own move only draws the band.
        CDrawTool::OnLButtonDown(view, flags, point);
        DrawTools().toolMode = kModeSize;
        DrawTools().dragHandle = 1;
        QPoint local = ToolDocPoint(view, point);
        // Plain tools keep the press's y unsnapped; the others snap it.
        if (m_style != BandStyle::Plain)
            local.setY(SnapY(local.y()));
        DrawTools().lastDocPoint = local;
        // Tools made with focusAtDown show the band at the press; the others show it only on the
        // first move.
        if (m_focusAtDown)
            view.SetBand({BandOverlay::FocusRect, point, BandEnd(point)});
    }

    void OnMouseMove(DrawView& view, int flags, QPoint point) override
    {
        view.SetToolCursor(HandleCursor::Cross);
        // Without the left button held, a move only sets the cursor.
        if ((flags & MK_LBUTTON) == 0)
            return;
        DrawTools().lastClientPoint = point;
        view.SetBand({BandOverlay::FocusRect, DrawTools().downPoint, BandEnd(point)});
    }

    void OnLButtonUp(DrawView& view, int flags, QPoint point) override
    {
        (void)flags;
        view.SetBand({});
        view.ReleaseCapture();
        // The tool is ended before anything is checked, so a missing factory or document still
        // leaves the selection tool active.
        DrawTools().currentKind = kShapeSelect;
        CDI_RptDoc* doc = view.GetDocument();
        if (doc == nullptr || !HasToolObjectFactory(m_kind))
            return;
        QPoint a = ToolDocPoint(view, DrawTools().downPoint);
        QPoint b = ToolDocPoint(view, BandEnd(point));
        if (m_style == BandStyle::ResultTable) {
            // One line high: both edges move by the lower edge's remainder.
            const DocRect n = NormalRect(a, b);
            // Example: a normalized top of 1234 gives shift 34, and both y values drop by 34,
            // putting the top on 1200; a top of -30 gives shift -30 and both rise by 30.
            const int shift = n.top % 100; // the lower edge on a y-up page
            a.setY(a.y() - shift);
            b.setY(b.y() - shift);
            // A drag under 15 client pixels wide gets a width of 200 page units.
            if (std::abs(point.x() - DrawTools().downPoint.x()) < 15)
                b.setX(ClampToInt(std::int64_t(a.x()) + 200));
        } else {
            // Plain tools snap y here, at the release.
            a.setY(SnapY(a.y()));
            b.setY(SnapY(b.y()));
        }
        DocRect rect = NormalRect(a, b);
        if (m_kind == kShapeTable) {
            // A table under 150 wide becomes 250 wide, and under 100 high becomes 200 high: a 100
            // by 50 drag gives 250 by 200.
            if (rect.Width() < 150)
                rect.right = ClampToInt(std::int64_t(rect.left) + 250);
            if (rect.Height() < 100)
                rect.top = ClampToInt(std::int64_t(rect.bottom) - 200);
            rect = rect.Normalized();
        } else if (m_kind == kShapeField && a == b) {
            // A field made by a click gets 100 by 100.
            rect = NormalRect(a, QPoint(ClampToInt(std::int64_t(b.x()) + 100), ClampToInt(std::int64_t(b.y()) + 100)));
        }
        // A factory may return nullptr, and then nothing is added.
        std::unique_ptr<CDrawObj> obj = factories()[static_cast<std::size_t>(m_kind)](view, rect);
        if (obj == nullptr)
            return;
        // A new IR image is numbered before it is added.
        if (m_kind == kShapeIRImage) {
            if (IRImageObject* image = AsIRImage(obj.get()))
                image->SetIRNumber(view.NextFreeIRNumber());
        }
        CDrawObj* added = doc->Add(std::move(obj));
        view.Select(added, false);
        // A new text box is edited at once: the keys typed next go into it.
        if (m_kind == kShapeText)
            added->PlaceEditor(&view);
        if (m_kind == kShapeIRImage) {
            view.InsertIRObject(added);
            const std::vector<CDrawObj*>& images = view.GetIRObjects();
            // The new image's index in the view's IR list is passed to ShiftImageList with 1.
            const auto at = std::find(images.begin(), images.end(), added) - images.begin();
            view.ShiftImageList(static_cast<int>(at), 1);
        }
    }

private:
    QPoint BandEnd(QPoint point) const
    {
        // A result table's band ends 20 client units below the press, whatever the pointer's
        // height.
        return m_style == BandStyle::ResultTable ? QPoint(point.x(), DrawTools().downPoint.y() + 20) : point;
    }

    BandStyle m_style;
    bool m_focusAtDown;
};

// ---- polygon tool

class CPolylineTool : public CDrawTool {
public:
    CPolylineTool() : CDrawTool(kShapePoly) {}

    void OnLButtonDown(DrawView& view, int flags, QPoint point) override
    {
        CDrawTool::OnLButtonDown(view, flags, point);
        CDI_RptDoc* doc = view.GetDocument();
        if (doc == nullptr)
            return;
        const QPoint local = ToolDocPoint(view, point);
        CDrawPoly* poly = Current(*doc);
        // A press on the first vertex closes the polygon.
        if (poly != nullptr && !poly->points.empty() && local == poly->points.front()) {
            Close(view, *doc, *poly);
            return;
        }
        // The first press captures the mouse and adds the polygon with its first vertex.
        if (poly == nullptr) {
            view.SetCapture();
            auto made = std::make_unique<CDrawPoly>(&view, DocRect(local, local));
            poly = static_cast<CDrawPoly*>(doc->Add(std::move(made)));
            view.Select(poly, false);
            poly->AddPoint(local, &view);
            m_pDrawObj = poly;
        }
        // The rubber vertex starts 1 unit right of the press, since AddPoint ignores a vertex
        // equal to the last one.
        const QPoint rubber(ClampToInt(std::int64_t(local.x()) + 1), local.y());
        poly->AddPoint(rubber, &view);
        DrawTools().toolMode = kModeSize;
        // The rubber vertex is the last handle, so the selection tool's move code drags it to the
        // pointer.
        DrawTools().dragHandle = poly->GetHandleCount();
        DrawTools().lastDocPoint = rubber;
    }

    void OnMouseMove(DrawView& view, int flags, QPoint point) override;

    void OnLButtonUp(DrawView& view, int flags, QPoint point) override
    {
        // The capture stays until the polygon ends.
        (void)view, (void)flags, (void)point;
    }

    void OnLButtonDblClk(DrawView& view, int flags, QPoint point) override
    {
        (void)flags, (void)point;
        CDI_RptDoc* doc = view.GetDocument();
        CDrawPoly* poly = doc != nullptr ? Current(*doc) : nullptr;
        // Fewer than two points once the rubber point goes: the polygon goes,
        // as one closed on its first point does.
        if (poly != nullptr && poly->GetPointCount() <= 2) {
            Close(view, *doc, *poly);
            return;
        }
        // The before snapshot is taken with the rubber vertex still in place, the after once it is
        // gone.
        SaveBefore(view, CDI_RptDoc::kUndoChange, poly);
        view.ReleaseCapture();
        // The rubber vertex is dropped and the box recomputed.
        if (poly != nullptr && !poly->points.empty()) {
            poly->points.pop_back();
            poly->RecalcBounds(&view);
            poly->Invalidate();
        }
        m_pDrawObj = nullptr;
        DrawTools().currentKind = kShapeSelect;
        SaveAfter(view, CDI_RptDoc::kUndoChange, poly);
    }

    void OnCancel() override
    {
        CDrawTool::OnCancel();
        // A cancel forgets the polygon; it stays in the document as it is.
        m_pDrawObj = nullptr;
    }

    // The polygon being drawn; while it is set, presses extend it.
    CDrawPoly* m_pDrawObj = nullptr;

private:
    // The polygon being drawn, when it is still in the document.
    CDrawPoly* Current(const CDI_RptDoc& doc)
    {
        // A polygon taken out of the document meanwhile is forgotten here rather than used.
        if (m_pDrawObj != nullptr &&
            std::find(doc.GetObjects().begin(), doc.GetObjects().end(), m_pDrawObj) == doc.GetObjects().end())
            m_pDrawObj = nullptr;
        return m_pDrawObj;
    }

    void Close(DrawView& view, CDI_RptDoc& doc, CDrawPoly& poly)
    {
        view.ReleaseCapture();
        // The last vertex is always the rubber one.
        poly.points.pop_back(); // the rubber point
        // Two or more vertices keep the polygon.
        if (poly.GetPointCount() >= 2) {
            poly.RecalcBounds(&view);
            poly.Invalidate();
        } else {
            // Too few points: the polygon goes, as a delete step of its own
            // so that undoing its add finds nothing of another polygon's.
            view.Select(&poly, false);
            // The delete snapshots are taken while the polygon is still selected and in the
            // document; only then does it leave the selection and the document.
            doc.SaveRedoSnapshot(CDI_RptDoc::kUndoDelete, &poly, 1);
            doc.SaveUndoSnapshot(CDI_RptDoc::kUndoDelete, &poly, 1);
            view.RemoveFromSelection(&poly);
            doc.Remove(&poly);
            poly.Remove();
        }
        m_pDrawObj = nullptr;
        DrawTools().currentKind = kShapeSelect;
    }
};

// ---- analysis tool

class CAnalysisTool : public CDrawTool {
public:
    CAnalysisTool() : CDrawTool(kShapeAnalysis) {}

    void OnLButtonDown(DrawView& view, int flags, QPoint point) override;
    void OnLButtonUp(DrawView& view, int flags, QPoint point) override;
    void OnMouseMove(DrawView& view, int flags, QPoint point) override;

private:
    // The image under a page point, when the point lies in its rectangle.
    static CDrawObj* ImageAt(const CDI_RptDoc& doc, QPoint local)
    {
        // Only IR images count, and only when the point is inside their normalized rectangle,
        // edges included.
        CDrawObj* obj = doc.ObjectAt(local);
        if (AsIRImage(obj) == nullptr)
            return nullptr;
        const DocRect r = obj->position.Normalized();
        const bool inside = r.left <= local.x() && local.x() <= r.right && r.top <= local.y() && local.y() <= r.bottom;
        return inside ? obj : nullptr;
    }
    void ShowReadout(DrawView& view, float celsius);
    void SpotReadout(DrawView& view, QPoint local);
    void ScaleReadout(DrawView& view, QPoint local);
};

void CAnalysisTool::OnLButtonDown(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    const QPoint local = ToolDocPoint(view, point);
    CDrawObj* obj = ImageAt(*doc, local);
    if (obj == nullptr)
        return;
    if (!view.IsSelected(obj))
        view.Select(obj, (flags & MK_SHIFT) != 0);
    IRImageObject* image = AsIRImage(obj);
    // Point and spot modes add a point analysis at once; drag modes only note the anchor for the
    // release.
    switch (DrawTools().toolMode) {
    case kModePointAnalysis:
    case kModeSpotReadout:
        image->AddPointAnalysis(local);
        view.SetToolTipText({});
        break;
    case kModeLineAnalysis:
    case kModeAreaAnalysis:
    case kModeEllipseAnalysis:
    case kModeIsothermMark:
    case kModeScaleIsotherm:
        DrawTools().analysisAnchor = local;
        DrawTools().analysisBanding = true;
        break;
    default: break;
    }
    // MarkChanged runs on any press on an image, whatever the mode.
    image->MarkChanged();
    CDrawTool::OnLButtonDown(view, flags, point);
}

void CAnalysisTool::OnLButtonUp(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    const QPoint local = ToolDocPoint(view, point);
    const QPoint anchor = DrawTools().analysisAnchor;
    CDrawObj* atAnchor = ImageAt(*doc, anchor);
    CDrawObj* atPoint = ImageAt(*doc, local);
    // Nothing is added unless the press and the release lie on the same image.
    if (DrawTools().analysisBanding && atAnchor != nullptr && atAnchor == atPoint) {
        IRImageObject* image = AsIRImage(atPoint);
        switch (DrawTools().toolMode) {
        case kModeLineAnalysis:
            if (anchor != local)
                image->AddLineAnalysis(DocRect(anchor, local));
            break;
        case kModeAreaAnalysis:
            // An area needs both extents non-zero.
            if (anchor.x() != local.x() && anchor.y() != local.y())
                image->AddAreaAnalysis(DocRect(anchor, local));
            break;
        case kModeEllipseAnalysis: {
            // Square from the horizontal extent, keeping the drag's vertical
            // direction; without one (a click) there is no circle.
            if (anchor.x() == local.x())
                break;
            // Anchor (100,100) and release (160,130): ex -60 and ey -30 share a sign, so y2 is
            // 160. A release at (160,70) gives ey 30 and y2 40, keeping the drag's upward
            // direction.
            const std::int64_t ex = std::int64_t(anchor.x()) - local.x();
            const std::int64_t ey = std::int64_t(anchor.y()) - local.y();
            const bool sameSign = (ex > 0 && ey > 0) || (ex < 0 && ey < 0);
            const int y2 = ClampToInt(sameSign ? anchor.y() - ex : anchor.y() + ex);
            image->AddEllipseAnalysis(DocRect(anchor, QPoint(local.x(), y2)));
            break;
        }
        case kModeIsothermMark: image->DeleteHandleOwner(DrawTools().analysisHitHandle); break;
        // The anchor and release points set the isotherm.
        case kModeScaleIsotherm: image->SetIsothermAtPoint(anchor.x(), anchor.y(), local.x(), local.y()); break;
        default: break;
        }
    }
    // The images under both ends are repainted, each once.
    if (atAnchor != nullptr)
        atAnchor->Invalidate();
    if (atPoint != nullptr && atPoint != atAnchor)
        atPoint->Invalidate();
    DrawTools().analysisBanding = false;
    view.SetBand({});
    // With Ctrl, or in any mode from kModePointAnalysis through kModeScaleIsotherm, only the
    // capture is released: mode and tool stay for the next measurement.
    if ((flags & MK_CONTROL) != 0 || (DrawTools().toolMode >= kModePointAnalysis && DrawTools().toolMode <= kModeScaleIsotherm)) {
        view.ReleaseCapture();
        return;
    }
    // Otherwise the mode is cleared and the base release brings back the selection tool.
    DrawTools().toolMode = kModeNone;
    CDrawTool::OnLButtonUp(view, flags, point);
    view.SetToolTipText({});
}

void CAnalysisTool::OnMouseMove(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    if (doc == nullptr)
        return;
    const QPoint local = ToolDocPoint(view, point);
    switch (DrawTools().toolMode) {
    case kModePointAnalysis:
        view.SetToolCursor(HandleCursor::Cross);
        view.SetToolTipText({});
        break;
    case kModeLineAnalysis:
        if (DrawTools().analysisBanding) {
            view.SetBand({BandOverlay::Line, DrawTools().downPoint, point});
            CDrawTool::OnMouseMove(view, flags, point);
        }
        break;
    case kModeAreaAnalysis:
        if (DrawTools().analysisBanding) {
            view.SetBand({BandOverlay::FocusRect, DrawTools().downPoint, point});
            DrawTools().lastClientPoint = point;
        }
        break;
    case kModeEllipseAnalysis:
        if (DrawTools().analysisBanding) {
            // A circle: the box is made square from its horizontal extent.
            const int w = point.x() - DrawTools().downPoint.x();
            const int h = point.y() - DrawTools().downPoint.y();
            const int side = std::abs(w);
            const QPoint end(point.x(), DrawTools().downPoint.y() + (h < 0 ? -side : side));
            view.SetBand({BandOverlay::Ellipse, DrawTools().downPoint, end});
            DrawTools().lastClientPoint = end;
        }
        break;
    case kModeIsothermMark: {
        CDrawObj* obj = ImageAt(*doc, local);
        if (obj != nullptr && AsIRImage(obj)->HasPicture()) {
            // The handle under the pointer is kept for the release, which deletes that handle's
            // owner.
            DrawTools().analysisHitHandle = obj->HitTest(local, &view, true, 0);
            view.SetToolCursor(obj->GetHandleCursor(DrawTools().analysisHitHandle));
        } else {
            view.SetToolTipText({});
        }
        break;
    }
    case kModeSpotReadout:
        view.SetToolCursor(HandleCursor::Cross);
        SpotReadout(view, local);
        break;
    case kModeScaleIsotherm: ScaleReadout(view, local); break;
    default:
        view.SetToolCursor(HandleCursor::SizeAll);
        view.SetToolTipText({});
        break;
    }
}

void CAnalysisTool::ShowReadout(DrawView& view, float celsius)
{
    // Unit 1 shows Fahrenheit, 25 as 77.0; unit 2 Kelvin, by adding 273.2; any other unit leaves
    // Celsius.
    const int unit = view.GetDocument() != nullptr ? view.GetDocument()->Environment().TempUnit() : 0;
    double shown = celsius;
    if (unit == 1)
        shown = celsius * 1.8 + 32;
    else if (unit == 2)
        shown = celsius + 273.2;
    // The read-out's first field takes the temperature ("%4.1f", as the
    // temperature labels); a spot has no width, so the second field and its
    // label are left out.
    QString text = view.LoadString(doc_string::kTempReadout);
    // Without a "%.1f" in the loaded text, the tip is the number alone.
    const qsizetype at = text.indexOf(QLatin1String("%.1f"));
    if (at < 0)
        return view.SetToolTipText(QString::asprintf("%4.1f", shown));
    // "%4.1f" pads to four characters: 5 shows as " 5.0".
    text.replace(at, 4, QString::asprintf("%4.1f", shown));
    const qsizetype second = text.indexOf(QLatin1String("%.1f"), at);
    if (second >= 0) {
        text.truncate(second);
        // The text is then cut back to its last space after the first field, dropping the second
        // field's label.
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space > at)
            text.truncate(space);
    }
    view.SetToolTipText(text.trimmed());
}

void CAnalysisTool::SpotReadout(DrawView& view, QPoint local)
{
    CDrawObj* obj = ImageAt(*view.GetDocument(), local);
    const IRImageObject* image = AsIRImage(obj);
    if (image == nullptr || !image->HasPicture()) {
        view.SetToolTipText({});
        return;
    }
    const DocRect r = obj->position.Normalized();
    // x counts from the image's left edge and y from its bottom edge, each scaled to pixels: with
    // scale 0.5, a point 100 right of the left edge gives px 50.
    const int px = TruncToInt((double(local.x()) - r.left) * image->PixelScaleX());
    const int py = TruncToInt((double(r.bottom) - local.y()) * image->PixelScaleY());
    const QSize size = image->ImageSize();
    // Pixels on row or column 0 or outside the size give no temperature, and the tip is cleared.
    const std::optional<float> t =
        px > 0 && px < size.width() && py > 0 && py < size.height() ? image->PointTemperature(px, py) : std::nullopt;
    if (!t) {
        view.SetToolTipText({});
        return;
    }
    ShowReadout(view, *t);
}

void CAnalysisTool::ScaleReadout(DrawView& view, QPoint local)
{
    CDrawObj* obj = ImageAt(*view.GetDocument(), local);
    const IRImageObject* image = AsIRImage(obj);
    if (image == nullptr) {
        view.SetToolTipText({});
        return;
    }
    const DocRect r = obj->position.Normalized();
    const double height = double(r.bottom) - r.top;
    // The scale strip starts 1.33333 times the image height plus 50 right of the left edge and is
    // 260 wide.
    const int left = TruncToInt(r.left + 1.33333 * height + 50);
    // It runs from 300 in from the top to 300 in from the bottom; a span under 800 is widened by
    // 250 at each end.
    double lower = double(r.top) + 300;
    double upper = double(r.bottom) - 300;
    if (upper - lower < 800) {
        lower -= 250;
        upper += 250;
    }
    if (local.x() < left || local.x() > left + 260 || local.y() < lower || local.y() > upper || upper <= lower) {
        view.SetToolTipText({});
        return;
    }
    const auto [low, high] = image->ScaleRange();
    // Linear along the strip: with lower 300, upper 1300 and range 20..40, y 800 reads 30.
    ShowReadout(view, float(low + (high - low) * (local.y() - lower) / (upper - lower)));
}

// The tools, in the order they have always been made.
CSelectionTool g_selectTool;
// Each global registers itself when constructed, so the tool list follows the order written here.
CShapeTool g_lineTool(kShapeLine);
CShapeTool g_rectTool(kShapeRect);
CShapeTool g_roundRectTool(kShapeRoundRect);
CShapeTool g_ellipseTool(kShapeEllipse);
CPolylineTool g_polyTool;
CBandTool g_textTool(kShapeText, BandStyle::Plain, true);
CBandTool g_irImageTool(kShapeIRImage, BandStyle::Plain, true);
CBandTool g_fieldTool(kShapeField, BandStyle::Plain, true);
CBandTool g_tableTool(kShapeTable, BandStyle::Plain, true);
CBandTool g_resultTableTool(kShapeResultTable, BandStyle::ResultTable, false);
CBandTool g_profileTool(kShapeProfile, BandStyle::Snapped, false);
CBandTool g_histogramTool(kShapeHistogram, BandStyle::Snapped, false);
CBandTool g_photoTool(kShapePhoto, BandStyle::Snapped, false);
CBandTool g_logoTool(kShapeLogo, BandStyle::Snapped, false);
CAnalysisTool g_analysisTool;
CBandTool g_mapTool(kShape3DMap, BandStyle::Snapped, false);
CBandTool g_timeProfileTool(kShapeTimeProfile, BandStyle::Snapped, true);
CShapeTool g_arrowTool(kShapeArrow);

void CShapeTool::OnMouseMove(DrawView& view, int flags, QPoint point)
{
    // The cross cursor is set, then the selection tool's move code drags the new shape's handle.
    view.SetToolCursor(HandleCursor::Cross);
    g_selectTool.OnMouseMove(view, flags, point);
}

void CPolylineTool::OnMouseMove(DrawView& view, int flags, QPoint point)
{
    CDI_RptDoc* doc = view.GetDocument();
    CDrawPoly* poly = doc != nullptr ? Current(*doc) : nullptr;
    // With the button held, each move adds a vertex at the pointer unless it repeats the last one,
    // and the drag handle follows the new last vertex.
    if (poly != nullptr && (flags & MK_LBUTTON) != 0) {
        const QPoint local = ToolDocPoint(view, point);
        poly->AddPoint(local, &view);
        DrawTools().dragHandle = poly->GetHandleCount();
        DrawTools().lastDocPoint = local;
        DrawTools().lastClientPoint = point;
        view.SetToolCursor(HandleCursor::Pencil);
        return;
    }
    // Otherwise the selection tool's move code drags the rubber vertex to the pointer.
    view.SetToolCursor(HandleCursor::Cross);
    g_selectTool.OnMouseMove(view, flags, point);
}

} // namespace
