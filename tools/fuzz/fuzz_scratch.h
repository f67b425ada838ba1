// What the fuzz targets that read files share: a failed check that stops
// the run where libFuzzer sees it, and a scratch folder, removed with
// everything in it when the program exits, to write each input into.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes bytes to the file name of the scratch folder (replacing it) and
// returns its path.
inline QString WriteScratchFile(const QString& name, const char* bytes, std::size_t size)
{
    const QString path = Scratch().filePath(name);
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(bytes, qint64(size)) == qint64(size));
    return path;
}

inline QString WriteScratchFile(const QString& name, const QByteArray& bytes)
{
    return WriteScratchFile(name, bytes.constData(), std::size_t(bytes.size()));
}

inline QString WriteScratchFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    return WriteScratchFile(name, reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz
