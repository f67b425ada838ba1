// The tests' own way of driving a program while it runs without QProcess:
// what the program is given, what comes back as it comes, and how it ended,
// read through the shell.
#include "spawned_process.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using suite::test::SpawnedProcess;

QStringList ShellArguments(const char* script) { return {QStringLiteral("-c"), QString::fromLatin1(script)}; }

TEST(SpawnedProcess, KeepsWhatTheProgramSaysAndHowItEnded)
{
    struct Case {
        const char* script;
        SpawnedProcess::Errors errors;
        SpawnedProcess::ExitStatus status;
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    using Errors = SpawnedProcess::Errors;
    using Status = SpawnedProcess::ExitStatus;
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", Errors::Kept, Status::Normal, 3, "out\n", "err\n"},
        {"exit 0", Errors::Kept, Status::Normal, 0, "", ""},
        {"printf '%s' \"$SPAWN_TEST\"", Errors::Kept, Status::Normal, 0, "红外 kept", ""},
        // Only the environment given: nothing of the test's own.
        {"printf '%s' \"${HOME-unset}\"", Errors::Kept, Status::Normal, 0, "unset", ""},
        {"kill -KILL $$", Errors::Kept, Status::Crashed, -1, "", ""},
        {"kill -TERM $$", Errors::Forwarded, Status::Crashed, -1, "", ""},
        // More than a pipe holds: read while it is awaited, or both would wait.
        {"head -c 300000 /dev/zero | tr '\\0' x; echo", Errors::Kept, Status::Normal, 0, QByteArray(300000, 'x') + '\n',
         ""},
        // Its input stays open: a program reading it is not at its end at once.
        {"timeout 0.3 cat; echo $?", Errors::Kept, Status::Normal, 0, "124\n", ""},
    };
    // One object for every case: a start after the last one's end begins
    // anew, with nothing of what the last one said or how it ended.
    SpawnedProcess process;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(process.Start(QStringLiteral("sh"), ShellArguments(c.script),
                                  {QStringLiteral("SPAWN_TEST=红外 kept"), QStringLiteral("PATH=/usr/bin:/bin")},
                                  c.errors));
        ASSERT_TRUE(process.WaitForFinished(60000));
        EXPECT_FALSE(process.Running());
        EXPECT_EQ(process.Status(), c.status);
        EXPECT_EQ(process.ExitCode(), c.exitCode);
        EXPECT_EQ(process.ReadAllOutput(), c.out);
        EXPECT_EQ(process.ReadAllErrors(), c.err);
    }
}

TEST(SpawnedProcess, AnswersWhileItRunsAndEndsWhenKilled)
{
    SpawnedProcess process;
    ASSERT_TRUE(process.Start(QStringLiteral("/bin/sh"),
                              ShellArguments("echo ready; read line; echo \"got $line\"; sleep 600"),
                              {QStringLiteral("PATH=/usr/bin:/bin")}, SpawnedProcess::Errors::Kept));
    EXPECT_GT(process.ProcessId(), 0);
    while (!process.CanReadLine())
        ASSERT_FALSE(process.WaitForFinished(10)) << "ended before it said it was ready";
    EXPECT_EQ(process.ReadAllOutput(), "ready\n");
    ASSERT_TRUE(process.Write("go\n"));
    QByteArray said;
    while (!said.contains('\n')) {
        ASSERT_FALSE(process.WaitForFinished(10));
        said += process.ReadAllOutput();
    }
    EXPECT_EQ(said, "got go\n");
    // Still running after a short wait: the wait says so and comes back.
    EXPECT_FALSE(process.WaitForFinished(20));
    EXPECT_TRUE(process.Running());
    process.Kill();
    ASSERT_TRUE(process.WaitForFinished(60000));
    EXPECT_EQ(process.Status(), SpawnedProcess::ExitStatus::Crashed);
}

TEST(SpawnedProcess, AProgramThatIsNotThereIsNotStarted)
{
    SpawnedProcess process;
    EXPECT_FALSE(process.Start(QStringLiteral("/nonexistent/program"), {}, {}, SpawnedProcess::Errors::Kept));
    EXPECT_FALSE(process.Running());
    EXPECT_FALSE(process.WaitForFinished(10));
    EXPECT_EQ(process.ExitCode(), -1);
}

} // namespace
