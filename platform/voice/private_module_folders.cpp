/*
 * Finds a module file in a list of folders and resolves one entry point from it:
 * PrivateModulePaths keeps the folders that hold the file, ResolvePrivateModule tries them in
 * order, and PrivateModuleMissing turns an empty result into a message.
 */
#include "platform/private_module_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace platform {

QStringList PrivateModuleFolders()
{
    QStringList folders;
    // Without an application object its folder is unknown, so the list stays empty.
    if (QCoreApplication::instance() != nullptr) {
        const QString own = QCoreApplication::applicationDirPath();
        folders << own << QDir::cleanPath(QDir(own).filePath(QStringLiteral("../lib/kestrel-suite")));
    }
    return folders;
}

QStringList PrivateModulePaths(const QStringList& folders, const char* fileName)
{
    QStringList paths;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(fileName));
        if (QFileInfo::exists(path))
            paths << path;
    }
    return paths;
}

QFunctionPointer ResolvePrivateModule(const QStringList& folders, const char* fileName, const char* entry,
                                      QString* failure)
{
    QString why;
    // The first file exporting entry wins; each failure replaces the last, so failure names the
    // last file tried, or stays empty when no folder held one.
    for (const QString& path : PrivateModulePaths(folders, fileName)) {
        QLibrary module(path);
        if (QFunctionPointer function = module.resolve(entry))
            return function;
        why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), module.errorString());
    }
    if (failure != nullptr)
        *failure = why;
    return nullptr;
}

QString PrivateModuleMissing(const QString& what, const char* fileName, const QStringList& folders,
                             const QString& failure)
{
    // An empty failure means no file was found, so the folders searched are listed instead.
    if (!failure.isEmpty())
        return QStringLiteral("%1无法载入：%2").arg(what, failure);
    return QStringLiteral("找不到%1 %2（查找了：%3）。")
        .arg(what, QString::fromLatin1(fileName), folders.join(QStringLiteral("；")));
}

} // namespace platform
