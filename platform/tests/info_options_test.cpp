// --help and --version are answered only when they are the one argument;
// everything else is left to the program (a file named like an option too).
#include "platform/info_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds what a call of AnswerInfoOption gave back: the status is empty when the arguments were
// left to the program, and the text is all that was written to the stream.
struct Answer {
    std::optional<int> status;
    std::string printed;
};

Answer Ask(std::vector<std::string> arguments)
{
    // "prog" goes first as argv[0], so the vector's size is argc: {"--help"} gives argc 2, and {}
    // gives argc 1.
    arguments.insert(arguments.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // argv points into the strings of arguments, so it is used only while that vector lives. It
    // ends with a null entry, as argv[argc] does.
    argv.push_back(nullptr);
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream gathers the output in a malloc'd buffer. Buffer and size can be read only
    // after fclose, which is why assign comes after it and free comes last.
    std::FILE* out = open_memstream(&buffer, &size);
    Answer answer;
    answer.status = platform::AnswerInfoOption(int(arguments.size()), argv.data(), "prog", "usage: prog [FILE]", out);
    std::fclose(out);
    answer.printed.assign(buffer, size);
    std::free(buffer);
    return answer;
}

} // namespace

TEST(InfoOptions, AnsweredOnlyAsTheOneArgument)
{
    const std::string version = platform::VersionLine("prog") + "\n";
    const struct {
        std::vector<std::string> arguments;
        bool answered;
        std::string printed;
    } cases[] = {
        {{"--help"}, true, "usage: prog [FILE]\n" + version},
        {{"-h"}, true, "usage: prog [FILE]\n" + version},
        {{"--version"}, true, version},
        {{}, false, ""},
        {{"file.rpt"}, false, ""},
        {{"--helpful"}, false, ""},
        {{"-help"}, false, ""},
        {{"--version", "file.rpt"}, false, ""},
        {{"file.rpt", "--help"}, false, ""},
    };
    for (const auto& c : cases) {
        // Each failure is labelled with the case's first argument, or with "(none)" when there are
        // no arguments.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        const Answer answer = Ask(c.arguments);
        EXPECT_EQ(answer.status.has_value(), c.answered);
        // value_or(0) makes an answered option return 0, and lets an unanswered one pass.
        EXPECT_EQ(answer.status.value_or(0), 0);
        EXPECT_EQ(answer.printed, c.printed);
    }
}

TEST(InfoOptions, VersionLineNamesTheSuiteAndItsVersion)
{
    EXPECT_EQ(platform::VersionLine("heatshelf"), std::string("heatshelf (kestrel-suite) ") + platform::SuiteVersion());
    EXPECT_STRNE(platform::SuiteVersion(), "");
}
