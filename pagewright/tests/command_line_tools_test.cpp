// The report designer and its command-line tool run from a plain shell:
// --help and --version without a display, rptdump without a runtime folder.
#include "child_program.h"
#include "info_option_check.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include "test_support.h"

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    EnsureQApplication();
    suite::test::ExpectInfoAnswersWithoutDisplay(suite::test::qTestPath(PAGEWRIGHT_PROGRAM),
                                                 QStringLiteral("pagewright"),
                                                 {QStringLiteral("报告"), QStringLiteral("模板|数据"),
                                                  QStringLiteral("--version"), QStringLiteral("显示这段说明")});
}

// Run from cron or a root shell: no XDG_RUNTIME_DIR. The tool prints its
// report and nothing else, and leaves nothing in TMPDIR.
TEST(CommandLine, RptdumpWithoutARuntimeFolderPrintsOnlyItsOwnOutput)
{
    EnsureQApplication();
    const QString report = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/template/NewTemp.rpt");
    for (const QStringList& arguments : {QStringList{report}, QStringList{QStringLiteral("--help")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        suite::test::ChildProgram rptdump(suite::test::qTestPath(PAGEWRIGHT_RPTDUMP));
        rptdump.Environment().remove(QStringLiteral("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(rptdump.Run(arguments));
        EXPECT_TRUE(rptdump.EndedNormallyWith(0)) << rptdump.Process().ExitCode();
        EXPECT_EQ(rptdump.Process().ReadAllErrors().toStdString(), "");
        EXPECT_FALSE(rptdump.Process().ReadAllOutput().isEmpty());
        EXPECT_TRUE(rptdump.TempEntries().isEmpty()) << rptdump.TempEntries().join(QLatin1Char(' ')).toStdString();
    }
}
