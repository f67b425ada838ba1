#include "page_line_height.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The paint device of 96 dots per inch the page lays its texts out for.
QPaintDevice* LayoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = static_cast<int>(std::lround(96.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

double PageLinePoints(const QString& face, int halfPoints, bool bold, bool italic, const QString& text)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr || text.isEmpty())
        return 0.0;
    QFont font(face);
    font.setPointSizeF(std::clamp(halfPoints, 2, 3276) / 2.0);
    font.setBold(bold);
    font.setItalic(italic);
    // The line's own characters: a character the face lacks comes from
    // another face, whose height the line takes.
    QString sample = text.left(256);
    for (QChar& c : sample) {
        if (c.unicode() < 0x20 || c == QChar(0x2028))
            c = QLatin1Char(' ');
    }
    QTextLayout layout(sample, font, LayoutDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return 0.0;
    }
    line.setLeadingIncluded(true);
    line.setNumColumns(int(sample.size()));
    layout.endLayout();
    double height = line.height();
    // Whole pixels, as the page's layout rounds its lines.
    height = std::ceil(height - 1.0e-6);
    return height * 72.0 / 96.0;
}
