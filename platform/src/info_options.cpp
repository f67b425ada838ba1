/*
 * Answers a command line whose only argument is --help, -h or --version. Help prints the help text
 * and then the version line, version prints only the version line, and either returns 0 to exit
 * with. Any other command line gives no value.
 */
#include "platform/info_options.h"

#include <cstring>

namespace platform {

const char* SuiteVersion() { return PLATFORM_SUITE_VERSION; }

std::string VersionLine(const char* program)
{
    return std::string(program) + " (kestrel-suite) " + SuiteVersion();
}

std::optional<int> AnswerInfoOption(int argc, char** argv, const char* program, const char* help, std::FILE* out)
{
    if (argc != 2 || argv[1] == nullptr)
        return std::nullopt;
    const char* const option = argv[1];
    const bool wantsHelp = std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0;
    if (!wantsHelp && std::strcmp(option, "--version") != 0)
        return std::nullopt;
    if (wantsHelp)
        std::fprintf(out, "%s\n", help);
    std::fprintf(out, "%s\n", VersionLine(program).c_str());
    std::fflush(out);
    return 0;
}

} // namespace platform
