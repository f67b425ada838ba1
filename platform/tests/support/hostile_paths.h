// Names where a file is expected that hold what is no regular file: a pipe
// no one writes (an open for reading would wait for a writer), the endless
// device /dev/zero itself and through a link, and a folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <vector>

#include <sys/stat.h>

namespace suite::test {

struct HostilePath {
    const char* name;
    QString path;
};

// Made in folder, each named "<kind><suffix>" ("pipe.rpt", ...); empty when
// one cannot be made.
inline std::vector<HostilePath> MakeHostilePaths(const QString& folder, const QString& suffix)
{
    const QString fifo = folder + QStringLiteral("/pipe") + suffix;
    const QString link = folder + QStringLiteral("/zero") + suffix;
    const QString dir = folder + QStringLiteral("/folder") + suffix;
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0 || !QFile::link(QStringLiteral("/dev/zero"), link) ||
        !QDir().mkpath(dir))
        return {};
    return {{"a pipe", fifo}, {"/dev/zero", QStringLiteral("/dev/zero")}, {"a link to /dev/zero", link}, {"a folder", dir}};
}

} // namespace suite::test
