#include "platform/private_runtime_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

PrivateRuntimeFolder::PrivateRuntimeFolder(const char* prefix)
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given != nullptr && *given != '\0')
        return;
    // A TMPDIR that names a missing or read-only folder falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    for (const char* base : {tmp, "/tmp"}) {
        if (base == nullptr || *base == '\0')
            continue;
        std::string pattern = base;
        pattern += '/';
        pattern += prefix;
        pattern += "-runtime-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkdtemp makes the folder with mode 0700, as a runtime folder must be.
        if (::mkdtemp(name.data()) != nullptr) {
            m_path = name.data();
            ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
            return;
        }
    }
}

PrivateRuntimeFolder::~PrivateRuntimeFolder()
{
    if (m_path.empty())
        return;
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace platform
