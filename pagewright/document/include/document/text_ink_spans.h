#pragma once

// The vertical extent of one line of text's ink at many heights with the line
// laid out once: each glyph's box comes from its face resized to the height,
// which loads no font per height (a font loaded for a size costs a match of
// the font configuration and a face of its own, whether or not the size is
// ever drawn). PageDC::TextInkSpans makes it.

#include <QList>
#include <QRawFont>
#include <QRectF>

#include <functional>
#include <vector>

class TextInkSpans {
public:
    // Device pixels from the baseline, y downwards; both 0 without ink.
    struct Span {
        double top = 0;
        double bottom = 0;
        double Height() const { return bottom - top; }
        bool operator==(const Span&) const = default;
    };
    // The glyphs one face gives, as the layout placed them.
    struct Run {
        QRawFont face;
        QList<quint32> glyphs;
    };

    // resizable: every glyph sits on the baseline, so a size changes only
    // the boxes; pixelSize: the pixel size of a logical height; measured:
    // the ink as laid out anew at a logical height, which stands in where
    // the runs cannot be resized.
    TextInkSpans(std::vector<Run> runs, bool resizable, std::function<int(int)> pixelSize,
                 std::function<QRectF(int)> measured);

    // The span PageDC::TextInk gives at logicalHeight.
    Span At(int logicalHeight) const;
    static Span Of(const QRectF& ink) { return {ink.top(), ink.bottom()}; }

private:
    std::vector<Run> m_runs;
    bool m_resizable = false;
    std::function<int(int)> m_pixelSize;
    std::function<QRectF(int)> m_measured;
};
