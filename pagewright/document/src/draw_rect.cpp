/*
 * Draws and hit-tests one of five shapes held in a rectangle: rectangle, round rectangle, ellipse,
 * line and arrow, with roundness and arrowStyle as extra state. Drawing widens the stored pen
 * through ScaledPenWidth; lines and arrows have their end points pulled in by half the stored
 * width, and arrows get heads from ComputeArrowHead. Hit tests first widen a line-thin frame with
 * HitFrame, then check the exact outline through a QPainterPath. Lines and arrows expose two
 * handles, handle 2 standing for the base class's handle 5, and a round rectangle adds handle 9,
 * whose drag sets roundness.
 */
#include "document/draw_rect.h"

#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QJsonArray>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <cmath>

const DrawClass CDrawRect::kClass{
    {"CDrawRect", 0, &platform::createArchiveObject<CDrawRect>}, &CDrawObj::kClass, &CreateDrawObjForUndo<CDrawRect>};

namespace {

// The end points of a line or arrow, pulled in by half the stored pen width
// so that a wide pen does not overshoot them.
DocRect PullIn(const DocRect& p, std::int64_t wx, std::int64_t wy)
{
    DocRect r = p;
    // The vertical ends move only when top is greater than bottom; otherwise the y values are
    // kept.
    if (r.top > r.bottom) {
        r.top = ClampToInt(r.top - wy / 2);
        r.bottom = ClampToInt(r.bottom + (wy + 1) / 2);
    }
    // With wx 5, left 0 and right 100: left becomes 3 and right 98, the odd unit going to the left
    // end.
    if (r.left <= r.right) {
        r.left = ClampToInt(r.left + (wx + 1) / 2);
        r.right = ClampToInt(r.right - wx / 2);
    } else {
        r.left = ClampToInt(r.left - wx / 2);
        r.right = ClampToInt(r.right + (wx + 1) / 2);
    }
    return r;
}

QRectF ToQRectF(const DocRect& n)
{
    return QRectF(n.left, n.top, double(n.Width()), double(n.Height()));
}

} // namespace

int ScaledPenWidth(std::int32_t stored)
{
    // Stored width 2 draws at 21; width 3 at 31, as 31.5 is truncated.
    return TruncToInt(stored * 10.5);
}

// The head is four points: the tip, the two back corners, and the middle of the corners, where
// Draw ends the shaft. Its length is ((w + 20) / 2 in integers) over cos(30): w 21 gives 20 /
// 0.1543, truncated to 129.
ArrowHead ComputeArrowHead(QPoint tail, QPoint tip, int w)
{
    // cos(30) with 30 in radians, as the head has always been sized.
    const double length = std::trunc(double((std::int64_t(w) + 20) / 2) / std::cos(30.0));
    // The vector runs from the tip back towards the tail, so the corners lie behind the tip.
    const double dx = double(tail.x()) - tip.x();
    const double dy = double(tail.y()) - tip.y();
    const double norm = std::hypot(dx, dy);
    ArrowHead head{tip, tip, tip, tip};
    // A zero-length arrow gives four copies of the tip.
    if (norm == 0)
        return head;
    // Rotates that vector by angle, scales it to length and adds it to the tip.
    const auto corner = [&](double angle) {
        const double rx = dx * std::cos(angle) - dy * std::sin(angle);
        const double ry = dx * std::sin(angle) + dy * std::cos(angle);
        return QPoint(TruncToInt(tip.x() + length * rx / norm), TruncToInt(tip.y() + length * ry / norm));
    };
    // 0.5236 radians is about 30 degrees to each side of the shaft.
    head[1] = corner(0.5236);
    head[2] = corner(-0.5236);
    head[3] = QPoint(TruncToInt((double(head[1].x()) + head[2].x()) * 0.5),
                     TruncToInt((double(head[1].y()) + head[2].y()) * 0.5));
    return head;
}

CDrawRect::CDrawRect(DrawView* v, const DocRect& rect) : CDrawObj(v, rect)
{
    // A new shape is unfilled until a brush is turned on.
    brushOn = 0;
}

void CDrawRect::Serialize(platform::ArchiveWriter& ar) const
{
    CDrawObj::Serialize(ar);
    ar.writeU16(static_cast<std::uint16_t>(shape));
    ar.writeI32(roundness.x());
    ar.writeI32(roundness.y());
    ar.writeI32(arrowStyle);
}

void CDrawRect::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    shape = ar.readU16();
    const int rx = record_values::ReadI32In(ar, -record_values::kMaxLength, record_values::kMaxLength);
    const int ry = record_values::ReadI32In(ar, -record_values::kMaxLength, record_values::kMaxLength);
    roundness = QPoint(rx, ry);
    const CDI_RptDoc* doc = ar.documentAs<CDI_RptDoc>();
    // arrowStyle is in the record only when there is no document or its version is above 0; older
    // records take style 2, which Draw shows as a head at the first point.
    if (doc == nullptr || doc->GetVersion() > 0.0f)
        arrowStyle = ar.readI32();
    else
        arrowStyle = 2;
}

void CDrawRect::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("shape")] = shape;
    out[QStringLiteral("arrowStyle")] = arrowStyle;
    out[QStringLiteral("roundness")] = QJsonArray{roundness.x(), roundness.y()};
}

int CDrawRect::GetHandleCount() const
{
    if (IsLineShape())
        return 2;
    // A round rectangle reports 9 handles, the ninth being its roundness handle; other shapes keep
    // the base count.
    return shape == roundRectangle ? 9 : CDrawObj::GetHandleCount();
}

QPoint CDrawRect::GetHandle(int handle) const
{
    if (IsLineShape() && handle == 2)
        handle = 5;
    else if (shape == roundRectangle && handle == 9) {
        // Handle 9 sits half the roundness in from n.right and n.bottom: right 200 with roundness
        // x 40 puts it at x 180.
        const DocRect n = position.Normalized();
        return {ClampToInt(std::int64_t(n.right) - roundness.x() / 2),
                ClampToInt(std::int64_t(n.bottom) - roundness.y() / 2)};
    }
    return CDrawObj::GetHandle(handle);
}

HandleCursor CDrawRect::GetHandleCursor(int handle) const
{
    if (IsLineShape() && handle == 2)
        handle = 5;
    else if (shape == roundRectangle && handle == 9)
        return HandleCursor::SizeAll;
    return CDrawObj::GetHandleCursor(handle);
}

void CDrawRect::Draw(PageDC& dc)
{
    // Widths are scaled for drawing only; PullIn below still takes the stored widths, while arrow
    // heads take the scaled one.
    LogPen scaled = pen;
    scaled.widthX = ScaledPenWidth(pen.widthX);
    scaled.widthY = ScaledPenWidth(pen.widthY);
    if (!SelectPenAndBrush(dc, scaled))
        return;

    switch (shape) {
    case rectangle:
        dc.Rectangle(position);
        break;
    case roundRectangle:
        dc.RoundRect(position, roundness);
        break;
    case ellipse:
        dc.Ellipse(position);
        break;
    case line: {
        const DocRect r = PullIn(position, pen.widthX, pen.widthY);
        dc.Line(r.TopLeft(), r.BottomRight());
        break;
    }
    case arrow: {
        const DocRect r = PullIn(position, pen.widthX, pen.widthY);
        // After the pull-in, an arrow under 5 units in both width and height draws nothing, not
        // even its shaft.
        if (std::abs(r.Height()) < 5 && std::abs(r.Width()) < 5)
            return;
        const QPoint first = r.TopLeft();
        const QPoint second = r.BottomRight();
        const int w = scaled.widthX;
        // Only the first three head points are filled, the tip and its two corners, in the pen's
        // color.
        const auto fillHead = [&dc, this](const ArrowHead& h) {
            dc.FillPolygon(h.data(), 3, pen.color, true);
        };
        switch (arrowStyle) {
        // Style 1 puts the head at the second point and stops the shaft at the head's base, h[3].
        case 1: {
            const ArrowHead h = ComputeArrowHead(first, second, w);
            fillHead(h);
            dc.Line(first, h[3]);
            break;
        }
        // Style 2 puts the head at the first point.
        case 2: {
            const ArrowHead h = ComputeArrowHead(second, first, w);
            fillHead(h);
            dc.Line(second, h[3]);
            break;
        }
        // Style 3 heads both ends; the shaft runs between the two bases.
        case 3: {
            const ArrowHead atSecond = ComputeArrowHead(first, second, w);
            const ArrowHead atFirst = ComputeArrowHead(second, first, w);
            fillHead(atSecond);
            fillHead(atFirst);
            dc.Line(atFirst[3], atSecond[3]);
            break;
        }
        // Style 0 and any other style draw a plain line.
        default:
            dc.Line(second, first);
            break;
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// The object's rectangle as hit tests take it: a line-thin side widened
// (1 unit across, 10 down) so that it can still be met.
DocRect HitFrame(const DocRect& position, bool* degenerate)
{
    // Example: a horizontal line from (0,50) to (100,50) has height 0 and is tested as
    // (0,50)-(100,60).
    DocRect c = position.Normalized();
    *degenerate = false;
    if (c.Width() == 0) {
        c.right = ClampToInt(std::int64_t(c.right) + 1);
        *degenerate = true;
    }
    if (c.Height() == 0) {
        c.bottom = ClampToInt(std::int64_t(c.bottom) + 10);
        *degenerate = true;
    }
    return c;
}

} // namespace

bool IntersectsFrame(const DocRect& position, const DocRect& rect)
{
    bool degenerate = false;
    return !HitFrame(position, &degenerate).Intersected(rect.Normalized()).IsEmpty();
}

bool CDrawRect::Intersects(const DocRect& rect)
{
    const DocRect r = rect.Normalized();
    bool degenerate = false;
    const DocRect c = HitFrame(position, &degenerate);
    if (c.Intersected(r).IsEmpty())
        return false;
    // A widened frame has no exact outline to test, so meeting the frame is a hit.
    if (degenerate)
        return true;

    QPainterPath region;
    switch (shape) {
    case rectangle:
        return true;
    case roundRectangle:
        // Qt takes corner radii, here half of the stored roundness and never negative.
        region.addRoundedRect(ToQRectF(c), std::abs(roundness.x()) / 2.0, std::abs(roundness.y()) / 2.0);
        break;
    case ellipse:
        region.addEllipse(ToQRectF(c));
        break;
    case line:
    case arrow: {
        // Half the band's thickness: (widthX + 19) / 2 in integers, so width 1 gives 10 and width
        // 21 gives 20.
        const double h = double((std::int64_t(pen.widthX) + 19) / 2);
        const DocRect& p = position;
        // The band is a parallelogram along the unnormalized line from start to end, h above and
        // below it; it uses position, not the widened frame.
        region.addPolygon(QPolygonF{QPointF(p.left, p.top - h), QPointF(p.right, p.bottom - h),
                                    QPointF(p.right, p.bottom + h), QPointF(p.left, p.top + h)});
        region.closeSubpath();
        region.setFillRule(Qt::OddEvenFill);
        break;
    }
    default:
        // An unknown shape is never hit.
        return false;
    }
    return region.intersects(ToQRectF(r));
}

void CDrawRect::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    if (IsLineShape() && handle == 2) {
        CDrawObj::MoveHandleTo(5, point, flags, v);
        return;
    }
    if (shape != roundRectangle || handle != 9) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    activeHandle = handle;
    // Redo before and undo after bracket the roundness change.
    SaveRedoSnapshot();
    const DocRect n = position.Normalized();
    int x = point.x();
    int y = point.y();
    // x is held between the centre and right - 1. With left 0 and right 200, a point at 250 gives
    // x 199 and roundness 2; a point at 50 gives the centre, 100, and roundness 200, the full
    // width.
    x = std::max(std::min(x, ClampToInt(std::int64_t(n.right) - 1)), n.CenterX());
    y = std::max(std::min(y, ClampToInt(std::int64_t(n.bottom) - 1)), n.CenterY());
    roundness = QPoint(ClampToInt((std::int64_t(n.right) - x) * 2), ClampToInt((std::int64_t(n.bottom) - y) * 2));
    SaveUndoSnapshot();
    InvalidateIn(v);
}

void CDrawRect::ExportToWord(CWordExport& exporter)
{
    const COLORREF color = pen.color;
    // As wide as the page draws the pen: n pixels are n / 96 inch.
    const float weight = 0.75f * float(std::clamp(pen.widthX, 1, 100));
    switch (shape) {
    case rectangle: {
        // The outline where the page draws it.
        const DocRect n = position.Normalized();
        // The inset is capped at half the width and half the height, so the exported size never
        // goes negative.
        const double inset = std::min({OutlineInset(pen), n.Width() / 2.0, n.Height() / 2.0});
        exporter.ExportRectangle(float(n.left + inset), float(n.bottom - inset), float(n.Width() - 2 * inset),
                                 float(n.Height() - 2 * inset), weight, color);
        break;
    }
    case line:
        exporter.ExportLine(QPointF(position.left, position.top), QPointF(position.right, position.bottom), weight,
                            color);
        break;
    case arrow: {
        CWordExport::ArrowHeads heads;
        // Begin heads go with Draw's styles 2 and 3, which head the first point; end heads with
        // styles 1 and 3.
        const bool begin = arrowStyle == 2 || arrowStyle == 3;
        const bool end = arrowStyle == 1 || arrowStyle == 3;
        if (begin)
            heads.beginStyle = heads.beginLength = heads.beginWidth = 2;
        if (end)
            heads.endStyle = heads.endLength = heads.endWidth = 2;
        exporter.ExportArrow(QPointF(position.left, position.top), QPointF(position.right, position.bottom), weight,
                             color, heads);
        break;
    }
    // Round rectangles and ellipses are not exported.
    default:
        break;
    }
}
