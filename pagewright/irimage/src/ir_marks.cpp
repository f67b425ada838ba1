/*
 * Draws the analysis marks of an infrared picture (spots, lines, rectangles and ellipses) onto a
 * page, each with its name and temperature labels. PictureMapping turns picture pixels into page
 * units, and ExtremeOnPage turns a shape's stored offsets the same way. On the page, y grows
 * upward, so a normalized rectangle's bottom is its upper edge. Every label goes through
 * DrawLabel, which can shift it into given bounds before drawing. Each mark function selects its
 * pen before drawing.
 */
#include "irimage/ir_marks.h"

#include "irimage/temperature_text.h"

#include "document/page_dc.h"
#include "document/record_values.h"

#include <QFont>

#include <cmath>
#include <iterator>

namespace ir_marks {

namespace {

// Every mark shares one solid pen width; only the colour changes from call to call.
void SelectMarkPen(PageDC& dc, COLORREF colour) { dc.SelectPen(LogPen{PS_SOLID, kPenWidth, kPenWidth, colour}); }

// A plus sign of two strokes, each reaching half units either side of (x, y).
void Cross(PageDC& dc, int x, int y, int half)
{
    dc.Line(QPoint(x - half, y), QPoint(x + half, y));
    dc.Line(QPoint(x, y - half), QPoint(x, y + half));
}

// The colour bits of a COLORREF.
constexpr COLORREF kRgbMask = 0xFFFFFF;

// A star after a label shows that the item has its own measurement parameters.
QString WithStar(QString label, bool own) { return own ? label + QLatin1Char('*') : label; }

// A rectangle's or ellipse's name beside its upper left corner.
void DrawNameLabel(PageDC& dc, const IRAnalysisItem& item, const DocRect& rect, const DocRect* labelBounds)
{
    DrawLabel(dc, rect.left + kMarkLayout.nameLabel.dx, rect.bottom + kMarkLayout.nameLabel.dy,
              WithStar(item.Name(), HasOwnParameters(item)), item.color, kLabelHeight, labelBounds);
}

// The extreme of a rectangle or ellipse: its stored offset inside the shape,
// each term truncated toward zero.
QPoint ExtremeOnPage(const DocRect& rect, const PictureMapping& map, int offsetX, int offsetY)
{
    // Offsets are picture pixels, so they are divided by the scale; y is subtracted because
    // picture rows run downward while page y runs upward.
    const int x = record_values::ClampToPage(rect.left + std::trunc(double(offsetX) / double(map.scaleX)));
    const int y = record_values::ClampToPage(rect.bottom - std::trunc(double(offsetY) / double(map.scaleY)));
    return {x, y};
}

} // namespace

// Same conversion as ExtremeOnPage, but measured from the picture's top-left corner instead of a
// shape's.
QPoint PictureMapping::ToPage(int px, int py) const
{
    // Pixels far outside the picture (a hostile record) stay on the page's scale.
    return {record_values::ClampToPage(left + std::trunc(double(px) / double(scaleX))),
            record_values::ClampToPage(top - std::trunc(double(py) / double(scaleY)))};
}

// True if any one of the five per-item overrides is nonzero; a star is then drawn after the item's
// labels.
bool HasOwnParameters(const IRAnalysisItem& item)
{
    return item.ownEmissivity != 0 || item.ownDistance != 0 || item.ownBackground != 0 ||
           item.refFromAnalysis != 0 || item.ownReference != 0;
}

// Moves a label's upper-left corner so that its text box fits inside bounds; 64-bit sums keep
// corners near the page limit from overflowing.
QPoint LabelCorner(int x, int y, QSizeF extent, const DocRect& bounds)
{
    const DocRect n = bounds.Normalized(); // bottom: the upper edge
    const std::int64_t width = std::int64_t(std::ceil(extent.width()));
    const std::int64_t height = std::int64_t(std::ceil(extent.height()));
    std::int64_t left = x;
    std::int64_t upper = y;
    // Example: with a right edge of 1000 and x = 950, a 100-wide label starts at 900.
    if (left + width > n.right)
        left = std::int64_t(n.right) - width;
    // Checked after the right edge, so the left edge wins for a label wider than the bounds.
    if (left < n.left)
        left = n.left;
    if (upper - height < n.top)
        upper = std::int64_t(n.top) + height;
    // Likewise the upper edge wins over the lower edge when the label is taller than the bounds.
    if (upper > n.bottom)
        upper = n.bottom;
    return {int(left), int(upper)};
}

void DrawLabel(PageDC& dc, int x, int y, const QString& text, COLORREF colour, int height, const DocRect* bounds)
{
    // An empty label draws nothing and leaves the corner unadjusted.
    if (text.isEmpty())
        return;
    const QFont font(QStringLiteral("Arial"));
    if (bounds != nullptr) {
        const QPoint corner = LabelCorner(x, y, dc.TextExtent(text, font, height), *bounds);
        x = corner.x();
        y = corner.y();
    }
    // The box is only a generous frame; DrawText does not clip, so its size does not limit the
    // text.
    const DocRect box = LabelBox(x, y, text, height);
    dc.DrawText(DocRect(box.left, box.bottom, box.right, box.top), text, font, height,
                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, colour);
}

DocRect DrawValueLabel(PageDC& dc, int x, int y, const QString& value, const QString& unit, COLORREF colour,
                       int height)
{
    const QFont font(QStringLiteral("Arial"));
    const double scale = dc.Mapping().Scale();
    // y is the top of the text, so the baseline lies one ascent below it.
    const std::int64_t baseline = std::llround(double(y) - dc.TextAscent(font, height));
    dc.DrawTextOnBaseline(QPoint(x, record_values::ClampToPage(baseline)), value, font, height, colour);
    const double valueWidth = dc.TextExtent(value, font, height).width();
    const double unitX = double(x) + valueWidth;

    // The unit set smaller (in proportion, then a device pixel at a time)
    // until its ink is no taller than the digits'; then raised onto their
    // baseline when its sign reaches below it.
    const QRectF digits = dc.TextInk(value, font, height);
    int unitHeight = height;
    QRectF ink = dc.TextInk(unit, font, unitHeight);
    // The unit is shrunk only when both inks can be measured, the unit's ink is taller than the
    // digits' ink, and the scale is positive.
    if (!digits.isEmpty() && !ink.isEmpty() && ink.height() > digits.height() && scale > 0) {
        // The step is one device pixel in page units; for example, a scale of 0.25 gives steps of
        // 4.
        const int pixel = std::max(1, int(std::ceil(1.0 / scale)));
        const double fullHeight = ink.height();
        const auto fit = [&](const auto& inkHeight) {
            // Starts from the proportional size. For example, height 100 with digit ink 70 and
            // unit ink 90 starts at 77, then steps down while still too tall, never below 1.
            int fitted = std::max(1, TruncateTo<int>(double(height) * digits.height() / fullHeight));
            while (fitted > 1 && inkHeight(fitted) > digits.height())
                fitted = std::max(1, fitted - pixel);
            return fitted;
        };
        // The sizes tried are measured with the unit's faces resized, which
        // loads a font only for the size drawn; where that measure and the
        // drawn size's own disagree, each size is laid out as drawn.
        const TextInkSpans spans = dc.TextInkAtHeights(unit, font, height);
        unitHeight = fit([&](int h) { return spans.At(h).Height(); });
        ink = dc.TextInk(unit, font, unitHeight);
        // If the quick measure at the chosen size differs from a real layout, the search is
        // repeated with real layouts.
        if (TextInkSpans::Of(ink) != spans.At(unitHeight)) {
            unitHeight = fit([&](int h) { return dc.TextInk(unit, font, h).height(); });
            ink = dc.TextInk(unit, font, unitHeight);
        }
    }
    // Ink reaching below the baseline, rounded up to whole device pixels, lifts the unit by that
    // much. For example, 2.3 pixels at scale 0.5 gives 6 units.
    const double raise = scale > 0 && ink.bottom() > 0 ? std::ceil(ink.bottom()) / scale : 0.0;
    dc.DrawTextOnBaseline(QPoint(record_values::ClampToPage(std::llround(unitX)),
                                 record_values::ClampToPage(baseline + std::llround(raise))),
                          unit, font, unitHeight, colour);

    // The height comes from value and unit at full size, and the width runs to the drawn unit's
    // right edge.
    const QSizeF extent = dc.TextExtent(value + unit, font, height);
    const double right = unitX + dc.TextExtent(unit, font, unitHeight).width();
    return DocRect(x, record_values::ClampToPage(std::int64_t(y) - std::int64_t(std::ceil(extent.height()))),
                   record_values::ClampToPage(std::int64_t(std::ceil(right))), y)
        .Normalized();
}

DocRect LabelBox(int x, int y, const QString& text, int height)
{
    // Room for the text to the right and below the corner; never clipped.
    const std::int64_t width = std::int64_t(height) * (std::int64_t(text.size()) + 2);
    // Example: height 10 and text "abc" give a box 50 wide, reaching 15 below y.
    return DocRect(x, record_values::ClampToPage(std::int64_t(y) - std::int64_t(height) * 3 / 2),
                   record_values::ClampToPage(std::int64_t(x) + width), y)
        .Normalized();
}

void DrawSpotMark(PageDC& dc, int x, int y, QString label, COLORREF colour, bool ownParameters, bool small,
                  const DocRect* labelBounds)
{
    // The arm is the half-length of the cross; small spots use a shorter one.
    const int arm = small ? kMarkLayout.smallSpotArm : kMarkLayout.spotArm;
    SelectMarkPen(dc, colour);
    // The positive arms end one unit further out than the negative ones.
    dc.Line(QPoint(x - arm, y), QPoint(x + arm + 1, y));
    dc.Line(QPoint(x, y - arm), QPoint(x, y + arm + 1));
    DrawLabel(dc, x - arm + kMarkLayout.spotLabel.dx, y - arm + kMarkLayout.spotLabel.dy,
              WithStar(label, ownParameters), colour, kLabelHeight, labelBounds);
}

void DrawLineMark(PageDC& dc, int x1, int y1, int x2, int y2, QString label, COLORREF colour, bool ownParameters,
                  bool withMarker, int markerX, int markerY, const DocRect* labelBounds)
{
    SelectMarkPen(dc, colour);
    dc.Line(QPoint(x1, y1), QPoint(x2, y2));
    if (withMarker) {
        // Inverts the RGB bits and drops the rest, so the marker stands out from the line; for
        // example, 0x0000FF becomes 0xFFFF00.
        SelectMarkPen(dc, (colour ^ kRgbMask) & kRgbMask);
        Cross(dc, markerX, markerY, kMarkLayout.lineMarkerArm);
    }
    // The midpoint is summed in double, so two large coordinates cannot overflow int.
    const int x = TruncateTo<int>((double(x1) + x2) / 2) + kMarkLayout.lineLabel.dx;
    const int y = TruncateTo<int>((double(y1) + y2) / 2) + kMarkLayout.lineLabel.dy;
    DrawLabel(dc, x, y, WithStar(label, ownParameters), colour, kLabelHeight, labelBounds);
}

void DrawAreaMark(PageDC& dc, const IRAnalysisItem& item, const DocRect& shape, const PictureMapping& map,
                  const LabelRange& range, const DocRect* labelBounds)
{
    const DocRect rect = shape.Normalized(); // bottom: the upper edge on the page
    const COLORREF colour = item.color;
    SelectMarkPen(dc, colour);
    dc.SelectNullBrush();
    const int mode = item.labelMode;
    // Modes 3 and 4 leave out the rectangle and its name and show only the extreme.
    if (mode != 3 && mode != 4) {
        dc.Rectangle(rect);
        DrawNameLabel(dc, item, rect, labelBounds);
    }
    if (!item.HasStatistics())
        return;
    // Only mode 1 marks the maximum here; modes 2 and 4 mark the minimum. Any other mode besides 3
    // draws no extreme.
    if (mode == 1 || mode == 2 || mode == 4) {
        const bool max = mode == 1;
        const QPoint p = ExtremeOnPage(rect, map, max ? item.maxX : item.minX, max ? item.maxY : item.minY);
        Cross(dc, p.x(), p.y(), kMarkLayout.areaExtremeArm);
        DrawLabel(dc, p.x() + kMarkLayout.extremeLabelDx, p.y(),
                  FormatTempLabel(max ? item.maximum : item.minimum, range.high, range.low), colour, kLabelHeight,
                  labelBounds);
    } else if (mode == 3) {
        const QPoint p = ExtremeOnPage(rect, map, item.maxX, item.maxY);
        // The triangle's half-width is 50 x the sine of 30 radians (about
        // -49.4), as the marks were always drawn.
        const MarkLayout& m = kMarkLayout;
        const double s = m.triangleSide * std::sin(m.triangleAngle);
        const QPoint triangle[] = {QPoint(p.x(), p.y() + m.triangleTipDy),
                                   QPoint(TruncateTo<int>(p.x() - s), p.y() + m.triangleBaseDy),
                                   QPoint(TruncateTo<int>(p.x() + s), p.y() + m.triangleBaseDy)};
        // A filled triangle at the maximum point, its tip and base offset vertically from it.
        dc.FillPolygon(triangle, int(std::size(triangle)), colour, true);
        DrawLabel(dc, p.x() + m.triangleLabelDx, p.y(), FormatTempLabel(item.maximum, range.high, range.low), colour,
                  kLabelHeight, labelBounds);
    }
}

void DrawCircleMark(PageDC& dc, const IRAnalysisItem& item, const DocRect& shape, const PictureMapping& map,
                    const LabelRange& range, const DocRect* labelBounds)
{
    const DocRect rect = shape.Normalized();
    const COLORREF colour = item.color;
    SelectMarkPen(dc, colour);
    dc.SelectNullBrush();
    dc.Ellipse(rect);
    DrawNameLabel(dc, item, rect, labelBounds);
    const int mode = item.labelMode;
    // Ellipses always show their outline and name, but an extreme only in modes 1 (maximum) and 2
    // (minimum), and only when statistics exist.
    if ((mode != 1 && mode != 2) || !item.HasStatistics())
        return;
    const bool max = mode == 1;
    const QPoint p = ExtremeOnPage(rect, map, max ? item.maxX : item.minX, max ? item.maxY : item.minY);
    Cross(dc, p.x(), p.y(), kMarkLayout.circleExtremeArm);
    DrawLabel(dc, p.x() + kMarkLayout.extremeLabelDx, p.y(),
              FormatTempLabel(max ? item.maximum : item.minimum, range.high, range.low), colour, kLabelHeight,
              labelBounds);
}

} // namespace ir_marks
