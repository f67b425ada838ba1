/*
 * Draws a rich-text box on a report page and lets the view's one shared text editor edit it. The
 * text_box helpers choose the frame pen, enlarge a lone box to a minimum size, outline table cells
 * on their edges and build the Word export box. Its text lives as bytes in textStore, with a plain
 * copy in m_strPlain; Draw renders it through DrawRichText unless the editor currently shows it.
 * An edit runs BeginEdit, which loads the store into the editor, then PlaceEditor at each paint,
 * then EndEdit or CommitEditText, which write changed text back between redo and undo snapshots.
 */
#include "content/draw_text.h"

#include "content/default_text.h"
#include "content/rich_text_format.h"
#include "content/rtf_reader.h"
#include "content/text_edit_view.h"
#include "content/text_format_ops.h"
#include "document/document_environment.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QApplication>
#include <QJsonObject>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

// Ties the class name to an archive factory, names CDrawObj's class as its base, and supplies the
// undo factory and AfterUndoRead to the undo machinery.
const DrawClass CDrawText::kClass{{"CDrawText", 0, &platform::createArchiveObject<CDrawText>},
                                  &CDrawObj::kClass,
                                  &CreateDrawObjForUndo<CDrawText>,
                                  &CDrawText::AfterUndoRead};

namespace text_box {

namespace {
constexpr COLORREF kLightGrey = 0xC0C0C0;
// Least width and height, in the units of position, that DrawFrame gives a box that is not a table
// cell.
constexpr int kMinimumSize = 200;

// Scales both pen widths by 10.5 and truncates: a width of 3 becomes 31. DrawFrame tests this pen
// before drawing, and FramePen draws with it.
LogPen ScaledPen(const LogPen& pen)
{
    LogPen p = pen;
    p.widthX = static_cast<int>(pen.widthX * 10.5);
    p.widthY = static_cast<int>(pen.widthY * 10.5);
    return p;
}

// The pen of a box's frame: its own, none for a plain box on paper, else a
// thin light grey line (table cells have it on paper too).
std::optional<LogPen> FramePen(const PageDC& dc, const CDrawObj& object)
{
    if (object.penOn)
        return ScaledPen(object.pen);
    if (dc.IsPrinting() && object.tableCell == 0)
        return std::nullopt;
    return LogPen{PS_SOLID, 0, 0, kLightGrey};
}

// A table cell's outline lies on the cell's edges themselves. A
// rectangle's outline lies inside the rectangle, so two neighbouring cells
// would each draw their shared edge on a pixel of their own: two lines side
// by side.
void DrawCellOutline(PageDC& dc, const CDrawObj& cell)
{
    const std::optional<LogPen> pen = FramePen(dc, cell);
    if (!pen)
        return;
    dc.SelectPen(*pen);
    const DocRect n = cell.position.Normalized();
    const QPoint corners[4] = {{n.left, n.top}, {n.right, n.top}, {n.right, n.bottom}, {n.left, n.bottom}};
    for (int i = 0; i < 4; ++i)
        dc.Line(corners[i], corners[(i + 1) % 4]);
}

} // namespace

// Sets up brush and pen, fills and outlines the box, and returns false without drawing when the
// scaled pen or the brush cannot be created. For a lone box it also grows position itself to the
// minimum size, so the enlarged rectangle stays in the object and is not only drawn.
bool DrawFrame(PageDC& dc, CDrawObj& object)
{
    const LogPen pen = ScaledPen(object.pen);
    if (!PageDC::CanCreatePen(pen) || !PageDC::CanCreateBrush(object.brush))
        return false;
    if (object.brushOn)
        dc.SelectBrush(object.brush);
    else
        dc.SelectNullBrush();
    if (object.tableCell != 0) {
        // The table lays its cells out edge to edge (a row may be lower
        // than a lone text box may be): the fill, then the outline.
        if (object.brushOn) {
            // The fill goes without a pen so the rectangle adds no outline inside the cell;
            // DrawCellOutline then draws the edges.
            dc.SelectNullPen();
            dc.Rectangle(object.position);
        }
        DrawCellOutline(dc, object);
        return true;
    }
    if (const std::optional<LogPen> frame = FramePen(dc, object))
        dc.SelectPen(*frame);
    else
        dc.SelectNullPen();
    // At least 200 x 200: the lower edge moves down, the right edge right.
    DocRect& r = object.position;
    // Example: top -100, bottom -150 gives upper -100 and a span of 50, so bottom, the smaller
    // value, becomes -300. The spans are taken in 64 bits so far-apart coordinates cannot overflow
    // the subtraction.
    const std::int32_t upper = std::max(r.top, r.bottom);
    const std::int32_t lower = std::min(r.top, r.bottom);
    if (std::int64_t(upper) - lower < kMinimumSize)
        (r.top < r.bottom ? r.top : r.bottom) = upper - kMinimumSize;
    if (r.top == r.bottom)
        r.bottom = upper - kMinimumSize;
    // Example: left 100, right 150 sets right to 300; with left 150, right 100 it is left that
    // becomes 300, so the span always grows away from the smaller x.
    const std::int32_t leftX = std::min(r.left, r.right);
    if (std::int64_t(std::max(r.left, r.right)) - leftX < kMinimumSize)
        (r.left <= r.right ? r.right : r.left) = leftX + kMinimumSize;
    dc.Rectangle(r);
    return true;
}

// Runs after the text, with no brush so the fill does not cover it: cells get their edge outline
// again, other boxes a rectangle with whatever pen the dc holds at that point.
void DrawFrameOver(PageDC& dc, CDrawObj& object)
{
    dc.SelectNullBrush();
    if (object.tableCell != 0)
        DrawCellOutline(dc, object);
    else
        dc.Rectangle(object.position);
}

// Takes the first run's font; with no runs, or a first run in the font named System, it gives a
// fixed font name and size 12. Otherwise the size is the run's size times 0.4: 30 becomes 12.
void ExportFont(const TextRunList& runs, QString& name, float& size)
{
    if (runs.runs.empty() || runs.runs.front().fontName == QLatin1String("System")) {
        name = QStringLiteral("宋体");
        size = 12;
        return;
    }
    name = runs.runs.front().fontName;
    size = static_cast<float>(runs.runs.front().size * 0.4);
}

// Copies the normalized rectangle, fill and pen; a border is exported only when the pen is on and
// its colour is not white (0xFFFFFF).
CWordExport::TextBox ExportBox(const CDrawObj& object)
{
    CWordExport::TextBox box;
    const DocRect n = object.position.Normalized();
    box.fill = object.brushOn != 0;
    box.fillColor = object.brush.color;
    box.left = float(n.left);
    box.top = float(n.top);
    box.width = float(n.Width());
    box.height = float(n.Height());
    box.border = object.penOn != 0 && object.pen.color != 0xFFFFFF;
    box.penWidth = object.pen.widthX;
    box.penColor = object.pen.color;
    return box;
}

} // namespace text_box

// White is the default fill colour; brushOn decides whether it is used.
CDrawText::CDrawText() { brush.color = 0xFFFFFF; }

// A box made in a view starts attached to that view's editor with m_bEditing set, so EndEdit can
// write modified editor text back even before any BeginEdit.
CDrawText::CDrawText(DrawView* v, const DocRect& rect) : CDrawObj(v, rect)
{
    brush.color = 0xFFFFFF;
    m_pEditor = EditorOf(v);
    m_bEditing = 1;
}

CDrawText::~CDrawText() = default;

// Writes the base fields, the rich-text store, then the plain copy; the reader below takes them in
// the same order.
void CDrawText::Serialize(platform::ArchiveWriter& ar) const
{
    CDrawObj::Serialize(ar);
    textStore.Serialize(ar);
    ar.writeString(m_strPlain);
}

void CDrawText::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    textStore.Serialize(ar);
    // Clone and SetPlainText copy the store's bytes from its current position onward, so the
    // position the read left behind is rewound here.
    textStore.Rewind();
    m_strPlain = ar.readString();
}

void CDrawText::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("plainText")] = m_strPlain;
    out[QStringLiteral("text")] = rich_text::StorePlainText(textStore);
}

// Uses the box's own document, else the view's, else the default environment, so a box without
// document or view still gets one.
DocumentEnvironment& CDrawText::Environment() const
{
    CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    return doc != nullptr ? doc->Environment() : DefaultDocumentEnvironment();
}

// Null when there is no view or when its editor is not a CTextEditView.
CTextEditView* CDrawText::EditorOf(DrawView* v) const
{
    return v != nullptr ? dynamic_cast<CTextEditView*>(v->GetTextEditor()) : nullptr;
}

void CDrawText::DetachEditor() { m_pEditor = nullptr; }

// Puts the box back to not editing: hides an attached visible editor, clears every edit flag and
// the editor link, and empties m_cache so the next draw prepares the restored text afresh.
void CDrawText::AfterUndoRead(CDrawObj& object, DrawView* v, bool recreated)
{
    (void)recreated;
    auto& text = static_cast<CDrawText&>(object);
    if (text.m_pEditor != nullptr && text.m_pEditor->IsVisible())
        text.m_pEditor->Hide();
    text.m_bEditing = 0;
    text.m_bEditStarted = 0;
    text.m_nEditMode = 0;
    text.m_pEditor = nullptr;
    text.m_cache.Clear();
    if (v != nullptr)
        v->InvalObj(&object);
}

// The editor widget's rectangle in client pixels: the box shifted by the view's PixelShift, inset
// by the pen widths times zoom, then by 1 or 4 on the left, 1 on top, 3 on the right and 2 at the
// bottom. Example: zoom 2 and pen width 1 inset 2 on each side, then 4 more on the left.
QRect CDrawText::EditorRect(DrawView* v) const
{
    DocRect c = v->DocToClient(position);
    QRect r(QPoint(c.left + v->PixelShift(), c.top), QPoint(c.right + v->PixelShift(), c.bottom));
    const double zoom = v->m_fZoom;
    if (penOn)
        r.adjust(int(pen.widthX * zoom), int(pen.widthY * zoom), -int(pen.widthX * zoom), -int(pen.widthY * zoom));
    r.adjust(zoom <= 1.0 ? 1 : 4, 1, -3, -2);
    return r;
}

// The rectangle the editor lays its text in, built with the same steps RichTextRect takes on the
// screen (pen insets, cell side margin, 2 off top and right), so edited text lines up with drawn
// text.
QRectF CDrawText::EditorTextRect(DrawView* v) const
{
    PageMapping m = v->ScreenMapping();
    QRectF r = QRectF(m.ToDevice(position.TopLeft()), m.ToDevice(position.BottomRight())).normalized();
    r.translate(v->PixelShift(), 0);
    const double zoom = m.Scale() * rich_text::kReportUnitsPerPixel;
    if (penOn) {
        const double dx = std::max(0, pen.widthX) * zoom;
        const double dy = std::max(0, pen.widthY) * zoom;
        r.adjust(dx, dy, -dx, -dy);
    }
    const double side = TextSideMargin(*this, m.Scale());
    r.adjust(side, 0, -side, 0);
    r.adjust(0, 2, -2, 0);
    return r;
}

void CDrawText::Draw(PageDC& dc)
{
    // A box whose pen or brush cannot be created draws neither frame nor text.
    if (!text_box::DrawFrame(dc, *this))
        return;
    // A print draws on a thread of its own and leaves the view's editor
    // alone.
    const std::size_t selected = view != nullptr && !dc.IsPrinting() ? view->GetSelection().size() : 0;
    if (selected > 1)
        view->HideTextEditor();
    // The view has one editor: it stands over this box only while it holds
    // this box's text; while it edits another object, this one draws.
    const bool editorShowsText = !dc.IsPrinting() && m_pEditor != nullptr && selected < 2 && m_pEditor->IsVisible() &&
                                 m_pEditor->HoldsTextOf(textStore);
    if (!editorShowsText)
        DrawRichText(dc, *this, m_cache);
    // The outline comes after the text so text running to the edge cannot paint over it.
    text_box::DrawFrameOver(dc, *this);
}

// Draws the whole box again first so the tracker lies over it.
void CDrawText::DrawTracker(PageDC& dc, TrackerState state)
{
    Draw(dc);
    CDrawObj::DrawTracker(dc, state);
}

// Points outside the box less an inset of 30 plus 10.5 times the pen width go to CDrawObj; inside,
// edit mode 1 returns 0, as does a 20-unit band along the inner edge, and the rest returns 9.
// Example: box 0..1000 with pen width 2 gives inset 51, inner box 51..949, and 9 only for 71..929.
int CDrawText::HitTest(QPoint point, DrawView* v, bool selected, int flag)
{
    const DocRect n = position.Normalized();
    const int inset = 30 + static_cast<int>(10.5 * pen.widthX);
    const DocRect s(n.left + inset, n.top + inset, n.right - inset, n.bottom - inset);
    const bool inside = s.left <= point.x() && point.x() <= s.right && s.top <= point.y() && point.y() <= s.bottom;
    if (!inside)
        return CDrawObj::HitTest(point, v, selected, flag);
    if (m_nEditMode != 0)
        return 0;
    if (point.x() < s.left + 20 || point.x() > s.right - 20 || point.y() < s.top + 20 || point.y() > s.bottom - 20)
        return 0;
    return 9;
}

void CDrawText::PlaceEditor(DrawView* v)
{
    if (v == nullptr)
        return;
    // A save, a print or an export ends the edit and leaves the box
    // selected: opened again, it starts a new edit first, or what is typed
    // next would be kept by nobody.
    if (m_nEditMode == 0 && m_bEditing == 0)
        BeginEdit(v, 0);
    // A box not yet attached falls back to the view's editor without attaching it.
    CTextEditView* editor = m_pEditor != nullptr ? m_pEditor : EditorOf(v);
    if (editor == nullptr)
        return;
    editor->SetZoom(v->m_fZoom);
    editor->PlaceOver(EditorRect(v), EditorTextRect(v));
    editor->SetBackground(brushOn ? brush.color : 0xFFFFFF);
    // In mode 1 the editor is placed and coloured but neither shown nor focused.
    if (m_nEditMode == 0) {
        editor->Show();
        // Placing happens at every paint of the report: the editor takes
        // the keys only from its own report, never from another report or
        // from the format bar's boxes the user is typing into.
        const QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus == editor->parentWidget() || editor->isAncestorOf(focus))
            editor->setFocus();
    }
}

// Refuses table cells and a missing view with false; otherwise it loads the text if the box was
// attached in mode 1, then places and shows the editor over the box.
bool CDrawText::OpenForTyping(DrawView* v)
{
    if (v == nullptr || tableCell != 0)
        return false;
    // Selected together with others, the box was attached for selecting
    // only: its text is loaded now.
    if (m_nEditMode != 0)
        BeginEdit(v, 0);
    PlaceEditor(v);
    return true;
}

// Mode 1 attaches the editor and selects all without loading the text or marking the edit started;
// any other mode places the editor, loads textStore into it and selects all of it.
void CDrawText::BeginEdit(DrawView* v, int mode)
{
    m_nEditMode = mode;
    if (mode == 1) {
        m_bEditing = 0;
        m_pEditor = EditorOf(v);
        if (m_pEditor != nullptr)
            m_pEditor->SetSel(0, -1);
        return;
    }
    m_bEditing = 1;
    if (m_pEditor == nullptr)
        m_pEditor = EditorOf(v);
    // Without an editor or a view, the box stays marked editing but nothing is loaded.
    if (m_pEditor == nullptr || v == nullptr)
        return;
    m_pEditor->SetZoom(v->m_fZoom);
    m_pEditor->PlaceOver(EditorRect(v), EditorTextRect(v));
    m_pEditor->SetBackground(brushOn ? brush.color : 0xFFFFFF);
    m_pEditor->LoadStore(textStore, Environment());
    m_pEditor->SetSel(0, -1);
    m_bEditStarted = 1;
    // Cleared after loading, so EndEdit and CommitEditText see only changes made since.
    m_pEditor->SetModify(false);
}

// Hides the editor if this box started an edit in it, writes changed text back, returns focus to
// the editor's parent, detaches the editor and repaints the box.
void CDrawText::EndEdit(DrawView* v)
{
    if (m_bEditStarted && m_pEditor != nullptr)
        m_pEditor->Hide();
    // Writes back only while the box is editing and the editor reports a change; the redo snapshot
    // precedes both writes and the undo snapshot follows them.
    if (m_bEditing && m_pEditor != nullptr && m_pEditor->GetModify()) {
        SaveRedoSnapshot();
        m_strPlain = m_pEditor->GetWindowText();
        m_pEditor->StoreInto(textStore);
        SaveUndoSnapshot();
        m_pEditor->SetModify(false);
    }
    if (m_pEditor != nullptr) {
        m_pEditor->SetBackground(0xFFFFFF);
        // Moves the keys away from the editor that was just hidden.
        if (v != nullptr && m_pEditor->parentWidget() != nullptr && m_pEditor->hasFocus())
            m_pEditor->parentWidget()->setFocus();
        DetachEditor();
    }
    m_bEditStarted = 0;
    m_bEditing = 0;
    if (v != nullptr)
        v->InvalObj(this);
}

// Copies the editor's text into the box during an edit without ending it. Text is copied even when
// unchanged; snapshots are taken and the flag cleared only when the editor reports a change. Mode
// 1 or a missing editor does nothing.
void CDrawText::CommitEditText()
{
    if (m_pEditor == nullptr || m_nEditMode != 0)
        return;
    const bool modified = m_pEditor->GetModify();
    if (modified)
        SaveRedoSnapshot();
    m_strPlain = m_pEditor->GetWindowText();
    m_pEditor->StoreInto(textStore);
    if (modified) {
        SaveUndoSnapshot();
        m_pEditor->SetModify(false);
    }
}

// The properties step can change brushOn or the brush, so the editor background is set again to
// match.
void CDrawText::OnEditProperties()
{
    CDrawObj::OnEditProperties();
    if (m_pEditor != nullptr)
        m_pEditor->SetBackground(brushOn ? brush.color : 0xFFFFFF);
}

// The editor's rectangles shrink by the pen width, so a shown editor is placed again.
void CDrawText::SetLineWidth(int width)
{
    CDrawObj::SetLineWidth(width);
    if (m_pEditor != nullptr && m_pEditor->IsVisible())
        PlaceEditor(view);
}

// Handles the format command against this box's text; key "30" skips the snapshot and storing and
// returns 1 without calling the base. Every other id and key reaches CDrawObj::DoCommand with
// value 0. Without an editor the format command returns 0 before anything is repainted.
int CDrawText::DoCommand(unsigned id, const QString& key, int value)
{
    (void)value;
    if (id == kFormatCommand) {
        if (m_pEditor == nullptr)
            return 0;
        if (key != QLatin1String("30")) {
            // The change is one undo step: the text as it was, then as the
            // format left it.
            SaveRedoSnapshot();
            // The visible editor's contents replace the store.
            if (m_pEditor->IsVisible()) {
                m_pEditor->StoreInto(textStore);
            } else {
                // The editor does not hold this text: format the stored
                // text as a whole.
                bool ok = false;
                const int code = key.toInt(&ok);
                // Only codes 0 through 7 are applied; code 0 also passes the editor's last applied
                // format.
                if (ok && code >= 0 && code <= 7)
                    rich_text::ApplyFormatToStore(textStore, Environment(), code, static_cast<COLORREF>(formatValue),
                                                  code == 0 ? &m_pEditor->LastAppliedFormat() : nullptr);
            }
        }
    }
    InvalidateIn(view);
    // Clears the editor's change flag so the format step alone is not written back again by
    // EndEdit.
    if (m_pEditor != nullptr)
        m_pEditor->SetModify(false);
    if (key == QLatin1String("30"))
        return 1;
    return CDrawObj::DoCommand(id, key, 0);
}

// Makes a new box in the same view and rectangle with the same pen, brush, cell and page. With a
// document the copy goes to doc->Add and that result is returned; without one the caller owns the
// returned object.
CDrawObj* CDrawText::Clone(CDI_RptDoc* doc)
{
    auto* copy = new CDrawText(view, position);
    copy->penOn = penOn;
    copy->pen = pen;
    copy->brushOn = brushOn;
    copy->brush = brush;
    copy->tableCell = tableCell;
    copy->page = page;
    // Copies the bytes from the store's position to its end; the position is capped at the size so
    // the slice cannot start past the data.
    const QByteArrayView bytes = textStore.Data().sliced(std::min<qsizetype>(textStore.GetPosition(), textStore.Data().size()));
    copy->textStore.Assign(bytes);
    if (doc != nullptr)
        return doc->Add(std::unique_ptr<CDrawObj>(copy));
    return copy;
}

// Splits the store into runs, then exports the box frame with the first run's font and all the
// runs.
void CDrawText::ExportToWord(CWordExport& exporter)
{
    TextRunList runs;
    runs.alignment = 0;
    ExtractRtfText(textStore, runs);
    CWordExport::TextBox box = text_box::ExportBox(*this);
    text_box::ExportFont(runs, box.fontName, box.fontSize);
    exporter.ExportText(box, runs);
}

// An empty store clears text and leaves alignment as the caller passed it. The editor is attached
// first if none was.
void CDrawText::GetPlainText(DrawView* v, QString& text, int& alignment)
{
    if (m_pEditor == nullptr)
        m_pEditor = EditorOf(v);
    if (textStore.GetLength() == 0) {
        text.clear();
        return;
    }
    text = rich_text::StorePlainText(textStore, &alignment);
}

// Copies a different source box's text bytes first, then replaces the text whenever a source was
// given, the store is empty or its plain text differs from text, and ends any edit in every case.
void CDrawText::SetPlainText(DrawView* v, const QString& text, int alignment, CDrawText* source)
{
    if (m_pEditor == nullptr)
        m_pEditor = EditorOf(v);
    if (source != nullptr && source != this) {
        const QByteArrayView bytes = source->textStore.Data().sliced(
            std::min<qsizetype>(source->textStore.GetPosition(), source->textStore.Data().size()));
        textStore.Assign(bytes);
    }
    const bool empty = textStore.GetLength() == 0;
    if (source != nullptr || empty || rich_text::StorePlainText(textStore) != text) {
        m_strPlain = text;
        rich_text::ReplaceStoreText(textStore, Environment(), text, alignment);
        InvalidateIn(v);
    }
    EndEdit(v);
}

// Rewrites the colour table of the stored text, placing the new table inside the first braces.
void CDrawText::InvertColorTable()
{
    InvertStoreColorTable(textStore, NewColorTablePlace::kInsideFirstBraces);
}
