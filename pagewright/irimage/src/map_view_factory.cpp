// The 3D map's preview loaded from its module on first use: OpenGL, GLU and
// Qt's OpenGL widgets stay out of the program's start.
#include "irimage/map_view_factory.h"

#include "platform/private_module_folders.h"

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
    QString failure;
    const auto make = reinterpret_cast<MakeMapView>(
        platform::ResolvePrivateModule(folders, kMapViewModuleName, kMapViewModuleEntry, &failure));
    if (make == nullptr && error != nullptr)
        *error = platform::PrivateModuleMissing(QStringLiteral("三维图的显示模块"), kMapViewModuleName, folders, failure);
    return make;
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
