#include "skin/fonts_ahead.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <utility>

namespace skin {

FontsAhead::FontsAhead()
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Without a thread the window's thread reads the fonts when it
        // first needs them, as it would anyway.
    }
}

FontsAhead::~FontsAhead() { Wait(); }

void FontsAhead::LayOut(std::vector<FontAheadText> texts)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_hasTexts || m_done)
            return;
        m_texts = std::move(texts);
        m_hasTexts = true;
    }
    m_given.notify_one();
}

void FontsAhead::Wait()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_done = true;
    }
    m_given.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void FontsAhead::Run()
{
    // The configuration: the rules and the cached lists of the faces.
    FcInit();
    std::vector<FontAheadText> texts;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_given.wait(hold, [this] { return m_hasTexts || m_done; });
        if (!m_hasTexts)
            return;
        texts = std::move(m_texts);
    }
    // Lists the families: Qt's database of the faces.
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

} // namespace skin
