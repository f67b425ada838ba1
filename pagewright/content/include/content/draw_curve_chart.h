// CDrawCurveChart: what the two curve charts (the line profile and the time
// profile) have in common: the link to an infrared image by its number, the
// chart settings (grid, legend, axis caption table, result table,
// alignment, scale mode and custom range, divider, cursor and text colour),
// their record and the dump of them, the cursor line the user drags
// (handle 9), the text-colour command and the property sheet as the edit.
//
// Record of the settings, after the 56-byte base record of CDrawObj, every
// item 32 bits little-endian, floats IEEE single:
//
//     i32 image number, grid, legend, axis caption table, result table,
//     alignment, scale mode, f32 custom max, f32 custom min (Celsius),
//     u32 divider colour, f32 cursor fraction, u32 text colour
//
// and per curve that a chart stores: u32 colour, i32 shown, f32 cursor
// fraction. What follows is each chart's own.
#pragma once

#include "content/chart_curves.h"
#include "document/draw_rect.h"
#include "document/ir_image_object.h"

#include <QJsonObject>

#include <array>
#include <cstdint>
#include <span>

class CDrawIR;
class DocumentEnvironment;

class CDrawCurveChart : public CDrawRect, public IRLinkedObject {
public:
    static constexpr int kCursorHandle = 9;

    HandleCursor GetHandleCursor(int handle) const override;
    int HitTest(QPoint point, DrawView* view, bool selected, int flag) override;
    bool Intersects(const DocRect& rect) override;
    // The text colour (format command "7"); the rest as any object.
    int DoCommand(unsigned id, const QString& text, int value) override;
    void OnEditProperties() override { EditSettings(); }

    // The property sheet; OK changes the chart as one undo step. True when
    // OK was pressed.
    virtual bool EditSettings() = 0;

    // IRLinkedObject
    int GetLinkedIRNumber() const override { return m_nIRNumber; }
    void SetLinkedIRNumber(int number) override { m_nIRNumber = number; }

    // ---- members
    std::int32_t m_nIRNumber = 1;
    COLORREF m_clrDivider = 0x00FF00;
    float m_fCursor = 0.5f;
    DocRect m_rcCursorBar;
    DocRect m_rcPlot;
    std::int32_t m_bGrid = 1;
    std::int32_t m_bLegend = 1;
    std::int32_t m_bAxisTable = 0;
    std::int32_t m_bResultTable = 1;
    std::int32_t m_nAlignment = 0; // 0 left-aligned, 1 stretched
    std::int32_t m_nScaleMode = 1; // 0 image, 1 automatic, 2 custom
    COLORREF m_clrText = 0;
    std::int32_t m_nAutoMax = 46;
    std::int32_t m_nAutoMin = 15;
    float m_fCustomMax = 45.0f;
    float m_fCustomMin = 15.0f;
    QString m_strUnit;

protected:
    CDrawCurveChart();
    CDrawCurveChart(DrawView* view, const DocRect& rect);

    // A new chart's curves: every cursor fraction 0.5, the first shown.
    template <std::size_t N>
    static std::array<float, N> NewCursorFractions()
    {
        std::array<float, N> fractions;
        fractions.fill(0.5f);
        return fractions;
    }
    template <std::size_t N>
    static std::array<chart::CurveRecord, N> NewCurves()
    {
        std::array<chart::CurveRecord, N> curves{};
        curves[0].shown = 1;
        return curves;
    }

    // The base record and the settings (above), written, read and dumped.
    void WriteSettings(platform::ArchiveWriter& ar) const;
    void ReadSettings(platform::ArchiveReader& ar);
    void DumpSettings(QJsonObject& out) const;
    // One stored curve: colour, shown flag and cursor fraction.
    static void WriteCurve(platform::ArchiveWriter& ar, COLORREF color, const chart::CurveRecord& curve, float cursor);
    static void ReadCurve(platform::ArchiveReader& ar, COLORREF& color, chart::CurveRecord& curve, float& cursor);
    static QJsonObject DumpCurve(COLORREF color, const chart::CurveRecord& curve, float cursor);

    // The cursor dragged to page x over the plot of the last draw: the
    // chart's and each shown curve's fraction, and the bar.
    void DragCursorTo(int x, std::span<chart::CurveSeries> series);

    CDrawIR* LinkedImage() const;
    DocumentEnvironment& Env() const;

    chart::CurveCursor m_cursor;
    bool m_hasImage = false;
    float m_fRangeLow = 0; // the label limits in the unit
    float m_fRangeHigh = 0;
};
