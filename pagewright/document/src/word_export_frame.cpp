/*
 * Exports a document frame as a word-processor rectangle when its pen is on and solid or
 * inside-frame. The pen width is clamped to 1..100 pixels and turned into points. An outlined
 * frame is shrunk by the inset on every side.
 */
#include "document/word_export.h"

#include <algorithm>

namespace {

int PenPixels(const LogPen& pen) { return std::clamp(pen.widthX, 1, 100); }

} // namespace

bool ExportsFrameAsShape(int penOn, const LogPen& pen)
{
    return penOn != 0 && (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME);
}

double OutlineInset(const LogPen& pen)
{
    // A pen of n screen pixels is n x 10.5 page units wide.
    const int pixels = PenPixels(pen);
    // Example: a 4-pixel inside-frame pen gives 4 x 10.5 / 2 = 21 units; a 4-pixel solid pen gives
    // 0; any 1-pixel pen gives 5.25.
    return pixels <= 1 || pen.style == PS_INSIDEFRAME ? pixels * 10.5 / 2 : 0.0;
}

void ExportFrame(CWordExport& exporter, const DocRect& rect, int penOn, const LogPen& pen, bool outline)
{
    if (!ExportsFrameAsShape(penOn, pen))
        return;
    // n pixels are n x 0.75 points.
    const float weight = 0.75f * float(PenPixels(pen));
    const double inset = outline ? OutlineInset(pen) : 0.0;
    const DocRect r = rect.Normalized();
    // An inset larger than half the frame gives a size of zero, never a negative one.
    const double width = std::max(0.0, double(r.Width()) - 2 * inset);
    const double height = std::max(0.0, double(r.Height()) - 2 * inset);
    exporter.ExportRectangle(float(r.left + inset), float(r.bottom - inset), float(width), float(height), weight,
                             pen.color);
}
