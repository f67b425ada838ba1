// A one-pixel frame lit from the top left: topLeft along the top and left
// edges, bottomRight along the others.
#pragma once

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>

namespace skin {

// Whether a one-pixel line between two points of the same row or column
// covers exactly the pixels of the rectangle between them: on a raster
// device, without antialiasing, moved at most by whole pixels.
inline bool LinesArePixelRows(const QPainter& p)
{
    return p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::Raster &&
           !p.testRenderHint(QPainter::Antialiasing) && p.transform().type() <= QTransform::TxTranslate &&
           p.transform().dx() == qRound(p.transform().dx()) && p.transform().dy() == qRound(p.transform().dy());
}

// A line of one pixel from a to b; the pen becomes c as drawing the line
// with it leaves it. A row or column running right or down is filled as a
// rectangle where that gives the same pixels, which the raster engine does
// many times faster.
inline void DrawPixelLine(QPainter& p, QPoint a, QPoint b, const QColor& c)
{
    p.setPen(c);
    if (((a.x() == b.x() && a.y() <= b.y()) || (a.y() == b.y() && a.x() <= b.x())) && LinesArePixelRows(p))
        p.fillRect(QRect(a, b), c);
    else
        p.drawLine(a, b);
}

inline void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    DrawPixelLine(p, r.topLeft(), r.topRight(), topLeft);
    DrawPixelLine(p, r.topLeft(), r.bottomLeft(), topLeft);
    DrawPixelLine(p, r.bottomLeft(), r.bottomRight(), bottomRight);
    DrawPixelLine(p, r.topRight(), r.bottomRight(), bottomRight);
}

} // namespace skin
