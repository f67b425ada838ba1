#include "platform/library_preload.h"

#include "platform/file_names.h"

#include <QLibraryInfo>

#include <dlfcn.h>

#include <system_error>
#include <utility>

namespace platform {

LibraryPreload::LibraryPreload(QStringList paths)
{
    if (paths.isEmpty())
        return;
    try {
        m_thread = std::thread([paths = std::move(paths)] {
            for (const QString& path : paths) {
                // Kept open for the process, as the program's own opens
                // keep them: the handle is not needed.
                (void)::dlopen(EncodeFileName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the commands open them as before.
    }
}

LibraryPreload::~LibraryPreload() { Wait(); }

void LibraryPreload::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

QStringList PrinterPluginPaths()
{
    QStringList paths;
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/printsupport/");
    for (const QString& name : FileNamesIn(plugins, true)) {
        if (name.endsWith(QStringLiteral(".so")))
            paths << plugins + name;
    }
    return paths;
}

} // namespace platform
