// CDrawTimeProfile: drawing on the page and the picture of the export.
#include "content/draw_time_profile.h"

#include "content/chart_curves.h"
#include "content/chart_helpers.h"
#include "content/chart_table.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"
#include "irimage/draw_ir.h"
#include "irimage/temperature_text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

namespace {

constexpr int kTableFont = 760;
// The least height of a plot that still reads (a few scale labels): a
// chart with tables below grows to keep it.
constexpr int kLeastPlotHeight = 500;
constexpr int kAxisFont = 700;
constexpr int kSingleSampleMark = 40;
// The largest size a chart grows to.
constexpr double kLargestSize = 1 << 24;
// The two curves whose values show unlimited (the fifth and the ninth).
constexpr int kPlainCurves[] = {4, 8};
constexpr QChar kEllipsis{0x2026};

// Where the chart's parts go, in page units (y up).
struct TimeProfileLayout {
    int leftMargin = 0;   // the scale's labels, left of the plot
    int rightMargin = 0;  // right of the plot without a legend
    int legendMargin = 0; // and with one
    int topMargin = 0;    // above the plot
    int timeBand = 0;     // under the plot: the time axis's labels
    int tableGap = 0;     // between the tables, and under the last one
    int longTick = 0;     // a labelled time tick, and an unlabelled one
    int shortTick = 0;
    int labelDx = 0; // a time label, right of its tick and under the axis
    int labelDy = 0;
    int legendDx = 0; // the legend's box from the plot's right edge
    int legendRight = 0;
    chart::LegendLayout legend; // its name's and stroke's columns
};

constexpr TimeProfileLayout kTimeProfileLayout{
    .leftMargin = 300,
    .rightMargin = 100,
    .legendMargin = 1100,
    .topMargin = 100,
    .timeBand = 100,
    .tableGap = 50,
    .longTick = 100,
    .shortTick = 30,
    .labelDx = 15,
    .labelDy = 5,
    .legendDx = 50,
    .legendRight = 1000,
    .legend = {.nameX = 0, .strokeFrom = 750, .strokeTo = 850},
};

// The time axis's label step by units per time step: the first whose
// least width the step exceeds, else the coarsest.
struct TimeLabelStepRow {
    double above = 0;
    int step = 0;
};
constexpr TimeLabelStepRow kTimeLabelSteps[] = {{200, 1}, {40, 5}, {20, 10}, {4, 50}};
constexpr int kCoarsestTimeLabelStep = 100;

int TimeLabelStep(double w)
{
    for (const auto& s : kTimeLabelSteps) {
        if (w > s.above)
            return s.step;
    }
    return kCoarsestTimeLabelStep;
}

// The table font's measures in page units.
QFontMetricsF TableMetrics()
{
    QFont font = chart::ChartFont();
    font.setPixelSize(std::max(1, chart::PointFontHeight(kTableFont)));
    return QFontMetricsF(font);
}

// The right margin beside the plot: the legend's column, or a narrow band.
int RightMargin(bool legend) { return legend ? kTimeProfileLayout.legendMargin : kTimeProfileLayout.rightMargin; }

// The width a line of the axis caption table may take in the table under a
// plot drawn drawingWidth wide: the plot's width less the table's insets
// and room for the text's measure at another zoom (a font's height).
double AxisTableRoom(int drawingWidth, bool legend)
{
    const double font = chart::PointFontHeight(kTableFont);
    return double(drawingWidth) - kTimeProfileLayout.leftMargin - RightMargin(legend) - 2 * font;
}

// A file's name: what follows the path's last separator.
QString FileNameOf(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString AxisEntry(int index, const QString& path) { return QStringLiteral(" %1: %2  ").arg(index).arg(path); }

} // namespace

// ---- the parts

std::array<chart::CurveSeries, CDrawTimeProfile::kCurves> CDrawTimeProfile::Series()
{
    return chart::MakeSeries(m_samples, m_nSampleCount, m_clrCurve, m_curves, m_fCurveCursor);
}

void CDrawTimeProfile::DrawTimeAxis(PageDC& dc, const DocRect& plot, int timePoints)
{
    const DocRect p = plot.Normalized();
    const int n = timePoints - 1;
    if (n <= 0 || p.Width() <= 0)
        return;
    const double w = double(p.Width()) / n;
    const int step = TimeLabelStep(w);
    // Labels right of their ticks, inside the band above the tables.
    const int labelY = p.top - kTimeProfileLayout.labelDy;
    const auto mark = [&](int i, int x) {
        const bool labelled = i % step == 0 || i == n;
        dc.SelectPen(chart::ThinPen(0));
        dc.Line(QPoint(x, p.top),
                QPoint(x, p.top - (labelled ? kTimeProfileLayout.longTick : kTimeProfileLayout.shortTick)));
        if (!labelled)
            return;
        if (m_bGrid != 0 && i != 0 && i != n) {
            dc.SelectPen(chart::GridPen());
            dc.Line(QPoint(x, p.top), QPoint(x, p.bottom));
        }
        chart::TextAt(dc, x + kTimeProfileLayout.labelDx, labelY, QString::number(i), kAxisFont, m_clrText);
    };
    for (int i = 0; i < n; ++i)
        mark(i, TruncToInt(double(p.left) + i * w));
    mark(n, p.right);
}

std::vector<chart::TableRow> CDrawTimeProfile::ResultRows() const
{
    const QString none = chart::Text(Env(), chart::text::kNone);
    std::vector<chart::TableRow> rows;
    for (int i = 0; i < kCurves; ++i) {
        const std::size_t s = std::size_t(i);
        const CurveRecord& curve = m_curves[s];
        if (curve.shown == 0 || m_strCurveName[s] == none)
            continue;
        // The fifth and ninth curves show their values unlimited.
        const bool plain = std::find(std::begin(kPlainCurves), std::end(kPlainCurves), i) != std::end(kPlainCurves);
        const auto format = [&](float v) {
            return plain ? QString::asprintf("%.1f", double(v)) : FormatTempLabel(v, curve.labelHigh, curve.labelLow);
        };
        const int count = std::min<std::int64_t>(m_nSampleCount[s], std::int64_t(m_samples[s].size()));
        const bool hasValues = count > 0 && chart::ValueRange(std::span(m_samples[s].data(), std::size_t(count)));
        const float* at = chart::SampleAtCursor(m_samples[s].data(), count, m_fCurveCursor[s]);
        const QString none = QStringLiteral("-");
        rows.push_back({m_strCurveName[s], hasValues ? format(curve.maximum) : none,
                        hasValues ? format(curve.minimum) : none,
                        at != nullptr && chart::HasValue(*at) ? format(*at) : none});
    }
    return rows;
}

void CDrawTimeProfile::DrawResultTable(PageDC& dc, const DocRect& rect)
{
    const DocumentEnvironment& env = Env();
    std::vector<chart::TableRow> rows{{chart::Text(env, chart::text::kLine), QStringLiteral("MAX"),
                                       QStringLiteral("Min"), chart::Text(env, chart::text::kCursor)}};
    for (chart::TableRow& row : ResultRows())
        rows.push_back(std::move(row));
    chart::DrawTable(dc, rect, rows, kTableFont, m_clrText);
}

QStringList CDrawTimeProfile::AxisTableLines(int drawingWidth) const
{
    QStringList lines;
    CDrawIR* ir = LinkedImage();
    if (ir == nullptr)
        return lines;
    // Lines as wide as the table under the plot, so that its text keeps the
    // chart's font; a path wider than the table keeps its end, the file's
    // name (the chart is never narrower than the widest name needs).
    const QFontMetricsF metrics = TableMetrics();
    const double room = AxisTableRoom(drawingWidth, m_bLegend != 0);
    QString line;
    for (int t = 0; t < ir->FileCount(); ++t) {
        const QString path = ir->Files()[std::size_t(t)].path;
        QString entry = AxisEntry(t, path);
        if (metrics.horizontalAdvance(entry) > room) {
            const double fixed = metrics.horizontalAdvance(AxisEntry(t, QString()));
            entry = AxisEntry(t, metrics.elidedText(path, Qt::ElideLeft, std::max(0.0, room - fixed)));
        }
        if (!line.isEmpty() && metrics.horizontalAdvance(line + entry) > room) {
            lines << line;
            line.clear();
        }
        line += entry;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

int CDrawTimeProfile::LeastWidth() const
{
    CDrawIR* ir = LinkedImage();
    if (ir == nullptr || m_bAxisTable == 0)
        return kMinWidth;
    const QFontMetricsF metrics = TableMetrics();
    double widest = 0;
    for (int t = 0; t < ir->FileCount(); ++t)
        widest = std::max(widest, metrics.horizontalAdvance(AxisEntry(t, FileNameOf(ir->Files()[std::size_t(t)].path))));
    // The widest entry with its file's name whole, after an ellipsis.
    widest += metrics.horizontalAdvance(kEllipsis);
    const int pen = penOn != 0 ? ScaledPenWidth(this->pen.widthX) : 0;
    const double room = AxisTableRoom(0, m_bLegend != 0); // the margins, negative
    const double least = std::ceil(widest - room + 2.0 * pen);
    return int(std::clamp<double>(least, kMinWidth, kLargestSize));
}

void CDrawTimeProfile::DrawAxisTable(PageDC& dc, const DocRect& rect)
{
    std::vector<chart::TableRow> rows;
    for (const QString& line : m_axisLines)
        rows.push_back({line});
    chart::DrawTable(dc, rect, rows, kTableFont, m_clrText);
}

void CDrawTimeProfile::DrawLegend(PageDC& dc, const DocRect& rect)
{
    std::vector<chart::LegendEntry> entries;
    for (int i = 0; i < kCurves; ++i) {
        if (m_curves[std::size_t(i)].shown != 0)
            entries.push_back({m_strCurveName[std::size_t(i)], m_clrCurve[std::size_t(i)]});
    }
    // The name, then a stroke in the curve's colour.
    chart::LegendLayout layout = kTimeProfileLayout.legend;
    layout.lowest = rect.Normalized().top;
    chart::DrawLegendBox(dc, rect, chart::Text(Env(), chart::text::kTrendChartTitle), entries, layout, m_clrText);
}

// ---- the whole chart

int CDrawTimeProfile::NamedCurveCount() const
{
    const QString none = chart::Text(Env(), chart::text::kNone);
    int count = 0;
    for (int i = 0; i < kCurves; ++i) {
        if (m_curves[std::size_t(i)].shown != 0 && m_strCurveName[std::size_t(i)] != none)
            ++count;
    }
    return count;
}

int CDrawTimeProfile::LowerMargin(int axisLines) const
{
    const int axisHeight = axisLines == 0 ? 0 : chart::TableHeight(axisLines, kTableFont) + kTimeProfileLayout.tableGap;
    const int resultHeight = m_bResultTable != 0 ? chart::TableHeight(NamedCurveCount() + 1, kTableFont) : 0;
    // Under the tables a gap, or the band of the object number.
    const int below = std::max(kTimeProfileLayout.tableGap, chart::ChartNumberBand(*this));
    return kTimeProfileLayout.timeBand + below + axisHeight + resultHeight;
}

int CDrawTimeProfile::LeastHeight() const
{
    const DocRect object = position.Normalized();
    const int pen = penOn != 0 ? ScaledPenWidth(this->pen.widthX) : 0;
    const DocRect inner = chart::Deflated(object, pen);
    const int lines = LinkedImage() != nullptr && m_bAxisTable != 0 ? int(AxisTableLines(int(inner.Width())).size()) : 0;
    // The legend stands beside the plot: the plot is as high as its title
    // and every shown curve's row.
    std::int64_t plot = kLeastPlotHeight;
    if (m_bLegend != 0) {
        const int shown = int(std::count_if(m_curves.begin(), m_curves.end(),
                                            [](const CurveRecord& c) { return c.shown != 0; }));
        plot = std::max<std::int64_t>(plot, chart::LegendHeight(shown));
    }
    const std::int64_t least =
        std::int64_t(LowerMargin(lines)) + kTimeProfileLayout.topMargin + plot + 2 * std::int64_t(pen);
    return int(std::clamp<std::int64_t>(least, kMinHeight, std::int64_t(kLargestSize)));
}

void CDrawTimeProfile::DrawChart(PageDC& dc, DocRect& rect, bool exporting)
{
    DocumentEnvironment& env = Env();
    const int unit = env.TempUnit();
    const QString none = chart::Text(env, chart::text::kNone);
    CDrawIR* ir = LinkedImage();
    if (ir == nullptr)
        m_strCurveName.fill(none);

    // Refresh: the export always collects; the page when something changed.
    if (ir != nullptr) {
        if (exporting || NeedsCollecting()) {
            // The page's draw clears the image's flag; the export leaves it.
            const std::uint8_t changed = ir->m_bChanged;
            m_nLastIRNumber = m_nIRNumber;
            CollectCurves();
            ir->m_bChanged = exporting ? changed : 0;
        }
    } else {
        m_hasImage = false;
    }
    if (m_nScaleMode == 1)
        ComputeAutoRange();

    m_nNamedCount = NamedCurveCount();

    // The image's scale and the label limits (none without an image).
    const chart::IntRange image = chart::ImageScaleOf(ir, unit);
    m_nImageMin = image.min;
    m_nImageMax = image.max;
    if (ir == nullptr || !ir->HasImage())
        m_hasImage = false;
    m_strUnit = chart::UnitText(env, unit);

    if (!exporting)
        chart::ApplyMinimumSize(rect, kMinWidth, kMinHeight);
    const DocRect object = rect.Normalized();
    const int pen = penOn != 0 ? ScaledPenWidth(this->pen.widthX) : 0;
    const DocRect inner = chart::Deflated(object, pen);

    // Margins: the legend at the right; the tables below the plot.
    m_axisLines = ir != nullptr && m_bAxisTable != 0 ? AxisTableLines(int(inner.Width())) : QStringList();
    const int axisHeight = m_axisLines.isEmpty()
                               ? 0
                               : chart::TableHeight(int(m_axisLines.size()), kTableFont) + kTimeProfileLayout.tableGap;
    const int resultHeight = m_bResultTable != 0 ? chart::TableHeight(m_nNamedCount + 1, kTableFont) : 0;
    const int rightMargin = RightMargin(m_bLegend != 0);
    const int lowerMargin = LowerMargin(int(m_axisLines.size()));
    if (inner.Width() < std::int64_t(rightMargin) + kTimeProfileLayout.leftMargin ||
        inner.Height() < std::int64_t(lowerMargin) + kTimeProfileLayout.topMargin)
        return;
    const DocRect plot(inner.left + kTimeProfileLayout.leftMargin, inner.top + lowerMargin, inner.right - rightMargin,
                       inner.bottom - kTimeProfileLayout.topMargin);

    const int timePoints = ir == nullptr ? 0 : m_bMultiObject != 0 ? m_nTimePoints : ir->FileCount();
    chart::CurveChartLook look = chart::LookOf(*this, m_hasImage, m_fRangeLow, m_fRangeHigh);
    look.singleSampleMark = kSingleSampleMark;
    const chart::IntRange scale = chart::ModeScale(m_nScaleMode, image, chart::IntRange{m_nAutoMin, m_nAutoMax},
                                                   m_fCustomMin, m_fCustomMax, unit);
    chart::LabelCustomEnds(look, m_nScaleMode, m_fCustomMin, m_fCustomMax, unit);
    auto series = Series();
    m_cursor.fraction = m_fCursor;
    chart::DrawScaledCurves(dc, plot, m_nScaleMode, scale, series, m_cursor, look,
                            [&] { DrawTimeAxis(dc, plot, timePoints); });
    m_rcCursorBar = m_cursor.bar;
    m_rcPlot = m_cursor.plot;

    // Under the plot: the time labels, the result table, the caption table.
    int upper = plot.top - kTimeProfileLayout.timeBand;
    if (m_bResultTable != 0) {
        DrawResultTable(dc, DocRect(plot.left, upper - resultHeight, plot.right, upper));
        upper -= resultHeight + kTimeProfileLayout.tableGap;
    }
    if (axisHeight > 0)
        DrawAxisTable(dc, DocRect(plot.left, upper - (axisHeight - kTimeProfileLayout.tableGap), plot.right, upper));
    if (m_bLegend != 0)
        DrawLegend(dc, DocRect(plot.right + kTimeProfileLayout.legendDx, plot.top,
                               plot.right + kTimeProfileLayout.legendRight, plot.bottom));
}

void CDrawTimeProfile::Draw(PageDC& dc)
{
    if (view == nullptr)
        return;
    // A new link makes its image collect (and any other chart on it).
    if (m_nLastIRNumber != m_nIRNumber) {
        if (CDrawIR* ir = LinkedImage())
            ir->m_bChanged = 1;
    }
    // The chart keeps its least size, high enough for a readable plot over
    // its tables and wide enough for the file names of its caption table;
    // the document is not marked modified.
    chart::ApplyMinimumSize(position, LeastWidth(), kMinHeight);
    chart::ApplyMinimumSize(position, LeastWidth(), LeastHeight());
    if (!chart::DrawChartFrame(dc, *this))
        return;
    DrawChart(dc, position, false);
    chart::DrawChartNumber(dc, *this, m_nIRNumber);
    // Collecting may have named more curves (a taller result table): the
    // chart grows to them and is drawn again.
    if (chart::ApplyMinimumSize(position, LeastWidth(), LeastHeight()))
        InvalidateIn(view);
}

QImage CDrawTimeProfile::RenderExportImage()
{
    DocRect r = position.Normalized();
    return chart::RenderChartPicture(r, [&](PageDC& dc, const DocRect& edges) {
        chart::DrawChartFrame(dc, *this, edges);
        DrawChart(dc, r, true);
        chart::DrawChartNumber(dc, *this, m_nIRNumber);
    });
}

void CDrawTimeProfile::ExportToWord(CWordExport& exporter)
{
    chart::ExportChartPicture(exporter, position, RenderExportImage(), this);
}
