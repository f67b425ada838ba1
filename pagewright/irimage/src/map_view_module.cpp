// The module that holds the 3D map's OpenGL window and the OpenGL libraries
// it renders with, loaded by the properties dialog when it first opens
// (MapViewFactory).
#include "irimage/gl_map_wnd.h"
#include "irimage/map_view_factory.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT CMapView* kestrel_make_map_view(QWidget* parent)
{
    return CGLMapWnd::Make(parent);
}

// The entry's type is the one the program resolves it as.
static_assert(std::is_same_v<decltype(&kestrel_make_map_view), MakeMapView>);
