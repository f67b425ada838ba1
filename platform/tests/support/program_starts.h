// The suite's own programs this test process has started through the
// helpers of this folder (RunProgram, ChildProgram). Such a program may
// start threads of its own: the thread census (tools/testthreads) counts
// each start as the test's, so that the test runs under ThreadSanitizer.
// Programs from outside the build (python3, the independent readers) are
// not counted.
#pragma once

#include <atomic>
#include <string>

#include <unistd.h>

namespace suite::test {

inline std::atomic<unsigned long>& ProgramStarts()
{
    static std::atomic<unsigned long> starts{0};
    return starts;
}

// The build folder: the nearest folder above this test program that holds
// CMakeCache.txt.
inline const std::string& BuildFolder()
{
    static const std::string folder = [] {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
            path.resize(slash);
            if (::access((path + "/CMakeCache.txt").c_str(), F_OK) == 0)
                return path + "/";
        }
        return std::string("//no build folder/");
    }();
    return folder;
}

inline void NoteProgramStart(const std::string& program)
{
    if (program.compare(0, BuildFolder().size(), BuildFolder()) == 0)
        ProgramStarts().fetch_add(1);
}

} // namespace suite::test
