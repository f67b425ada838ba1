#include "platform/private_module_folders.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QStringList PrivateModuleFolders()
{
    QStringList folders;
    if (QCoreApplication::instance() != nullptr) {
        const QString own = QCoreApplication::applicationDirPath();
        folders << own << QDir(own).filePath(QStringLiteral("../lib/kestrel-suite"));
    }
    return folders;
}

} // namespace platform
