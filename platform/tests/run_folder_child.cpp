// A run that makes one of the programs' per-run folders and then waits to
// be killed (or for its input to close), for the run folder tests:
//
//   platform_run_folder_child folder PREFIX   a RunFolder in TMPDIR
//   platform_run_folder_child settings CONFIG  settings whose file is refused
//                                              (a pipe stands there)
//   platform_run_folder_child runtime PREFIX  a tool's stand-in runtime folder
//
// It puts a file into the folder (work under way), says "ready" and waits
// for a line on its input, then ends as a run does.
#include "platform/private_runtime_folder.h"
#include "platform/run_folder.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

void PutWork(const std::string& folder)
{
    if (FILE* f = std::fopen((folder + "/work.rp1").c_str(), "wb")) {
        std::fputs("unsaved work", f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string kind = argv[1];
    std::unique_ptr<platform::RunFolder> folder;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<platform::PrivateRuntimeFolder> runtime;
    if (kind == "folder") {
        folder = std::make_unique<platform::RunFolder>(QString::fromLocal8Bit(argv[2]));
        if (!folder->isValid())
            return 1;
        PutWork(folder->pathBytes());
    } else if (kind == "settings") {
        settings = std::make_unique<platform::Settings>(QStringLiteral("Pagewright"), QString::fromLocal8Bit(argv[2]));
        if (settings->writeInt(QStringLiteral("a"), QStringLiteral("b"), 1))
            return 1; // the file was taken: the test set up no pipe
    } else if (kind == "runtime") {
        ::unsetenv("XDG_RUNTIME_DIR");
        runtime = std::make_unique<platform::PrivateRuntimeFolder>(argv[2]);
        if (runtime->path().empty())
            return 1;
        PutWork(runtime->path());
    } else {
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // A line on its input ends it as a run ends.
    char c = 0;
    while (::read(0, &c, 1) > 0 && c != '\n') {}
    return 0;
}
