#include "recovery_copies.h"

#include "document/rpt_doc.h"
#include "platform/regular_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kReportSuffix = QStringLiteral(".rpt");
const QString kSourceSuffix = QStringLiteral(".source");
// A description is two short lines; anything longer is not one of ours.
constexpr qint64 kMaxSourceBytes = 64 * 1024;

} // namespace

RecoveryCopies::RecoveryCopies(const QString& stateFolder)
    : m_folder(QDir::cleanPath(stateFolder + QStringLiteral("/recovery")))
{
}

bool RecoveryCopies::Write(CDI_RptDoc& doc, QString* error)
{
    if (!QDir().mkpath(m_folder)) {
        if (error != nullptr)
            *error = QStringLiteral("cannot make the folder %1").arg(m_folder);
        return false;
    }
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A name no other copy has: the time and a count.
    const QDir dir(m_folder);
    const QString stem = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString base;
    for (int n = 0;; ++n) {
        base = dir.filePath(QStringLiteral("%1-%2").arg(stem).arg(n));
        if (!QFileInfo::exists(base + kReportSuffix) && !QFileInfo::exists(base + kSourceSuffix))
            break;
    }
    if (!doc.WriteRecoveryCopy(base + kReportSuffix, error))
        return false;
    // Where the report came from (a restored report: its original), whatever
    // folder the program started in.
    const QString from = doc.GetPathName().isEmpty() ? doc.GetProposedPath() : doc.GetPathName();
    const QString original = from.isEmpty() ? QString() : QFileInfo(from).absoluteFilePath();
    QSaveFile source(base + kSourceSuffix);
    if (!source.open(QIODevice::WriteOnly) ||
        source.write(original.toUtf8() + '\n' + doc.GetTitle().toUtf8() + '\n') < 0 || !source.commit()) {
        if (error != nullptr)
            *error = source.errorString();
        QFile::remove(base + kReportSuffix);
        return false;
    }
    return true;
}

std::vector<RecoveryCopies::Copy> RecoveryCopies::List() const
{
    std::vector<Copy> copies;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSourceSuffix}, QDir::Files, QDir::Name)) {
        Copy copy;
        copy.source = dir.filePath(name);
        copy.report = copy.source.chopped(kSourceSuffix.size()) + kReportSuffix;
        QByteArray source;
        if (!QFileInfo(copy.report).isFile() ||
            platform::ReadRegularFile(copy.source, kMaxSourceBytes, &source) != platform::OpenRefusal::None)
            continue;
        const QList<QByteArray> lines = source.split('\n');
        copy.original = lines.size() > 0 ? QString::fromUtf8(lines[0]) : QString();
        copy.title = lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString();
        if (copy.title.isEmpty())
            copy.title = QFileInfo(copy.original).completeBaseName();
        copies.push_back(std::move(copy));
    }
    return copies;
}

void RecoveryCopies::Discard(const Copy& copy)
{
    QFile::remove(copy.source);
    QFile::remove(copy.report);
}
