// The browser asked for its usage and version from a plain shell.
#include "info_option_check.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include "app_test_support.h"

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    EnsureQApplication();
    suite::test::ExpectInfoAnswersWithoutDisplay(
        suite::test::qTestPath(HEATSHELF_PROGRAM), QStringLiteral("heatshelf"),
        {QStringLiteral("文件"), QStringLiteral("--version"), QStringLiteral("显示这段说明")});
}
