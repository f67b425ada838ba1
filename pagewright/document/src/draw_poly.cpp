/*
 * Keeps a polygon as a list of integer vertices plus a capacity figure, with its position as the
 * bounding box of those vertices. The archive record writes the count and the capacity as 16-bit
 * values, then each vertex as two 32-bit integers; reading checks the count against the bytes left
 * before allocating. Each vertex is a handle numbered from 1, so handle moves and AddPoint change
 * single vertices and then call RecalcBounds to bring the box back in line. MoveTo instead shifts
 * every vertex by the offset of the new top-left corner.
 */
#include "document/draw_poly.h"

#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "document/unsavable_content.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QJsonArray>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

const DrawClass CDrawPoly::kClass{
    {"CDrawPoly", 0, &platform::createArchiveObject<CDrawPoly>}, &CDrawObj::kClass, &CreateDrawObjForUndo<CDrawPoly>};

CDrawPoly::CDrawPoly(DrawView* v, const DocRect& rect) : CDrawObj(v, rect)
{
    // A new polygon is outlined with the pen and left unfilled.
    brushOn = 0;
    penOn = 1;
}

void CDrawPoly::Serialize(platform::ArchiveWriter& ar) const
{
    // The limit is checked before the base record is written, so an over-long polygon puts nothing
    // of itself into the archive.
    if (points.size() > std::size_t(kMaxPoints))
        throw UnsavableContent(QStringLiteral("多边形有 %1 个点，最多只能保存 %2 个点。").arg(points.size()).arg(kMaxPoints));
    CDrawObj::Serialize(ar);
    ar.writeU16(static_cast<std::uint16_t>(points.size()));
    // Capacity is clamped to 0..kMaxPoints before narrowing; a negative value is written as 0.
    ar.writeU16(static_cast<std::uint16_t>(std::clamp(pointCapacity, 0, kMaxPoints)));
    for (const QPoint& p : points) {
        ar.writeI32(p.x());
        ar.writeI32(p.y());
    }
}

void CDrawPoly::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    const std::uint16_t count = ar.readU16();
    const std::uint16_t capacity = ar.readU16();
    // Each vertex takes 8 bytes, so a count of 1000 needs 8000 remaining. The failure offset, 4
    // bytes back, is that of the count field, since count and capacity take 2 bytes each.
    if (std::size_t(count) * 8 > ar.remaining())
        ar.fail(platform::ArchiveErrorCode::BadCount, ar.position() - 4);
    std::vector<QPoint> read(count);
    for (QPoint& p : read) {
        const int x = record_values::ReadCoordinate(ar);
        const int y = record_values::ReadCoordinate(ar);
        p = QPoint(x, y);
    }
    // points is replaced only after every coordinate has been read.
    points = std::move(read);
    // Capacity never loads below the count: capacity 5 with 8 points loads as 8.
    pointCapacity = std::max<int>(capacity, count);
}

void CDrawPoly::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    QJsonArray list;
    for (const QPoint& p : points)
        list.append(QJsonArray{p.x(), p.y()});
    out[QStringLiteral("points")] = list;
    out[QStringLiteral("pointCapacity")] = pointCapacity;
}

int CDrawPoly::GetHandleCount() const
{
    return GetPointCount();
}

QPoint CDrawPoly::GetHandle(int handle) const
{
    // Handles are 1-based: handle 1 is points[0]; numbers outside 1..count fall to the base class.
    if (handle >= 1 && handle <= GetPointCount())
        return points[static_cast<std::size_t>(handle - 1)];
    return CDrawObj::GetHandle(handle);
}

HandleCursor CDrawPoly::GetHandleCursor(int handle) const
{
    (void)handle;
    return HandleCursor::Arrow;
}

void CDrawPoly::Draw(PageDC& dc)
{
    if (!SelectPenAndBrush(dc, pen)) // drawn at the stored width
        return;
    dc.Polygon(points.data(), points.size(), false);
}

void CDrawPoly::MoveTo(const DocRect& rect, int flags, DrawView* v)
{
    if (rect == position)
        return;
    InvalidateIn(v);
    // Only the top-left offset is applied to the vertices; the sums are taken in 64 bits and then
    // passed through ClampToInt.
    const std::int64_t dx = std::int64_t(rect.left) - position.left;
    const std::int64_t dy = std::int64_t(rect.top) - position.top;
    for (QPoint& p : points)
        p = QPoint(ClampToInt(p.x() + dx), ClampToInt(p.y() + dy));
    position = rect;
    InvalidateIn(v);
    // Without kMoveNoUndo in flags, the move ends with an undo snapshot.
    if ((flags & kMoveNoUndo) == 0)
        SaveUndoSnapshot();
}

bool CDrawPoly::Intersects(const DocRect& rect)
{
    // An empty polygon is never hit.
    if (points.empty())
        return false;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points)
        polygon << QPointF(p);
    QPainterPath region;
    region.addPolygon(polygon);
    region.closeSubpath();
    // Odd-even fill: where a self-crossing outline covers an area twice, that area counts as
    // outside.
    region.setFillRule(Qt::OddEvenFill);
    const DocRect r = rect.Normalized();
    return region.intersects(QRectF(r.left, r.top, double(r.Width()), double(r.Height())));
}

void CDrawPoly::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    (void)flags;
    if (handle < 1 || handle > GetPointCount())
        return;
    // activeHandle is set even when the vertex does not change.
    activeHandle = handle;
    QPoint& vertex = points[static_cast<std::size_t>(handle - 1)];
    if (vertex == point)
        return;
    vertex = point;
    // RecalcBounds repaints only when the box changes, so the explicit repaint covers a vertex
    // moved inside an unchanged box.
    RecalcBounds(v);
    InvalidateIn(v);
}

bool CDrawPoly::AddPoint(QPoint point, DrawView* v)
{
    // Capacity grows by 10, capped at kMaxPoints, whenever the count reaches it, even when the
    // point is then refused.
    if (GetPointCount() >= pointCapacity)
        pointCapacity = std::min(pointCapacity + 10, kMaxPoints);
    // Repeating the last vertex counts as success with no change and no undo step.
    if (!points.empty() && points.back() == point)
        return true;
    if (GetPointCount() >= kMaxPoints)
        return false;
    // The redo snapshot before and the undo snapshot after bracket the added vertex.
    SaveRedoSnapshot();
    points.push_back(point);
    if (!RecalcBounds(v))
        InvalidateIn(v);
    SaveUndoSnapshot();
    return true;
}

bool CDrawPoly::RecalcBounds(DrawView* v)
{
    if (points.empty())
        return false;
    // The box starts at the first vertex: vertices (0,0) and (10,-5) give left 0, top -5, right
    // 10, bottom 0.
    DocRect box(points[0], points[0]);
    for (const QPoint& p : points) {
        box.left = std::min(box.left, p.x());
        box.top = std::min(box.top, p.y());
        box.right = std::max(box.right, p.x());
        box.bottom = std::max(box.bottom, p.y());
    }
    // false means position and view were left alone; callers such as AddPoint then repaint
    // themselves.
    if (box == position)
        return false;
    InvalidateIn(v);
    position = box;
    InvalidateIn(v);
    return true;
}

CDrawObj* CDrawPoly::Clone(CDI_RptDoc* doc)
{
    auto clone = std::make_unique<CDrawPoly>(view, position);
    clone->penOn = penOn;
    clone->pen = pen;
    clone->brushOn = brushOn;
    clone->brush = brush;
    clone->points = points;
    clone->pointCapacity = pointCapacity;
    // With a document, its Add takes the clone and Add's result is returned; without one, the
    // caller owns the released object.
    if (doc != nullptr)
        return doc->Add(std::move(clone));
    return clone.release();
}
