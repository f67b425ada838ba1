// CDrawProfile: the line-profile chart. It plots the temperature along up
// to ten line analyses (numbered 1 to 10) of the infrared image with its
// image number, found in its view at every draw and sampled afresh; around
// the plot a temperature axis, a legend, a result table (line, maximum,
// minimum, value at the cursor) and a cursor line that the user drags
// (handle 9). The image marks the cursor on its lines (IRProfileCursors).
//
// Record (class "CDrawProfile", schema 0): the curve chart's settings
// (draw_curve_chart.h), then 10 x (u32 line colour, i32 shown, f32 line
// cursor fraction).
//
// Names, samples and the image and automatic ranges are not stored; a
// loaded chart has no samples until its next draw.
#pragma once

#include "content/chart_curves.h"
#include "content/chart_table.h"
#include "content/draw_curve_chart.h"
#include "irimage/ir_profile_link.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <vector>

class CDrawProfile : public CDrawCurveChart, public IRProfileCursors {
public:
    static const DrawClass kClass;
    static constexpr int kLines = 10;
    static constexpr int kPopupMenu = 4;
    static constexpr int kMinWidth = 2000;
    static constexpr int kMinHeight = 1200;
    static constexpr std::array<COLORREF, kLines> kDefaultColors{
        0x0000FF, 0x0097FF, 0x00C890, 0x609830, 0xCFC830, 0xFF672F, 0x7F007F, 0x909790, 0xFFC800, 0x5F2F93};

    using LineRecord = chart::CurveRecord;

    CDrawProfile() = default;
    CDrawProfile(DrawView* view, const DocRect& rect) : CDrawCurveChart(view, rect) {}

    const DrawClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(platform::ArchiveWriter& ar) const override;
    void Serialize(platform::ArchiveReader& ar) override;
    void Dump(QJsonObject& out) const override;
    void Draw(PageDC& dc) override;
    void MoveHandleTo(int handle, QPoint point, int flags, DrawView* view) override;
    void ExportToWord(CWordExport& exporter) override;
    int GetPopupMenuIndex() const override;

    // The property sheet: parameters and lines.
    bool EditSettings() override;

    // The picture of the word-processor export: the chart drawn on white
    // into a 96-dpi image of the object's size, without the minimum-size
    // rule, with the object number where the page has it.
    QImage RenderExportImage();

    // ---- the steps of a draw
    // Samples the shown lines of the linked image (no image: nothing).
    void ComputeProfiles();
    // The automatic scale from the samples.
    void ComputeAutoRange();
    int GetMaxSampleCount() const;
    // The legend in its box; rows may go on below the box down to lowest
    // (page y).
    void DrawLegend(PageDC& dc, const DocRect& rect, int lowest);
    void DrawResultTable(PageDC& dc, const DocRect& rect);
    // The rows of the result table below its header, as drawn: per shown
    // line its name, maximum, minimum and the value at the cursor.
    std::vector<chart::TableRow> ResultRows() const;

    // The number of sample places for a line between two points:
    // max(|dx|, |dy|) + 10.
    static int SamplePlaces(int x1, int y1, int x2, int y2);

    // IRProfileCursors
    int ProfileImageNumber() const override { return m_nIRNumber; }
    COLORREF ProfileCursorColor() const override { return m_clrDivider; }
    float ProfileCursorPosition(int lineNumber) const override;

    const std::vector<float>& Samples(int slot) const { return m_samples[std::size_t(slot)]; }

    // ---- members (the settings are the curve chart's)
    std::array<float, kLines> m_fLineCursor = NewCursorFractions<kLines>();
    std::array<QString, kLines> m_strLineName;
    std::array<std::int32_t, kLines> m_nSampleCount{};
    std::array<COLORREF, kLines> m_clrLine = kDefaultColors;
    std::int32_t m_nShownCount = 1;
    std::array<LineRecord, kLines> m_lines = NewCurves<kLines>();
    std::int32_t m_nImageMax = 46;
    std::int32_t m_nImageMin = 15;

private:
    // Steps 2 to 9 of a draw into rect (the object's rectangle).
    void DrawChart(PageDC& dc, const DocRect& rect);
    std::array<chart::CurveSeries, kLines> Series();

    std::array<std::vector<float>, kLines> m_samples;
};
