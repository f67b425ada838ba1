// The first paint of a new top-level window, lighter. A window's first paint
// fills the window's memory, each of its pages touched for the first time
// (on a virtual machine some tens of microseconds a page: 9-27 ms for a
// window of 2.3 MB, most of that paint). Here the memory is made as the
// window shows and its pages touched on threads of their own while the
// window system maps the window; the window's thread touches what is left
// of them, with those threads, before anything paints into the memory,
// resizes or frees it, so that touching and painting never run at once.
// What the window paints is unchanged.
#pragma once

class QApplication;
class QObject;
class QWidget;

namespace skin {

// Does so for this show of window (a top-level widget, being shown: call it
// from its Show event; the memory is made at the size the window has once
// its own show is handled, as it maps). A window shown again at the size it had keeps its
// memory and is left as it is; so are windows too small to gain.
void PrepareWindowFirstPaint(QWidget& window);

// Where PrepareEveryWindowFirstPaint acts: by default only on a platform
// that shows windows on a screen. Windows drawn offscreen (the "offscreen"
// and "minimal" platforms the tests run on) are seen by no one, and their
// preparation would only start threads in every test that shows one.
enum class FirstPaintPlatforms { OnScreen, Any };

// Does so for every top-level widget of app at each of its shows: the main
// windows, dialogs and every other window the program shows. Once per app.
// Gives the watcher that does it (app owns it; deleting it stops it), or
// nullptr where the platform's windows are left alone.
QObject* PrepareEveryWindowFirstPaint(QApplication& app, FirstPaintPlatforms platforms = FirstPaintPlatforms::OnScreen);

} // namespace skin
