#include "platform/settings.h"

#include "platform/file_names.h"
#include "platform/regular_file.h"
#include "platform/run_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace platform {
namespace {

// The private folder of a run whose settings file was refused.
QString RunFolderPrefix(const QString& program) { return program + QLatin1String("-settings"); }

QString settingsPath(const QString& program, const QString& configFolder)
{
    return configFolder + QLatin1Char('/') + QLatin1String(kVendorFolder) + QLatin1Char('/') + program +
           QLatin1String(".conf");
}

} // namespace

Settings::Settings(const QString& program)
    : Settings(program, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
{
}

Settings::Settings(const QString& program, const QString& configFolder)
    : m_program(program)
{
    // What a run killed while it went on without its file left.
    SweepDeadRunFolders(RunFolderPrefix(program));
    const QString path = settingsPath(program, configFolder);
    if (StandsClear(path))
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    else
        refuse(path);
}

bool Settings::StandsClear(const QString& path)
{
    // QSettings reads the file itself, and its lock file beside it.
    return IsRegularFileOrAbsent(path) && IsRegularFileOrAbsent(path + QLatin1String(".lock"));
}

bool Settings::stillClear()
{
    if (!m_refusedPath.isEmpty())
        return false;
    if (StandsClear(m_settings->fileName()))
        return true;
    refuse(m_settings->fileName());
    return false;
}

void Settings::refuse(const QString& path)
{
    // Something else stands there: QSettings would wait for ever on a pipe
    // and read a device without end. The program goes on with what it has
    // (the defaults at the start), kept in a private file for this run, and
    // leaves what is there alone.
    m_refusedPath = path;
    m_scratch = std::make_unique<RunFolder>(RunFolderPrefix(m_program));
    auto scratch = std::make_unique<QSettings>(m_scratch->filePath(QFileInfo(path).fileName()), QSettings::IniFormat);
    if (m_settings != nullptr) {
        for (const QString& k : m_settings->allKeys())
            scratch->setValue(k, m_settings->value(k));
    }
    m_settings = std::move(scratch);
    // The file or its lock beside it.
    const QString blocked = IsRegularFileOrAbsent(path) ? path + QLatin1String(".lock") : path;
    std::fprintf(stderr, "%s\n",
                 QStringLiteral("设置文件“%1”不是普通文件，所做的设置不会保存。")
                     .arg(QDir::toNativeSeparators(blocked))
                     .toLocal8Bit()
                     .constData());
}

Settings::~Settings() = default;

QString Settings::filePath() const { return m_refusedPath.isEmpty() ? m_settings->fileName() : m_refusedPath; }

QString Settings::key(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

bool Settings::sync()
{
    m_savePending = false;
    // Read again and written by QSettings: checked again first, in case
    // something else was put there since the start.
    if (!stillClear())
        return false;
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool Settings::saveWrite()
{
    if (m_batches == 0)
        return sync();
    m_savePending = true;
    return m_refusedPath.isEmpty() && m_settings->status() == QSettings::NoError;
}

Settings::SaveBatch::SaveBatch(Settings& settings)
    : m_settings(settings)
{
    ++m_settings.m_batches;
}

Settings::SaveBatch::~SaveBatch()
{
    if (--m_settings.m_batches == 0 && m_settings.m_savePending)
        m_settings.sync();
}

bool Settings::contains(const QString& section, const QString& entry) const
{
    return m_settings->contains(key(section, entry));
}

int Settings::readInt(const QString& section, const QString& entry, int defaultValue) const
{
    const QVariant v = m_settings->value(key(section, entry));
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? value : defaultValue;
}

QString Settings::readString(const QString& section, const QString& entry, const QString& defaultValue) const
{
    const QVariant v = m_settings->value(key(section, entry));
    if (v.typeId() == QMetaType::QByteArray)
        return DecodeFileName(v.toByteArray()); // a name in foreign bytes, as writeString keeps it
    return v.isValid() ? v.toString() : defaultValue;
}

QByteArray Settings::readBinary(const QString& section, const QString& entry) const
{
    return m_settings->value(key(section, entry)).toByteArray();
}

bool Settings::writeValue(const QString& section, const QString& entry, const QVariant& value)
{
    // A value the file already holds is not written again: the file is
    // rewritten (and synced to the disk) only for a change. Values read
    // back from the file are text, so a number compares as its text.
    const QString k = key(section, entry);
    const QVariant old = m_settings->value(k);
    const bool same = old.isValid() && (old.metaType() == value.metaType()
                                            ? old == value
                                            : value.typeId() == QMetaType::Int && old.typeId() == QMetaType::QString &&
                                                  old.toString() == QString::number(value.toInt()));
    if (same)
        return m_refusedPath.isEmpty() && m_settings->status() == QSettings::NoError;
    // Checked before the first change it holds: a QSettings holding a
    // change saves it when it ends, where nothing checks what it writes to.
    if (!m_savePending)
        stillClear();
    m_settings->setValue(k, value);
    return saveWrite();
}

bool Settings::writeInt(const QString& section, const QString& entry, int value)
{
    return writeValue(section, entry, value);
}

bool Settings::writeString(const QString& section, const QString& entry, const QString& value)
{
    // A file name holding bytes that are not UTF-8 (platform/file_names.h)
    // has no text QSettings can write: it is kept as those bytes.
    if (IsForeignFileName(value))
        return writeValue(section, entry, EncodeFileName(value));
    return writeValue(section, entry, value);
}

bool Settings::writeBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return writeValue(section, entry, value);
}

bool Settings::deleteSection(const QString& section)
{
    stillClear();
    m_settings->remove(section);
    return sync();
}

bool Settings::deleteProgramKey()
{
    stillClear();
    m_settings->clear();
    if (!sync())
        return false;
    const QString path = m_settings->fileName();
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace platform
