// A program run as a child process in a sandbox of its own: HOME, the XDG
// folders, the program folder and TMPDIR all lie inside one temporary
// folder, so a test can list what the program leaves in its temporary
// folder and send it signals.
#pragma once

#include "program_starts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

// Defined by ThreadSanitizer's runtime, in the programs built with it.
extern "C" void __tsan_init() __attribute__((weak));

namespace suite::test {

class ChildProgram {
public:
    explicit ChildProgram(QString program) : m_program(std::move(program))
    {
        for (const char* folder : {"home", "config", "data", "program", "tmp", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(Path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("KESTRELWORKS_PROGRAM_DIR"), Path(QStringLiteral("program")));
        m_env.insert(QStringLiteral("TMPDIR"), TempFolder());
    }
    ~ChildProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    QString Path(const QString& name) const { return m_root.filePath(name); }
    QString TempFolder() const { return Path(QStringLiteral("tmp")); }
    // What the program has in its temporary folder now. ThreadSanitizer's
    // own scratch file ("tsan.rodata.<pid>", made and removed while its
    // runtime starts, before the program's first line) is not the program's:
    // taken for a sign of the program being up, a signal would come before
    // the program could catch it.
    QStringList TempEntries() const
    {
        QStringList entries =
            QDir(TempFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeIf([](const QString& name) { return name.startsWith(QLatin1String("tsan.rodata.")); });
        return entries;
    }
    QProcessEnvironment& Environment() { return m_env; }
    QProcess& Process() { return m_process; }

    // Standard error goes to the test's, unless the channels are to be read
    // (QProcess::SeparateChannels).
    void Start(const QStringList& arguments = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        if (BlindsLaterTests()) {
            ADD_FAILURE() << "this test starts a program through QProcess, after which ThreadSanitizer no longer "
                             "sees the main thread's locks: run it in a process of its own (an \"alone\" line "
                             "of scripts/tsan-threaded.txt)";
            return;
        }
        NoteProgramStart(m_program.toStdString());
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(channels);
        m_process.start(m_program, arguments);
    }
    // Runs the program to its end with both channels kept for reading;
    // false when it did not end in time.
    bool Run(const QStringList& arguments, int timeoutMs = 120000)
    {
        Start(arguments, QProcess::SeparateChannels);
        return WaitForExit(timeoutMs);
    }
    // The environment of a plain shell without a graphical session.
    void WithoutDisplay()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QString::fromLatin1(name));
    }
    // Polls until done() holds or the program ends; false after timeoutMs.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs)
                return false;
            m_process.waitForFinished(50);
            QCoreApplication::processEvents();
        }
        return true;
    }
    void Signal(int signalNumber) { ::kill(pid_t(m_process.processId()), signalNumber); }
    // Sends the signal, and again every intervalMs until the program has
    // ended (timeout(1) signalling the program and then its process group,
    // an impatient user); false when it did not end.
    bool SignalUntilEnded(int signalNumber, int intervalMs = 2, int timeoutMs = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning) {
            if (clock.elapsed() > timeoutMs)
                return false;
            Signal(signalNumber);
            m_process.waitForFinished(intervalMs);
        }
        return true;
    }
    bool WaitForExit(int timeoutMs = 120000) { return m_process.waitForFinished(timeoutMs); }

    // Starts the program, waits until it has put something into its
    // temporary folder (it is up), sends the signal and waits for its end.
    // False when it never came up or never ended.
    bool StartAndSignal(int signalNumber, const QStringList& arguments = {})
    {
        Start(arguments);
        if (!WaitUntil([this] { return !TempEntries().isEmpty(); }))
            return false;
        Signal(signalNumber);
        return WaitForExit();
    }
    // It ended by itself (not killed), with this exit code.
    bool EndedNormallyWith(int exitCode) const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == exitCode;
    }

private:
    // Qt starts the child with vfork semantics: until it executes the
    // program it runs on this process's memory through ThreadSanitizer's
    // interceptors, on the main thread's state. Every test after it in the
    // same process would report races that are not there.
    static bool BlindsLaterTests()
    {
        return __tsan_init != nullptr && testing::UnitTest::GetInstance()->test_to_run_count() > 1;
    }

    QString m_program;
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QProcess m_process;
};

} // namespace suite::test
