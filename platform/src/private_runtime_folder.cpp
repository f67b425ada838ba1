#include "platform/private_runtime_folder.h"

#include "platform/run_folder.h"

#include <cstdlib>

namespace platform {

PrivateRuntimeFolder::PrivateRuntimeFolder(const char* prefix)
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given != nullptr && *given != '\0')
        return;
    const std::string kind = std::string(prefix) + "-runtime";
    // A TMPDIR that names a missing or read-only folder falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    for (const char* base : {tmp, "/tmp"}) {
        if (base == nullptr || *base == '\0')
            continue;
        // What a run of the tool killed before its end left there goes first.
        SweepDeadRunFolders(base, kind);
        auto folder = std::make_unique<RunFolder>(base, kind);
        if (folder->isValid()) {
            m_folder = std::move(folder);
            ::setenv("XDG_RUNTIME_DIR", m_folder->pathBytes().c_str(), 1);
            return;
        }
    }
}

PrivateRuntimeFolder::~PrivateRuntimeFolder()
{
    if (m_folder != nullptr)
        ::unsetenv("XDG_RUNTIME_DIR");
}

const std::string& PrivateRuntimeFolder::path() const
{
    static const std::string none;
    return m_folder != nullptr ? m_folder->pathBytes() : none;
}

} // namespace platform
