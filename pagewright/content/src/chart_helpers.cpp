/*
 * Provides the shared pieces the chart objects draw with. It looks up label text, falling back to
 * built-in strings when the environment has none. It converts temperatures between Celsius and the
 * selected unit and turns float ranges into saturated whole-number axis bounds. It picks tick
 * steps, sizes fonts and the number band, draws the frame, the text and the image number, and
 * renders a chart into an offscreen picture. Integer results go through 64-bit sums and clamping,
 * so extreme rectangles or bounds stick at the int limits instead of wrapping.
 */
#include "content/chart_helpers.h"

#include "document/document_environment.h"
#include "document/draw_rect.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

namespace {

// Unit codes as the functions below test them; any other code is treated as Celsius.
constexpr int kUnitFahrenheit = 1;
constexpr int kUnitKelvin = 2;
// Base text id for the unit suffixes: the Celsius text sits here, and Fahrenheit and Kelvin at
// this id plus 1 and 2, matching the unit codes.
constexpr int kUnitTextId = 61449;

} // namespace

// Returns the environment's string for the id when it is not empty. Otherwise it returns the first
// matching entry of the built-in table, and an empty string for an id in neither.
QString Text(const DocumentEnvironment& env, int id)
{
    const QString own = env.LoadString(id);
    if (!own.isEmpty())
        return own;
    struct BuiltIn {
        int id = 0;
        const char* text = nullptr;
    };
    static constexpr BuiltIn kTexts[] = {
        {text::kObjectProperties, "对象属性"}, {text::kLineChartTitle, "线测温图"},
        {text::kPointTemperature, "温度"},     {text::kNone, "(无)"},
        {text::kLine, "线"},                   {text::kHistogram, "直方图"},
        {text::kCursor, "Cursor"},             {text::kPoint, "点"},
        {61483, "线最高"},                     {61484, "线最低"},
        {61485, "线平均"},                     {61486, "线温差"},
        {61487, "区最高"},                     {61488, "区最低"},
        {61489, "区平均"},                     {61490, "区温差"},
        {text::kArea, "区域"},                 {text::kMinBelowMax, "最低温度必需低于最高温度。"},
        {kUnitTextId, "℃"},                    {kUnitTextId + 1, "℉"},
        {kUnitTextId + 2, " K"},              {text::kTrendChartTitle, "趋势图"},
        {text::kObjectSerial, "对象序号"},
    };
    for (const BuiltIn& t : kTexts) {
        if (t.id == id)
            return QString::fromUtf8(t.text);
    }
    return {};
}

// Fahrenheit is celsius * 1.8 + 32, so 20 gives 68. Kelvin adds 273.2. Any other unit returns the
// input unchanged.
float ToUnit(float celsius, int unit)
{
    if (unit == kUnitFahrenheit)
        return celsius * 1.8f + 32.0f;
    if (unit == kUnitKelvin)
        return celsius + 273.2f;
    return celsius;
}

// The inverse of ToUnit: 0.5555556 is 1/1.8, so 68 °F gives 20.
float FromUnit(float value, int unit)
{
    if (unit == kUnitFahrenheit)
        return (value - 32.0f) * 0.5555556f;
    if (unit == kUnitKelvin)
        return value - 273.2f;
    return value;
}

// Same as ToUnit except that Kelvin adds a whole 273, so a whole Celsius value stays whole.
float ToUnitWhole(float celsius, int unit)
{
    if (unit == kUnitKelvin)
        return celsius + 273.0f;
    return ToUnit(celsius, unit);
}

QString UnitText(const DocumentEnvironment& env, int unit)
{
    // An unknown unit code falls back to 0, which picks the Celsius suffix.
    const int u = unit == kUnitFahrenheit || unit == kUnitKelvin ? unit : 0;
    return Text(env, kUnitTextId + u);
}

// Truncates toward zero, so -2.7 gives -2. NaN gives 0, and values past the int range saturate at
// its ends.
int TruncBound(double v)
{
    if (std::isnan(v))
        return 0;
    const double f = std::trunc(v);
    if (f >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (f <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

namespace {

// Adds in 64 bits and clamps, so INT_MAX + 1 stays INT_MAX.
int AddSat(int a, int b) { return ClampToInt(std::int64_t(a) + b); }

} // namespace

// Low bound is truncated and high bound is truncated plus one. Celsius 20.7..35.2 gives {20, 36}.
// Fahrenheit gives 69.26 and 95.36, so {69, 96}. Kelvin adds 273 and 274 to the truncated Celsius,
// giving {293, 309}.
IntRange ImageScale(float lowC, float highC, int unit)
{
    if (unit == kUnitFahrenheit)
        return {TruncBound(lowC * 1.8f + 32.0f), AddSat(TruncBound(highC * 1.8f + 32.0f), 1)};
    if (unit == kUnitKelvin)
        return {AddSat(TruncBound(lowC), 273), AddSat(TruncBound(highC), 274)};
    return {TruncBound(lowC), AddSat(TruncBound(highC), 1)};
}

// Converts through ToUnitWhole, then truncates the minimum and truncates the maximum plus one. For
// example, 20.5..30.2 °C gives {20, 31}.
IntRange CustomScale(float minC, float maxC, int unit)
{
    return {TruncBound(ToUnitWhole(minC, unit)), TruncBound(double(ToUnitWhole(maxC, unit)) + 1.0)};
}

IntRange AutoScale(float minimum, float maximum, bool anySamples)
{
    // With no samples, or both extremes exactly zero, the default 15..45 range is used, giving
    // {15, 46}.
    if (!anySamples || (minimum == 0.0f && maximum == 0.0f)) {
        minimum = 15.0f;
        maximum = 45.0f;
    }
    // The scale holds every sample: below zero a truncated lower bound
    // would lie above the data.
    return {TruncBound(std::floor(minimum)), AddSat(TruncBound(std::floor(maximum)), 1)};
}

// Each later test overrides the earlier ones, so the largest threshold that d exceeds decides the
// pair. For example, d = 25 passes 20 but not 40 and gives {10, 2}. Anything at or below 2 keeps
// {400, 80}.
Ladder CurveAxisLadder(double d)
{
    Ladder l{400, 80};
    if (d > 2)
        l = {200, 40};
    if (d > 3)
        l = {100, 20};
    if (d > 4)
        l = {50, 10};
    if (d > 20)
        l = {10, 2};
    if (d > 40)
        l = {5, 1};
    if (d > 200)
        l = {1, 1};
    return l;
}

// The first two steps depend on c and the rest on d, so once d exceeds 4 the result ignores c. For
// example, c = 5, d = 3 gives {200, 40}, while d = 12 gives {10, 2} for any c.
Ladder ClassAxisLadder(double c, double d)
{
    Ladder l{800, 160};
    if (c > 2)
        l = {400, 80};
    if (c > 3)
        l = {200, 40};
    if (d > 4)
        l = {100, 20};
    if (d > 10)
        l = {10, 2};
    if (d > 20)
        l = {5, 1};
    if (d > 150)
        l = {1, 1};
    return l;
}

// Same overriding ladder as above: p = 30 passes 20 but not 40, so the step is 10.
int PercentStep(double p)
{
    int step = 100;
    if (p > 4)
        step = 50;
    if (p > 20)
        step = 10;
    if (p > 40)
        step = 5;
    if (p > 200)
        step = 1;
    return step;
}

LogPen GridPen() { return LogPen{PS_DOT, 1, 1, 0x606060}; }

LogPen ThinPen(COLORREF color) { return LogPen{PS_SOLID, 1, 1, color}; }

// Converts tenths of a point to pixels at 96 per inch (720 tenths per inch). 960 gives 128. The
// 64-bit product avoids overflow, and the division truncates.
int PointFontHeight(int tenths) { return static_cast<int>(std::int64_t(tenths) * 96 / 720); }

QFont ChartFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Font height in pixels plus a fixed margin of 20.
int RowHeight(int fontTenths) { return PointFontHeight(fontTenths) + 20; }

// Measures the chart font once, at 1000 pixels without hinting, and keeps ascent, descent and cap
// height as fractions of that size. If the measured ascent or descent is unusable, or the cap
// height is not positive, the FaceMetrics defaults stay in place. The static initializer runs only
// on the first call.
const FaceMetrics& ChartFaceMetrics()
{
    static const FaceMetrics metrics = [] {
        constexpr double kSize = 1000;
        QFont font = ChartFont();
        font.setPixelSize(int(kSize));
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF m(font);
        FaceMetrics f;
        if (m.ascent() > 0 && m.descent() >= 0) {
            f.ascent = m.ascent() / kSize;
            f.descent = m.descent() / kSize;
            if (m.capHeight() > 0)
                f.capHeight = m.capHeight() / kSize;
        }
        return f;
    }();
    return metrics;
}

void TextAt(PageDC& dc, int x, int y, const QString& text, int fontTenths, COLORREF color, int align)
{
    const int h = PointFontHeight(fontTenths);
    // A box of the text's height below the anchor; the text runs out of it
    // sideways as the alignment says.
    DocRect box(x, y, x, y - h);
    // With no horizontal flag in the alignment, the text is left-aligned. Vertical flags are
    // always replaced by top alignment.
    const int horizontal = align & Qt::AlignHorizontal_Mask;
    dc.DrawText(box, text, ChartFont(), h,
                (horizontal != 0 ? horizontal : int(Qt::AlignLeft)) | Qt::AlignTop | Qt::TextSingleLine |
                    Qt::TextDontClip,
                color);
}

// Normalizes the rectangle, then raises its height by moving top to bottom - minHeight with bottom
// kept, and its width by moving right to left + minWidth with left kept. Returns true whenever the
// stored rectangle differs, including when normalizing alone changed it.
bool ApplyMinimumSize(DocRect& position, int minWidth, int minHeight)
{
    DocRect r = position.Normalized();
    if (r.Height() < minHeight)
        r.top = ClampToInt(std::int64_t(r.bottom) - minHeight);
    if (r.Width() < minWidth)
        r.right = ClampToInt(std::int64_t(r.left) + minWidth);
    const bool changed = !(r == position);
    position = r;
    return changed;
}

// Moves each side d units inward with saturation; a negative d grows the rectangle.
DocRect Deflated(const DocRect& r, int d)
{
    return {ClampToInt(std::int64_t(r.left) + d), ClampToInt(std::int64_t(r.top) + d),
            ClampToInt(std::int64_t(r.right) - d), ClampToInt(std::int64_t(r.bottom) - d)};
}

bool DrawChartFrame(PageDC& dc, const CDrawObj& chart) { return DrawChartFrame(dc, chart, chart.position); }

// Draws the rectangle with the chart's pen style and colour and its widths passed through
// ScaledPenWidth. Returns false without drawing when the pen and brush cannot be selected.
bool DrawChartFrame(PageDC& dc, const CDrawObj& chart, const DocRect& over)
{
    const LogPen& pen = chart.pen;
    if (!chart.SelectPenAndBrush(dc, LogPen{pen.style, ScaledPenWidth(pen.widthX), ScaledPenWidth(pen.widthY), pen.color}))
        return false;
    dc.Rectangle(over);
    return true;
}

namespace {

// Font size of the image number in tenths of a point, which gives 128 pixels.
constexpr int kNumberFont = 960;
// The number's baseline above the chart's lower side, and its right end
// inside the right side.
constexpr int kNumberBaseline = 45;
constexpr int kNumberRight = 30;

bool ShowsNumbers(const CDrawObj& chart)
{
    const CDI_RptDoc* doc = chart.GetDocument();
    return doc != nullptr && doc->GetShowNumbers();
}

} // namespace

// Draws "NO.n" only when the document shows numbers. Its right end is kNumberRight inside the
// chart's right side, so the measured text width is subtracted from the x position.
void DrawChartNumber(PageDC& dc, const CDrawObj& chart, int imageNumber)
{
    if (!ShowsNumbers(chart))
        return;
    const DocRect r = chart.position.Normalized();
    const QString text = QStringLiteral("NO.%1").arg(imageNumber);
    const int h = PointFontHeight(kNumberFont);
    const int width = int(std::ceil(dc.TextExtent(text, ChartFont(), h).width()));
    dc.DrawTextOnBaseline(QPoint(ClampToInt(std::int64_t(r.right) - kNumberRight - width),
                                 ClampToInt(std::int64_t(r.top) + kNumberBaseline)),
                          text, ChartFont(), h, 0);
}

// Height reserved for the number: the baseline offset, the ascent fraction scaled to the number
// font, and half the baseline offset. With an ascent of 0.9, 128 * 0.9 = 115.2 rounds up to 116,
// and 45 + 116 + 22 gives 183. Returns 0 when numbers are hidden.
int ChartNumberBand(const CDrawObj& chart)
{
    if (!ShowsNumbers(chart))
        return 0;
    // The number's capitals and digits, and a gap above them as wide as
    // the one below.
    const double cap = PointFontHeight(kNumberFont) * ChartFaceMetrics().ascent;
    return kNumberBaseline + int(std::ceil(cap)) + kNumberBaseline / 2;
}

QImage RenderChartPicture(const DocRect& rect, const std::function<void(PageDC&, const DocRect& edges)>& draw)
{
    const DocRect r = rect.Normalized();
    const PageMapping screen = PageMapping::ForZoom(1.0);
    // Pixel size at zoom 1, floored and limited to 16384 on each side. A rectangle that maps to no
    // pixels returns a null image.
    const int w = int(std::clamp<double>(std::floor(double(r.Width()) * screen.Scale()), 0, 16384));
    const int h = int(std::clamp<double>(std::floor(double(r.Height()) * screen.Scale()), 0, 16384));
    if (w <= 0 || h <= 0)
        return {};
    // What the page leaves unpainted (a chart without a fill) stays clear,
    // so that an object under the chart shows through as on the page.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PageMapping mapping = screen;
    // Maps the rectangle's left/bottom corner to pixel (0, 0).
    mapping.windowOrigin = QPoint(r.left, r.bottom);
    mapping.viewportOrigin = QPointF(0, 0);
    PageDC dc(painter, mapping);
    // The whole pixels in page units: the picture's right and lower
    // outermost pixels lie inside them, not past the picture's edge.
    const DocRect edges(r.left, ClampToInt(std::int64_t(r.bottom) - TruncToInt(h / screen.Scale())),
                        ClampToInt(std::int64_t(r.left) + TruncToInt(w / screen.Scale())), r.bottom);
    // The callback draws through dc in page units and gets edges for placing anything on the
    // picture's border.
    draw(dc, edges);
    return image;
}

} // namespace chart
