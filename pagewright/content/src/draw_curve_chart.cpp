/*
 * Holds the settings and behaviour that the line and time profile charts share. WriteSettings,
 * ReadSettings and DumpSettings handle the common fields in one fixed order, and WriteCurve,
 * ReadCurve and DumpCurve one curve's colour, shown flag and cursor, which the derived charts call
 * for each of their curves. The draggable cursor is kept as a fraction in m_fCursor and as the bar
 * rectangle from the last DragCursorTo; HitTest turns a click on that bar into kCursorHandle, for
 * which GetHandleCursor reports the east-west cursor. LinkedImage resolves m_nIRNumber through the
 * view each time it is called.
 */
#include "content/draw_curve_chart.h"

#include "document/draw_view.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

CDrawCurveChart::CDrawCurveChart() { brushOn = 0; }

CDrawCurveChart::CDrawCurveChart(DrawView* v, const DocRect& rect) : CDrawRect(v, rect) { brushOn = 0; }

// ---- record

void CDrawCurveChart::WriteSettings(platform::ArchiveWriter& ar) const
{
    // The read side must take the fields in exactly this order and with the same widths; any
    // change here needs the same change in ReadSettings.
    CDrawObj::Serialize(ar);
    ar.writeI32(m_nIRNumber);
    ar.writeI32(m_bGrid);
    ar.writeI32(m_bLegend);
    ar.writeI32(m_bAxisTable);
    ar.writeI32(m_bResultTable);
    ar.writeI32(m_nAlignment);
    ar.writeI32(m_nScaleMode);
    ar.writeF32(m_fCustomMax);
    ar.writeF32(m_fCustomMin);
    ar.writeU32(m_clrDivider);
    ar.writeF32(m_fCursor);
    ar.writeU32(m_clrText);
}

void CDrawCurveChart::ReadSettings(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    m_nIRNumber = ar.readI32();
    m_bGrid = ar.readI32();
    m_bLegend = ar.readI32();
    m_bAxisTable = ar.readI32();
    m_bResultTable = ar.readI32();
    m_nAlignment = ar.readI32();
    m_nScaleMode = ar.readI32();
    m_fCustomMax = ar.readF32();
    m_fCustomMin = ar.readF32();
    m_clrDivider = ar.readU32();
    // The cursor goes through record_values::ReadFinite rather than a plain readF32, as in
    // ReadCurve.
    m_fCursor = record_values::ReadFinite(ar);
    m_clrText = ar.readU32();
}

void CDrawCurveChart::DumpSettings(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("imageNumber")] = m_nIRNumber;
    out[QStringLiteral("grid")] = m_bGrid;
    out[QStringLiteral("legend")] = m_bLegend;
    out[QStringLiteral("axisTable")] = m_bAxisTable;
    out[QStringLiteral("resultTable")] = m_bResultTable;
    out[QStringLiteral("alignment")] = m_nAlignment;
    out[QStringLiteral("scaleMode")] = m_nScaleMode;
    out[QStringLiteral("customMax")] = double(m_fCustomMax);
    out[QStringLiteral("customMin")] = double(m_fCustomMin);
    out[QStringLiteral("dividerColor")] = qint64(m_clrDivider);
    out[QStringLiteral("cursor")] = double(m_fCursor);
    out[QStringLiteral("textColor")] = qint64(m_clrText);
}

// One curve's record: colour, shown flag, cursor, in the order ReadCurve takes them.
void CDrawCurveChart::WriteCurve(platform::ArchiveWriter& ar, COLORREF color, const chart::CurveRecord& curve,
                                 float cursor)
{
    ar.writeU32(color);
    ar.writeI32(curve.shown);
    ar.writeF32(cursor);
}

void CDrawCurveChart::ReadCurve(platform::ArchiveReader& ar, COLORREF& color, chart::CurveRecord& curve,
                                float& cursor)
{
    color = ar.readU32();
    curve.shown = ar.readI32();
    cursor = record_values::ReadFinite(ar);
}

QJsonObject CDrawCurveChart::DumpCurve(COLORREF color, const chart::CurveRecord& curve, float cursor)
{
    QJsonObject out;
    out[QStringLiteral("color")] = qint64(color);
    out[QStringLiteral("shown")] = curve.shown;
    out[QStringLiteral("cursor")] = double(cursor);
    return out;
}

// ---- handles, commands

HandleCursor CDrawCurveChart::GetHandleCursor(int handle) const
{
    return handle == kCursorHandle ? HandleCursor::SizeWE : CDrawObj::GetHandleCursor(handle);
}

int CDrawCurveChart::HitTest(QPoint point, DrawView* v, bool selected, int flag)
{
    // A bar of zero width, as before any drag has set it, never matches; the bounds are inclusive
    // on all four sides.
    const DocRect bar = m_rcCursorBar.Normalized();
    if (bar.Width() > 0 && bar.left <= point.x() && point.x() <= bar.right && bar.top <= point.y() &&
        point.y() <= bar.bottom)
        return kCursorHandle;
    // Checked before the base test, so a point on the bar picks the cursor handle even where the
    // base would pick another handle.
    return CDrawObj::HitTest(point, v, selected, flag);
}

bool CDrawCurveChart::Intersects(const DocRect& rect) { return CDrawObj::Intersects(rect); }

int CDrawCurveChart::DoCommand(unsigned id, const QString& text, int value)
{
    // Only the "7" format command is handled here, taking value as the text colour; the base is
    // always called, and always with value 0.
    if (id == kFormatCommand && text == QLatin1String("7")) {
        m_clrText = COLORREF(value);
        InvalidateIn(view);
    }
    return CDrawObj::DoCommand(id, text, 0);
}

void CDrawCurveChart::DragCursorTo(int x, std::span<chart::CurveSeries> series)
{
    // The plot and the current fraction are loaded first so chart::DragCursor works from the
    // present state; the new fraction and bar are stored back, the bar being what HitTest then
    // checks.
    m_cursor.plot = m_rcPlot;
    m_cursor.fraction = m_fCursor;
    chart::DragCursor(x, series, m_cursor);
    m_fCursor = m_cursor.fraction;
    m_rcCursorBar = m_cursor.bar;
}

// ---- the linked image

DocumentEnvironment& CDrawCurveChart::Env() const
{
    return document != nullptr ? document->Environment() : DefaultDocumentEnvironment();
}

CDrawIR* CDrawCurveChart::LinkedImage() const
{
    if (view == nullptr)
        return nullptr;
    // Null when there is no view, when the number finds no object, or when the object found is not
    // a CDrawIR.
    return dynamic_cast<CDrawIR*>(view->FindIRObject(m_nIRNumber));
}
