// The 3D map's preview loaded from its module on first use: OpenGL, GLU and
// Qt's OpenGL widgets stay out of the program's start.
#include "irimage/map_view_factory.h"

#include "platform/private_module_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

namespace {

std::mutex g_factoryMutex;
MakeMapView g_linkedFactory = nullptr;
MakeMapView g_moduleFactory = nullptr;

} // namespace

QStringList MapViewModuleFolders()
{
    return platform::PrivateModuleFolders();
}

MakeMapView LoadMapViewFactory(const QStringList& folders, QString* error)
{
    const QString name = QString::fromLatin1(kMapViewModuleName);
    QString failure;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        // The module stays loaded until the process ends: the views it
        // makes run its code.
        QLibrary module(path);
        if (auto make = reinterpret_cast<MakeMapView>(module.resolve(kMapViewModuleEntry)))
            return make;
        failure = QStringLiteral("三维图的显示模块 %1 无法载入：%2").arg(QDir::toNativeSeparators(path), module.errorString());
    }
    if (error != nullptr) {
        *error = !failure.isEmpty()
                     ? failure
                     : QStringLiteral("找不到三维图的显示模块 %1（查找了：%2）。").arg(name, folders.join(QStringLiteral("；")));
    }
    return nullptr;
}

MakeMapView MapViewFactory(QString* error)
{
    const std::lock_guard lock(g_factoryMutex);
    if (g_linkedFactory != nullptr)
        return g_linkedFactory;
    if (g_moduleFactory == nullptr)
        g_moduleFactory = LoadMapViewFactory(MapViewModuleFolders(), error);
    return g_moduleFactory;
}

void UseMapViewFactory(MakeMapView make)
{
    const std::lock_guard lock(g_factoryMutex);
    g_linkedFactory = make;
}
