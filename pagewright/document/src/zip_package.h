// ZipPackage: the zip container of an Office Open XML package, built with
// libzip in memory or written to its file.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct ZipPart {
    QString name;     // path inside the package, e.g. "word/document.xml"
    QByteArray bytes;
    bool compress = true; // false: stored (pictures that are compressed already)
};

// The zip file of the parts in order; empty with *error set when libzip
// failed.
QByteArray ZipPackage(const std::vector<ZipPart>& parts, QString* error = nullptr);

// Writes the zip file of the parts in order to path, through a scratch file
// beside it that replaces it only when complete; false with *error set when
// it was not written (what was at path stays).
bool WriteZipPackage(const QString& path, const std::vector<ZipPart>& parts, QString* error = nullptr);
