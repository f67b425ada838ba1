// CDrawIR: handles, hit test and mouse editing of isotherm bands and
// analyses, and adding analyses and bands from page positions.
//
// Analysis shapes are kept in picture pixels (y down) and mapped with the
// pixel scales: x_px = (x - left) x scaleX, y_px = (upper edge - y) x scaleY.
#include "irimage/draw_ir.h"

#include "irimage/ir_strings.h"
#include "irimage/temperature_text.h"

#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Handles below 9 belong to the base drawing object. Band i takes three numbers: 9 + 3i for its
// body, 10 + 3i for its upper edge and 11 + 3i for its lower edge, matching what HitTest returns
// and how MoveHandleTo splits a handle with / 3 and % 3.
constexpr int kFirstBandHandle = 9;
// Analyses number their handles from 40 in list order, each taking HandleCount(kind) consecutive
// numbers, with the first of them its body.
constexpr int kFirstAnalysisHandle = 40;
constexpr int kIconInformation = 0x40;

// The counts match the sub-handles HitTest can report: a point has only its body (0), a line its
// body and two ends (0-2), a rectangle its frame band, four sides and four corners (0-8), and an
// ellipse its inner ring and border (0-1). Unknown kinds take no numbers and are never hit.
int HandleCount(std::int32_t kind)
{
    switch (kind) {
    case kAnalysisPoint: return 1;
    case kAnalysisLine: return 3;
    case kAnalysisRect: return 9;
    case kAnalysisEllipse: return 2;
    default: return 0;
    }
}

// While the isotherm-mark tool is active, the cursors over bands and analyses show deletion
// instead of moving.
bool DeleteMode() { return g_toolMode == kModeIsothermMark; }

// The tolerance is a square, not a circle, and inclusive: with d = 20 any point in a 41 by 41
// square around c counts.
bool Within(QPoint p, QPoint c, int d) { return std::abs(p.x() - c.x()) <= d && std::abs(p.y() - c.y()) <= d; }

} // namespace

// ---- image interface

QSize CDrawIR::ImageSize() const { return HasImage() ? QSize(ImageWidth(), ImageHeight()) : QSize(); }

std::optional<float> CDrawIR::PointTemperature(int px, int py) const
{
    // Pixels outside the picture, or no picture at all, give no reading.
    if (!HasImage() || px < 0 || py < 0 || px >= ImageWidth() || py >= ImageHeight())
        return std::nullopt;
    float t = 0;
    m_image->GetPointTemp(px, py, m_fEmissivity, m_fDistance, m_fBackground, &t);
    // The holder answers in the display unit.
    switch (Environment().TempUnit()) {
    case kUnitFahrenheit: return float((double(t) - 32.0) / 1.8);
    case kUnitKelvin: return float(double(t) - 273.2);
    default: return t;
    }
}

// The pair is ordered low first, then high.
std::pair<float, float> CDrawIR::ScaleRange() const { return {DisplayLow(), DisplayHigh()}; }

void CDrawIR::BeginEdit(DrawView* v, int flag)
{
    (void)v, (void)flag;
    // The view and flag are not used; starting an edit only refreshes the file combo.
    RefreshFileCombo();
}

// ---- handle numbers

int CDrawIR::FirstAnalysisHandle(std::size_t index) const
{
    // The first handle of an analysis is 40 plus the counts of all analyses before it, so after a
    // point and a rectangle index 2 starts at 40 + 1 + 9 = 50. An index past the end gives one
    // past the last used handle.
    int h = kFirstAnalysisHandle;
    for (std::size_t i = 0; i < index && i < m_analyses.GetSize(); ++i)
        h += HandleCount(m_analyses[i].kind);
    return h;
}

// This inverts FirstAnalysisHandle: with a point at 40 and a rectangle at 41-49, handle 45 gives
// index 1; handles below 40 or past the last analysis give -1.
int CDrawIR::AnalysisOfHandle(int handle) const
{
    if (handle < kFirstAnalysisHandle)
        return -1;
    int h = kFirstAnalysisHandle;
    for (std::size_t i = 0; i < m_analyses.GetSize(); ++i) {
        const int count = HandleCount(m_analyses[i].kind);
        if (handle >= h && handle < h + count)
            return int(i);
        h += count;
    }
    return -1;
}

QPoint CDrawIR::PageToPixel(QPoint page) const
{
    // The y axis flips because page y grows upward and picture rows grow downward, with r.bottom
    // the upper edge. For r.left = 1000, r.bottom = 3000 and scales 0.2, page (1500, 2500) becomes
    // pixel (100, 100). The result is not clamped to the picture.
    const DocRect r = position.Normalized();
    return {TruncateTo<int>((double(page.x()) - r.left) * m_fScaleX),
            TruncateTo<int>((double(r.bottom) - page.y()) * m_fScaleY)};
}

QPoint CDrawIR::PixelToPage(int px, int py) const
{
    const DocRect r = position.Normalized();
    // Before DrawContents has set the scales, every pixel maps to the upper left corner of the
    // rectangle.
    if (m_fScaleX <= 0 || m_fScaleY <= 0)
        return {r.left, r.bottom};
    return {record_values::ClampToPage(r.left + std::trunc(double(px) / m_fScaleX)),
            record_values::ClampToPage(r.bottom - std::trunc(double(py) / m_fScaleY))};
}

HandleCursor CDrawIR::GetHandleCursor(int handle) const
{
    // Handle 0 is the object's interior.
    if (handle == 0)
        return HandleCursor::Cross;
    const bool deleting = DeleteMode();
    // Band handles 9-38: a body (a multiple of 3) drags the band or deletes it, and an edge
    // resizes it, or shows a plain cross in delete mode since edges cannot be deleted.
    if (handle >= kFirstBandHandle && handle <= 38) {
        if (handle % 3 == 0)
            return deleting ? HandleCursor::DeleteBand : HandleCursor::Drag;
        return deleting ? HandleCursor::Cross : HandleCursor::BandEdge;
    }
    const int index = AnalysisOfHandle(handle);
    if (index < 0)
        return CDrawObj::GetHandleCursor(handle);
    // Only the first handle of an analysis moves the whole shape; its other handles reshape it.
    const bool body = handle == FirstAnalysisHandle(std::size_t(index));
    switch (m_analyses[std::size_t(index)].kind) {
    case kAnalysisPoint: return deleting ? HandleCursor::DeletePoint : HandleCursor::MovePoint;
    case kAnalysisLine:
        return deleting ? HandleCursor::DeleteLine : (body ? HandleCursor::MoveLine : HandleCursor::ShapeEdge);
    case kAnalysisRect:
        return deleting ? HandleCursor::DeleteRect : (body ? HandleCursor::MoveRect : HandleCursor::ShapeEdge);
    case kAnalysisEllipse:
        return deleting ? HandleCursor::DeleteEllipse : (body ? HandleCursor::MoveEllipse : HandleCursor::ShapeEdge);
    default: return CDrawObj::GetHandleCursor(handle);
    }
}

// ---- hit test

namespace {

// The sub-handle of a rectangle on the page (normalised: top is the lower
// edge): 5-8 the corners (upper left, upper right, lower right, lower left),
// 1-4 the sides (left, upper, right, lower), 0 the frame band inside; -1
// elsewhere.
int RectSubHandle(QPoint p, const DocRect& r)
{
    const QPoint corners[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
    for (int i = 0; i < 4; ++i) {
        if (Within(p, corners[i], 20))
            return 5 + i;
    }
    const bool inX = r.left - 20 <= p.x() && p.x() <= r.right + 20;
    const bool inY = r.top - 20 <= p.y() && p.y() <= r.bottom + 20;
    if (inY && std::abs(p.x() - r.left) <= 20)
        return 1;
    if (inX && std::abs(p.y() - r.bottom) <= 20)
        return 2;
    if (inY && std::abs(p.x() - r.right) <= 20)
        return 3;
    if (inX && std::abs(p.y() - r.top) <= 20)
        return 4;
    const auto inside = [&p](const DocRect& s) {
        return s.left <= p.x() && p.x() <= s.right && s.top <= p.y() && p.y() <= s.bottom;
    };
    const DocRect outer(r.left + 20, r.top + 20, r.right - 20, r.bottom - 20);
    const DocRect inner(r.left + 40, r.top + 40, r.right - 40, r.bottom - 40);
    if (inside(outer) && !(inner.left < inner.right && inner.top < inner.bottom && inside(inner)))
        return 0;
    return -1;
}

// 1 or 2 near an end, 0 on the segment, -1 elsewhere.
int LineSubHandle(QPoint p, QPoint a, QPoint b)
{
    if (Within(p, a, 20))
        return 1;
    if (Within(p, b, 20))
        return 2;
    const bool betweenX = std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x());
    const bool betweenY = std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y());
    if (a.y() == b.y())
        return betweenX && std::abs(p.y() - a.y()) <= 20 ? 0 : -1;
    if (a.x() == b.x())
        return betweenY && std::abs(p.x() - a.x()) <= 20 ? 0 : -1;
    const double dx = double(b.x()) - a.x();
    const double dy = double(b.y()) - a.y();
    const double distance = std::abs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / std::hypot(dx, dy);
    return distance < 40 && betweenX && betweenY ? 0 : -1;
}

} // namespace

int CDrawIR::HitTest(QPoint point, DrawView* v, bool selected, int flag)
{
    // The colour bar is tested first. A point on it never reaches the analyses, even when the
    // range is unusable and the test falls through to the base object.
    const DocRect bar = ColorBarRect();
    const double high = DisplayHigh();
    const double low = DisplayLow();
    const bool onBar = m_bShowBar != 0 && bar.left <= point.x() && point.x() <= bar.right && bar.top <= point.y() &&
                       point.y() <= bar.bottom;
    if (onBar && std::isfinite(high) && std::isfinite(low) && high > low) {
        const double scale = double(bar.Height()) / (high - low);
        // Bands are tried from the last one down, so where bands overlap the higher index wins.
        // Edges are tested before the interior.
        for (int i = kIsotherms - 1; i >= 0; --i) {
            const IRIsotherm& iso = m_isotherms[std::size_t(i)];
            if (iso.enabled == 0)
                continue;
            const double yHi = bar.top + (double(iso.centre) + iso.width / 2.0 - low) * scale;
            const double yLo = bar.top + (double(iso.centre) - iso.width / 2.0 - low) * scale;
            // The grab tolerance is a tenth of the band's height on the page, but at least 10
            // units. For low 20, high 40 and a bar from 1000 that is 2000 high, a band centred on
            // 30 and 10 wide spans 1500-2500 with tolerance 100, so y = 2450 hits its upper edge,
            // 10 + 3i.
            const double t = std::max((yHi - yLo) / 10, 10.0);
            const double y = point.y();
            if (std::abs(y - yHi) < t)
                return 10 + 3 * i;
            if (std::abs(y - yLo) < t)
                return 11 + 3 * i;
            if (yLo + t < y && y < yHi - t)
                return 9 + 3 * i;
        }
    } else if (HasImage() && m_fScaleX > 0 && m_fScaleY > 0) {
        // Analyses are tried in list order, and the first one hit wins.
        int h = kFirstAnalysisHandle;
        for (const IRAnalysisItem& item : m_analyses) {
            const IRShape& s = item.shape;
            const QPoint a = PixelToPage(s.left, s.top);
            const QPoint b = PixelToPage(s.right, s.bottom);
            const DocRect page = DocRect(a.x(), a.y(), b.x(), b.y()).Normalized();
            int found = -1;
            switch (item.kind) {
            // A point mark is hit within 35 units in each direction.
            case kAnalysisPoint: found = Within(point, a, 35) ? 0 : -1; break;
            case kAnalysisLine: found = LineSubHandle(point, a, b); break;
            case kAnalysisRect: found = RectSubHandle(point, page); break;
            case kAnalysisEllipse: {
                // The ellipse is tested as a circle of half its page width. A 40-unit ring on the
                // border is handle 1 and the 40-unit ring just inside it is the body, so the
                // centre does not hit.
                const double r = page.Width() / 2.0;
                const double d = std::hypot(point.x() - (page.left + page.Width() / 2.0),
                                            point.y() - (page.top + page.Height() / 2.0));
                if (r - 20 < d && d < r + 20)
                    found = 1;
                else if (r - 60 < d && d < r - 20)
                    found = 0;
                break;
            }
            default: break;
            }
            if (found >= 0) {
                // On a selected object the distances from the mouse to the shape's left, upper,
                // right and lower page edges are kept, so a body drag keeps the grab point under
                // the mouse.
                if (selected)
                    m_dragOffset = {point.x() - page.left, point.y() - page.bottom, point.x() - page.right,
                                    point.y() - page.top};
                return h + found;
            }
            h += HandleCount(item.kind);
        }
    }
    // Anything not on a band or analysis is left to the base object's own hit test.
    return CDrawObj::HitTest(point, v, selected, flag);
}

// ---- moving handles

namespace {

// A shape moved by (dx, dy) pixels, stopped at the picture's edges with its
// size kept.
void ShiftInside(IRShape& s, std::int64_t dx, std::int64_t dy, int width, int height)
{
    const std::int64_t minX = std::min(s.left, s.right), maxX = std::max(s.left, s.right);
    const std::int64_t minY = std::min(s.top, s.bottom), maxY = std::max(s.top, s.bottom);
    // dx and dy are limited so the shape's smallest coordinate stays at or above 0 and its largest
    // at or below the last pixel. With x from 5 to 50 in a 100-pixel picture, dx is held to
    // -5..49.
    dx = std::clamp<std::int64_t>(dx, -minX, std::int64_t(width) - 1 - maxX);
    dy = std::clamp<std::int64_t>(dy, -minY, std::int64_t(height) - 1 - maxY);
    // A shape larger than the picture on an axis is not moved along that axis.
    if (maxX - minX > width - 1)
        dx = 0;
    if (maxY - minY > height - 1)
        dy = 0;
    s.left = std::int32_t(s.left + dx);
    s.right = std::int32_t(s.right + dx);
    s.top = std::int32_t(s.top + dy);
    s.bottom = std::int32_t(s.bottom + dy);
}

} // namespace

void CDrawIR::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    // Handles below 9 are the frame's own and resize the whole object.
    if (handle < kFirstBandHandle) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    if (handle < kFirstAnalysisHandle) {
        const int i = (handle - kFirstBandHandle) / 3;
        if (i >= kIsotherms)
            return;
        IRIsotherm& iso = m_isotherms[std::size_t(i)];
        const DocRect bar = ColorBarRect();
        const double high = DisplayHigh();
        const double low = DisplayLow();
        if (!(high > low) || !std::isfinite(high - low) || bar.Height() <= 0)
            return;
        // The page y is mapped linearly over the bar's height from low at bar.top to high at the
        // bar's upper edge.
        const double t = low + (high - low) * (double(point.y()) - bar.top) / bar.Height();
        const int part = (handle - kFirstBandHandle) % 3;
        // Dragging the body moves the centre only, kept so the whole band stays inside low..high.
        // A band wider than the range is pinned at low + half, and a disabled or zero-width band
        // does not move.
        if (part == 0) {
            if (iso.enabled == 0 || iso.width == 0)
                return;
            const double half = iso.width / 2.0;
            iso.centre = float(std::clamp(t, low + half, std::max(low + half, high - half)));
        } else if (part == 1) {
            const double lower = double(iso.centre) - iso.width / 2.0;
            const double upper = std::min(std::max(t, lower + 0.1), std::max(high, lower + 0.1));
            iso.centre = float((lower + upper) / 2);
            iso.width = float(upper - lower);
        } else {
            const double upper = double(iso.centre) + iso.width / 2.0;
            const double lower = std::max(std::min(t, upper - 0.1), std::min(low, upper - 0.1));
            iso.centre = float((upper + lower) / 2);
            iso.width = float(upper - lower);
        }
        // The changed band goes to the holder and is rendered before the view repaints.
        ApplyDisplayAfterBandChange();
        InvalidateIn(v);
        return;
    }
    const int index = AnalysisOfHandle(handle);
    if (index < 0 || !HasImage() || m_fScaleX <= 0 || m_fScaleY <= 0)
        return;
    m_bListFlag = 1;
    IRAnalysisItem& item = m_analyses[std::size_t(index)];
    IRShape& s = item.shape;
    const int sub = handle - FirstAnalysisHandle(std::size_t(index));
    const int w = ImageWidth();
    const int h = ImageHeight();
    // Pixels stop at the last column and row: one past them has no value.
    const auto clampX = [w](int x) { return std::clamp(x, 0, std::max(w - 1, 0)); };
    const auto clampY = [h](int y) { return std::clamp(y, 0, std::max(h - 1, 0)); };
    const QPoint px = PageToPixel(point);
    // The old place is repainted before the shape changes, and AnalysesChanged is called after the
    // new measurement.
    InvalidateIn(v); // the old place
    switch (item.kind) {
    case kAnalysisPoint:
        s.left = s.right = clampX(px.x());
        s.top = s.bottom = clampY(px.y());
        break;
    case kAnalysisLine:
    case kAnalysisRect:
    case kAnalysisEllipse: {
        const bool body = sub == 0;
        // The body's new upper-left pixel is derived from the mouse less the kept offsets, and the
        // shape is shifted by the difference without leaving the picture.
        if (body) {
            // The shape's left and upper edges follow the mouse at the
            // distances taken when the drag began.
            const QPoint to = PageToPixel(QPoint(point.x() - m_dragOffset[0], point.y() - m_dragOffset[1]));
            ShiftInside(s, std::int64_t(to.x()) - std::min(s.left, s.right),
                        std::int64_t(to.y()) - std::min(s.top, s.bottom), w, h);
        } else if (item.kind == kAnalysisLine) {
            (sub == 1 ? s.left : s.right) = clampX(px.x());
            (sub == 1 ? s.top : s.bottom) = clampY(px.y());
        } else if (item.kind == kAnalysisRect) {
            // Sides 1-4 (left, upper, right, lower on the page); corners stay.
            std::int32_t& left = s.left <= s.right ? s.left : s.right;
            // The references pick the smaller and larger coordinates, so sides 1-4 act on the
            // left, upper, right and lower edges whatever order the shape stores them in. Corner
            // handles 5-8 match no case and change nothing.
            std::int32_t& right = s.left <= s.right ? s.right : s.left;
            std::int32_t& top = s.top <= s.bottom ? s.top : s.bottom;
            std::int32_t& bottom = s.top <= s.bottom ? s.bottom : s.top;
            switch (sub) {
            case 1: left = clampX(px.x()); break;
            case 2: top = clampY(px.y()); break;
            case 3: right = clampX(px.x()); break;
            case 4: bottom = clampY(px.y()); break;
            default: break;
            }
        } else {
            // The border: the radius follows the mouse around the centre.
            const double cx = (double(s.left) + s.right) / 2;
            const double cy = (double(s.top) + s.bottom) / 2;
            // The new radius is the mouse's distance from the centre, so the shape becomes a
            // circle of that radius, cut at the picture's edges when it reaches them.
            const double r = std::hypot(px.x() - cx, px.y() - cy);
            s.left = clampX(TruncateTo<int>(cx - r));
            s.right = clampX(TruncateTo<int>(cx + r));
            s.top = clampY(TruncateTo<int>(cy - r));
            s.bottom = clampY(TruncateTo<int>(cy + r));
        }
        break;
    }
    default: break;
    }
    // The readings are measured again for the new shape before listeners are told.
    MeasureAnalysis(item);
    AnalysesChanged(v);
}

void CDrawIR::ApplyDisplayAfterBandChange()
{
    NoteChange();
    if (!HasImage())
        return;
    // The environment is synced before the holder is given the range, the palette and each band's
    // upper and lower temperatures by slot. Disabled slots are cleared but keep their colour. Only
    // then is the picture rendered and dependents notified.
    SyncHolderEnvironment();
    m_image->SetRangeTemps(DisplayHigh(), DisplayLow());
    int palette = -1;
    m_image->GetPalette(&palette);
    if (palette >= 0)
        m_image->SetPalette(palette);
    for (int i = 0; i < kIsotherms; ++i) {
        const IRIsotherm& iso = m_isotherms[std::size_t(i)];
        if (iso.enabled != 0)
            m_image->SetIsothermTemp(1, iso.centre + iso.width / 2, iso.centre - iso.width / 2, iso.color, i);
        else
            m_image->SetIsothermTemp(0, 0, 0, iso.color, i);
    }
    Render();
    NotifyDependents();
}

// ---- deleting

void CDrawIR::ShiftOutBand(std::size_t i)
{
    if (i >= m_isotherms.size())
        return;
    // The band is removed by moving the later slots down one place. The freed last slot is
    // disabled and takes the removed band's colour, so for bands A, B, C with i = 0 the slots
    // become B, C, then an off slot in A's colour.
    const COLORREF colour = m_isotherms[i].color;
    std::move(m_isotherms.begin() + std::ptrdiff_t(i) + 1, m_isotherms.end(), m_isotherms.begin() + std::ptrdiff_t(i));
    m_isotherms.back() = IRIsotherm{0, 0, 0, colour};
}

void CDrawIR::DeleteHandleOwner(int handle)
{
    if (handle < kFirstBandHandle)
        return;
    if (handle < kFirstAnalysisHandle) {
        const int i = (handle - kFirstBandHandle) / 3;
        // Only a band's body handle deletes it, and only while the band is enabled; edge handles
        // do nothing here.
        if (handle % 3 != 0 || i >= kIsotherms || m_isotherms[std::size_t(i)].enabled == 0)
            return;
        // The redo snapshot is taken before the change and the undo snapshot after it, in the same
        // order as for analyses below.
        SaveRedoSnapshot();
        ShiftOutBand(std::size_t(i));
        ApplyDisplayAfterBandChange();
        Invalidate();
        SaveUndoSnapshot();
        return;
    }
    const int index = AnalysisOfHandle(handle);
    if (index < 0)
        return;
    SaveRedoSnapshot();
    m_bListFlag = 1;
    RemoveAnalysis(std::size_t(index));
    SaveUndoSnapshot();
}

// ---- adding

bool CDrawIR::RefuseWithoutImage()
{
    // It returns true, after telling the user that there is no image, when there is nothing to
    // measure on, so callers stop.
    if (HasImage())
        return false;
    DocumentEnvironment& env = Environment();
    env.MessageBox(IRString(env, ir_string::kNoImage), DocumentEnvironment::kOk | kIconInformation,
                   ir_string::kNoImage);
    return true;
}

void CDrawIR::AppendAnalysis(IRAnalysisItem item, int category, int nameId)
{
    const IRShape& s = item.shape;
    const int w = ImageWidth();
    const int h = ImageHeight();
    // Every coordinate must lie from 1 to one less than the picture's size. The first row and
    // column are refused too, and a refused shape is dropped with no message and no snapshot.
    for (std::int32_t x : {s.left, s.right}) {
        if (x < 1 || x >= w)
            return;
    }
    for (std::int32_t y : {s.top, s.bottom}) {
        if (y < 1 || y >= h)
            return;
    }
    SaveRedoSnapshot();
    item.color = IRAnalysisItem::kDefaultColor;
    // A new mark shows its reading: a point its temperature, a line or an
    // area its maximum.
    item.labelMode = IRAnalysisItem::kLabelMaximum;
    item.emissivity = m_fEmissivity;
    item.distance = m_fDistance;
    item.referenceTemp = m_fReference;
    item.background = m_fBackground;
    // The name is the category's word followed by the number in at least two digits, so number 3
    // ends in "03".
    item.number = NextAnalysisNumber(category);
    DocumentEnvironment& env = Environment();
    item.SetName(QString::asprintf("%s%02d", env.LoadString(nameId).toUtf8().constData(), item.number));
    MeasureAnalysis(item);
    AddAnalysis(item);
    if (view != nullptr)
        view->InvalidateAll();
    SaveUndoSnapshot();
}

void CDrawIR::AddPointAnalysis(QPoint point)
{
    if (RefuseWithoutImage())
        return;
    // The page point becomes one pixel, stored as a shape whose two corners coincide.
    const QPoint p = PageToPixel(point);
    IRAnalysisItem item;
    item.kind = kAnalysisPoint;
    item.shape = {p.x(), p.y(), p.x(), p.y()};
    AppendAnalysis(item, kCategoryPoint, doc_string::kPointWord);
}

void CDrawIR::AddLineAnalysis(const DocRect& ends)
{
    if (RefuseWithoutImage())
        return;
    // The ends stay in the order given and are not normalised, so the line keeps its direction.
    // TidyShape separates ends that land on the same pixel.
    const QPoint a = PageToPixel(QPoint(ends.left, ends.top));
    const QPoint b = PageToPixel(QPoint(ends.right, ends.bottom));
    IRAnalysisItem item;
    item.kind = kAnalysisLine;
    item.shape = {a.x(), a.y(), b.x(), b.y()};
    TidyShape(item);
    AppendAnalysis(item, kCategoryLine, doc_string::kLineWord);
}

namespace {

IRAnalysisItem AreaItem(std::int32_t kind, QPoint a, QPoint b)
{
    IRAnalysisItem item;
    item.kind = kind;
    // Corners are sorted so left <= right and top <= bottom in pixels, then TidyShape widens any
    // side shorter than 2 pixels.
    item.shape = {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
    CDrawIR::TidyShape(item);
    return item;
}

} // namespace

void CDrawIR::AddAreaAnalysis(const DocRect& rect)
{
    if (RefuseWithoutImage())
        return;
    AppendAnalysis(AreaItem(kAnalysisRect, PageToPixel(QPoint(rect.left, rect.top)),
                            PageToPixel(QPoint(rect.right, rect.bottom))),
                   kCategoryArea, doc_string::kAreaWord);
}

void CDrawIR::AddEllipseAnalysis(const DocRect& rect)
{
    if (RefuseWithoutImage())
        return;
    // Ellipses share the area category, and so its numbering, with rectangles.
    AppendAnalysis(AreaItem(kAnalysisEllipse, PageToPixel(QPoint(rect.left, rect.top)),
                            PageToPixel(QPoint(rect.right, rect.bottom))),
                   kCategoryArea, doc_string::kAreaWord);
}

// ---- an isotherm from the colour bar

void CDrawIR::SetIsothermAtPoint(int x1, int y1, int x2, int y2)
{
    if (RefuseWithoutImage())
        return;
    const DocRect bar = ColorBarRect();
    const auto inside = [&bar](int x, int y) {
        return bar.left <= x && x <= bar.right && bar.top <= y && y <= bar.bottom;
    };
    // Both ends of the drag must lie on the colour bar, or nothing is added.
    if (!inside(x1, y1) || !inside(x2, y2))
        return;
    const auto free = std::find_if(m_isotherms.begin(), m_isotherms.end(),
                                   [](const IRIsotherm& iso) { return iso.enabled == 0; });
    const double span = double(DisplayHigh()) - DisplayLow();
    // The first disabled slot is used. With every slot in use, or no usable range, nothing
    // happens.
    if (free == m_isotherms.end() || !(span > 0) || !std::isfinite(span) || bar.Height() <= 0)
        return;
    SaveRedoSnapshot();
    const double mid = double(y2) - (double(y2) - y1) / 2;
    free->centre = float((mid - bar.top) * span / bar.Height() + DisplayLow());
    // The centre comes from the drag's midpoint and the width from its length, while a click
    // without a drag makes a band a tenth of the range wide. For a bar from 1000 that is 2000 high
    // over 20..40, y1 = 1400 and y2 = 1600 give centre 25 and width 2.
    free->width = y1 == y2 ? float(span * 0.1) : float(std::abs(double(y2) - y1) * span / bar.Height());
    free->enabled = 1;
    const int i = int(free - m_isotherms.begin());
    SyncHolderEnvironment();
    m_image->SetIsothermTemp(1, free->centre + free->width / 2, free->centre - free->width / 2, free->color, i);
    int palette = -1;
    m_image->GetPalette(&palette);
    // The current palette is set again through the object's own SetPalette before rendering.
    if (palette >= 0)
        SetPalette(palette);
    Render();
    NoteChange();
    Invalidate();
    SaveUndoSnapshot();
}
