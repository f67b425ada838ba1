/*
 * Draws the parts of a temperature curve chart on a page and exports it. Page y grows upward here:
 * a normalized rectangle's top is its lower side and its bottom its upper side. PlotCurves draws
 * the series and the cursor line, and records in the cursor and in each series the plot rectangle,
 * drawn width and cursor fraction. DragCursor and SampleAtCursor then read those values, so
 * PlotCurves must run before them. DrawScaledCurves chooses whether the axis or the curves are
 * drawn first, and the legend helpers shorten names to fit the box.
 */
#include "content/chart_curves.h"

#include "document/draw_obj.h"
#include "document/page_dc.h"
#include "document/word_export.h"
#include "irimage/draw_ir.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace chart {

namespace {

// More ticks than this on one axis are more than any device shows.
constexpr std::int64_t kMaxTicks = 20000;
constexpr int kAxisFont = 700;
// Tick lengths in page units, drawn leftwards from the plot's left side: major ticks at multiples
// of the ladder's major step, minor ticks at the other multiples of the minor step.
constexpr int kMajorTick = 100;
constexpr int kMinorTick = 30;
// Between a label and its tick, and between two labels.
constexpr int kLabelGap = 15;
// The room left of a major tick, in the 300-unit margin left of the plot,
// for a label and its gap.
constexpr double kLabelRoom = 185;
// The unit's baseline above the plot's upper side.
constexpr int kUnitRaise = 15;

} // namespace

void DrawTemperatureAxis(PageDC& dc, const DocRect& plot, int max, int min, const TemperatureAxis& axis)
{
    const DocRect p = plot.Normalized();
    dc.SelectPen(ThinPen(0));
    dc.SelectNullBrush();
    dc.Rectangle(p);
    const FaceMetrics& face = ChartFaceMetrics();
    const int fontHeight = PointFontHeight(kAxisFont);
    // At least two device pixels between a label and its tick.
    const double scale = dc.Mapping().Scale();
    // scale is device units per page unit, so 2/scale page units are two device pixels; at scale
    // 0.05 the gap becomes ceil(40) = 40 instead of 15.
    const int gap = std::max(kLabelGap, scale > 0 ? int(std::ceil(2.0 / scale)) : kLabelGap);
    const double span = double(max) - double(min);
    // d is page units per degree; with no span (max <= min) no ladder, tick or label is drawn, but
    // the outline and the unit still are.
    const double d = span > 0 ? double(p.Height()) / span : 0.0;
    if (std::isfinite(d) && d > 0) {
        const Ladder ladder = CurveAxisLadder(d);
        // The lower side (p.top) stands for min, and y rises by d per degree.
        const auto yOf = [&](std::int64_t t) { return TruncToInt(double(p.top) + (double(t) - min) * d); };
        // The bands (lower, upper page y) of the labels written so far.
        std::vector<std::pair<int, int>> taken;
        const auto label = [&](std::int64_t t) {
            // Values outside the axis's own lower..upper range get a tick but no label.
            if (!axis.hasRange || !(axis.lower <= float(t) && float(t) <= axis.upper))
                return;
            const QString text = QString::number(t);
            int h = fontHeight;
            const double space = kLabelRoom - gap;
            const double width = dc.TextExtent(text, ChartFont(), h).width();
            if (width > space)
                h = std::max(1, int(std::floor(h * space / width)));
            const int cap = int(std::ceil(h * face.capHeight));
            // Centred on the degree, inside the plot's height.
            int baseline = yOf(t) - cap / 2;
            // The upper bound is never below p.top, so a cap taller than the plot pins the
            // baseline to the lower side instead of inverting the clamp.
            baseline = std::clamp(baseline, p.top, std::max(p.top, ClampToInt(std::int64_t(p.bottom) - cap)));
            const int low = baseline;
            const int high = baseline + cap;
            for (const auto& [l, u] : taken) {
                // A label whose band comes within kLabelGap of a band already written is dropped,
                // so the labels written first win.
                if (low <= u + kLabelGap && l <= high + kLabelGap)
                    return;
            }
            taken.emplace_back(low, high);
            const int right = ClampToInt(std::int64_t(p.left) - kMajorTick - gap);
            const int textWidth = int(std::ceil(dc.TextExtent(text, ChartFont(), h).width()));
            dc.DrawTextOnBaseline(QPoint(right - textWidth, baseline), text, ChartFont(), h, axis.textColor);
        };
        const auto tick = [&](std::int64_t t, int length) {
            const int y = yOf(t);
            dc.SelectPen(ThinPen(0));
            dc.Line(QPoint(ClampToInt(std::int64_t(p.left) - length), y), QPoint(p.left, y));
        };
        if (axis.labelEnds) {
            // The custom ends are labelled before the ladder's marks, so on overlap they keep
            // their labels and the nearby ladder labels are dropped.
            for (const int t : {axis.ends.min, axis.ends.max}) {
                if (t >= min && t <= max) {
                    label(t);
                    tick(t, kMajorTick);
                }
            }
        }
        // Only multiples of the minor step carry marks.
        const std::int64_t first = std::int64_t(std::ceil(double(min) / ladder.minor)) * ladder.minor;
        std::int64_t ticks = 0;
        // kMaxTicks bounds the loop when a tiny minor step meets a wide span.
        for (std::int64_t t = first; t <= max && ticks < kMaxTicks; t += ladder.minor, ++ticks) {
            // C++ remainders of negative multiples are still 0, so majors below zero are found
            // too.
            if (t % ladder.major == 0) {
                if (axis.grid) {
                    dc.SelectPen(GridPen());
                    const int y = yOf(t);
                    dc.Line(QPoint(p.left, y), QPoint(p.right, y));
                }
                label(t);
                tick(t, kMajorTick);
            } else {
                tick(t, kMinorTick);
            }
        }
    }
    // The unit above the plot's upper side, clear of the labels below it.
    dc.DrawTextOnBaseline(QPoint(ClampToInt(std::int64_t(p.left) - 200), ClampToInt(std::int64_t(p.bottom) + kUnitRaise)),
                          axis.unitText, ChartFont(), fontHeight, axis.textColor);
}

int MaxSampleCount(std::span<const CurveSeries> series)
{
    int n = 0;
    for (const CurveSeries& s : series)
        n = std::max(n, s.count);
    return n;
}

// Only series that can form a segment (samples present, count of at least 2) count here; it
// returns 0 when none does.
int MaxPlottableCount(std::span<const CurveSeries> series)
{
    int n = 0;
    for (const CurveSeries& s : series) {
        if (s.samples != nullptr && s.count >= 2)
            n = std::max(n, s.count);
    }
    return n;
}

void PlotCurves(PageDC& dc, const DocRect& plot, int max, int min, std::span<CurveSeries> series,
                CurveCursor& cursor, const CurvePlotOptions& options)
{
    const DocRect p = plot.Normalized();
    const double width = double(p.Width());
    const double height = double(p.Height());
    QPainter& painter = dc.Painter();
    painter.save();
    // Everything below, including the background, is clipped to the plot; the painter state is
    // restored at the end.
    painter.setClipRect(dc.LPtoDP(p), Qt::IntersectClip);
    if (options.background >= 0)
        dc.FillRect(p, COLORREF(options.background));

    // The cursor line.
    const int x = ClampToInt(std::int64_t(p.left) + TruncToInt(width * double(cursor.fraction)));
    // A 20-unit band around the cursor line, rebuilt by DragCursor; cursor.plot keeps the
    // rectangle that DragCursor clamps to.
    cursor.bar = DocRect(ClampToInt(std::int64_t(x) - 10), p.top, ClampToInt(std::int64_t(x) + 10), p.bottom);
    cursor.plot = p;
    dc.SelectPen(ThinPen(cursor.color));
    dc.Line(QPoint(x, p.top), QPoint(x, p.bottom));

    const double span = double(max) - double(min);
    const int common = MaxPlottableCount(series);
    const bool drawable = span > 0 && width > 0 && common >= 2;
    const auto y = [&](float v) { return TruncToInt(double(p.top) + (double(v) - min) * height / span); };
    for (CurveSeries& s : series) {
        if (!s.shown) {
            if (s.cursorFraction != nullptr)
                *s.cursorFraction = -1.0f;
            continue;
        }
        // A series with one sample is drawn as a horizontal mark from the left side, and its
        // fraction is set to 0.
        if (options.singleSampleMark > 0 && span > 0 && width > 0 && s.samples != nullptr && s.count == 1) {
            if (HasValue(s.samples[0])) {
                const int y0 = y(s.samples[0]);
                dc.SelectPen(ThinPen(s.color));
                dc.Line(QPoint(p.left, y0), QPoint(ClampToInt(std::int64_t(p.left) + options.singleSampleMark), y0));
            }
            if (s.plottedWidth != nullptr)
                *s.plottedWidth = 0;
            if (s.cursorFraction != nullptr)
                *s.cursorFraction = 0.0f;
            continue;
        }
        // A series that cannot be drawn reports width 0, and its cursor fraction is left as it
        // was.
        if (!drawable || s.samples == nullptr || s.count < 2) {
            if (s.plottedWidth != nullptr)
                *s.plottedWidth = 0;
            continue;
        }
        // Stretched, each series spans the whole width; otherwise every series uses the longest
        // series' spacing, so with width 1000 and common 11 (step 100) a 6-sample series ends at
        // 500.
        const double step = options.stretched ? width / double(s.count - 1) : width / double(common - 1);
        dc.SelectPen(ThinPen(s.color));
        // A value between two gaps (or a gap and an end) has no segment: a
        // short mark shows it.
        const auto isolated = [&](int i, int x) {
            if (options.singleSampleMark <= 0)
                return;
            const int yi = y(s.samples[i]);
            const int half = options.singleSampleMark / 2;
            dc.Line(QPoint(ClampToInt(std::int64_t(x) - half), yi), QPoint(ClampToInt(std::int64_t(x) + half), yi));
        };
        // fx adds up in double so truncation does not drift; only each x is truncated.
        double fx = p.left;
        int lastX = p.left;
        bool lastHasValue = HasValue(s.samples[0]);
        bool lastJoined = false;
        for (int i = 1; i < s.count; ++i) {
            fx += step;
            const int x = TruncToInt(fx);
            const bool hasValue = HasValue(s.samples[i]);
            // A line is drawn only between two samples that both have values. lastJoined says
            // whether the previous sample was joined to the one before it, so for values [v, gap,
            // v, v, gap, v] samples 0 and 5 get marks and 2–3 get a line.
            if (lastHasValue && hasValue)
                dc.Line(QPoint(lastX, y(s.samples[i - 1])), QPoint(x, y(s.samples[i])));
            else if (lastHasValue && !lastJoined)
                isolated(i - 1, lastX);
            lastJoined = lastHasValue && hasValue;
            lastHasValue = hasValue;
            lastX = x;
        }
        if (lastHasValue && !lastJoined)
            isolated(s.count - 1, lastX);
        const double plotted = double(lastX) - p.left;
        if (s.plottedWidth != nullptr)
            *s.plottedWidth = TruncToInt(plotted);
        if (s.cursorFraction != nullptr && plotted > 0)
            *s.cursorFraction = float(width * double(cursor.fraction) / plotted);
    }
    painter.restore();
}

void DragCursor(int x, std::span<CurveSeries> series, CurveCursor& cursor)
{
    const DocRect& p = cursor.plot;
    // x is clamped into the plot recorded by the last PlotCurves, whichever way round its sides
    // are.
    const int cx = std::clamp(x, std::min(p.left, p.right), std::max(p.left, p.right));
    cursor.bar = DocRect(ClampToInt(std::int64_t(cx) - 10), p.top, ClampToInt(std::int64_t(cx) + 10), p.bottom);
    if (p.Width() <= 0 || cx <= p.left)
        cursor.fraction = 0.0f;
    else if (cx >= p.right)
        cursor.fraction = 1.0f;
    else
        cursor.fraction = float(double(cx - p.left) / double(p.Width()));
    for (CurveSeries& s : series) {
        if (!s.shown || s.plottedWidth == nullptr || *s.plottedWidth == 0 || s.cursorFraction == nullptr)
            continue;
        *s.cursorFraction = float(double(std::int64_t(cx) - p.left) / double(*s.plottedWidth));
    }
}

// The lowest and highest samples that have values; nullopt when none has one, including an empty
// span.
std::optional<std::pair<float, float>> ValueRange(std::span<const float> samples)
{
    std::optional<std::pair<float, float>> range;
    for (const float v : samples) {
        if (!HasValue(v))
            continue;
        if (!range)
            range.emplace(v, v);
        range->first = std::min(range->first, v);
        range->second = std::max(range->second, v);
    }
    return range;
}

const float* SampleAtCursor(const float* samples, int count, float fraction)
{
    // Fractions of 0 or less and of 1 or more give no sample, so a one-sample series (fraction 0)
    // and the part past a series' end (fraction above 1) give null.
    if (samples == nullptr || count <= 0 || !(fraction > 0.0f && fraction < 1.0f))
        return nullptr;
    // count 10 and fraction 0.55 give index trunc(5.5) = 5.
    const int i = std::clamp(TruncToInt(double(count) * double(fraction)), 0, count - 1);
    return samples + i;
}

IntRange ImageScaleOf(const CDrawIR* image, int unit)
{
    if (image == nullptr || !image->HasImage())
        return {15, 45};
    return ImageScale(image->DisplayLow(), image->DisplayHigh(), unit);
}

IntRange ModeScale(int mode, IntRange image, IntRange automatic, float customMinC, float customMaxC, int unit)
{
    switch (mode) {
    case kImageScale: return image;
    case kCustomScale: return CustomScale(customMinC, customMaxC, unit);
    // Any mode other than image or custom takes the automatic range.
    default: return automatic;
    }
}

void LabelCustomEnds(CurveChartLook& look, int mode, float customMinC, float customMaxC, int unit)
{
    look.axis.labelEnds = mode == kCustomScale;
    if (look.axis.labelEnds)
        look.axis.ends = {TruncBound(ToUnitWhole(customMinC, unit)), TruncBound(ToUnitWhole(customMaxC, unit))};
}

void DrawScaledCurves(PageDC& dc, const DocRect& plot, int mode, IntRange scale, std::span<CurveSeries> series,
                      CurveCursor& cursor, const CurveChartLook& look, const std::function<void()>& moreAxes)
{
    const auto axes = [&] {
        DrawTemperatureAxis(dc, plot, scale.max, scale.min, look.axis);
        if (moreAxes)
            moreAxes();
    };
    CurvePlotOptions options;
    options.stretched = look.stretched;
    options.singleSampleMark = look.singleSampleMark;
    cursor.color = look.divider;
    // With the custom scale the plot is filled with clipFill, which would cover an outline or grid
    // drawn before it, so the axes are drawn after the curves. Otherwise the curves are drawn over
    // the grid.
    if (mode == kCustomScale) {
        options.background = long(look.clipFill);
        PlotCurves(dc, plot, scale.max, scale.min, series, cursor, options);
        axes();
    } else {
        axes();
        PlotCurves(dc, plot, scale.max, scale.min, series, cursor, options);
    }
}

void DrawBox(PageDC& dc, const DocRect& box)
{
    dc.SelectPen(ThinPen(0));
    dc.SelectNullBrush();
    dc.Rectangle(box.Normalized());
}

namespace {

// text, shortened with an ellipsis until it is at most width wide.
QString Fitted(const PageDC& dc, const QString& text, int fontHeight, double width)
{
    if (dc.TextExtent(text, ChartFont(), fontHeight).width() <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Characters are dropped from the end until prefix plus ellipsis fits; when even one character
    // and the ellipsis are too wide, the result is empty.
    for (qsizetype n = text.size() - 1; n > 0; --n) {
        const QString shorter = text.left(n) + ellipsis;
        if (dc.TextExtent(shorter, ChartFont(), fontHeight).width() <= width)
            return shorter;
    }
    return {};
}

} // namespace

namespace {

constexpr int kLegendFont = 960;
constexpr int kLegendInset = 50;
// Below the last row, above the box's lower side.
constexpr int kLegendBelow = 20;

} // namespace

int LegendHeight(int entries)
{
    // The title row plus one row per entry, with a negative count taken as none: 3 entries give 50
    // + 4 rows + 20.
    const std::int64_t rows = std::int64_t(std::max(entries, 0)) + 1; // the title's and the entries'
    return ClampToInt(kLegendInset + rows * RowHeight(kLegendFont) + kLegendBelow);
}

void DrawLegendBox(PageDC& dc, const DocRect& box, const QString& title, std::span<const LegendEntry> entries,
                   const LegendLayout& layout, COLORREF textColor)
{
    constexpr int kFont = kLegendFont;
    constexpr int kInset = kLegendInset;
    constexpr int kBelow = kLegendBelow;
    const DocRect r = box.Normalized();
    const int h = PointFontHeight(kFont);
    const int row = RowHeight(kFont);
    const FaceMetrics& face = ChartFaceMetrics();
    const std::int64_t x = std::int64_t(r.left) + kInset;
    const std::int64_t right = std::int64_t(r.right) - kInset / 2;
    // Each row's band, from its upper side; the text on a baseline the
    // face's ascent below it.
    const auto baseline = [&](std::int64_t top) { return ClampToInt(top - std::int64_t(std::ceil(h * face.ascent))); };
    std::int64_t top = std::int64_t(r.bottom) - kInset;
    std::vector<std::pair<const LegendEntry*, std::int64_t>> rows;
    for (const LegendEntry& e : entries) {
        const std::int64_t next = top - row;
        // Entries stop once a row, with kBelow under it, would reach below layout.lowest; later
        // entries are not drawn.
        if (next - row - kBelow < layout.lowest)
            break;
        top = next;
        rows.emplace_back(&e, top);
    }
    // The box reaches down over every row written, into the free column
    // below it where rows go on.
    const std::int64_t last = rows.empty() ? std::int64_t(r.bottom) - kInset : rows.back().second;
    DocRect frame = r;
    // The box's lower side moves down under the last row when the rows reach below r.top; the box
    // is never shrunk.
    frame.top = ClampToInt(std::min<std::int64_t>(r.top, last - row - kBelow));
    DrawBox(dc, frame);

    const std::int64_t titleTop = std::int64_t(r.bottom) - kInset;
    dc.DrawTextOnBaseline(QPoint(ClampToInt(x), baseline(titleTop)), Fitted(dc, title, h, double(right - x)),
                          ChartFont(), h, textColor);
    // Names end before a stroke right of them, else at the box's side.
    const std::int64_t nameRight = layout.strokeFrom > layout.nameX ? x + layout.strokeFrom - kInset / 2 : right;
    for (const auto& [e, rowTop] : rows) {
        const std::int64_t nameX = x + layout.nameX;
        dc.DrawTextOnBaseline(QPoint(ClampToInt(nameX), baseline(rowTop)),
                              Fitted(dc, e->name, h, double(nameRight - nameX)), ChartFont(), h, textColor);
        // The stroke is drawn at half the cap height above the baseline, level with the middle of
        // the name's capitals.
        const int mid = ClampToInt(baseline(rowTop) + std::int64_t(h * face.capHeight / 2));
        dc.SelectPen(ThinPen(e->color));
        dc.Line(QPoint(ClampToInt(x + layout.strokeFrom), mid), QPoint(ClampToInt(x + layout.strokeTo), mid));
    }
}

void ExportChartPicture(CWordExport& exporter, const DocRect& position, const QImage& picture, const CDrawObj* frame)
{
    if (picture.isNull())
        return;
    const DocRect r = position.Normalized();
    // With y rising, (left, bottom) is the picture's upper-left corner; a null picture exports
    // nothing, not even the frame.
    exporter.ExportImage(float(r.left), float(r.bottom), float(r.Width()), float(r.Height()), picture, false);
    // The page draws the frame as an outline, its rule inside the chart.
    if (frame != nullptr)
        ExportFrame(exporter, r, frame->penOn, frame->pen, true);
}

} // namespace chart
