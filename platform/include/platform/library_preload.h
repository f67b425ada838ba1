// Libraries opened beside the window's thread ahead of the command that
// first needs them.
#pragma once

#include <QStringList>

#include <thread>

namespace platform {

// Opens the shared libraries at paths, in order, on a thread of its own:
// their files are mapped, the libraries they need loaded and their
// addresses bound there, so that the command that first needs one (which
// opens it as before) finds it loaded and holds the window no longer for
// it. Nothing of them is called. They stay loaded until the process ends,
// as a module the program opens itself does. A path that is not there or
// does not load is passed over. The destructor waits for the thread.
class LibraryPreload {
public:
    explicit LibraryPreload(QStringList paths);
    ~LibraryPreload();
    LibraryPreload(const LibraryPreload&) = delete;
    LibraryPreload& operator=(const LibraryPreload&) = delete;

    // Returns once every path has been opened or passed over.
    void Wait();

private:
    std::thread m_thread;
};

// Qt's plugins for the system's printers, which a process's first printer
// (a print, a preview, a page setup) loads: several milliseconds of the
// thread that makes it, and a program's first candidates for a preload.
QStringList PrinterPluginPaths();

} // namespace platform
