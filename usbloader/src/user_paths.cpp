/*
 * Finds per-user folders from the environment. Data and config first use their XDG variable and
 * otherwise HOME plus the usual relative path, then append the suite folder. The runtime folder is
 * the variable alone, with no suite folder and no fallback.
 */
#include "user_paths.h"

#include <cstdlib>
#include <string_view>

namespace usbloader {
namespace {

// An XDG variable counts only when it holds an absolute path.
std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty or relative value counts as unset, so the lookup falls back to HOME or gives
    // nothing.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> xdgFolder(const char* variable, std::string_view homeRelative) {
    if (auto base = absoluteFromEnv(variable)) return *base / kSuiteFolder;
    if (auto home = absoluteFromEnv("HOME")) return *home / homeRelative / kSuiteFolder;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> userDataFolder() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> userConfigFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> userRuntimeFolder() {
    return absoluteFromEnv("XDG_RUNTIME_DIR");
}

}  // namespace usbloader
