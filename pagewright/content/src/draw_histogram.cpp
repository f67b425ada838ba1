/*
 * A chart that counts the temperatures along an image's line analysis or inside its area analysis
 * into classes and draws their shares as bars. Each draw works from the top: DrawContents takes
 * the range from the custom bounds or the linked image, ComputeEdges splits it into classes,
 * ComputeSamples reads the temperatures through SampleAnalysis, ComputeBins turns the counts into
 * fractions and the tallest share, and DrawChart lays out the class axis, the frequency axis, the
 * labels and the bars. With the out-of-range option on, one extra class below and one above hold
 * the samples outside the edges. The settings are archived in a fixed order, and the samples are
 * dropped on every read and taken again at the next draw.
 */
#include "content/draw_histogram.h"

#include "content/chart_curves.h"
#include "content/chart_helpers.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"
#include "irimage/draw_ir.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

const DrawClass CDrawHistogram::kClass{{"CDrawHistogram", 0, &platform::createArchiveObject<CDrawHistogram>},
                                       &CDrawRect::kClass,
                                       &CreateDrawObjForUndo<CDrawHistogram>};

namespace {

// Passed as the font size to chart::PointFontHeight and chart::TextAt for every label of the
// chart.
constexpr int kLabelFont = 760;
// The mark beside the class below the first edge; kAboveColor marks the class above the last.
constexpr COLORREF kBelowColor = 0xC80000;
constexpr COLORREF kAboveColor = 0x0000C8;
// The export shows only the frame below this size.
constexpr int kExportMinWidth = 600;
// Both sizes must be reached, or the export draws only the frame and the number.
constexpr int kExportMinHeight = 550;
// More ticks than this on one axis are more than any device shows.
constexpr std::int64_t kMaxTicks = 20000;
// An area of more pixels is not sampled (no image is that large).
constexpr std::int64_t kMaxAreaSamples = std::int64_t(1) << 26;
// A line is sampled at its longer side's length and this many more places.
constexpr int kLineExtraSamples = 10;
// The classes of a chart without its image: 15 to 45 degrees Celsius.
constexpr float kNoImageLow = 15.0f;
// Converted to the display unit in DrawContents like any other range.
constexpr float kNoImageHigh = 45.0f;

// Where the chart's parts go, in page units (y up; the class axis runs up
// from the bottom of the inner rectangle, the frequency axis across its top).
struct HistogramLayout {
    int titleBand = 0;    // above the plot: the frequency labels and the title
    int axisBottom = 0;   // the class axis starts this far above the bottom
    int axisTop = 0;      // and ends this far under the top
    int valuesColumn = 0; // the frequencies' column, where a class is taller than this
    int rangesColumn = 0; // the class edges' column
    int bandMarkDx = 0;   // the coloured marks of the out-of-range classes, left of the axis
    int majorTick = 0;    // the whole-degree scale: a major tick, its label
    int degreeLabelDx = 0;
    int minorTick = 0;
    int edgeTick = 0; // the class edges: a tick, its label
    int edgeLabelDx = 0;
    int unitLabelDx = 0;  // the unit under the class edges
    int footLabelDy = 0;  // the unit and "%" under the axis's end
    int valueLabelDx = 0; // a class's frequency, and "%"
    int percentRight = 0; // the frequency axis ends this far inside the right edge
    int percentTick = 0;  // a labelled percent: its tick and label above the axis
    int percentMinorTick = 0;
    int titleTop = 0; // the title's band above the axis
    int titleBottom = 0;
};

// Offsets in page units from the inner rectangle's sides; titleBand 400 is cut off the plot before
// DrawChart runs.
constexpr HistogramLayout kHistogramLayout{
    .titleBand = 400,
    .axisBottom = 50,
    .axisTop = 150,
    .valuesColumn = 200,
    .rangesColumn = 400,
    .bandMarkDx = 40,
    .majorTick = 100,
    .degreeLabelDx = 250,
    .minorTick = 30,
    .edgeTick = 80,
    .edgeLabelDx = 300,
    .unitLabelDx = 200,
    .footLabelDy = 130,
    .valueLabelDx = 500,
    .percentRight = 100,
    .percentTick = 50,
    .percentMinorTick = 20,
    .titleTop = 400,
    .titleBottom = 200,
};
// Fractions times this give percent: 0.25 becomes 25.
constexpr float kPercent = 100.0f;

} // namespace

// Both constructors turn the brush off, so the chart gets no fill of its own.
CDrawHistogram::CDrawHistogram() { brushOn = 0; }

CDrawHistogram::CDrawHistogram(DrawView* v, const DocRect& rect) : CDrawRect(v, rect) { brushOn = 0; }

CDrawHistogram::~CDrawHistogram() = default;

// ---- record

void CDrawHistogram::Serialize(platform::ArchiveWriter& ar) const
{
    // The reader takes the same fields in the same order; the settings page changes only part of
    // them.
    CDrawObj::Serialize(ar);
    ar.writeI32(m_nIRNumber);
    ar.writeI32(m_bLineMode);
    ar.writeI32(m_nLineNumber);
    ar.writeI32(m_nAreaNumber);
    ar.writeI32(m_bOutOfRange);
    ar.writeI32(m_bLevelValues);
    ar.writeI32(m_bLevelRanges);
    ar.writeI32(m_bTitle);
    ar.writeI32(m_bGrid);
    ar.writeI32(m_nBins);
    ar.writeU32(m_clrBar);
    ar.writeI32(m_bCustomScale);
    ar.writeF32(m_fCustomMax);
    ar.writeF32(m_fCustomMin);
    ar.writeU32(m_clrText);
}

void CDrawHistogram::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    m_nIRNumber = ar.readI32();
    m_bLineMode = ar.readI32();
    m_nLineNumber = ar.readI32();
    m_nAreaNumber = ar.readI32();
    m_bOutOfRange = ar.readI32();
    m_bLevelValues = ar.readI32();
    m_bLevelRanges = ar.readI32();
    m_bTitle = ar.readI32();
    m_bGrid = ar.readI32();
    m_nBins = ar.readI32();
    m_clrBar = ar.readU32();
    m_bCustomScale = ar.readI32();
    m_fCustomMax = ar.readF32();
    m_fCustomMin = ar.readF32();
    m_clrText = ar.readU32();
    // Samples are not archived; they are cleared so the next draw takes them anew.
    m_samples.clear();
    m_nSampleCount = 0;
}

void CDrawHistogram::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("imageNumber")] = m_nIRNumber;
    out[QStringLiteral("lineMode")] = m_bLineMode;
    out[QStringLiteral("lineNumber")] = m_nLineNumber;
    out[QStringLiteral("areaNumber")] = m_nAreaNumber;
    out[QStringLiteral("outOfRange")] = m_bOutOfRange;
    out[QStringLiteral("levelValues")] = m_bLevelValues;
    out[QStringLiteral("levelRanges")] = m_bLevelRanges;
    out[QStringLiteral("title")] = m_bTitle;
    out[QStringLiteral("grid")] = m_bGrid;
    out[QStringLiteral("bins")] = m_nBins;
    out[QStringLiteral("barColor")] = qint64(m_clrBar);
    out[QStringLiteral("customScale")] = m_bCustomScale;
    out[QStringLiteral("customMax")] = double(m_fCustomMax);
    out[QStringLiteral("customMin")] = double(m_fCustomMin);
    out[QStringLiteral("textColor")] = qint64(m_clrText);
}

// ---- commands

bool CDrawHistogram::Intersects(const DocRect& rect) { return CDrawObj::Intersects(rect); }

// As in the curve charts: only the "7" format command sets the text colour, and the base always
// gets value 0.
int CDrawHistogram::DoCommand(unsigned id, const QString& text, int value)
{
    if (id == kFormatCommand && text == QLatin1String("7")) {
        m_clrText = COLORREF(value);
        InvalidateIn(view);
    }
    return CDrawObj::DoCommand(id, text, 0);
}

int CDrawHistogram::GetPopupMenuIndex() const
{
    // The chart's own menu unless two or more objects are selected; without a view its menu too.
    return view == nullptr || view->GetSelection().size() < 2 ? kPopupMenu : 0;
}

// ---- pure steps

std::vector<float> CDrawHistogram::ComputeEdges(int n, float max, float min)
{
    // n classes need n + 1 edges; n = 4 from 20 to 40 gives a width of 5 and edges 20, 25, 30, 35,
    // 40.
    if (n < 1)
        return {};
    std::vector<float> e(std::size_t(n) + 1);
    const float width = (max - min) / float(n);
    e[0] = min;
    for (int i = 1; i < n; ++i)
        e[std::size_t(i)] = e[std::size_t(i) - 1] + width;
    // The last edge is set to max itself rather than summed, so rounding in the running sum cannot
    // move it.
    e[std::size_t(n)] = max;
    return e;
}

CDrawHistogram::Bins CDrawHistogram::CountBins(std::span<const float> samples, std::span<const float> edges,
                                               bool outOfRange)
{
    // Fewer than two edges give an empty result with no classes and all counts 0.
    Bins b;
    if (edges.size() < 2)
        return b;
    const std::size_t n = edges.size() - 1;
    b.counts.assign(n, 0);
    const float first = edges.front();
    const float last = edges.back();
    for (float v : samples) {
        // A value below the first edge or at or above the last goes to the outside counts; NaN
        // fails all three tests and is not counted anywhere.
        if (v < first) {
            ++b.below;
        } else if (v >= last) {
            ++b.above;
        } else if (v == v) {
            // The first bin whose upper edge lies above v (edges rise).
            const auto upper = std::upper_bound(edges.begin() + 1, edges.end(), v);
            // With edges 20, 25, 30, 35, 40, the value 25 finds 30 and counts in class 1 (25 to
            // 30), while 24.9 finds 25 and counts in class 0.
            if (upper != edges.end())
                ++b.counts[std::size_t(upper - edges.begin() - 1)];
        }
    }
    for (int c : b.counts)
        b.tallest = std::max(b.tallest, c);
    // The outside counts only compete for the tallest when they will be drawn.
    if (outOfRange)
        b.tallest = std::max({b.tallest, b.below, b.above});
    return b;
}

// ---- the steps of a draw

DocumentEnvironment& CDrawHistogram::Env() const
{
    return document != nullptr ? document->Environment() : DefaultDocumentEnvironment();
}

CDrawIR* CDrawHistogram::LinkedImage() const
{
    if (view == nullptr)
        return nullptr;
    return dynamic_cast<CDrawIR*>(view->FindIRObject(m_nIRNumber));
}

void CDrawHistogram::ComputeEdges(float max, float min)
{
    // The bin count is clamped to kMinBins..kMaxBins, so an archived count outside that range
    // still draws.
    m_edges = ComputeEdges(std::clamp(m_nBins, kMinBins, kMaxBins), max, min);
}

void CDrawHistogram::ComputeSamples()
{
    // Without a view nothing changes, not even the tallest share.
    if (view == nullptr)
        return;
    CDrawIR* ir = LinkedImage();
    // Without an image the frequency axis is set to its full 100 percent; the old samples are not
    // cleared here, that is left to DrawContents.
    if (ir == nullptr || !ir->HasImage()) {
        m_fPercentMax = kPercent;
        return;
    }
    m_samples.clear();
    m_nSampleCount = 0;
    // A missing analysis or a failed read leaves no samples: every class
    // then counts 0.
    if (SampleAnalysis(*ir))
        m_nSampleCount = int(m_samples.size());
    else
        m_samples.clear();
    ComputeBins();
}

// Fills m_samples and the analysis name from the image's line or area; false when the analysis is
// missing, the read fails, or the reported count does not fit the buffer.
bool CDrawHistogram::SampleAnalysis(CDrawIR& image)
{
    CDrawIR* ir = &image;
    IRShape shape;
    float emissivity = 0;
    float distance = 0;
    float background = 0;
    int count = 0;
    int ok = 0;
    if (m_bLineMode != 0) {
        if (!ir->FindLine(m_nLineNumber, shape, emissivity, distance, background, m_strAnalysisName))
            return false;
        // Sampled between the end points as stored, as the line profile does.
        const std::int64_t dx = std::llabs(std::int64_t(shape.right) - shape.left);
        const std::int64_t dy = std::llabs(std::int64_t(shape.bottom) - shape.top);
        count = ClampToInt(std::max(dx, dy) + kLineExtraSamples);
        m_samples.resize(std::size_t(count));
        ok = ir->Image().LineProfile(shape.left, shape.top, shape.right, shape.bottom, emissivity, distance, background,
                                     m_samples.data(), &count);
    } else {
        int kind = 0;
        if (!ir->FindArea(m_nAreaNumber, shape, emissivity, distance, background, kind, m_strAnalysisName))
            return false;
        // The area is taken as its normalized bounding rectangle; a rectangle analysis reads all
        // of it, any other kind reads the circle within it.
        const DocRect r = DocRect(shape.left, shape.top, shape.right, shape.bottom).Normalized();
        const std::int64_t places = r.Width() * r.Height();
        // An empty area and one above 2^26 places are refused before any memory is set aside.
        if (places <= 0 || places > kMaxAreaSamples)
            return false;
        count = int(places);
        m_samples.resize(std::size_t(count));
        ok = kind == kAnalysisRect ? ir->Image().GetRectTemps(r.left, r.top, r.right, r.bottom, emissivity, distance, background,
                                                  m_samples.data(), &count)
                       : ir->Image().GetCircleTemps(r.left, r.top, r.right, r.bottom, emissivity, distance,
                                                    background, m_samples.data(), &count);
    }
    // The read may report fewer places than it was given; the buffer is cut down to that count.
    if (ok == 0 || count < 0 || count > int(m_samples.size()))
        return false;
    m_samples.resize(std::size_t(count));
    return true;
}

void CDrawHistogram::ComputeBins()
{
    const int n = m_edges.empty() ? 0 : int(m_edges.size()) - 1;
    // The smaller of the stored count and the buffer size, so a count out of step with the samples
    // is never read past.
    const int total = std::min<std::int64_t>(m_nSampleCount, std::int64_t(m_samples.size()));
    const Bins b = CountBins(std::span<const float>(m_samples.data(), std::size_t(std::max(total, 0))), m_edges,
                             m_bOutOfRange != 0);
    m_frequencies.assign(std::size_t(n), 0.0f);
    // With no samples the frequencies stay 0 and the tallest share is 0, while the outside
    // fractions keep their old values.
    if (total <= 0) {
        // No samples: every frequency 0 and no tallest class.
        m_fPercentMax = 0.0f;
        return;
    }
    // The outside fractions are only updated with the option on; otherwise they keep whatever they
    // held.
    if (m_bOutOfRange != 0) {
        m_fBelow = float(b.below) / float(total);
        m_fAbove = float(b.above) / float(total);
    }
    for (int i = 0; i < n; ++i)
        m_frequencies[std::size_t(i)] = float(b.counts[std::size_t(i)]) / float(total);
    m_fPercentMax = float(b.tallest) / float(total) * kPercent;
}

void CDrawHistogram::DrawChart(PageDC& dc, const DocRect& rect)
{
    const DocRect r = rect.Normalized();
    const int n = m_edges.empty() ? 0 : int(m_edges.size()) - 1;
    if (n < 1)
        return;
    // The frequencies are resized to the class count when they do not match, so the drawing below
    // can index them for every class.
    if (int(m_frequencies.size()) != n)
        m_frequencies.assign(std::size_t(n), 0.0f);
    const bool outOfRange = m_bOutOfRange != 0;
    // With the outside classes the axis holds n + 2 bands: 10 classes over a length of 3000 give
    // 12 bands of c = 250.
    const int classes = outOfRange ? n + 2 : n;
    const HistogramLayout& L = kHistogramLayout;
    const std::int64_t axisStart = std::int64_t(r.top) + L.axisBottom;
    const std::int64_t axisEnd = std::int64_t(r.bottom) - L.axisTop;
    const double length = double(axisEnd - axisStart);
    const double c = length / classes;
    const double max = m_edges.back();
    const double min = m_edges.front();
    const double binWidth = (max - min) / n;
    // The outside classes count as one class width each, so a range of 20 in 10 classes with the
    // option on covers 24 degrees on the axis.
    const double degrees = outOfRange ? max - min + 2 * binWidth : max - min;
    const double d = length / degrees; // units per degree; not finite for an empty range

    int x0 = r.left;
    // The frequencies' column only fits where a band is taller than 200 units; both columns push
    // the axis to the right.
    const bool valuesShown = c > L.valuesColumn && m_bLevelValues != 0;
    if (valuesShown)
        x0 += L.valuesColumn;
    if (m_bLevelRanges != 0)
        x0 += L.rangesColumn;
    dc.SelectPen(chart::ThinPen(0));
    // The class axis runs from its end down to the rectangle's top edge, and the frequency axis
    // along that edge to the right side.
    dc.Line(QPoint(x0, ClampToInt(axisEnd)), QPoint(x0, r.top));
    dc.Line(QPoint(x0, r.top), QPoint(r.right, r.top));

    // The lower edge of band k; band k + 1 starts where band k ends.
    const auto bandLow = [&](int k) { return TruncToInt(double(axisStart) + k * c); };
    const auto markBands = [&] {
        if (!outOfRange)
            return;
        dc.SelectPen(chart::ThinPen(kBelowColor));
        const int x = x0 - L.bandMarkDx;
        dc.Line(QPoint(x, bandLow(0)), QPoint(x, bandLow(1)));
        dc.SelectPen(chart::ThinPen(kAboveColor));
        dc.Line(QPoint(x, bandLow(classes - 1)), QPoint(x, bandLow(classes)));
    };
    // With the outside classes the first edge sits one band above the axis start, past the below
    // band.
    const double scaleStart = double(axisStart) + (outOfRange ? c : 0.0);
    const bool labels = m_hasImage;
    if (m_bLevelRanges != 0) {
        markBands();
        // Short bands get a whole-degree scale from the ladder; taller ones get a tick and a label
        // with one decimal at each edge.
        if (c <= L.valuesColumn) {
            // The whole-degree scale, left out where a degree has no size.
            if (std::isfinite(d) && d > 0) {
                const chart::Ladder ladder = chart::ClassAxisLadder(c, d);
                const std::int64_t from = chart::TruncBound(min);
                const std::int64_t to = chart::TruncBound(max);
                // The first multiple of the minor step at or above the range's start: from 17 with
                // a step of 5 this is 20, from -7 it is -5.
                const std::int64_t first = std::int64_t(std::ceil(double(from) / ladder.minor)) * ladder.minor;
                std::int64_t ticks = 0;
                // kMaxTicks caps the loop for a range that would ask for more ticks than any
                // device shows.
                for (std::int64_t t = first; t <= to && ticks < kMaxTicks; t += ladder.minor, ++ticks) {
                    const int y = TruncToInt(scaleStart + (double(t) - min) * d);
                    dc.SelectPen(chart::ThinPen(0));
                    if (t % ladder.major == 0) {
                        // Degree labels only with an image and strictly inside the measured range;
                        // the edge labels below accept the range's ends too.
                        if (labels && m_fMeasureLow < float(t) && float(t) < m_fMeasureHigh)
                            chart::TextAt(dc, x0 - L.degreeLabelDx, y + chart::PointFontHeight(kLabelFont) / 2,
                                          QString::number(t), kLabelFont, m_clrText);
                        dc.Line(QPoint(x0 - L.majorTick, y), QPoint(x0, y));
                    } else {
                        dc.Line(QPoint(x0 - L.minorTick, y), QPoint(x0, y));
                    }
                }
            }
        } else {
            for (int i = 0; i <= n; ++i) {
                const float e = m_edges[std::size_t(i)];
                const int y = TruncToInt(scaleStart + i * c);
                dc.SelectPen(chart::ThinPen(0));
                dc.Line(QPoint(x0 - L.edgeTick, y), QPoint(x0, y));
                if (labels && m_fMeasureLow <= e && e <= m_fMeasureHigh)
                    chart::TextAt(dc, x0 - L.edgeLabelDx, y + chart::PointFontHeight(kLabelFont) / 2,
                                  QString::asprintf("%.1f", double(e)), kLabelFont, m_clrText);
            }
        }
        chart::TextAt(dc, x0 - L.unitLabelDx, ClampToInt(axisEnd + L.footLabelDy), m_strUnit, kLabelFont, m_clrText);
    }
    // One share per band with one decimal; with the outside classes the first and last bands show
    // the below and above fractions.
    if (valuesShown) {
        for (int k = 0; k < classes; ++k) {
            float fraction = 0;
            if (outOfRange && k == 0)
                fraction = m_fBelow;
            else if (outOfRange && k == classes - 1)
                fraction = m_fAbove;
            else
                fraction = m_frequencies[std::size_t(outOfRange ? k - 1 : k)];
            const int mid = TruncToInt(double(axisStart) + (k + 0.5) * c);
            chart::TextAt(dc, x0 - L.valueLabelDx, mid + chart::PointFontHeight(kLabelFont) / 2,
                          QString::asprintf("%.1f", double(fraction) * double(kPercent)), kLabelFont, m_clrText);
        }
        chart::TextAt(dc, x0 - L.valueLabelDx, ClampToInt(axisEnd + L.footLabelDy), QStringLiteral("%"), kLabelFont,
                      m_clrText);
    }

    // The frequency axis.
    const float percentMax = std::isfinite(m_fPercentMax) ? std::clamp(m_fPercentMax, 0.0f, kPercent) : kPercent;
    // A tallest share of 37.4 gives 38 percent steps, so the top class still ends before the axis
    // does.
    const int percents = TruncToInt(percentMax) + 1;
    const double span = double(r.right) - L.percentRight - x0;
    const double p = span / percents;
    // Without room for a percent step the axis is skipped, and the bars below with it.
    if (p > 0) {
        const int step = chart::PercentStep(p);
        for (int q = 0; q <= percents; ++q) {
            const int x = TruncToInt(x0 + q * p);
            dc.SelectPen(chart::ThinPen(0));
            // Every step-th percent gets a tick and a label; the grid line is left out at 0, where
            // the class axis already stands.
            if (q % step == 0) {
                dc.Line(QPoint(x, r.top), QPoint(x, r.top - L.percentTick));
                chart::TextAt(dc, x, r.top - L.percentTick, QString::number(q), kLabelFont, m_clrText,
                              Qt::AlignHCenter);
                if (m_bGrid != 0 && q > 0) {
                    dc.SelectPen(chart::GridPen());
                    dc.Line(QPoint(x, r.top), QPoint(x, ClampToInt(axisEnd)));
                }
            } else {
                dc.Line(QPoint(x, r.top), QPoint(x, r.top - L.percentMinorTick));
            }
        }
    }

    if (m_bTitle != 0) {
        const QString title = m_strAnalysisName + QStringLiteral("  ") + chart::Text(Env(), chart::text::kHistogram);
        // Below the labels of the frequency axis, inside the reserved band.
        dc.DrawText(DocRect(r.left, r.top - L.titleBottom, r.right, r.top - L.titleTop), title, chart::ChartFont(),
                    chart::PointFontHeight(kLabelFont), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                    m_clrText);
    }

    // Bars only with samples, an image and a scale: 0.25 of a share at 20 units per percent gives
    // a bar of 500 units.
    if (m_nSampleCount > 0 && m_hasImage && p > 0) {
        dc.SelectNullPen();
        dc.SelectSolidBrush(m_clrBar);
        for (int k = 0; k < classes; ++k) {
            float fraction = 0;
            if (outOfRange && k == 0)
                fraction = m_fBelow;
            else if (outOfRange && k == classes - 1)
                fraction = m_fAbove;
            else
                fraction = m_frequencies[std::size_t(outOfRange ? k - 1 : k)];
            const int w = TruncToInt(p * double(kPercent) * double(fraction));
            if (w > 0)
                dc.Rectangle(DocRect(x0, bandLow(k), x0 + w, bandLow(k + 1)));
        }
    }
}

void CDrawHistogram::DrawContents(PageDC& dc, const DocRect& rect)
{
    DocumentEnvironment& env = Env();
    const int unit = env.TempUnit();
    CDrawIR* ir = LinkedImage();
    // Without an image the range is the fixed one and the axes are drawn empty.
    m_hasImage = ir != nullptr && ir->HasImage();
    if (!m_hasImage) {
        m_fRangeMin = chart::ToUnit(kNoImageLow, unit);
        m_fRangeMax = chart::ToUnit(kNoImageHigh, unit);
    } else {
        m_fRangeMin = chart::ToUnit(ir->DisplayLow(), unit);
        m_fRangeMax = chart::ToUnit(ir->DisplayHigh() + 1.0f, unit);
    }
    m_strUnit = chart::UnitText(env, unit);
    const DocRect object = rect.Normalized();
    const int pen = penOn != 0 ? ScaledPenWidth(this->pen.widthX) : 0;
    // The plot lies inside the pen, and its top is moved by the title band so the labels and title
    // have room.
    DocRect inner = chart::Deflated(object, pen);
    inner.top = ClampToInt(std::int64_t(inner.top) + kHistogramLayout.titleBand);
    // Custom bounds are converted from the stored unit like those shown on the settings page.
    if (m_bCustomScale != 0)
        ComputeEdges(chart::ToUnit(m_fCustomMax, unit), chart::ToUnit(m_fCustomMin, unit));
    else
        ComputeEdges(m_fRangeMax, m_fRangeMin);
    // The old samples and shares go before ComputeSamples runs, which without an image leaves them
    // as they are.
    if (!m_hasImage) {
        // Empty axes: no samples and no shares from an image gone.
        m_samples.clear();
        m_nSampleCount = 0;
        m_frequencies.assign(m_frequencies.size(), 0.0f);
        m_fBelow = 0;
        m_fAbove = 0;
    }
    ComputeSamples();
    // The measured range that limits the labels is only updated with an image; without one no
    // labels are drawn.
    if (m_hasImage) {
        m_fMeasureLow = chart::ToUnit(ir->m_fFileLow, unit);
        m_fMeasureHigh = chart::ToUnit(ir->m_fFileHigh, unit);
    }
    DrawChart(dc, inner);
}

void CDrawHistogram::Draw(PageDC& dc)
{
    // The chart keeps its least size; the document is not marked modified.
    chart::ApplyMinimumSize(position, kMinSize, kMinSize);
    // When the frame step declines neither the contents nor the number are drawn.
    if (!chart::DrawChartFrame(dc, *this))
        return;
    DrawContents(dc, position);
    // The image number is drawn last, over the contents.
    chart::DrawChartNumber(dc, *this, m_nIRNumber);
}

QImage CDrawHistogram::RenderExportImage()
{
    CDrawIR* ir = LinkedImage();
    // Without an image there is nothing to render and the empty image goes on to the export.
    if (ir == nullptr || !ir->HasImage())
        return {};
    const DocRect r = position.Normalized();
    return chart::RenderChartPicture(r, [&](PageDC& dc, const DocRect& edges) {
        chart::DrawChartFrame(dc, *this, edges);
        // The contents use the object's own rectangle, not the edges given to the frame.
        if (r.Width() >= kExportMinWidth && r.Height() >= kExportMinHeight)
            DrawContents(dc, r);
        chart::DrawChartNumber(dc, *this, m_nIRNumber);
    });
}

void CDrawHistogram::ExportToWord(CWordExport& exporter)
{
    // The picture, null or not, is passed as it is to the shared chart export together with the
    // position.
    chart::ExportChartPicture(exporter, position, RenderExportImage(), this);
}
