#include "skin/fonts_ahead.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

#include <system_error>
#include <utility>

namespace skin {

namespace {

void ReadAhead(const std::vector<FontAheadText>& texts)
{
    // Lists the families: reads the configuration and the faces.
    QFontDatabase::families();
    // Shaping each text asks for the faces standing in for the characters
    // its family lacks, script by script.
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (const FontAheadText& one : texts) {
        QFont font = one.family.isEmpty() ? QGuiApplication::font() : QFont(one.family);
        font.setPixelSize(12);
        QTextLayout layout(one.text, font, &scratch);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1.0e6);
        layout.endLayout();
    }
}

} // namespace

FontsAhead::FontsAhead(std::vector<FontAheadText> texts)
{
    try {
        m_thread = std::thread([texts = std::move(texts)] { ReadAhead(texts); });
    } catch (const std::system_error&) {
        // Without a thread the window's thread reads the fonts when it
        // first needs them, as it would anyway.
    }
}

FontsAhead::~FontsAhead() { Wait(); }

void FontsAhead::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace skin
