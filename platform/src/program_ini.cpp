/*
 * Loads a named configuration file from the per-user folder. When the file is missing, unreadable
 * or fails the caller's requirement, the installed default is used instead. A usable default is
 * also copied into place after the damaged file is renamed aside. The result carries a message
 * saying which of these happened.
 */
#include "platform/program_ini.h"

#include "platform/ini_file.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>

namespace platform {

namespace {

QString CauseOf(OpenRefusal why)
{
    switch (why) {
    case OpenRefusal::NotFound:
        return QStringLiteral("文件不存在，文件夹也不能写入");
    case OpenRefusal::NotRegularFile:
        return QStringLiteral("它不是普通文件（是文件夹、管道或设备）");
    case OpenRefusal::NoPermission:
        return QStringLiteral("没有读取它的权限");
    case OpenRefusal::TooLarge:
        return QStringLiteral("文件太大，不是配置文件");
    default:
        return QStringLiteral("读取时出错");
    }
}

// Why the text of a file that was read is of no use.
QString CauseOfText(const IniDocument& doc, const IniRequirement& requirement)
{
    // A NUL byte marks the content as not text before the caller's requirement runs. An empty
    // requirement accepts any text.
    if (doc.toBytes().contains('\0'))
        return QStringLiteral("它不是文本文件（含有空字节，可能是 UTF-16 编码或二进制数据）");
    return requirement ? requirement(doc) : QString();
}

bool Exists(const QString& path)
{
    struct stat st {};
    // lstat is used so that a dangling symbolic link counts as existing and is not replaced.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Moves path aside under a new name beside it; the name, or empty.
QString MoveAside(const QString& path)
{
    QString aside = path + QStringLiteral(".damaged");
    // Tries .damaged, then .damaged-2 up to .damaged-99. If all of them are taken, the file is not
    // moved and an empty name is returned.
    for (int n = 2; Exists(aside) && n < 100; ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (Exists(aside) ||
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return QString();
    return aside;
}

} // namespace

DefaultRestore RestoreInstalledDefault(const QString& path, const QString& installed)
{
    DefaultRestore result;
    // The damaged copy is kept under another name and the default put in
    // its place, so that the next start and every write find a good file.
    result.aside = Exists(path) ? MoveAside(path) : QString();
    // The default is copied only when nothing is left at path, so a file that could not be moved
    // aside is never overwritten.
    result.copied = !Exists(path) && QFile::copy(installed, path);
    if (result.copied)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return result;
}

ProgramIni LoadProgramIni(const QString& folder, const QString& defaults, const QString& name,
                          const IniRequirement& requirement)
{
    ProgramIni result;
    result.path = ResolveProgramFile(folder, name);
    OpenRefusal why = OpenRefusal::None;
    const std::optional<IniDocument> mine = IniFile(result.path).tryLoad(&why);
    QString cause;
    // A document that comes back with NotFound still counts as unusable.
    if (!mine || why == OpenRefusal::NotFound)
        cause = CauseOf(why);
    else
        cause = CauseOfText(*mine, requirement);
    if (mine)
        result.doc = *mine;
    if (cause.isEmpty())
        return result;

    // The installed default, when there is one of use.
    const QString fallback = defaults.isEmpty() ? QString() : ResolveProgramFile(defaults, name);
    const std::optional<IniDocument> installed = fallback.isEmpty() ? std::nullopt : IniFile(fallback).tryLoad(&why);
    // why is reused here. Any refusal while loading the default, or a default that fails the same
    // text checks, returns whatever was read from the user's file with no problem message.
    if (!installed || why != OpenRefusal::None || !CauseOfText(*installed, requirement).isEmpty())
        return result;
    result.doc = *installed;

    const QString shown = QDir::toNativeSeparators(result.path);
    const DefaultRestore restored = RestoreInstalledDefault(result.path, fallback);
    // There are three outcomes: the file was renamed and replaced; a default was put where no file
    // stood; or nothing was replaced, and the default is used only for this run, so settings
    // changes cannot be saved.
    if (restored.copied && !restored.aside.isEmpty()) {
        result.problem = QStringLiteral("配置文件“%1”无法使用：%2。\n原文件已改名保存为“%3”，并换上了安装时的默认配置。")
                             .arg(shown, cause, QDir::toNativeSeparators(restored.aside));
    } else if (restored.copied) {
        result.problem = QStringLiteral("配置文件“%1”不存在，已换上安装时的默认配置。").arg(shown);
    } else {
        result.problem = QStringLiteral("配置文件“%1”无法使用：%2。\n本次使用安装时的默认配置“%3”启动，对设置的更改不能保存。")
                             .arg(shown, cause, QDir::toNativeSeparators(fallback));
    }
    return result;
}

} // namespace platform
