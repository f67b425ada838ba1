/*
 * Holds the state a drawn object keeps (its rectangle, pen, brush, page, table cell and RTF text
 * store) and the behaviour that needs only that rectangle: eight resize handles, hit testing,
 * moving, colour changes, archiving and a JSON dump. Changes reach the screen through Invalidate
 * or InvalidateIn, which ask the owning document or one view to redraw. Undoable edits take a redo
 * snapshot before the change and an undo snapshot after it. The free functions at the end invert
 * the colour table of RTF text kept in a memory store, or add a white one when there is none.
 */
#include "document/draw_obj.h"
#include "document/shown_drawings.h"

#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QJsonArray>

#include <cmath>

// Class record: the name and 0 for the archive, the factory that makes an empty object when
// reading, no parent class, and the factory used to rebuild objects for undo.
const DrawClass CDrawObj::kClass{
    {"CDrawObj", 0, &platform::createArchiveObject<CDrawObj>}, nullptr, &CreateDrawObjForUndo<CDrawObj>};

CDrawObj::CDrawObj() = default;

CDrawObj::CDrawObj(DrawView* v, const DocRect& rect) : position(rect), view(v)
{
    // Without a view or a document the object starts on page 0; otherwise it starts on the
    // document's current page.
    page = 0;
    if (v != nullptr && v->GetDocument() != nullptr)
        page = static_cast<std::uint32_t>(v->GetDocument()->GetCurPage());
}

CDrawObj::~CDrawObj()
{
    // Drops this object from shown_drawings and resets the shared tools' drag handle before the
    // object is gone.
    shown_drawings::Forget(this);
    DrawTools().dragHandle = 0;
}

// Writes the record field by field, with the on/off flags as 16 bits; the reader below takes the
// same fields in the same order and widths, so a change to one must be made to both.
void CDrawObj::Serialize(platform::ArchiveWriter& ar) const
{
    ar.writeI32(position.left);
    ar.writeI32(position.top);
    ar.writeI32(position.right);
    ar.writeI32(position.bottom);
    ar.writeU16(static_cast<std::uint16_t>(penOn));
    ar.writeU32(pen.style);
    ar.writeI32(pen.widthX);
    ar.writeI32(pen.widthY);
    ar.writeU32(pen.color);
    ar.writeU16(static_cast<std::uint16_t>(brushOn));
    ar.writeU32(brush.style);
    ar.writeU32(brush.color);
    ar.writeI32(brush.hatch);
    ar.writeU32(page);
    ar.writeU32(tableCell);
}

void CDrawObj::Serialize(platform::ArchiveReader& ar)
{
    // The owning document comes from the archive being read, not from the record; coordinates and
    // pen widths pass through record_values helpers, and the other fields are taken as stored.
    document = ar.documentAs<CDI_RptDoc>();
    position.left = record_values::ReadCoordinate(ar);
    position.top = record_values::ReadCoordinate(ar);
    position.right = record_values::ReadCoordinate(ar);
    position.bottom = record_values::ReadCoordinate(ar);
    penOn = ar.readU16();
    pen.style = ar.readU32();
    pen.widthX = record_values::ReadPenWidth(ar);
    pen.widthY = record_values::ReadPenWidth(ar);
    pen.color = ar.readU32();
    brushOn = ar.readU16();
    brush.style = ar.readU32();
    brush.color = ar.readU32();
    brush.hatch = ar.readI32();
    page = ar.readU32();
    tableCell = ar.readU32();
}

void CDrawObj::Dump(QJsonObject& out) const
{
    out[QStringLiteral("class")] = QString::fromLatin1(GetRuntimeClass().Name());
    out[QStringLiteral("page")] = static_cast<qint64>(page);
    out[QStringLiteral("rect")] = QJsonArray{position.left, position.top, position.right, position.bottom};
    out[QStringLiteral("pen")] = QJsonObject{{QStringLiteral("on"), penOn},
                                             {QStringLiteral("style"), static_cast<qint64>(pen.style)},
                                             {QStringLiteral("width"), QJsonArray{pen.widthX, pen.widthY}},
                                             {QStringLiteral("color"), static_cast<qint64>(pen.color)}};
    out[QStringLiteral("brush")] = QJsonObject{{QStringLiteral("on"), brushOn},
                                               {QStringLiteral("style"), static_cast<qint64>(brush.style)},
                                               {QStringLiteral("color"), static_cast<qint64>(brush.color)},
                                               {QStringLiteral("hatch"), brush.hatch}};
    out[QStringLiteral("tableCell")] = static_cast<qint64>(tableCell);
    // textBytes appears only when the text store holds something.
    if (textStore.GetLength() > 0)
        out[QStringLiteral("textBytes")] = static_cast<qint64>(textStore.GetLength());
}

int CDrawObj::GetHandleCount() const
{
    return 8;
}

QPoint CDrawObj::GetHandle(int handle) const
{
    // Handles run clockwise from the left-top corner: 1 left-top, 2 middle of the top edge, 3
    // right-top, 4 middle of the right, 5 right-bottom, 6 middle of the bottom, 7 left-bottom, 8
    // middle of the left; any other number gives the left-top corner.
    const int xc = position.CenterX();
    const int yc = position.CenterY();
    switch (handle) {
    case 2: return {xc, position.top};
    case 3: return {position.right, position.top};
    case 4: return {position.right, yc};
    case 5: return {position.right, position.bottom};
    case 6: return {xc, position.bottom};
    case 7: return {position.left, position.bottom};
    case 8: return {position.left, yc};
    default: return {position.left, position.top};
    }
}

HandleCursor CDrawObj::GetHandleCursor(int handle) const
{
    // flipped is true when exactly one axis is reversed against the other, which swaps which
    // diagonal cursor suits handles 1 and 5 and handles 3 and 7; handle 9 gets a text cursor, and
    // 1, 5 and unknown numbers fall to the default.
    const bool flipped = (position.top < position.bottom) != (position.left > position.right);
    switch (handle) {
    case 2:
    case 6:
        return HandleCursor::SizeNS;
    case 4:
    case 8:
        return HandleCursor::SizeWE;
    case 3:
    case 7:
        return flipped ? HandleCursor::SizeNWSE : HandleCursor::SizeNESW;
    case 9:
        return HandleCursor::IBeam;
    default:
        return flipped ? HandleCursor::SizeNESW : HandleCursor::SizeNWSE;
    }
}

void CDrawObj::SetLineColor(COLORREF color)
{
    // 0xFFFFFFFF means no line: the pen is switched off and its colour kept, so a later real
    // colour turns it back on.
    if (color != 0xFFFFFFFF) {
        penOn = 1;
        pen.color = color;
    } else {
        penOn = 0;
    }
    Invalidate();
}

void CDrawObj::SetFillColor(COLORREF color)
{
    // Unlike SetLineColor, the no-fill value is also stored in brush.color.
    if (color != 0xFFFFFFFF) {
        brushOn = 1;
        brush.color = color;
    } else {
        brushOn = 0;
        brush.color = 0xFFFFFFFF;
    }
    Invalidate();
}

void CDrawObj::DrawTracker(PageDC& dc, TrackerState state)
{
    // Only selected or active objects show handles.
    if (state != selected && state != active)
        return;
    const int count = GetHandleCount();
    for (int h = 1; h <= count; ++h) {
        const QPoint p = GetHandle(h);
        // Each handle gets a square 35 units each side of its point, summed in 64 bits and clamped
        // so a handle near the int range cannot overflow.
        const DocRect box(ClampToInt(std::int64_t(p.x()) - 35), ClampToInt(std::int64_t(p.y()) - 35),
                          ClampToInt(std::int64_t(p.x()) + 35), ClampToInt(std::int64_t(p.y()) + 35));
        dc.InvertRect(box);
    }
}

void CDrawObj::MoveTo(const DocRect& rect, int flags, DrawView* v)
{
    // An unchanged rectangle returns at once, with no redraw and no undo step.
    if (rect == position)
        return;
    // The old area is invalidated before the change and the new one after it, so both where the
    // object was and where it is now get repainted.
    InvalidateIn(v);
    position = rect;
    InvalidateIn(v);
    // With kMoveNoUndo set in flags, no undo snapshot is saved.
    if ((flags & kMoveNoUndo) == 0)
        SaveUndoSnapshot();
}

int CDrawObj::HitTest(QPoint point, DrawView* v, bool isSelected, int flag)
{
    (void)flag;
    // A point is inside when x is in [left, right) and y in (bottom, top]. An unselected object
    // answers 1 for inside its rectangle; a selected one answers the first handle whose square
    // holds the point, or 0.
    const auto inside = [&point](const DocRect& r) {
        return r.left <= point.x() && point.x() < r.right && r.bottom < point.y() && point.y() <= r.top;
    };
    if (!isSelected)
        return inside(position) ? 1 : 0;
    const int count = GetHandleCount();
    for (int h = 1; h <= count; ++h) {
        if (inside(GetHandleRect(h, v)))
            return h;
    }
    return 0;
}

bool CDrawObj::Intersects(const DocRect& rect)
{
    // Both rectangles are normalised first, so edges stored in either order compare alike.
    return !position.Normalized().Intersected(rect.Normalized()).IsEmpty();
}

void CDrawObj::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    // Each handle moves only its own edges; an unknown handle leaves r unchanged, and MoveTo then
    // does nothing.
    activeHandle = handle;
    DocRect r = position;
    switch (handle) {
    case 1: r.left = point.x(); r.top = point.y(); break;
    case 2: r.top = point.y(); break;
    case 3: r.right = point.x(); r.top = point.y(); break;
    case 4: r.right = point.x(); break;
    case 5: r.right = point.x(); r.bottom = point.y(); break;
    case 6: r.bottom = point.y(); break;
    case 7: r.left = point.x(); r.bottom = point.y(); break;
    case 8: r.left = point.x(); break;
    default: break;
    }
    MoveTo(r, flags, v);
}

void CDrawObj::OnOpen(DrawView* v)
{
    (void)v;
    OnEditProperties();
}

CDrawObj* CDrawObj::Clone(CDI_RptDoc* doc)
{
    (void)doc;
    // The base has no copy to give and returns nullptr.
    return nullptr;
}

void CDrawObj::Remove()
{
    // Deletes the object; the caller must not use the pointer afterwards.
    delete this;
}

void CDrawObj::BeginEdit(DrawView* v, int flag)
{
    (void)v;
    (void)flag;
}

int CDrawObj::DoCommand(unsigned id, const QString& text, int value)
{
    (void)id;
    (void)text;
    (void)value;
    // The base accepts any command, records an undo snapshot and returns 1.
    SaveUndoSnapshot();
    return 1;
}

void CDrawObj::SetLineWidth(int width)
{
    // Snapshots are taken before and after the change, as in the other undoable edits here.
    SaveRedoSnapshot();
    pen.widthX = width;
    pen.widthY = width;
    // A positive width switches the pen on; a width of 0 or less leaves penOn as it was.
    if (width > 0)
        penOn = 1;
    Invalidate();
    SaveUndoSnapshot();
}

void CDrawObj::InvertColorTable()
{
    InvertStoreColorTable(textStore, NewColorTablePlace::kAfterFirstBraces);
}

void CDrawObj::Invalidate()
{
    // Without a document nothing is redrawn.
    if (document != nullptr)
        document->UpdateAllViews(nullptr, DrawView::kHintObject, this);
}

void CDrawObj::InvalidateIn(DrawView* v)
{
    // A given view repaints just this object; with none, every view of the document is told.
    if (v != nullptr)
        v->InvalObj(this);
    else
        Invalidate();
}

DocRect CDrawObj::GetHandleRect(int handle, DrawView* v) const
{
    const QPoint p = GetHandle(handle);
    // The handle square is 3 device pixels each side of the handle, converted back to document
    // units, so it keeps its size on screen at any zoom.
    if (v != nullptr) {
        const QPoint c = v->DocToClient(p);
        return v->ClientToDoc(DocRect(c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3));
    }
    // No view: as a view at 100 % would convert it.
    const PageMapping m = PageMapping::ForZoom(1.0);
    const QPointF c = m.ToDevice(p);
    const QPointF a = m.ToLogical(c - QPointF(3, 3));
    const QPointF b = m.ToLogical(c + QPointF(3, 3));
    return DocRect(TruncToInt(std::round(a.x())), TruncToInt(std::round(a.y())), TruncToInt(std::round(b.x())),
                   TruncToInt(std::round(b.y())));
}

void CDrawObj::SetLineColorRaw(COLORREF color)
{
    // Stores the colour with no redraw and no undo step; the no-line value switches the pen off,
    // but a real colour does not switch it on.
    pen.color = color;
    if (color == 0xFFFFFFFF)
        penOn = 0;
}

void CDrawObj::InvertColors()
{
    // XOR with 0xFFFFFF inverts the three colour bytes and leaves the top byte: 0x00FF8000 becomes
    // 0x00007FFF.
    pen.color ^= 0xFFFFFF;
    brush.color ^= 0xFFFFFF;
    // The brush is turned off only when the inverted colour is 0xFEFEFE and on for every other
    // colour, whatever brushOn was before.
    brushOn = brush.color == 0xFEFEFE ? 0 : 1;
}

bool CDrawObj::SelectPenAndBrush(PageDC& dc, const LogPen& drawPen) const
{
    // The stored pen and brush decide whether drawing is possible, but the pen selected is
    // drawPen, which callers pass already scaled. On false nothing is selected, and callers skip
    // drawing.
    if (!PageDC::CanCreatePen(pen) || !PageDC::CanCreateBrush(brush))
        return false;
    if (brushOn)
        dc.SelectBrush(brush);
    else
        dc.SelectNullBrush();
    if (penOn)
        dc.SelectPen(drawPen);
    else
        dc.SelectNullPen();
    return true;
}

void CDrawObj::SaveRedoSnapshot()
{
    if (document != nullptr)
        document->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, this, 1);
}

void CDrawObj::SaveUndoSnapshot()
{
    if (document != nullptr)
        document->SaveUndoSnapshot(CDI_RptDoc::kUndoChange, this, 1);
}

namespace {

// The decimal number at the start of text (atoi: optional sign, digits),
// saturating instead of overflowing.
int LeadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Examples: "-12;" gives -12, "+7" gives 7, "abc", an empty text or a lone sign give 0, and
    // "99999999999" stops at 2147483647.
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), 0x7FFFFFFF);
    return static_cast<int>(negative ? -v : v);
}

} // namespace

void InvertStoreColorTable(CRtfMemFile& store, NewColorTablePlace place)
{
    // An empty store is left alone. Reading stops at the first NUL, so a stored terminator is not
    // treated as RTF.
    if (store.GetLength() < 1)
        return;
    QByteArrayView content = store.Data();
    const qsizetype nul = content.indexOf('\0');
    if (nul >= 0)
        content = content.first(nul);
    const QByteArray text = InvertRtfColorTable(content, place);
    // A null result means no change could be made, and the store keeps its content.
    if (text.isNull())
        return;
    store.SetLength(0);
    store.Rewind();
    // The store is emptied and refilled with the new text plus the NUL that QByteArray keeps after
    // its data, then rewound for reading.
    store.Write(text.constData(), static_cast<std::size_t>(text.size()) + 1); // with its NUL
    store.Rewind();
}

QByteArray InvertRtfColorTable(QByteArrayView rtf, NewColorTablePlace place)
{
    static constexpr QByteArrayView kTable("{\\colortbl");
    // The table's text runs from "{\colortbl" to the first '}' after it. It is rebuilt with the
    // empty auto entry first, then each \red entry with all three components XORed with 255:
    // \red255\green0\blue128; becomes \red0\green255\blue127;, and a missing \green or \blue
    // counts as 0 and becomes 255.
    const qsizetype at = rtf.indexOf(kTable);
    if (at >= 0) {
        qsizetype end = rtf.indexOf('}', at);
        if (end < 0)
            end = rtf.size();
        const QByteArrayView stretch = rtf.sliced(at, end - at);
        QByteArray table("{\\colortbl ;");
        qsizetype pos = 0;
        while ((pos = stretch.indexOf("\\red", pos)) >= 0) {
            pos += 4;
            const int red = LeadingNumber(stretch.sliced(pos));
            int green = 0;
            int blue = 0;
            const qsizetype g = stretch.indexOf("\\green", pos);
            if (g >= 0)
                green = LeadingNumber(stretch.sliced(g + 6));
            const qsizetype b = stretch.indexOf("\\blue", pos);
            if (b >= 0) {
                blue = LeadingNumber(stretch.sliced(b + 5));
                // pos moves past \blue when one is found, so the next search starts at the
                // following entry; otherwise it moves only past \red.
                pos = b + 5;
            }
            table += "\\red" + QByteArray::number(red ^ 255) + "\\green" + QByteArray::number(green ^ 255) + "\\blue" +
                     QByteArray::number(blue ^ 255) + ";";
        }
        // The closing '}' sits at end and is kept by the slice that starts there.
        QByteArray out = rtf.first(at).toByteArray();
        out += table;
        out += rtf.sliced(end);
        return out;
    }
    // No colour table: add one holding white and make the text body use it.
    const qsizetype braces = rtf.indexOf("}}");
    const qsizetype pard = rtf.indexOf("\\pard\\");
    // Without both "}}" and "\pard\" there is nowhere to put the table or its use, so a null array
    // is returned.
    if (braces < 0 || pard < 0)
        return {};
    QByteArray out = rtf.toByteArray();
    // The table goes after the first brace of the first "}}", or after both. The reference turns
    // "\pard\" into "\pard\cf1\", selecting entry 1, which is white because entry 0 is the empty
    // auto entry.
    const qsizetype tableAt = braces + (place == NewColorTablePlace::kInsideFirstBraces ? 1 : 2);
    const qsizetype refAt = pard + 6;
    // Insert the later one first so the earlier position stays valid.
    if (refAt >= tableAt) {
        out.insert(refAt, "cf1\\");
        out.insert(tableAt, "{\\colortbl ;\\red255\\green255\\blue255;}");
    } else {
        out.insert(tableAt, "{\\colortbl ;\\red255\\green255\\blue255;}");
        out.insert(refAt, "cf1\\");
    }
    return out;
}
