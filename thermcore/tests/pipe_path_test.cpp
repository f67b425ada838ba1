// A pipe (or a folder) at a path the library is given is refused at once:
// an open for reading would wait for a writer that never comes. Each call
// runs in a child process under a time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "passes_within.h"
#include "thermcore.h"

using suite::test::PassesWithin;

TEST(PipePaths, EveryPathTheLibraryReadsRefusesAPipeAtOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("thermcore-pipes-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string pipe = (dir / "pipe.vni").string();
    const std::string folder = (dir / "folder.vni").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    const std::string target = (dir / "out.bmp").string();
    struct Case {
        const char* name;
        std::function<bool(const char*)> refused;
    };
    const Case cases[] = {
        {"IFR_LoadFile",
         [](const char* path) {
             int first = 0;
             int last = 0;
             return IFR_LoadFile(nullptr, path, 0, &first, &last) == nullptr;
         }},
        {"IFR_SetColorRuler",
         [](const char* path) {
             IfrHandle h = IFR_Init(nullptr, 320, 240);
             return h != nullptr && IFR_SetColorRuler(h, path) == -1;
         }},
        {"IFR_LoadInfraredFile",
         [](const char* path) {
             IfrHandle h = IFR_Init(nullptr, 320, 240);
             return h != nullptr && IFR_LoadInfraredFile(h, path) == -1;
         }},
        {"IFR_InfraredFileToBMP, the camera file",
         [&target](const char* path) { return IFR_InfraredFileToBMP(nullptr, 0, path, target.c_str()) < 0; }},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {pipe, folder}) {
            SCOPED_TRACE(std::string(c.name) + " " + path);
            EXPECT_TRUE(PassesWithin(10, [&] { return c.refused(path.c_str()); }));
        }
    }
    std::filesystem::remove_all(dir);
}
