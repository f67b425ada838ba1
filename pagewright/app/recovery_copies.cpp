/*
 * Writes recovery copies of a report and finds them again. Write tries the state folder's recovery
 * folder, then the folder beside the report's original, then the spare folders, and stops at the
 * first place that takes a copy. Each copy is a .rpt file plus a .source description holding the
 * original's path and the title. A copy made beside a report also leaves a note in the first of
 * the program's own folders that accepts it, so List can find the copy from those folders. List
 * gathers copies, drops any reached twice, and sorts them by time. RemoveLeftovers clears
 * half-written files, and Discard deletes a copy's files.
 */
#include "recovery_copies.h"

#include "document/rpt_doc.h"
#include "platform/regular_file.h"
#include "platform/file_names.h"
#include "platform/save_file.h"
#include "platform/save_leftovers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kReportSuffix = QStringLiteral(".rpt");
const QString kSourceSuffix = QStringLiteral(".source");
const QString kNoteSuffix = QStringLiteral(".where");
// Beside a report, a copy is named "<report base>.recovery-<stamp>-<n>", which is what
// IsBesideSource recognises.
const QString kBesideInfix = QStringLiteral(".recovery-");
// A description is two short lines, a note one; anything longer is not ours.
constexpr qint64 kMaxSourceBytes = 64 * 1024;
// Names tried in one folder before it counts as taking no copy.
constexpr int kMaxNamesTried = 10000;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The description of a copy beside a report: "<report>.recovery-<stamp>-<n>.source".
// Its ending alone is looked at: the report's name before it may hold
// bytes that are not UTF-8 (platform/file_names.h), which a regular
// expression refuses to read at all.
bool IsBesideSource(const QString& name) {
    // The last occurrence is used, because a report's own name may contain the infix. Example:
    // "a.recovery-1-2.source" gives the stamp "1-2", which is all digits and dashes, so it is
    // true; "a.recovery-.source" gives length 0, so it is false.
    const qsizetype at = name.lastIndexOf(kBesideInfix);
    if (at < 0 || !name.endsWith(kSourceSuffix)) return false;
    const qsizetype from = at + kBesideInfix.size();
    const qsizetype length = name.size() - kSourceSuffix.size() - from;
    if (length <= 0) return false;
    const QStringView stamp = QStringView(name).sliced(from, length);
    return std::all_of(stamp.begin(), stamp.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; });
}

// A folder of this user's own in a folder others may write into (the
// temporary folder): made private, and refused when someone else's or not a
// folder (a link planted there).
bool PreparePrivateFolder(const QString& folder, QString* why) {
    const QByteArray path = platform::EncodeFileName(folder);
    // EEXIST is accepted because the folder may remain from an earlier run; the lstat below
    // decides whether it is ours.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = SystemError(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a link standing at the name fails S_ISDIR instead of leading
    // somewhere else.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = QStringLiteral("not a folder of this user");
        return false;
    }
    // An existing folder of ours that is open to group or others is narrowed to the owner.
    if ((st.st_mode & 077) != 0) ::chmod(path.constData(), 0700);
    return true;
}

bool PrepareStateFolder(const QString& folder, QString* why) {
    // isDir rejects a file standing at the name, whatever mkpath returned.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *why = QFileInfo(folder).exists() && !QFileInfo(folder).isDir()
                   ? QStringLiteral("a file stands in its place")
                   : QStringLiteral("cannot make the folder");
        return false;
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// A new file of the user's alone, written whole and renamed over path.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* why) {
    platform::SaveFile file(path, platform::SaveFile::Target::PrivateFile);
    // A failed open, a short write or a failed commit all return false; here why is optional,
    // unlike in the other helpers.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    if (why != nullptr) *why = file.errorString();
    return false;
}

// The files of folder whose names end in suffix, by name. Listed by bytes:
// the copies beside a report named in GBK carry its name.
QStringList FilesEndingIn(const QString& folder, const QString& suffix) {
    QStringList names = platform::FileNamesIn(folder, true);
    names.removeIf([&](const QString& name) { return !name.endsWith(suffix); });
    return names;
}

// Whether name is "<file>.XXXXXX" of a copy's file (its report, its
// description or a note; beside a report, only a copy's own files).
bool IsCopyWriteLeftover(const QString& name, bool beside) {
    // Example: for "x.rpt.Ab12Cd", the letters after the last dot go to IsTemporaryLetters, and if
    // they pass, "x.rpt" is matched below.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || !platform::IsTemporaryLetters(QStringView(name).sliced(dot + 1))) return false;
    const QString file = name.left(dot);
    // In a report folder only a copy's own names count, so the user's "<name>.rpt.XXXXXX" files
    // are left alone: a .rpt qualifies only when its matching .source name passes IsBesideSource.
    if (beside)
        return IsBesideSource(file) || (file.endsWith(kReportSuffix) &&
                                        IsBesideSource(file.chopped(kReportSuffix.size()) + kSourceSuffix));
    return file.endsWith(kReportSuffix) || file.endsWith(kSourceSuffix) || file.endsWith(kNoteSuffix);
}

int RemoveCopyWriteLeftovers(const QString& folder, bool beside) {
    QStringList names = platform::FileNamesIn(folder, true);
    names.removeIf([&](const QString& name) { return !IsCopyWriteLeftover(name, beside); });
    // Only the names that UnheldFilesOfUser keeps are removed.
    return platform::RemoveFiles(platform::UnheldFilesOfUser(folder, names));
}

// The note name is the SHA-1 of the description path's bytes, so a given description always yields
// the same note name, and List checks a note by computing it again.
QString NoteName(const QString& source) {
    return QString::fromLatin1(
               QCryptographicHash::hash(platform::EncodeFileName(source), QCryptographicHash::Sha1).toHex()) +
           kNoteSuffix;
}

}  // namespace

RecoveryCopies::RecoveryCopies(const QString& stateFolder, std::optional<QStringList> spareFolders,
                               std::function<QString()> stamp)
    : m_folder(QDir::cleanPath(stateFolder + QStringLiteral("/recovery"))),
      m_spares(spareFolders ? *spareFolders : SpareFolders()),
      m_stamp(std::move(stamp)) {
    // When the caller passes no stamp, the stamp is the UTC time to the millisecond, so names made
    // at the same moment differ only by the counter n.
    if (!m_stamp)
        m_stamp = [] {
            return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        };
}

QStringList RecoveryCopies::SpareFolders() {
    // The user id in the name keeps users who share the temporary folder apart;
    // PreparePrivateFolder still refuses such a folder if another user made it.
    const QString mine = QStringLiteral("kestrelworksA-recovery-%1").arg(::geteuid());
    QStringList folders{QDir(QDir::tempPath()).filePath(mine)};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An XDG_RUNTIME_DIR that is relative or empty adds no folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        folders.push_back(QDir(runtime).filePath(QStringLiteral("kestrelworksA-recovery")));
    return folders;
}

QStringList RecoveryCopies::OwnFolders() const {
    return QStringList{m_folder} + m_spares;
}

QString RecoveryCopies::WriteInto(const QString& folder, const QString& prefix, CDI_RptDoc& doc,
                                  const QString& original, QString* why) const {
    // One stamp per call: the names tried differ only in n, as "<stamp>-0", "<stamp>-1", and so
    // on.
    const QString stem = QDir(folder).filePath(prefix + m_stamp());
    for (int n = 0; n < kMaxNamesTried; ++n) {
        const QString base = stem + QStringLiteral("-%1").arg(n);
        // A name whose description exists is skipped even when its report is gone, so an old
        // description is never paired with a new report.
        if (platform::FileNameExists(base + kSourceSuffix)) continue;
        // The name is this program's once the create has made the file;
        // another program ended at the same moment gets the next one.
        const QByteArray report = platform::EncodeFileName(base + kReportSuffix);
        // O_EXCL claims the name in one step and fails if anything, including a link, already
        // stands there. The file is only created here; WriteRecoveryCopy fills it.
        const int fd =
            ::open(report.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Another process took the name between the check and the create, so the next n is
            // tried.
            if (errno == EEXIST) continue;
            *why = SystemError(errno);
            return {};
        }
        ::close(fd);
        QString error;
        if (!doc.WriteRecoveryCopy(base + kReportSuffix, &error)) {
            // The claimed report is removed so that no report is left without a description.
            platform::RemoveFileName(base + kReportSuffix);
            *why = error;
            return {};
        }
        // The description holds the original's path as file-name bytes, then the title in UTF-8,
        // each followed by a newline. It is written after the report, and a failure here removes
        // the report, so a description names only a finished report.
        if (!WriteWhole(base + kSourceSuffix,
                        platform::EncodeFileName(original) + '\n' + doc.GetTitle().toUtf8() + '\n', &error)) {
            platform::RemoveFileName(base + kReportSuffix);
            *why = error;
            return {};
        }
        return base + kReportSuffix;
    }
    *why = QStringLiteral("no free name");
    return {};
}

void RecoveryCopies::LeaveNote(const QString& source) const {
    const QStringList folders = OwnFolders();
    for (int i = 0; i < folders.size(); ++i) {
        const QString& folder = folders[i];
        QString why;
        // Index 0 is the state folder; the others are spares and get the private-folder checks. If
        // no folder takes the note, the copy beside the report remains, and List finds it only
        // through the report folders it is given.
        if ((i == 0 ? PrepareStateFolder(folder, &why) : PreparePrivateFolder(folder, &why)) &&
            WriteWhole(QDir(folder).filePath(NoteName(source)), platform::EncodeFileName(source) + '\n', nullptr))
            return;
    }
}

RecoveryCopies::Written RecoveryCopies::Write(CDI_RptDoc& doc) {
    // Where the report came from (a restored report: its original), whatever
    // folder the program started in.
    const QString from = doc.GetPathName().isEmpty() ? doc.GetProposedPath() : doc.GetPathName();
    // With no path, the original is empty: there is no place beside it, and the description's
    // first line is empty.
    const QString original = from.isEmpty() ? QString() : QFileInfo(from).absoluteFilePath();

    struct Place {
        QString folder;
        QString prefix;
        bool beside = false;
    };
    // Places are tried in this order: the state folder, then beside the original, then the spares.
    std::vector<Place> places{{m_folder, {}, false}};
    if (!original.isEmpty())
        places.push_back({QFileInfo(original).absolutePath(),
                          QFileInfo(original).completeBaseName() + kBesideInfix, true});
    for (const QString& spare : m_spares) places.push_back({spare, {}, false});

    Written written;
    QStringList refusals;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        QString why;
        bool ready = true;
        // The folder beside the original is used as it stands, neither made nor checked here.
        if (i == 0)
            ready = PrepareStateFolder(place.folder, &why);
        else if (!place.beside)
            ready = PreparePrivateFolder(place.folder, &why);
        if (ready) {
            written.report = WriteInto(place.folder, place.prefix, doc, original, &why);
            if (!written.report.isEmpty()) {
                written.elsewhere = i != 0;
                // Even on success, refusals keeps one "folder: reason" line for each place that
                // failed before this one.
                written.refusals = refusals.join(QLatin1Char('\n'));
                if (place.beside)
                    LeaveNote(written.report.chopped(kReportSuffix.size()) + kSourceSuffix);
                return written;
            }
        }
        refusals.push_back(QStringLiteral("%1: %2").arg(place.folder, why));
    }
    // Every place failed: report stays empty and refusals lists each place's reason.
    written.refusals = refusals.join(QLatin1Char('\n'));
    return written;
}

std::vector<RecoveryCopies::Copy> RecoveryCopies::List(const QStringList& reportFolders) const {
    std::vector<Copy> copies;
    QSet<QString> seen;
    const auto add = [&](const QString& source, const QString& note, bool elsewhere) {
        // The canonical name drops a copy reached twice, for example through its note and again
        // through a report folder; an empty key is skipped.
        const QString key = platform::CanonicalFileName(source);
        if (key.isEmpty() || seen.contains(key)) return;
        Copy copy;
        copy.source = source;
        copy.report = source.chopped(kSourceSuffix.size()) + kReportSuffix;
        copy.note = note;
        copy.elsewhere = elsewhere;
        QByteArray text;
        struct stat report {};
        // A description with no regular report beside it, or one that cannot be read within
        // kMaxSourceBytes, is not listed, and its key is not marked as seen.
        if (::stat(platform::EncodeFileName(copy.report).constData(), &report) != 0 || !S_ISREG(report.st_mode) ||
            platform::ReadRegularFile(source, kMaxSourceBytes, &text) != platform::OpenRefusal::None)
            return;
        seen.insert(key);
        const QList<QByteArray> lines = text.split('\n');
        // Missing lines give empty fields; an empty title falls back to the original's base name.
        copy.original = lines.size() > 0 ? platform::DecodeFileName(lines[0]) : QString();
        copy.title = lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString();
        if (copy.title.isEmpty()) copy.title = QFileInfo(copy.original).completeBaseName();
        // The time is the report's modification time in milliseconds, taken from stat's seconds
        // and nanoseconds.
        copy.written = QDateTime::fromMSecsSinceEpoch(qint64(report.st_mtim.tv_sec) * 1000 +
                                                      report.st_mtim.tv_nsec / 1000000);
        copies.push_back(std::move(copy));
    };

    for (const QString& folder : OwnFolders()) {
        const QDir dir(folder);
        // Copies found in the spare folders are marked elsewhere.
        const bool elsewhere = folder != m_folder;
        for (const QString& name : FilesEndingIn(folder, kSourceSuffix))
            add(dir.filePath(name), QString(), elsewhere);
        // Copies beside reports, by their notes.
        for (const QString& name : FilesEndingIn(folder, kNoteSuffix)) {
            QByteArray text;
            if (platform::ReadRegularFile(dir.filePath(name), kMaxSourceBytes, &text) !=
                platform::OpenRefusal::None)
                continue;
            const QString source = platform::DecodeFileName(text.split('\n').front());
            // A note must name a description of a copy beside a report and carry exactly the name
            // NoteName gives it; any other note is passed over.
            if (!IsBesideSource(source) || NoteName(source) != name) continue;
            // A copy gone from a folder that is there (discarded by hand)
            // takes its note along; one on a medium not there now keeps it.
            if (!platform::FileNameExists(source) && platform::FolderExists(QFileInfo(source).absolutePath())) {
                platform::RemoveFileName(dir.filePath(name));
                continue;
            }
            add(source, dir.filePath(name), true);
        }
    }
    // Report folders supply copies beside reports whose notes are missing; seen drops the ones
    // already found.
    for (const QString& folder : reportFolders) {
        const QDir dir(folder);
        for (const QString& name : FilesEndingIn(folder, kSourceSuffix)) {
            if (IsBesideSource(name)) add(dir.filePath(name), QString(), true);
        }
    }
    // Oldest first; the sort is stable, so copies with equal times keep the order in which they
    // were found.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy& a, const Copy& b) { return a.written < b.written; });
    return copies;
}

int RecoveryCopies::RemoveLeftovers(const QStringList& reportFolders) const {
    int removed = 0;
    for (const QString& folder : OwnFolders()) {
        // Own folders that do not exist are skipped; report folders are passed on without this
        // check.
        if (!platform::FolderExists(folder)) continue;
        removed += platform::RemoveScratchLeftovers(folder) + RemoveCopyWriteLeftovers(folder, false);
    }
    for (const QString& folder : reportFolders) removed += RemoveCopyWriteLeftovers(folder, true);
    return removed;
}

void RecoveryCopies::Discard(const Copy& copy) {
    platform::RemoveFileName(copy.source);
    platform::RemoveFileName(copy.report);
    // A copy has a note only when it was listed through one.
    if (!copy.note.isEmpty()) platform::RemoveFileName(copy.note);
}
