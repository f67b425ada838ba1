// Measurement marks: what an analysis looks like over the infrared picture
// on the page (a cross for a point, a line, a rectangle, an ellipse), each
// with its label. Sizes are page units; the label font is 101 units high.
#pragma once

#include "irimage/ir_analysis.h"

#include "document/geometry.h"

#include <QPoint>
#include <QSizeF>
#include <QString>

class PageDC;

namespace ir_marks {

inline constexpr int kPenWidth = 14;
inline constexpr int kLabelHeight = 101;

// An offset on the page (y up).
struct PageOffset {
    int dx = 0;
    int dy = 0;
};

// Where every part of a mark goes, in page units.
struct MarkLayout {
    // A spot: a cross with arms of spotArm (smallSpotArm when small), its
    // label from the ends of the cross's left and lower arms.
    int spotArm = 0;
    int smallSpotArm = 0;
    PageOffset spotLabel;
    // A line: its label from the line's middle; the marker a cross.
    PageOffset lineLabel;
    int lineMarkerArm = 0;
    // A rectangle's or ellipse's name, from the shape's upper left corner.
    PageOffset nameLabel;
    // The extreme of a rectangle or ellipse: a cross, its label to the right.
    int areaExtremeArm = 0;
    int circleExtremeArm = 0;
    int extremeLabelDx = 0;
    // A rectangle's maximum as a triangle: its tip and base above the point
    // (the base's half-width triangleSide x the sine of triangleAngle
    // radians), its label to the right.
    int triangleTipDy = 0;
    int triangleBaseDy = 0;
    double triangleSide = 0;
    double triangleAngle = 0;
    int triangleLabelDx = 0;
};

inline constexpr MarkLayout kMarkLayout{
    .spotArm = 50,
    .smallSpotArm = 2,
    .spotLabel = {70, 10},
    .lineLabel = {5, 120},
    .lineMarkerArm = 50,
    .nameLabel = {-180, 100},
    .areaExtremeArm = 40,
    .circleExtremeArm = 20,
    .extremeLabelDx = 20,
    .triangleTipDy = -10,
    .triangleBaseDy = -60,
    .triangleSide = 50.0,
    .triangleAngle = 30.0,
    .triangleLabelDx = 70,
};

// Whether an analysis has any setting of its own (its label gets a "*").
bool HasOwnParameters(const IRAnalysisItem& item);

// The picture's placement: page = left + pixel / scaleX, top - pixel / scaleY.
struct PictureMapping {
    int left = 0;
    int top = 0; // the picture's upper edge (the larger y)
    float scaleX = 1;
    float scaleY = 1;
    QPoint ToPage(int px, int py) const;
};

// The camera range in the display unit: FormatTempLabel's bounds.
struct LabelRange {
    float high = 0;
    float low = 0;
};

// Every mark takes the rectangle its labels keep inside (the picture on the
// page; null: anywhere): a label that would reach past an edge is moved in
// until it fits, or starts at the left edge when it is wider than the
// picture. The figures themselves stay where they are.

// A cross with arms of 50 (2 when small) and the label beside it.
void DrawSpotMark(PageDC& dc, int x, int y, QString label, COLORREF colour, bool ownParameters, bool small,
                  const DocRect* labelBounds = nullptr);
// A line, its label, and with a marker a cross in the complementary colour.
void DrawLineMark(PageDC& dc, int x1, int y1, int x2, int y2, QString label, COLORREF colour, bool ownParameters,
                  bool withMarker, int markerX, int markerY, const DocRect* labelBounds = nullptr);
// A rectangle analysis: frame and name (not in label modes 3 and 4) and the
// extreme of its label mode (a cross, or a triangle in mode 3) with its text.
void DrawAreaMark(PageDC& dc, const IRAnalysisItem& item, const DocRect& rect, const PictureMapping& map,
                  const LabelRange& range, const DocRect* labelBounds = nullptr);
// An ellipse analysis: outline, name and the extreme of label modes 1 and 2.
void DrawCircleMark(PageDC& dc, const IRAnalysisItem& item, const DocRect& rect, const PictureMapping& map,
                    const LabelRange& range, const DocRect* labelBounds = nullptr);

// Text with its upper left corner at (x, y) on the page, moved inside
// bounds when given.
void DrawLabel(PageDC& dc, int x, int y, const QString& text, COLORREF colour, int height,
               const DocRect* bounds = nullptr);
// The page area DrawLabel paints for that text at (x, y) (normalised).
DocRect LabelBox(int x, int y, const QString& text, int height);
// A value and its unit ("℃", "℉", " K") as one label with its upper left
// corner at (x, y): the value in Arial, its baseline the face's ascent below
// y; the unit right after it on the same baseline and no taller than the
// value's digits, whatever face gives its sign (a Chinese face's "℃" is
// taller than Arial's digits and reaches below their baseline). The page
// area of the label (normalised).
DocRect DrawValueLabel(PageDC& dc, int x, int y, const QString& value, const QString& unit, COLORREF colour,
                       int height);

// The upper left corner of a label of the given extent (page units) placed
// at (x, y) and kept inside bounds.
QPoint LabelCorner(int x, int y, QSizeF extent, const DocRect& bounds);

} // namespace ir_marks
