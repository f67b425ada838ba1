/*
 * Draws a profile chart of up to kLines temperature curves sampled along the lines of a linked
 * infrared image, with an optional result table and legend. Draw and the Word export both go
 * through DrawChart. DrawChart first resamples every shown line (ComputeProfiles), takes an
 * automatic scale from the sampled extremes in scale mode 1 (ComputeAutoRange), then lays out
 * plot, table and legend inside the frame. The samples, counts and per-line extremes are state
 * that ComputeProfiles fills and that Series, ResultRows and GetMaxSampleCount read. Reading from
 * an archive zeroes the counts, so nothing is plotted from samples until the next draw.
 */
#include "content/draw_profile.h"

#include "content/chart_helpers.h"
#include "content/chart_table.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"
#include "irimage/draw_ir.h"
#include "irimage/temperature_text.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Registers the class for creation by name from an archive and for undo copies, with CDrawRect's
// class entry as its parent.
const DrawClass CDrawProfile::kClass{{"CDrawProfile", 0, &platform::createArchiveObject<CDrawProfile>},
                                     &CDrawRect::kClass,
                                     &CreateDrawObjForUndo<CDrawProfile>};

namespace {

// The same font value goes to both TableHeight and DrawTable, so the height reserved for the table
// in DrawChart matches the table that is drawn.
constexpr int kTableFont = 760;
// The analysis kind handed to GetAnalysisName when a hidden line still needs its name.
constexpr int kLineKind = 2;

} // namespace

// ---- record

void CDrawProfile::Serialize(platform::ArchiveWriter& ar) const
{
    // Settings come first, then one curve per line in index order; the reading overload below
    // consumes them in exactly this order.
    WriteSettings(ar);
    for (std::size_t i = 0; i < std::size_t(kLines); ++i)
        WriteCurve(ar, m_clrLine[i], m_lines[i], m_fLineCursor[i]);
}

void CDrawProfile::Serialize(platform::ArchiveReader& ar)
{
    ReadSettings(ar);
    for (std::size_t i = 0; i < std::size_t(kLines); ++i) {
        ReadCurve(ar, m_clrLine[i], m_lines[i], m_fLineCursor[i]);
        // The samples of the last draw no longer count.
        m_nSampleCount[i] = 0;
    }
}

// The JSON holds the settings plus a "lines" array with one entry per line, in index order.
void CDrawProfile::Dump(QJsonObject& out) const
{
    DumpSettings(out);
    QJsonArray lines;
    for (std::size_t i = 0; i < std::size_t(kLines); ++i)
        lines.append(DumpCurve(m_clrLine[i], m_lines[i], m_fLineCursor[i]));
    out[QStringLiteral("lines")] = lines;
}

// ---- handles, commands

void CDrawProfile::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    // Only the cursor handle moves the profile cursor; every other handle moves or resizes the
    // object as the base class does.
    if (handle != kCursorHandle) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    // The current series goes to DragCursorTo with only the x coordinate of the point; its y is
    // not used.
    auto series = Series();
    DragCursorTo(point.x(), series);
    // The chart and the image's markers show the new cursor.
    if (DrawView* target = v != nullptr ? v : view)
        target->InvalObj(this);
    // Every image object whose IR number equals this chart's is repainted as well. An explicit
    // view takes precedence over the stored one, and with neither, nothing is repainted.
    if (DrawView* target = v != nullptr ? v : view) {
        for (CDrawObj* ir : target->GetIRObjects()) {
            if (AsIRImage(ir) != nullptr && AsIRImage(ir)->GetIRNumber() == m_nIRNumber)
                target->InvalObj(ir);
        }
    }
}

int CDrawProfile::GetPopupMenuIndex() const
{
    // With two or more objects selected the chart offers menu 0; a single selection, or no view at
    // all, gives kPopupMenu.
    return view == nullptr || view->GetSelection().size() < 2 ? kPopupMenu : 0;
}

float CDrawProfile::ProfileCursorPosition(int lineNumber) const
{
    // lineNumber is 1-based, and any value outside 1..kLines yields -1.
    if (lineNumber < 1 || lineNumber > kLines)
        return -1.0f;
    return m_fLineCursor[std::size_t(lineNumber - 1)];
}

// ---- sampling

int CDrawProfile::SamplePlaces(int x1, int y1, int x2, int y2)
{
    // The buffer size for a line is its longer axis extent plus 10, worked out in 64 bits so
    // extreme coordinates cannot overflow, then clamped to int. Example: from (10,20) to (50,35)
    // gives max(40,15)+10 = 50 places.
    const std::int64_t dx = std::llabs(std::int64_t(x2) - x1);
    const std::int64_t dy = std::llabs(std::int64_t(y2) - y1);
    return ClampToInt(std::max(dx, dy) + 10);
}

void CDrawProfile::ComputeProfiles()
{
    // With no linked image, or one without data, m_hasImage stays false and the previous draw's
    // ranges, samples and counts are left as they were.
    m_hasImage = false;
    CDrawIR* ir = LinkedImage();
    if (ir == nullptr || !ir->HasImage())
        return;
    m_hasImage = true;
    // The file's high and low temperatures, converted to the document's unit, become both the
    // chart range and every line's label range.
    const int unit = Env().TempUnit();
    const float high = chart::ToUnit(ir->m_fFileHigh, unit);
    const float low = chart::ToUnit(ir->m_fFileLow, unit);
    m_fRangeHigh = high;
    m_fRangeLow = low;
    for (int i = 0; i < kLines; ++i) {
        const std::size_t s = std::size_t(i);
        LineRecord& line = m_lines[s];
        line.labelHigh = high;
        line.labelLow = low;
        m_samples[s].clear();
        m_nSampleCount[s] = 0;
        // A hidden line only gets its name from the image, and its sample count stays zero.
        if (line.shown == 0) {
            ir->GetAnalysisName(kLineKind, i + 1, m_strLineName[s]);
            continue;
        }
        IRShape shape;
        float emissivity = 0;
        float distance = 0;
        float background = 0;
        // A line the image cannot find keeps zero samples and whatever name FindLine left.
        if (!ir->FindLine(i + 1, shape, emissivity, distance, background, m_strLineName[s]))
            continue;
        int count = SamplePlaces(shape.left, shape.top, shape.right, shape.bottom);
        std::vector<float> buffer(static_cast<std::size_t>(count));
        // LineProfile fills up to count values and writes back how many it filled. A zero result,
        // or a count outside 1..buffer size, leaves the line with no samples.
        if (ir->Image().LineProfile(shape.left, shape.top, shape.right, shape.bottom, emissivity, distance, background,
                                    buffer.data(), &count) == 0 ||
            count <= 0 || count > int(buffer.size()))
            continue; // a failed call or a line of no length: no samples
        // The buffer shrinks to the filled count, so the extremes and every later read see only
        // real samples.
        buffer.resize(std::size_t(count));
        // The extremes are seeded from the first sample, which exists because count is at least 1
        // here.
        line.maximum = buffer[0];
        line.minimum = buffer[0];
        for (float v : buffer) {
            if (v > line.maximum)
                line.maximum = v;
            if (v < line.minimum)
                line.minimum = v;
        }
        m_samples[s] = std::move(buffer);
        m_nSampleCount[s] = count;
    }
}

void CDrawProfile::ComputeAutoRange()
{
    // The extremes cover only lines with samples and are seeded from the first such line, not from
    // 0, so an all-negative profile is not stretched up to zero. With no such line, AutoScale gets
    // any = false and 0..0.
    bool any = false;
    float maximum = 0;
    float minimum = 0;
    for (int i = 0; i < kLines; ++i) {
        if (m_nSampleCount[std::size_t(i)] <= 0)
            continue;
        const LineRecord& line = m_lines[std::size_t(i)];
        if (!any) {
            maximum = line.maximum;
            minimum = line.minimum;
            any = true;
            continue;
        }
        if (line.maximum > maximum)
            maximum = line.maximum;
        if (line.minimum < minimum)
            minimum = line.minimum;
    }
    const chart::IntRange r = chart::AutoScale(minimum, maximum, any);
    m_nAutoMin = r.min;
    m_nAutoMax = r.max;
}

int CDrawProfile::GetMaxSampleCount() const
{
    int n = 0;
    // Gives the largest count over all lines, or 0 when no line has samples.
    for (int c : m_nSampleCount)
        n = std::max(n, c);
    return n;
}

// ---- drawing

std::array<chart::CurveSeries, CDrawProfile::kLines> CDrawProfile::Series()
{
    return chart::MakeSeries(m_samples, m_nSampleCount, m_clrLine, m_lines, m_fLineCursor);
}

void CDrawProfile::DrawLegend(PageDC& dc, const DocRect& rect, int lowest)
{
    std::vector<chart::LegendEntry> entries;
    for (int i = 0; i < kLines; ++i) {
        // The legend lists every shown line, including one named with the "none" text, which the
        // result table leaves out.
        if (m_lines[std::size_t(i)].shown != 0)
            entries.push_back({m_strLineName[std::size_t(i)], m_clrLine[std::size_t(i)]});
    }
    // A stroke in the line's colour, then its name.
    chart::DrawLegendBox(dc, rect, chart::Text(Env(), chart::text::kLineChartTitle), entries,
                         chart::LegendLayout{130, 0, 120, lowest}, m_clrText);
}

std::vector<chart::TableRow> CDrawProfile::ResultRows() const
{
    const QString none = chart::Text(Env(), chart::text::kNone);
    std::vector<chart::TableRow> rows;
    for (int i = 0; i < kLines; ++i) {
        const std::size_t s = std::size_t(i);
        const LineRecord& line = m_lines[s];
        // Rows skip hidden lines and lines named with the "none" text. This is the same test
        // DrawChart uses for m_nShownCount, so the reserved table height fits these rows.
        if (line.shown == 0 || m_strLineName[s] == none)
            continue;
        const bool hasSamples = m_nSampleCount[s] > 0;
        // A line without samples shows "-" for maximum and minimum.
        const QString maximum = hasSamples ? FormatTempLabel(line.maximum, line.labelHigh, line.labelLow) : QStringLiteral("-");
        const QString minimum = hasSamples ? FormatTempLabel(line.minimum, line.labelHigh, line.labelLow) : QStringLiteral("-");
        // The count is capped by the vector's size, so SampleAtCursor is never told about more
        // samples than are stored; a null result shows "-".
        const int count = std::min<std::int64_t>(m_nSampleCount[s], std::int64_t(m_samples[s].size()));
        const float* at = chart::SampleAtCursor(m_samples[s].data(), count, m_fLineCursor[s]);
        const QString cursor = at != nullptr ? FormatTempLabel(*at, line.labelHigh, line.labelLow) : QStringLiteral("-");
        rows.push_back({m_strLineName[s], maximum, minimum, cursor});
    }
    return rows;
}

void CDrawProfile::DrawResultTable(PageDC& dc, const DocRect& rect)
{
    const DocumentEnvironment& env = Env();
    // The header row comes first, which is the +1 that DrawChart adds to m_nShownCount for
    // TableHeight.
    std::vector<chart::TableRow> rows{{chart::Text(env, chart::text::kLine), QStringLiteral("MAX"),
                                       QStringLiteral("Min"), chart::Text(env, chart::text::kCursor)}};
    for (chart::TableRow& row : ResultRows())
        rows.push_back(std::move(row));
    chart::DrawTable(dc, rect, rows, kTableFont, m_clrText);
}

void CDrawProfile::DrawChart(PageDC& dc, const DocRect& rect)
{
    DocumentEnvironment& env = Env();
    const int unit = env.TempUnit();
    // Sampling runs on every draw and must come before the auto range, which reads the extremes it
    // has just set.
    ComputeProfiles();
    if (m_nScaleMode == 1)
        ComputeAutoRange();
    const QString none = chart::Text(env, chart::text::kNone);
    m_nShownCount = 0;
    for (int i = 0; i < kLines; ++i) {
        if (m_lines[std::size_t(i)].shown != 0 && m_strLineName[std::size_t(i)] != none)
            ++m_nShownCount;
    }
    // Below the plot: the result table, 50 under the plot, over the band
    // of the object number (at least 100).
    const int lowerMargin = std::max(100, chart::ChartNumberBand(*this));
    // Height reserved between the object's top and the plot. Example: 3 shown lines with the table
    // on reserve TableHeight(4, kTableFont) + 50 + lowerMargin; with the table off, only
    // lowerMargin.
    const int tableHeight =
        m_bResultTable != 0 ? chart::TableHeight(m_nShownCount + 1, kTableFont) + 50 + lowerMargin : lowerMargin;

    const chart::IntRange image = chart::ImageScaleOf(LinkedImage(), unit);
    m_nImageMin = image.min;
    m_nImageMax = image.max;
    m_strUnit = chart::UnitText(env, unit);

    const DocRect object = rect.Normalized();
    // A drawn border is inset by its scaled width, so the plot never overlaps the pen.
    const int pen = penOn != 0 ? ScaledPenWidth(this->pen.widthX) : 0;
    const DocRect inner = chart::Deflated(object, pen);
    const int rightMargin = 100 + (m_bLegend != 0 ? 700 : 0);
    // A frame too small for the layout gets no chart at all. Width must reach 300 plus the right
    // margin, which is 1100 with the legend on (100 + 700), and height must reach the table band
    // plus 100.
    if (inner.Width() < 300 + rightMargin || inner.Height() < std::int64_t(tableHeight) + 100)
        return;
    // The plot keeps 300 on the left, the right margin, 100 at the bottom, and starts past the
    // table band.
    const DocRect plot(inner.left + 300, inner.top + tableHeight, inner.right - rightMargin, inner.bottom - 100);

    chart::CurveChartLook look = chart::LookOf(*this, m_hasImage, m_fRangeLow, m_fRangeHigh);
    // The scale comes from the image range, the auto range or the custom ends, depending on
    // m_nScaleMode.
    const chart::IntRange scale = chart::ModeScale(m_nScaleMode, image, chart::IntRange{m_nAutoMin, m_nAutoMax},
                                                   m_fCustomMin, m_fCustomMax, unit);
    chart::LabelCustomEnds(look, m_nScaleMode, m_fCustomMin, m_fCustomMax, unit);
    auto series = Series();
    // The cursor fraction goes into the drawing, and the cursor bar and plot rectangles it
    // produces are kept on the object after the draw.
    m_cursor.fraction = m_fCursor;
    chart::DrawScaledCurves(dc, plot, m_nScaleMode, scale, series, m_cursor, look);
    m_rcCursorBar = m_cursor.bar;
    m_rcPlot = m_cursor.plot;

    if (m_bResultTable != 0)
        DrawResultTable(dc, DocRect(plot.left, object.top + lowerMargin, plot.right, plot.top - 50));
    if (m_bLegend != 0)
        // Rows that do not fit the box go on down the free column beside
        // the result table, down to the band of the object number.
        DrawLegend(dc, DocRect(plot.right + 50, plot.top, plot.right + 700, object.bottom - 100),
                   ClampToInt(std::int64_t(object.top) + lowerMargin));
}

void CDrawProfile::Draw(PageDC& dc)
{
    // The chart keeps its least size; the document is not marked modified.
    chart::ApplyMinimumSize(position, kMinWidth, kMinHeight);
    // When the frame draw reports false, neither the chart nor the number is drawn.
    if (!chart::DrawChartFrame(dc, *this))
        return;
    DrawChart(dc, position);
    chart::DrawChartNumber(dc, *this, m_nIRNumber);
}

QImage CDrawProfile::RenderExportImage()
{
    // The picture draws the same chart on its own device: the frame gets the picture's edges,
    // while the chart lays out from the object's normalized position.
    const DocRect r = position.Normalized();
    return chart::RenderChartPicture(r, [&](PageDC& dc, const DocRect& edges) {
        chart::DrawChartFrame(dc, *this, edges);
        DrawChart(dc, r);
        chart::DrawChartNumber(dc, *this, m_nIRNumber);
    });
}

void CDrawProfile::ExportToWord(CWordExport& exporter)
{
    chart::ExportChartPicture(exporter, position, RenderExportImage(), this);
}
