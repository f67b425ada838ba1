// Removes, when it goes, what a test made under names that are not UTF-8 in
// a folder: Qt cannot name those entries, so a QTemporaryDir would leave
// them (and its folder) behind. Declare it after the QTemporaryDir.
#pragma once

#include "platform/file_names.h"

#include <QString>

#include <unistd.h>

namespace suite::test {

class ForeignNamesCleanup {
public:
    explicit ForeignNamesCleanup(QString folder) : m_folder(std::move(folder)) {}
    ~ForeignNamesCleanup()
    {
        for (const QString& name : platform::ForeignFileNames(m_folder, false)) {
            const QByteArray path = platform::EncodeFileName(m_folder + QLatin1Char('/') + name);
            if (::unlink(path.constData()) != 0)
                ::rmdir(path.constData());
        }
    }
    ForeignNamesCleanup(const ForeignNamesCleanup&) = delete;
    ForeignNamesCleanup& operator=(const ForeignNamesCleanup&) = delete;

private:
    QString m_folder;
};

} // namespace suite::test
