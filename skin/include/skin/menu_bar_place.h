// Where the programs' menus are shown: in their own windows.
#pragma once

#include <QCoreApplication>

namespace skin {

// The programs draw their menus in the skin, in the main window's menu bar
// beside the buttons of the report or picture in front. A desktop that
// shows applications' menus in a bar of its own (a global menu bar, offered
// over the session bus) would take them out of the window, and the buttons
// with them. Called before the application object is made: every menu bar
// then stays in its window, and making one no longer asks the session bus
// whether such a desktop runs. (Qt's accessibility bridge still connects to
// the bus as the first widgets are made; where no bus is found, that first
// connection tries to start one.)
inline void KeepMenuBarsInWindows() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar); }

} // namespace skin
