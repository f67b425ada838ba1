#include "platform/save_leftovers.h"
#include "platform/file_names.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <utility>

namespace platform {
namespace {

constexpr int kRandomLetters = 6;
constexpr std::array<unsigned char, 8> kCompoundSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsUpper(QChar c) { return c >= u'A' && c <= u'Z'; }

// Six letters as the temporary file's name makes them, and not a word.
bool IsRandomSuffix(QStringView suffix)
{
    if (suffix.size() != kRandomLetters || !std::all_of(suffix.begin(), suffix.end(), IsAsciiLetter))
        return false;
    const auto upper = std::count_if(suffix.begin(), suffix.end(), IsUpper);
    const bool capitalised = upper == 1 && IsUpper(suffix.front());
    return upper != 0 && upper != kRandomLetters && !capitalised;
}

bool StartsAsCompoundFile(const QString& path)
{
    RegularFile file(path);
    std::array<char, kCompoundSignature.size()> head{};
    return file.read(head.data(), head.size()) == qint64(head.size()) &&
           std::memcmp(head.data(), kCompoundSignature.data(), head.size()) == 0;
}

using FileId = std::pair<dev_t, ino_t>;

// Every file some process of this user (whose descriptors can be seen) has
// open among ids.
std::set<FileId> HeldOpen(const std::set<FileId>& ids)
{
    std::set<FileId> held;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return ids; // nothing known: every one may be in use
    while (const dirent* process = ::readdir(proc)) {
        if (process->d_name[0] < '0' || process->d_name[0] > '9')
            continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = ::opendir(fdFolder.c_str());
        if (fds == nullptr)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            struct stat st {};
            if (::stat((fdFolder + '/' + fd->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ids.count({st.st_dev, st.st_ino}) != 0)
                held.insert({st.st_dev, st.st_ino});
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return held;
}

constexpr QLatin1StringView kScratchMark(".part");

// The regular files of this user among names in folder that no running
// program holds open (and that accept takes).
QStringList UnheldAccepted(const QString& folder, const QStringList& names,
                           const std::function<bool(const QString&)>& accept)
{
    std::vector<std::pair<QString, FileId>> candidates;
    std::set<FileId> ids;
    for (const QString& name : names) {
        const QString candidate = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(EncodeFileName(candidate).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || (accept && !accept(candidate)))
            continue;
        candidates.emplace_back(candidate, FileId{st.st_dev, st.st_ino});
        ids.insert({st.st_dev, st.st_ino});
    }
    if (candidates.empty())
        return {};
    const std::set<FileId> held = HeldOpen(ids);
    QStringList unheld;
    for (const auto& [candidate, id] : candidates) {
        if (held.count(id) == 0)
            unheld.append(candidate);
    }
    return unheld;
}

} // namespace

bool IsTemporaryLetters(QStringView suffix)
{
    return suffix.size() == kRandomLetters && std::all_of(suffix.begin(), suffix.end(), IsAsciiLetter);
}

QStringList UnheldFilesOfUser(const QString& folder, const QStringList& names)
{
    return UnheldAccepted(folder, names, {});
}

int RemoveFiles(const QStringList& paths)
{
    int removed = 0;
    for (const QString& file : paths)
        removed += ::unlink(EncodeFileName(file).constData()) == 0 ? 1 : 0;
    return removed;
}

// Whether name is a scratch file's name: "." + target + "." + six letters
// + ".part" + ("." + the target's suffix, when it has one). The target's
// own name may hold ".part" too: every place of the mark is tried.
bool IsScratchFileName(QStringView name)
{
    if (!name.startsWith(u'.'))
        return false;
    for (qsizetype mark = name.lastIndexOf(kScratchMark); mark >= kRandomLetters + 3;
         mark = name.lastIndexOf(kScratchMark, mark - 1)) {
        const QStringView tail = name.mid(mark + kScratchMark.size());
        const QStringView letters = name.mid(mark - kRandomLetters, kRandomLetters);
        const QStringView target = name.mid(1, mark - kRandomLetters - 2);
        if (name[mark - kRandomLetters - 1] != u'.' || !std::all_of(letters.begin(), letters.end(), IsAsciiLetter))
            continue;
        const qsizetype dot = target.lastIndexOf(u'.');
        const QStringView suffix = dot >= 0 ? target.mid(dot + 1) : QStringView();
        if (suffix.isEmpty() ? tail.isEmpty()
                             : tail.size() == suffix.size() + 1 && tail.front() == u'.' && tail.mid(1) == suffix)
            return true;
    }
    return false;
}

QStringList SaveLeftovers(const QString& path)
{
    const QFileInfo target(SaveTarget(path));
    const QString prefix = target.fileName() + QLatin1Char('.');
    if (target.fileName().isEmpty())
        return {};
    const QString folder = QDir(target.absolutePath()).path();
    QStringList names;
    // Listed by bytes: a report named in GBK leaves its leftovers under such
    // a name too.
    for (const QString& name : FileNamesIn(folder)) {
        if (name.startsWith(prefix) && IsRandomSuffix(QStringView(name).mid(prefix.size())))
            names.append(name);
    }
    return UnheldAccepted(folder, names, StartsAsCompoundFile);
}

int RemoveSaveLeftovers(const QString& path) { return RemoveFiles(SaveLeftovers(path)); }

QString ScratchFileTemplate(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX") + kScratchMark +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QStringList ScratchLeftovers(const QString& of)
{
    // A folder named in bytes Qt cannot name holds no scratch file: those
    // of the files written into it are in the nearest folder above that Qt
    // can name (SaveFile).
    const QString nameable = NameableFolder(of);
    const QString folder = nameable.isEmpty() ? of : nameable;
    QStringList names;
    for (const QString& name : FileNamesIn(folder)) {
        if (IsScratchFileName(name))
            names.append(name);
    }
    return UnheldFilesOfUser(QDir(folder).path(), names);
}

int RemoveScratchLeftovers(const QString& folder) { return RemoveFiles(ScratchLeftovers(folder)); }

} // namespace platform
