// The pictures and the title of a PDF file, as poppler's pdfimages and
// pdfinfo read them: an independent reading of what printing wrote.
#pragma once

#include "run_to_end.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace pdf_test {

struct PdfImage {
    int width = 0;
    int height = 0;
    QString encoding; // "image" (flate), "jpeg", "jpx", ...
    QImage pixels;    // as pdfimages writes it (PNG, lossless)
    QString colour;   // "rgb", "gray", "index", ...
};

// What the tool wrote on its standard output; false when it failed. Started
// without QProcess: the prints around it run on threads (see run_to_end.h).
inline bool RunTool(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QByteArray out;
    if (suite::test::RunToEnd(program, args, &out) != 0)
        return false;
    if (output != nullptr)
        *output = QString::fromUtf8(out);
    return true;
}

// The images of the file in their order (soft masks left out), each with
// its pixels written into folder.
inline std::vector<PdfImage> PdfImages(const QString& pdf, const QString& folder)
{
    std::vector<PdfImage> images;
    const QString root = QDir(folder).filePath(QStringLiteral("img"));
    QString list;
    if (!RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, root}) ||
        !RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &list))
        return images;
    // page num type width height color comp bpc enc interp object ID ...
    for (const QString& line : list.split(QLatin1Char('\n')).mid(2)) {
        const QStringList c = line.simplified().split(QLatin1Char(' '));
        if (c.size() < 9 || c[2] != QLatin1String("image"))
            continue;
        PdfImage image{c[3].toInt(), c[4].toInt(), c[8], {}, c[5]};
        image.pixels = QImage(QStringLiteral("%1-%2.png").arg(root).arg(c[1].toInt(), 3, 10, QLatin1Char('0')));
        images.push_back(image);
    }
    return images;
}

// The file's title as pdfinfo gives it.
inline QString PdfTitle(const QString& pdf)
{
    QString info;
    if (!RunTool(QStringLiteral("pdfinfo"), {pdf}, &info))
        return {};
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    }
    return {};
}

} // namespace pdf_test
