// What a program of the suite answers without starting: --help (its usage,
// the options and files it takes, and its version) and --version, printed on
// standard output with exit status 0. Programs ask before they make their
// application object, so the answers need no display.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// The suite's version, as its packages carry it ("1.0.0").
const char* SuiteVersion();

// "<program> (kestrel-suite) <version>".
std::string VersionLine(const char* program);

// When the one argument is --help, -h or --version: prints the help (the
// text given, then the version line) or the version line to out and gives
// the exit status 0. Anything else is the program's to handle: nullopt.
std::optional<int> AnswerInfoOption(int argc, char** argv, const char* program, const char* help,
                                    std::FILE* out = stdout);

} // namespace platform
