#include "recovery_copies.h"

#include "document/rpt_doc.h"
#include "platform/regular_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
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
const QString kBesideInfix = QStringLiteral(".recovery-");
// A description is two short lines, a note one; anything longer is not ours.
constexpr qint64 kMaxSourceBytes = 64 * 1024;
// Names tried in one folder before it counts as taking no copy.
constexpr int kMaxNamesTried = 10000;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The description of a copy beside a report: "<report>.recovery-<stamp>-<n>.source".
bool IsBesideSource(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("\\.recovery-[0-9-]+\\.source$"));
    return pattern.match(name).hasMatch();
}

// A folder of this user's own in a folder others may write into (the
// temporary folder): made private, and refused when someone else's or not a
// folder (a link planted there).
bool PreparePrivateFolder(const QString& folder, QString* why) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why = SystemError(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = QStringLiteral("not a folder of this user");
        return false;
    }
    if ((st.st_mode & 077) != 0) ::chmod(path.constData(), 0700);
    return true;
}

bool PrepareStateFolder(const QString& folder, QString* why) {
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

bool WriteWhole(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (why != nullptr) *why = file.errorString();
    return false;
}

QString NoteName(const QString& source) {
    return QString::fromLatin1(
               QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           kNoteSuffix;
}

}  // namespace

RecoveryCopies::RecoveryCopies(const QString& stateFolder, std::optional<QStringList> spareFolders,
                               std::function<QString()> stamp)
    : m_folder(QDir::cleanPath(stateFolder + QStringLiteral("/recovery"))),
      m_spares(spareFolders ? *spareFolders : SpareFolders()),
      m_stamp(std::move(stamp)) {
    if (!m_stamp)
        m_stamp = [] {
            return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        };
}

QStringList RecoveryCopies::SpareFolders() {
    const QString mine = QStringLiteral("kestrelworksA-recovery-%1").arg(::geteuid());
    QStringList folders{QDir(QDir::tempPath()).filePath(mine)};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        folders.push_back(QDir(runtime).filePath(QStringLiteral("kestrelworksA-recovery")));
    return folders;
}

QStringList RecoveryCopies::OwnFolders() const {
    return QStringList{m_folder} + m_spares;
}

QString RecoveryCopies::WriteInto(const QString& folder, const QString& prefix, CDI_RptDoc& doc,
                                  const QString& original, QString* why) const {
    const QString stem = QDir(folder).filePath(prefix + m_stamp());
    for (int n = 0; n < kMaxNamesTried; ++n) {
        const QString base = stem + QStringLiteral("-%1").arg(n);
        if (QFileInfo::exists(base + kSourceSuffix)) continue;
        // The name is this program's once the create has made the file;
        // another program ended at the same moment gets the next one.
        const QByteArray report = QFile::encodeName(base + kReportSuffix);
        const int fd =
            ::open(report.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *why = SystemError(errno);
            return {};
        }
        ::close(fd);
        QString error;
        if (!doc.WriteRecoveryCopy(base + kReportSuffix, &error)) {
            QFile::remove(base + kReportSuffix);
            *why = error;
            return {};
        }
        if (!WriteWhole(base + kSourceSuffix,
                        original.toUtf8() + '\n' + doc.GetTitle().toUtf8() + '\n', &error)) {
            QFile::remove(base + kReportSuffix);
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
        if ((i == 0 ? PrepareStateFolder(folder, &why) : PreparePrivateFolder(folder, &why)) &&
            WriteWhole(QDir(folder).filePath(NoteName(source)), source.toUtf8() + '\n', nullptr))
            return;
    }
}

RecoveryCopies::Written RecoveryCopies::Write(CDI_RptDoc& doc) {
    // Where the report came from (a restored report: its original), whatever
    // folder the program started in.
    const QString from = doc.GetPathName().isEmpty() ? doc.GetProposedPath() : doc.GetPathName();
    const QString original = from.isEmpty() ? QString() : QFileInfo(from).absoluteFilePath();

    struct Place {
        QString folder;
        QString prefix;
        bool beside = false;
    };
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
        if (i == 0)
            ready = PrepareStateFolder(place.folder, &why);
        else if (!place.beside)
            ready = PreparePrivateFolder(place.folder, &why);
        if (ready) {
            written.report = WriteInto(place.folder, place.prefix, doc, original, &why);
            if (!written.report.isEmpty()) {
                written.elsewhere = i != 0;
                written.refusals = refusals.join(QLatin1Char('\n'));
                if (place.beside)
                    LeaveNote(written.report.chopped(kReportSuffix.size()) + kSourceSuffix);
                return written;
            }
        }
        refusals.push_back(QStringLiteral("%1: %2").arg(place.folder, why));
    }
    written.refusals = refusals.join(QLatin1Char('\n'));
    return written;
}

std::vector<RecoveryCopies::Copy> RecoveryCopies::List(const QStringList& reportFolders) const {
    std::vector<Copy> copies;
    QSet<QString> seen;
    const auto add = [&](const QString& source, const QString& note, bool elsewhere) {
        const QString key = QFileInfo(source).canonicalFilePath();
        if (key.isEmpty() || seen.contains(key)) return;
        Copy copy;
        copy.source = source;
        copy.report = source.chopped(kSourceSuffix.size()) + kReportSuffix;
        copy.note = note;
        copy.elsewhere = elsewhere;
        QByteArray text;
        const QFileInfo report(copy.report);
        if (!report.isFile() || platform::ReadRegularFile(source, kMaxSourceBytes, &text) !=
                                    platform::OpenRefusal::None)
            return;
        seen.insert(key);
        const QList<QByteArray> lines = text.split('\n');
        copy.original = lines.size() > 0 ? QString::fromUtf8(lines[0]) : QString();
        copy.title = lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString();
        if (copy.title.isEmpty()) copy.title = QFileInfo(copy.original).completeBaseName();
        copy.written = report.lastModified();
        copies.push_back(std::move(copy));
    };

    for (const QString& folder : OwnFolders()) {
        const QDir dir(folder);
        const bool elsewhere = folder != m_folder;
        for (const QString& name :
             dir.entryList({QStringLiteral("*") + kSourceSuffix}, QDir::Files, QDir::Name))
            add(dir.filePath(name), QString(), elsewhere);
        // Copies beside reports, by their notes.
        for (const QString& name :
             dir.entryList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Name)) {
            QByteArray text;
            if (platform::ReadRegularFile(dir.filePath(name), kMaxSourceBytes, &text) !=
                platform::OpenRefusal::None)
                continue;
            const QString source = QString::fromUtf8(text.split('\n').front());
            if (!IsBesideSource(source) || NoteName(source) != name) continue;
            // A copy gone from a folder that is there (discarded by hand)
            // takes its note along; one on a medium not there now keeps it.
            if (!QFileInfo::exists(source) && QFileInfo(QFileInfo(source).absolutePath()).isDir()) {
                QFile::remove(dir.filePath(name));
                continue;
            }
            add(source, dir.filePath(name), true);
        }
    }
    for (const QString& folder : reportFolders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(
                 {QStringLiteral("*") + kBesideInfix + QStringLiteral("*") + kSourceSuffix},
                 QDir::Files, QDir::Name)) {
            if (IsBesideSource(name)) add(dir.filePath(name), QString(), true);
        }
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy& a, const Copy& b) { return a.written < b.written; });
    return copies;
}

void RecoveryCopies::Discard(const Copy& copy) {
    QFile::remove(copy.source);
    QFile::remove(copy.report);
    if (!copy.note.isEmpty()) QFile::remove(copy.note);
}
