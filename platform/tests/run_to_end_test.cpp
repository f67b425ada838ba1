// The tests' own way of running a program to its end without QProcess: what
// the program is given and what comes back, read through the shell.
#include "run_to_end.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

namespace {

using suite::test::RunOptions;
using suite::test::RunProgram;
using suite::test::RunResult;

RunResult Shell(const char* script, const RunOptions& options = {})
{
    return RunProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(script)}, options);
}

TEST(RunProgram, GivesTheProgramItsInputEnvironmentAndFolderAndKeepsWhatItSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    qputenv("RUN_TEST_KEPT", "kept");
    qputenv("RUN_TEST_REMOVED", "there");

    struct Case {
        const char* script;
        RunOptions options;
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    RunOptions input;
    // More than a pipe holds both ways: the input is fed while the output is read.
    input.input = QByteArray(1 << 20, 'x') + "end";
    RunOptions environment;
    environment.setEnvironment.insert(QStringLiteral("RUN_TEST_SET"), QStringLiteral("红外"));
    environment.unsetEnvironment = {QStringLiteral("RUN_TEST_REMOVED")};
    RunOptions inFolder;
    inFolder.workingDirectory = folder.path();
    RunOptions merged;
    merged.errors = RunOptions::Errors::Merged;
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", {}, 3, "out\n", "err\n"},
        {"cat | tail -c 3", input, 0, "end", ""},
        {"cat; echo done", {}, 0, "done\n", ""},  // no input: at its end at once
        {"echo \"$RUN_TEST_KEPT $RUN_TEST_SET ${RUN_TEST_REMOVED-unset}\"", environment, 0, "kept 红外 unset\n", ""},
        {"pwd -P", inFolder, 0, QDir(folder.path()).canonicalPath().toUtf8() + '\n', ""},
        {"echo out; echo err >&2", merged, 0, "out\nerr\n", ""},
        {"kill -TERM $$", {}, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult run = Shell(c.script, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    qunsetenv("RUN_TEST_KEPT");
    qunsetenv("RUN_TEST_REMOVED");
}

TEST(RunProgram, AProgramThatCannotStartOrOutlastsItsTimeIsAFailure)
{
    EXPECT_EQ(RunProgram(QStringLiteral("/nonexistent/program"), {}).exitCode, -1);
    // The program's input left unread does not end the test.
    RunOptions unread;
    unread.input = QByteArray(1 << 20, 'x');
    EXPECT_EQ(Shell("exit 0", unread).exitCode, 0);

    // Still running, its output open, at the deadline: killed.
    RunOptions brief;
    brief.timeoutMs = 300;
    EXPECT_EQ(Shell("exec sleep 600", brief).exitCode, -1);
}

TEST(RunProgram, TheProgramStartsWithNoSignalBlockedOrIgnored)
{
    // Blocked and ignored here, as a test's threads and a fed input may have them.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &before), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction was = {};
    ASSERT_EQ(sigaction(SIGINT, &ignore, &was), 0);
    const int byTerm = Shell("kill -TERM $$; exit 0").exitCode;
    const int byInt = Shell("kill -INT $$; exit 0").exitCode;
    sigaction(SIGINT, &was, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(byTerm, -1) << "ended by its signal";
    EXPECT_EQ(byInt, -1) << "ended by its signal";
}

TEST(RunToEnd, KeepsStandardOutputAndGivesTheExitCode)
{
    QByteArray out;
    EXPECT_EQ(suite::test::RunToEnd(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 红外; exit 4")}, &out),
              4);
    EXPECT_EQ(out, QByteArray("红外"));
}

} // namespace
