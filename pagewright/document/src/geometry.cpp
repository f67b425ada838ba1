/*
 * Geometry helpers kept free of shared state: saturating double-to-int conversion, rounded
 * multiply-divide, fitting a rectangle inside an area, and clipping a segment to a box.
 */
#include "document/geometry.h"

#include <cmath>

std::int32_t TruncToInt(double v)
{
    // NaN gives 0 and values beyond int32 saturate; anything else truncates toward zero.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    // The 64-bit product cannot overflow; a zero divisor or an out-of-range quotient both return
    // -1. MulDiv(7, 3, 2): num 21, q 10, r 1, and 2 >= 2 rounds up to 11.
    const std::int64_t num = std::int64_t(a) * b;
    std::int64_t q = num / c;
    const std::int64_t r = num % c;
    // Round half away from zero.
    if (r != 0 && 2 * (r < 0 ? -r : r) >= (c < 0 ? -std::int64_t(c) : std::int64_t(c)))
        q += ((num < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<std::int32_t>(q);
}

DocRect KeptInside(const DocRect& rect, const DocRect& area)
{
    const DocRect r = rect.Normalized();
    const DocRect a = area.Normalized();
    // An empty area leaves the normalized rectangle as it is.
    if (a.IsEmpty())
        return r;
    std::int64_t w = r.Width();
    std::int64_t h = r.Height();
    if (w > a.Width() || h > a.Height()) {
        // The side that overflows more takes the area's size; the other
        // follows the ratio.
        if (double(w) * double(a.Height()) >= double(h) * double(a.Width())) {
            h = std::min<std::int64_t>(a.Height(), TruncToInt(double(h) * double(a.Width()) / double(w)));
            w = a.Width();
        } else {
            w = std::min<std::int64_t>(a.Width(), TruncToInt(double(w) * double(a.Height()) / double(h)));
            h = a.Height();
        }
    }
    // The upper edge (the larger y) leads, as the rectangle was shrunk about it.
    const std::int64_t left = std::clamp<std::int64_t>(r.left, a.left, std::int64_t(a.right) - w);
    const std::int64_t upper = std::clamp<std::int64_t>(r.bottom, std::int64_t(a.top) + h, a.bottom);
    return DocRect(ClampToInt(left), ClampToInt(upper - h), ClampToInt(left + w), ClampToInt(upper));
}

bool ClipSegment(QPointF& a, QPointF& b, const QRectF& box)
{
    // Liang-Barsky: the segment's parameter range inside each edge's side.
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge lies wholly outside when q is negative, else this edge
        // does not limit it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // Entering after leaving means the segment misses the box, and a and b are left unchanged.
    if (t0 > t1)
        return false;
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}
