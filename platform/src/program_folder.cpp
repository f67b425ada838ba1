/*
 * Works out where the program's per-user files, state and installed data live, and fills the
 * per-user folder from the installed defaults. Environment values count only when they are
 * absolute paths. Names are matched in any letter case, so ResolveProgramFile and
 * SeedProgramFolder never add a second copy of a file that already exists under other capitals.
 */
#include "platform/program_folder.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString absoluteEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    // A relative value such as "data" is treated like an unset one, and the caller moves on to its
    // next fallback.
    return QDir::isAbsolutePath(value) ? value : QString();
}

} // namespace

namespace platform {

QString DefaultProgramFolder()
{
    if (const QString dir = absoluteEnv(kProgramFolderVariable); !dir.isEmpty())
        return QDir::cleanPath(dir);
    if (const QString data = absoluteEnv("XDG_DATA_HOME"); !data.isEmpty())
        return QDir::cleanPath(data + QStringLiteral("/kestrelworksA"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/kestrelworksA"));
}

QString DefaultStateFolder()
{
    if (const QString state = absoluteEnv("XDG_STATE_HOME"); !state.isEmpty())
        return QDir::cleanPath(state + QStringLiteral("/kestrelworksA"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/state/kestrelworksA"));
}

QString DefaultDataFolder(const QString& exeDir)
{
    if (exeDir.isEmpty())
        return QString();
    QDir dir(QDir::cleanPath(QDir(exeDir).absolutePath()));
    // cdUp runs before the first check, so the executable's own folder is skipped. For an
    // executable in /opt/x/bin the first candidate is /opt/x/share/…, and a candidate counts only
    // if it holds field.ini.
    while (dir.cdUp()) {
        const QString data = dir.filePath(QStringLiteral("share/kestrelworksA"));
        if (QFileInfo::exists(data + QStringLiteral("/field.ini")))
            return data;
    }
    return QString();
}

QString ResolveProgramFile(const QString& folder, const QString& name)
{
    const QString exact = folder + QLatin1Char('/') + name;
    // An empty name or an exact hit returns the exact path. Otherwise the first entry that is
    // equal in any case is used, and when none matches the exact path is returned, though it may
    // not exist.
    if (name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return exact;
}

QString FileListText(const QStringList& paths, int shown)
{
    QStringList lines;
    for (qsizetype i = 0; i < paths.size() && i < shown; ++i)
        lines << QDir::toNativeSeparators(paths[i]);
    // With shown 3 and five paths, three lines are listed, followed by one line giving the total
    // of 5.
    if (paths.size() > shown)
        lines << QStringLiteral("……共 %1 个文件").arg(paths.size());
    return lines.join(QLatin1Char('\n'));
}

bool SeedProgramFolder(const QString& folder, const QString& defaults)
{
    if (!QDir().mkpath(folder))
        return false;
    if (defaults.isEmpty())
        return true;
    const QStringList files = QDir(defaults).entryList(QDir::Files);
    for (const QString& file : files) {
        // A file already present under any letter case is left untouched. A file that is copied is
        // made writable by its owner.
        if (QFileInfo::exists(ResolveProgramFile(folder, file)))
            continue;
        const QString target = folder + QLatin1Char('/') + file;
        if (CopyRegularFile(defaults + QLatin1Char('/') + file, target))
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    // Folders of data (the report templates) are seeded the same way, into
    // the folder of that name when one exists in any case.
    const QStringList folders = QDir(defaults).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& sub : folders) {
        QString target = folder + QLatin1Char('/') + sub;
        for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.compare(sub, Qt::CaseInsensitive) == 0) {
                target = folder + QLatin1Char('/') + entry;
                break;
            }
        }
        // The result of the recursion is ignored, so a subfolder that cannot be made does not fail
        // the whole seed.
        SeedProgramFolder(target, defaults + QLatin1Char('/') + sub);
    }
    return true;
}

} // namespace platform
