// CDrawTimeProfile: the temperature-over-time chart. It is linked by number
// to one infrared image of its view and plots up to twenty curves, one per
// statistic of that image's analyses (a point one, a line or an area four:
// maximum, minimum, average, difference), over a time axis: the image's
// picture-folder file list (each file read in turn for measuring, the
// shown file restored at the end) or, in multi-object mode, the view's
// images whose selection flags are set (each image one point in time).
// Around the plot: a temperature axis, the time axis, a cursor line the user
// drags (handle 9), a result table, an axis caption table (which file is
// which index) and a legend. Command 32984 writes the shown curves to a
// workbook.
//
// Samples are taken as the analyses hold them (the display unit); the label
// limits are the measuring range converted to the display unit. A time point
// without a value (a listed file that cannot be read, a chosen image without
// a picture, a measurement that covers no pixel of that file) holds
// chart::kNoSample: a gap in the curve, "-" in the tables, an empty cell in
// the workbook. A chosen image without the measurement holds 0.
//
// The curves are collected again when the linked number changed, when the
// settings were edited, or when an image the last collection read changed
// since (each image's change counter, remembered per chart, so that several
// charts on one image all see a change and the collection's own loads make
// none).
//
// Record (class "CDrawTimeProfile", schema 0): the curve chart's settings
// (draw_curve_chart.h), then, every item 32 bits little-endian:
//
//     20 x (u32 curve colour, i32 shown, f32 curve cursor fraction),
//     100 x i32 selection flag, i32 multi-object mode, i32 selected count
//
// Reports of format 4.0 and older hold ten curve settings and nothing after
// them; up to 5.0 twenty curve settings each followed by the selection flag
// of the same index, then the mode and the count. Names, samples and ranges
// are not stored.
#pragma once

#include "content/chart_curves.h"
#include "content/chart_table.h"
#include "content/draw_curve_chart.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDrawIR;
class CDI_RptDoc;

class CDrawTimeProfile : public CDrawCurveChart {
public:
    static const DrawClass kClass;
    static constexpr int kCurves = 20;
    static constexpr int kOldCurves = 10; // reports of format 4.0 and older
    static constexpr int kTargets = 100;
    static constexpr int kPopupMenu = 10;
    static constexpr unsigned kExportCommand = 32984;
    static constexpr int kMinWidth = 2000;
    static constexpr int kMinHeight = 1200;
    static constexpr std::array<COLORREF, kCurves> kDefaultColors{
        0x0000FF, 0x0097FF, 0x00C890, 0x609830, 0xCFC830, 0xFF672F, 0x7F007F, 0x909790, 0xFFC800, 0x5F2F93,
        0xFF00FF, 0xFF97FF, 0xFFC890, 0xC89830, 0x96C830, 0x64672F, 0x32007F, 0x009790, 0x00C800, 0xFF2F93};

    using CurveRecord = chart::CurveRecord;
    // Where a curve comes from: the analysis kind (1 point, 2 line, 3 area),
    // its number and the statistic (0 max, 1 min, 2 average, 3 max - min).
    struct CurveSource {
        int kind = 0;
        int number = 0;
        int statistic = 0;
    };

    CDrawTimeProfile() = default;
    CDrawTimeProfile(DrawView* view, const DocRect& rect) : CDrawCurveChart(view, rect) {}

    const DrawClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(platform::ArchiveWriter& ar) const override;
    void Serialize(platform::ArchiveReader& ar) override;
    void Dump(QJsonObject& out) const override;
    void Draw(PageDC& dc) override;
    void MoveHandleTo(int handle, QPoint point, int flags, DrawView* view) override;
    // The workbook export (command 32984), the rest as any curve chart.
    int DoCommand(unsigned id, const QString& text, int value) override;
    void ExportToWord(CWordExport& exporter) override;
    int GetPopupMenuIndex() const override;

    // The property sheet (parameters, curves and images); the next draw
    // collects again.
    bool EditSettings() override;

    // ---- collecting
    // Rebuilds names, curves and samples from the linked image (see above).
    void CollectCurves();
    // True when the next draw collects again.
    bool NeedsCollecting() const;
    void ComputeAutoRange();
    int GetMaxSampleCount() const;
    // The number of time points of the last collection.
    int TimePoints() const { return m_nTimePoints; }

    // ---- drawing
    // The picture of the word-processor export: the chart collected afresh
    // and drawn on white into a 96-dpi image of the object's size, without
    // frame and number; the images' changed flags are left alone.
    QImage RenderExportImage();
    // The time axis below the plot: index 0 at its left edge, the last at
    // its right (the temperature axis is the shared one).
    void DrawTimeAxis(PageDC& dc, const DocRect& plot, int timePoints);
    void DrawResultTable(PageDC& dc, const DocRect& rect);
    // The lines of the last draw's axis caption table.
    void DrawAxisTable(PageDC& dc, const DocRect& rect);
    void DrawLegend(PageDC& dc, const DocRect& rect);
    // The result table's rows below its header: name and the three values.
    std::vector<chart::TableRow> ResultRows() const;
    // The axis caption table's lines for a drawing width (page units): as
    // wide as the table under the plot, a path too wide for it cut at its
    // start.
    QStringList AxisTableLines(int drawingWidth) const;
    // The shown curves that have a name (the result table's rows).
    int NamedCurveCount() const;
    // The margin below the plot: the time labels, the result table, the
    // axis caption table (m_axisLines) and the band under them.
    int LowerMargin(int axisLines) const;
    // The least height of the object at its width: the plot as high as the
    // least chart gives it, and as the legend beside it needs for its title
    // and every shown curve's row, whatever tables stand below it.
    int LeastHeight() const;
    // The least width: kMinWidth, or with the axis caption table as wide as
    // its widest entry needs to show the file's name in the chart's font.
    int LeastWidth() const;

    // ---- the spreadsheet export (command 32984)
    // Asks for the file, writes it with the wait notice up, offers to open
    // it; messages through the environment. 1 (also when cancelled).
    int ExportToExcel();
    // Writes the shown curves to path as a workbook; false with the reason
    // in *error (an existing file is then kept).
    bool WriteWorkbook(const QString& path, QString* error) const;
    // The destination: path with ".xlsx" unless it ends in ".xlsx"/".XLSX".
    static QString WorkbookPath(const QString& path);

    // The per-image selection flags follow an image inserted (delta 1) or
    // deleted (-1) at index of the view's image list.
    void ShiftTargets(int index, int delta);
    // Every time profile of doc shifts its flags (the view's image-list hook).
    static void ShiftTargetsOf(CDI_RptDoc& doc, int index, int delta);

    const std::vector<float>& Samples(int curve) const { return m_samples[std::size_t(curve)]; }
    // Gives curve (0..19) a name and samples as a collection would (the
    // curve count grows to include it); for series made elsewhere.
    void SetCurve(int curve, const QString& name, std::vector<float> samples);
    const CurveSource& Source(int curve) const { return m_sources[std::size_t(curve)]; }

    // ---- members (the settings are the curve chart's)
    std::int32_t m_nLastIRNumber = 0; // not stored
    std::int32_t m_bMultiObject = 0;
    std::int32_t m_nSelectedCount = 0;
    std::int32_t m_nCurveCount = 0;
    std::array<float, kCurves> m_fCurveCursor = NewCursorFractions<kCurves>();
    std::array<QString, kCurves> m_strCurveName;
    std::array<std::int32_t, kCurves> m_nSampleCount{};
    std::array<COLORREF, kCurves> m_clrCurve = kDefaultColors;
    std::array<std::int32_t, kTargets> m_bTarget{};
    std::int32_t m_nNamedCount = 1;
    std::array<CurveRecord, kCurves> m_curves = NewCurves<kCurves>();
    std::int32_t m_nImageMax = 45;
    std::int32_t m_nImageMin = 15;

private:
    // Steps from the refresh on; frame and number are the caller's.
    void DrawChart(PageDC& dc, DocRect& rect, bool exporting);
    // The selected images of the view in list order (flags 0..99 only).
    std::vector<CDrawIR*> SelectedImages() const;
    std::array<chart::CurveSeries, kCurves> Series();
    void RememberChangeCounts(CDrawIR* linked);
    // Names, in one message, the listed files a collection could not read
    // and that the last collection did not name already.
    void ReportUnreadable(const QStringList& paths);

    std::array<std::vector<float>, kCurves> m_samples;
    std::array<CurveSource, kCurves> m_sources{};
    int m_nTimePoints = 0;
    // The images the last collection read and their change counts then.
    struct Seen {
        const CDrawIR* image = nullptr;
        std::uint64_t count = 0;
    };
    std::vector<Seen> m_seen;
    QStringList m_axisLines; // the axis caption table of the last draw
    QStringList m_reportedUnreadable; // named after the last collection
    // Lives as long as this chart (a copy gets its own): a message posted
    // from a collection checks it before it is shown.
    struct AliveToken {
        std::shared_ptr<const bool> token = std::make_shared<const bool>(true);
        AliveToken() = default;
        AliveToken(const AliveToken&) {}
        AliveToken& operator=(const AliveToken&) { return *this; }
    };
    AliveToken m_alive;
    bool m_collected = false;
};
