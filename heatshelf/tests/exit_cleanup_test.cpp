// The browser run as a child process: a SIGTERM, SIGINT or SIGHUP ends it
// through its normal exit, its workers busy or not, and nothing of it stays
// in the temporary folder; what a run killed outright left there goes with
// the next start; a pipe in place of its settings file never holds its
// start.
#include "child_program.h"
#include "killed_run_sweep.h"
#include "settings_pipe_start.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include "app_test_support.h"

#include <QDir>
#include <QFile>

#include <csignal>

// Idle, or started on a camera file among many, its workers still reading
// the folder and opening the file when the signal comes (the sanitizers
// watch the child wind them down).
TEST(ExitCleanup, ASignalEndsTheBrowserAndItsTemporaryFilesGo)
{
    EnsureQApplication();
    struct Case {
        int signalNumber;
        bool onAFile;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(testing::Message() << c.signalNumber << (c.onAFile ? " on a file" : ""));
        suite::test::ChildProgram program(suite::test::qTestPath(HEATSHELF_PROGRAM));
        QStringList arguments;
        if (c.onAFile) {
            const QString folder = program.Path(QStringLiteral("home/card"));
            ASSERT_TRUE(QDir().mkpath(folder));
            for (int i = 0; i < 120; ++i) {
                ASSERT_TRUE(QFile::copy(thermcoreFixture(QStringLiteral("k4_320.vni")),
                                        QStringLiteral("%1/IR_%2.vni").arg(folder).arg(i, 4, 10, QLatin1Char('0'))));
            }
            arguments = {folder + QStringLiteral("/IR_0060.vni")};
        }
        // The image view's scratch folder shows the program is up.
        ASSERT_TRUE(program.StartAndSignal(c.signalNumber, arguments));
        EXPECT_TRUE(program.EndedNormallyWith(128 + c.signalNumber));
        EXPECT_TRUE(program.TempEntries().isEmpty()) << program.TempEntries().join(QLatin1Char(' ')).toStdString();
    }
}

// Signals after the first (timeout(1) signals the program and then its
// process group) change nothing: the browser winds down from the first and
// removes its scratch folder.
TEST(ExitCleanup, RepeatedSignalsLeaveNothing)
{
    EnsureQApplication();
    suite::test::ChildProgram program(suite::test::qTestPath(HEATSHELF_PROGRAM));
    program.Start();
    ASSERT_TRUE(program.WaitUntil([&] { return !program.TempEntries().isEmpty(); }));
    ASSERT_TRUE(program.SignalUntilEnded(SIGTERM));
    EXPECT_TRUE(program.EndedNormallyWith(128 + SIGTERM));
    EXPECT_TRUE(program.TempEntries().isEmpty()) << program.TempEntries().join(QLatin1Char(' ')).toStdString();
}

// A pipe in place of the settings file (or of the lock file beside it) is
// never opened: the browser comes up on its defaults within the time limit,
// says which file it could not use, and leaves the pipe as it was.
TEST(ExitCleanup, ASettingsFileThatIsAPipeNeverHoldsTheStart)
{
    EnsureQApplication();
    for (const char* name : {"Heatshelf.conf", "Heatshelf.conf.lock"}) {
        SCOPED_TRACE(name);
        suite::test::ChildProgram program(suite::test::qTestPath(HEATSHELF_PROGRAM));
        suite::test::ExpectStartPastSettingsPipe(program, "HEATSHELF_STARTUP_PROBE", QString::fromLatin1(name));
    }
}

// A run killed outright (SIGKILL, a crash, a power loss: nothing of its
// exit runs) leaves its image views' scratch folders, with the photos and
// voice notes they extracted, and the settings' folder of a run without
// its settings file. The next start removes them, and leaves those of a
// run still going.
TEST(ExitCleanup, WhatAKilledRunLeftGoesWithTheNextStart)
{
    EnsureQApplication();
    suite::test::ExpectKilledRunsFoldersSweptByNextStart(suite::test::qTestPath(HEATSHELF_PROGRAM),
                                                         {"heatshelf", "Heatshelf-settings"},
                                                         QStringLiteral("Heatshelf.conf"));
}
