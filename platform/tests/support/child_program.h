// A program run as a child process in a sandbox of its own: HOME, the XDG
// folders (the state folder too), the program folder and TMPDIR all lie
// inside one temporary folder, so a test can list what the program leaves in
// its temporary folder and send it signals.
#pragma once

#include "program_starts.h"
#include "spawned_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

extern char** environ;

namespace suite::test {

class ChildProgram {
public:
    using Errors = SpawnedProcess::Errors;

    explicit ChildProgram(QString program) : m_program(std::move(program))
    {
        for (const char* folder : {"home", "config", "data", "state", "program", "tmp", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(Path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const QString text = QString::fromLocal8Bit(*entry);
            const qsizetype equals = text.indexOf(QLatin1Char('='));
            if (equals > 0)
                m_env.insert(text.left(equals), text.mid(equals + 1));
        }
        m_env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
        // Its own open-report marks and recovery copies: a child sharing
        // the test run's state folder would be asked about a report another
        // child holds, or offered another child's copies.
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), Path(QStringLiteral("state")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("KESTRELWORKS_PROGRAM_DIR"), Path(QStringLiteral("program")));
        m_env.insert(QStringLiteral("TMPDIR"), TempFolder());
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    QString Path(const QString& name) const { return m_root.filePath(name); }
    // Whether the running program has a file whose path holds part mapped
    // (a library it loaded).
    bool HasMapped(const char* part) const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.ProcessId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
    }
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
    // The variables it starts with, by name.
    QMap<QString, QString>& Environment() { return m_env; }
    SpawnedProcess& Process() { return m_process; }

    // Its output is kept for reading; standard error goes to the test's,
    // unless kept as well (Errors::Kept).
    void Start(const QStringList& arguments = {}, Errors errors = Errors::Forwarded)
    {
        NoteProgramStart(m_program.toStdString());
        QStringList environment;
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
            environment.append(it.key() + QLatin1Char('=') + it.value());
        EXPECT_TRUE(m_process.Start(m_program, arguments, environment, errors)) << m_program.toStdString();
    }
    // Runs the program to its end with both channels kept for reading;
    // false when it did not end in time.
    bool Run(const QStringList& arguments, int timeoutMs = 120000)
    {
        Start(arguments, Errors::Kept);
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
            if (!m_process.Running() || clock.elapsed() > timeoutMs)
                return false;
            m_process.WaitForFinished(50);
            QCoreApplication::processEvents();
        }
        return true;
    }
    void Signal(int signalNumber)
    {
        if (m_process.Running())
            ::kill(pid_t(m_process.ProcessId()), signalNumber);
    }
    // Sends the signal, and again every intervalMs until the program has
    // ended (timeout(1) signalling the program and then its process group,
    // an impatient user); false when it did not end.
    bool SignalUntilEnded(int signalNumber, int intervalMs = 2, int timeoutMs = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.Running()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            Signal(signalNumber);
            m_process.WaitForFinished(intervalMs);
        }
        return true;
    }
    bool WaitForExit(int timeoutMs = 120000) { return m_process.WaitForFinished(timeoutMs); }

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
        return m_process.Status() == SpawnedProcess::ExitStatus::Normal && m_process.ExitCode() == exitCode;
    }

private:
    QString m_program;
    QTemporaryDir m_root;
    QMap<QString, QString> m_env;
    // After m_root: ended (killed if need be) before its folder goes.
    SpawnedProcess m_process;
};

} // namespace suite::test
