// The report designer run as a child process: a SIGTERM or SIGINT ends it
// through its normal exit, also while its start-up template chooser is
// open, and nothing of it stays in the temporary folder; a pipe in place of
// its settings file never holds its start.
#include "child_program.h"
#include "killed_run_sweep.h"
#include "settings_pipe_start.h"
#include "test_path.h"

#include <gtest/gtest.h>

#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The card readers' lock, held by the test as another loader would hold it.
class HeldLoaderLock {
public:
    explicit HeldLoaderLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLoaderLock() { Release(); }
    HeldLoaderLock(const HeldLoaderLock&) = delete;
    HeldLoaderLock& operator=(const HeldLoaderLock&) = delete;
    bool IsHeld() const { return m_fd >= 0; }
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Whether the process has path open (it waits for the lock on it).
bool HasOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == path)
            return true;
    }
    return false;
}

} // namespace

TEST(ExitCleanup, ASignalEndsTheReportDesignerAndItsTemporaryFilesGo)
{
    EnsureQApplication();
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_PROGRAM));
        // The scratch folder shows the program is up; the template chooser
        // of the first report opens right after.
        ASSERT_TRUE(program.StartAndSignal(signalNumber)) << signalNumber;
        EXPECT_TRUE(program.EndedNormallyWith(128 + signalNumber)) << signalNumber;
        EXPECT_TRUE(program.TempEntries().isEmpty()) << program.TempEntries().join(QLatin1Char(' ')).toStdString();
    }
}

// A SIGTERM and more after it (timeout(1) signals the program and then its
// process group; a user presses Ctrl-C again) at the moments of a start: the
// scratch folder just made, the card reader's lock awaited, the template
// chooser open. The program winds down from the first and removes what it
// made; the others change nothing.
TEST(ExitCleanup, RepeatedSignalsAtAnyMomentOfTheStartLeaveNothing)
{
    EnsureQApplication();
    const QString report = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/template/NewTemp.rpt");
    struct Moment {
        const char* what;
        QStringList arguments;
        bool holdLoaderLock;
    };
    const Moment moments[] = {
        {"scratch folder just made", {report}, false},
        {"card reader's lock awaited", {report}, true},
        {"template chooser open", {}, false},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_PROGRAM));
        // The card reader's library of the build, found by its SONAME as
        // installed (the sanitizer's dlopen does not search the program's
        // run path).
        program.Environment().insert(QStringLiteral("LD_LIBRARY_PATH"),
                                     suite::test::qTestPath(PAGEWRIGHT_CARDPULL_DIR));
        const QString lockPath = program.Path(QStringLiteral("runtime/kestrelworksA-usbloader.lock"));
        HeldLoaderLock lock(lockPath);
        if (!moment.holdLoaderLock)
            lock.Release();
        ASSERT_EQ(lock.IsHeld(), moment.holdLoaderLock);
        program.Start(moment.arguments);
        const qint64 pid = program.Process().ProcessId();
        ASSERT_TRUE(program.WaitUntil([&] {
            return !program.TempEntries().isEmpty() && (!moment.holdLoaderLock || HasOpen(pid, lockPath));
        }));
        // Held to the end: the program waits its whole time for the lock.
        ASSERT_TRUE(program.SignalUntilEnded(SIGTERM));
        EXPECT_TRUE(program.EndedNormallyWith(128 + SIGTERM))
            << "exit status " << int(program.Process().Status()) << " code " << program.Process().ExitCode();
        EXPECT_TRUE(program.TempEntries().isEmpty()) << program.TempEntries().join(QLatin1Char(' ')).toStdString();
    }
}

// A pipe in place of the settings file (or of the lock file beside it) is
// never opened: the program comes up on its defaults within the time limit,
// says which file it could not use, and leaves the pipe as it was.
TEST(ExitCleanup, ASettingsFileThatIsAPipeNeverHoldsTheStart)
{
    EnsureQApplication();
    for (const char* name : {"Pagewright.conf", "Pagewright.conf.lock"}) {
        SCOPED_TRACE(name);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_PROGRAM));
        program.Environment().insert(QStringLiteral("LD_LIBRARY_PATH"),
                                     suite::test::qTestPath(PAGEWRIGHT_CARDPULL_DIR));
        suite::test::ExpectStartPastSettingsPipe(program, "PAGEWRIGHT_STARTUP_PROBE", QString::fromLatin1(name));
    }
}

// A run killed outright (SIGKILL, a crash, a power loss: nothing of its
// exit runs) leaves its scratch folder, with the working copies of the
// reports it had open, and the settings' folder of a run without its
// settings file. The next start removes both, and leaves those of a run
// still going.
TEST(ExitCleanup, WhatAKilledRunLeftGoesWithTheNextStart)
{
    EnsureQApplication();
    suite::test::ExpectKilledRunsFoldersSweptByNextStart(
        suite::test::qTestPath(PAGEWRIGHT_PROGRAM), {"pagewright", "Pagewright-settings"},
        QStringLiteral("Pagewright.conf"), [](suite::test::ChildProgram& program) {
            program.Environment().insert(QStringLiteral("LD_LIBRARY_PATH"),
                                         suite::test::qTestPath(PAGEWRIGHT_CARDPULL_DIR));
        });
}
