#include "platform/ini_file.h"

#include "platform/regular_file.h"
#include "platform/file_names.h"
#include "platform/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {
namespace {

QString lockPath(const QString& path)
{
    // A name Qt cannot name is locked by its save's stand-in name.
    const QFileInfo info(SaveTarget(path));
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".lock");
}

// What identifies one state of a file on disk; all zero for a missing one.
struct FileStamp {
    std::int64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const QString& path)
{
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<FileStamp>(FileStamp{}) : std::nullopt;
    return FileStamp{std::int64_t(st.st_dev), std::int64_t(st.st_ino), std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

struct CachedText {
    FileStamp stamp;
    std::shared_ptr<const IniDocument> doc;
};

} // namespace

std::shared_ptr<const IniDocument> IniFile::loadCached() const
{
    static std::mutex mutex;
    static QHash<QString, CachedText> cache;
    constexpr qsizetype kMaxFiles = 32;

    const std::optional<FileStamp> before = StampOf(m_path);
    if (before) {
        const std::lock_guard lock(mutex);
        const auto it = cache.constFind(m_path);
        if (it != cache.constEnd() && it->stamp == *before)
            return it->doc;
    }
    std::optional<IniDocument> doc = read();
    auto text = std::make_shared<const IniDocument>(doc ? std::move(*doc) : IniDocument());
    // Kept only when the file did not change while it was read.
    if (doc && before && StampOf(m_path) == before) {
        const std::lock_guard lock(mutex);
        if (cache.size() >= kMaxFiles)
            cache.clear();
        cache.insert(m_path, CachedText{*before, text});
    }
    return text;
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

std::optional<IniDocument> IniFile::read(OpenRefusal* why) const
{
    // A folder, pipe or device in the file's place is refused without
    // waiting on it, and a file past the limit is no settings file.
    QByteArray bytes;
    const OpenRefusal cause = ReadRegularFile(m_path, kMaxFileSize, &bytes);
    if (why != nullptr)
        *why = cause;
    if (cause == OpenRefusal::NotFound)
        return IniDocument();
    if (cause != OpenRefusal::None)
        return std::nullopt;
    return IniDocument(bytes);
}

std::optional<IniDocument> IniFile::tryLoad(OpenRefusal* why) const
{
    return read(why);
}

IniDocument IniFile::load() const
{
    return read().value_or(IniDocument());
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue,
                            std::size_t maxBytes) const
{
    return load().readString(section, key, defaultValue, maxBytes);
}

int IniFile::readInt(QStringView section, QStringView key, int defaultValue) const
{
    return load().readInt(section, key, defaultValue);
}

bool IniFile::commit(const QByteArray& bytes)
{
    // The program's own INI files: what stands in the place of one that is
    // no regular file (a pipe) is replaced by the file written whole.
    SaveFile file(m_path, SaveFile::Target::ProgramsFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool IniFile::writeString(QStringView section, QStringView key, QStringView value)
{
    // QLockFile reads a lock file it finds: never one that is no file.
    if (!IsRegularFileOrAbsent(lockPath(m_path)))
        return false;
    QLockFile lock(lockPath(m_path));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;

    std::optional<IniDocument> doc = read();
    if (!doc)
        return false;
    const QByteArray before = doc->toBytes();
    if (!doc->writeString(section, key, value))
        return false;
    const QByteArray after = doc->toBytes();
    if (after == before && FileNameExists(m_path))
        return true;
    return commit(after);
}

bool IniFile::save(const IniDocument& doc)
{
    // QLockFile reads a lock file it finds: never one that is no file.
    if (!IsRegularFileOrAbsent(lockPath(m_path)))
        return false;
    QLockFile lock(lockPath(m_path));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    return commit(doc.toBytes());
}

bool IniFile::writeInt(QStringView section, QStringView key, int value)
{
    return writeString(section, key, QString::number(value));
}

} // namespace platform
