// Files of the source and build trees that a test reads, runs or writes.
//
// The build names them to the test relative to the test program's own
// folder (suite_test_paths in cmake/SuiteTargets.cmake): the same text in
// every clone, so that the compile commands of the tests do not depend on
// where the tree was cloned and a compiler cache shared by several clones
// serves them all. testPath() makes such a path absolute again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace suite::test {

// The folder of the running test program.
inline const std::filesystem::path& programFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::current_path() : program.parent_path();
    }();
    return folder;
}

// The absolute path of a file given relative to the test program's folder.
inline std::string testPath(const char* relative)
{
    std::string path = (programFolder() / relative).lexically_normal().string();
    // "." gives the folder without a slash after it; a path written with a
    // slash at its end keeps it.
    const std::string_view given(relative);
    if (path.size() > 1 && path.back() == '/' && (given.empty() || given.back() != '/'))
        path.pop_back();
    return path;
}

#ifdef QT_CORE_LIB
inline QString qTestPath(const char* relative)
{
    return QString::fromStdString(testPath(relative));
}
#endif

} // namespace suite::test
