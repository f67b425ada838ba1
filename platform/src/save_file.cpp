#include "platform/save_file.h"

#include "platform/file_names.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

QString WriteTargetRefusal(const QString& path)
{
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    return QStringLiteral("“%1”不是普通文件，不能写成文件。").arg(ShownFileName(QFileInfo(path).fileName()));
}

bool SaveFile::open(OpenMode flags)
{
    const QString refusal = WriteTargetRefusal(fileName());
    if (!refusal.isEmpty()) {
        setErrorString(refusal);
        return false;
    }
    return QSaveFile::open(flags);
}

} // namespace platform
