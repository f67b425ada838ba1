// The runtime folder of a command-line tool run where the session gives
// none (XDG_RUNTIME_DIR unset or empty: a root shell, cron, a service).
// Qt would then warn on standard error and make TMPDIR/runtime-USER, which
// stays behind. Made before the application object, this makes a private
// folder (mode 0700) in TMPDIR, names it in XDG_RUNTIME_DIR and removes it
// with everything in it when it goes; with a runtime folder given it does
// nothing. The folder is a platform::RunFolder: one that a run killed
// before its end left is removed by the tool's next such start.
#pragma once

#include <memory>
#include <string>

namespace platform {

class RunFolder;

class PrivateRuntimeFolder {
public:
    // prefix names the folder: <TMPDIR>/<prefix>-runtime-XXXXXX.
    explicit PrivateRuntimeFolder(const char* prefix);
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // The folder made; empty when the session gave one or none could be made.
    const std::string& path() const;

private:
    std::unique_ptr<RunFolder> m_folder;
};

} // namespace platform
