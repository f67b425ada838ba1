#include "document/text_ink_spans.h"

#include <algorithm>
#include <utility>

TextInkSpans::TextInkSpans(std::vector<Run> runs, bool resizable, std::function<int(int)> pixelSize,
                           std::function<QRectF(int)> measured)
    : m_runs(std::move(runs))
    , m_resizable(resizable)
    , m_pixelSize(std::move(pixelSize))
    , m_measured(std::move(measured))
{
}

TextInkSpans::Span TextInkSpans::At(int logicalHeight) const
{
    if (!m_resizable)
        return Of(m_measured(logicalHeight));
    const int pixels = m_pixelSize(logicalHeight);
    // As the ink's union skips the boxes of glyphs without any (a space). A
    // line without ink has its empty ink where its layout puts it.
    Span span;
    bool any = false;
    for (const Run& run : m_runs) {
        QRawFont face = run.face;
        face.setPixelSize(pixels);
        if (!face.isValid())
            return Of(m_measured(logicalHeight));
        for (const quint32 glyph : run.glyphs) {
            const QRectF box = face.boundingRect(glyph);
            if (box.isNull())
                continue;
            span.top = any ? std::min(span.top, box.top()) : box.top();
            span.bottom = any ? std::max(span.bottom, box.bottom()) : box.bottom();
            any = true;
        }
    }
    return any ? span : Of(m_measured(logicalHeight));
}
