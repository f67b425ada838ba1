// The boxed tables of the curve charts: the result table (a header row,
// then per curve its name, maximum, minimum and the value at the cursor)
// and the time profile's caption lines.
//
// A table is laid out before it is drawn: rows one row height apart from
// the box's upper side down, columns measured in the device's font, every
// text inside the box and clear of its frame and of the other texts. Where
// the box is too narrow or too low for the chart's font, the whole table is
// set in a smaller font, so that no text runs over a frame or a neighbour
// at any size the user draws the chart.
#pragma once

#include "document/geometry.h"

#include <QString>
#include <QStringList>

#include <vector>

class PageDC;

namespace chart {

// The texts of one row, column by column.
using TableRow = QStringList;

// The row height of a chart table in the font of fontTenths (page units):
// the face's line height, ascent and descent, + 20.
int TableRowHeight(int fontTenths);
// The height of a box that holds rows rows in that font: the rows and a
// margin of 15 above and below them.
int TableHeight(int rows, int fontTenths);

struct TableLayout {
    struct Text {
        QString text;
        QPoint baseline; // the left end of its baseline (page units)
    };
    int fontHeight = 0; // the height the texts are set at (page units)
    int rowHeight = 0;
    int rows = 0;       // the rows that fit the box
    std::vector<Text> texts;
};

// Lays rows out in box (page units, y up): columns at even places when each
// fits its share of the width, else packed with a gap of one font height;
// a quarter of the font height inside the frame at either side, the rows'
// text centred in their band, the first one 15 below the upper side. At
// least two device pixels stay between a text and the frame at any zoom. The font of fontTenths shrinks until every
// row fits the box's width and height; rows that would not fit even so
// (a box lower than a row of the smallest font) are left out.
TableLayout LayoutTable(const PageDC& dc, const DocRect& box, const std::vector<TableRow>& rows, int fontTenths);

// The frame (black, solid, one pixel, no fill) and the rows of LayoutTable
// in textColor.
void DrawTable(PageDC& dc, const DocRect& box, const std::vector<TableRow>& rows, int fontTenths, COLORREF textColor);

} // namespace chart
