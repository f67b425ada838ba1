#include "content/chart_table.h"

#include "content/chart_curves.h"
#include "content/chart_helpers.h"
#include "document/page_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace chart {

namespace {

// The smallest font a table shrinks to (page units).
constexpr int kSmallestFont = 8;
// Above the first row and below the last (page units).
constexpr int kVerticalMargin = 15;
// Device pixels kept between a text and the frame, whatever the zoom.
constexpr double kFramePixels = 2.0;

struct Columns {
    std::vector<double> widths;
    double needed = 0; // the width the texts take with the inset and gaps
};

int RowHeightAt(int fontHeight, int nominalFontHeight)
{
    const FaceMetrics& face = ChartFaceMetrics();
    const int padding = nominalFontHeight > 0 ? std::max(2, int(std::int64_t(20) * fontHeight / nominalFontHeight)) : 20;
    return int(std::ceil(double(fontHeight) * face.LineHeight())) + padding;
}

double FramePixels(const PageDC& dc)
{
    const double scale = dc.Mapping().Scale();
    return scale > 0 ? kFramePixels / scale : 0.0;
}

double Inset(const PageDC& dc, int fontHeight) { return std::max(fontHeight / 4.0, FramePixels(dc)); }

// Above the first row's band: the margin, more where the band's own padding
// leaves less than the frame's pixels.
double TopMargin(const PageDC& dc, int rowHeight, int fontHeight)
{
    const double padding = (rowHeight - double(fontHeight) * ChartFaceMetrics().LineHeight()) / 2;
    return std::max(double(kVerticalMargin), FramePixels(dc) - padding);
}

Columns Measure(const PageDC& dc, const std::vector<TableRow>& rows, int fontHeight)
{
    Columns c;
    for (const TableRow& row : rows) {
        if (std::size_t(row.size()) > c.widths.size())
            c.widths.resize(std::size_t(row.size()), 0.0);
        for (qsizetype i = 0; i < row.size(); ++i) {
            const double w = dc.TextExtent(row[i], ChartFont(), fontHeight).width();
            c.widths[std::size_t(i)] = std::max(c.widths[std::size_t(i)], w);
        }
    }
    double sum = 0;
    for (double w : c.widths)
        sum += w;
    const double gaps = c.widths.empty() ? 0.0 : double(c.widths.size() - 1) * fontHeight;
    c.needed = 2 * Inset(dc, fontHeight) + sum + gaps;
    return c;
}

} // namespace

int TableRowHeight(int fontTenths)
{
    const int h = PointFontHeight(fontTenths);
    return RowHeightAt(h, h);
}

int TableHeight(int rows, int fontTenths)
{
    return ClampToInt(std::int64_t(std::max(rows, 0)) * TableRowHeight(fontTenths) + 2 * kVerticalMargin);
}

TableLayout LayoutTable(const PageDC& dc, const DocRect& box, const std::vector<TableRow>& rows, int fontTenths)
{
    TableLayout out;
    const DocRect r = box.Normalized();
    const int nominal = PointFontHeight(fontTenths);
    if (rows.empty() || r.Width() <= 0 || r.Height() <= 0 || nominal <= 0)
        return out;
    const double width = double(r.Width());
    const double height = double(r.Height());
    const auto needed = [&](int h) {
        const int row = RowHeightAt(h, nominal);
        return double(rows.size()) * row + 2 * TopMargin(dc, row, h);
    };
    const auto fits = [&](int h, const Columns& c) { return c.needed <= width && needed(h) <= height; };

    // The chart's font where it fits; else one shrunk by the larger
    // shortfall, then step by step until the texts fit.
    int h = nominal;
    Columns columns = Measure(dc, rows, h);
    if (!fits(h, columns)) {
        const double across = columns.needed > 0 ? width / columns.needed : 1.0;
        const double down = height / needed(h);
        h = std::max(kSmallestFont, int(std::floor(h * std::min({1.0, across, down}))));
        columns = Measure(dc, rows, h);
        while (h > kSmallestFont && !fits(h, columns)) {
            h = std::max(kSmallestFont, h - std::max(1, h / 16));
            columns = Measure(dc, rows, h);
        }
    }
    out.fontHeight = h;
    out.rowHeight = RowHeightAt(h, nominal);
    const double margin = TopMargin(dc, out.rowHeight, h);
    out.rows = int(std::clamp<double>(std::floor((height - 2 * margin) / out.rowHeight), 0, double(rows.size())));

    // Columns at even places where each fits its share, else packed with
    // the spare width spread over the gaps.
    const double inset = Inset(dc, h);
    const std::size_t n = columns.widths.size();
    std::vector<double> x(n, double(r.left) + inset);
    const double inner = width - 2 * inset;
    const double share = n > 0 ? inner / double(n) : inner;
    const bool even = std::all_of(columns.widths.begin(), columns.widths.end(),
                                  [&](double w) { return w + h <= share; });
    const double spare = n > 1 ? std::max(0.0, width - columns.needed) / double(n - 1) : 0.0;
    for (std::size_t i = 1; i < n; ++i)
        x[i] = even ? double(r.left) + inset + share * double(i) : x[i - 1] + columns.widths[i - 1] + h + spare;

    // Each row's line centred in its band.
    const FaceMetrics& face = ChartFaceMetrics();
    const double line = double(h) * face.LineHeight();
    const double above = (out.rowHeight - line) / 2 + double(h) * face.ascent;
    for (int row = 0; row < out.rows; ++row) {
        const int baseline = TruncToInt(double(r.bottom) - margin - double(row) * out.rowHeight - above);
        const TableRow& texts = rows[std::size_t(row)];
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!texts[i].isEmpty())
                out.texts.push_back({texts[i], QPoint(TruncToInt(x[std::size_t(i)]), baseline)});
        }
    }
    return out;
}

void DrawTable(PageDC& dc, const DocRect& box, const std::vector<TableRow>& rows, int fontTenths, COLORREF textColor)
{
    DrawBox(dc, box);
    const TableLayout layout = LayoutTable(dc, box, rows, fontTenths);
    for (const TableLayout::Text& t : layout.texts)
        dc.DrawTextOnBaseline(t.baseline, t.text, ChartFont(), layout.fontHeight, textColor);
}

} // namespace chart
