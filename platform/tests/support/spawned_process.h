// A program started by posix_spawn and driven while it runs: its output
// read as it comes, its input written, its end awaited with a timeout.
//
// QProcess is not used. Qt starts its child with vfork semantics: the child
// runs on the test process's memory until it executes the program, and the
// calls it makes meanwhile pass through ThreadSanitizer's interceptors on
// the test's main thread's state (one runtime then stops the test outright,
// another no longer sees that thread's locks). posix_spawn's child makes no
// intercepted call.
#pragma once

#include "spawn_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace suite::test {

class SpawnedProcess {
public:
    // Standard error read apart from the output, or the test's own.
    enum class Errors { Kept, Forwarded };
    enum class ExitStatus { Normal, Crashed };

    SpawnedProcess() = default;
    ~SpawnedProcess()
    {
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            WaitForFinished(10000);
        }
        for (int& fd : m_fds)
            Close(fd);
        Close(m_pidfd);
    }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // Starts program (a path, or a name looked up in PATH) with arguments
    // and exactly the environment given ("NAME=value" entries); false when
    // it could not be started, or the last one started still runs. What the
    // last one said and how it ended go.
    bool Start(const QString& program, const QStringList& arguments, const QStringList& environment, Errors errors)
    {
        if (Running())
            return false;
        for (int& fd : m_fds)
            Close(fd);
        m_pid = -1;
        m_out.clear();
        m_err.clear();
        m_ended = false;
        m_status = ExitStatus::Crashed;
        m_exitCode = -1;
        std::vector<std::string> words{program.toStdString()};
        for (const QString& argument : arguments)
            words.push_back(argument.toStdString());
        std::vector<std::string> envWords;
        for (const QString& entry : environment)
            envWords.push_back(entry.toLocal8Bit().toStdString());
        std::vector<char*> argv = SpawnPointers(words);
        std::vector<char*> envp = SpawnPointers(envWords);

        // Ours and theirs: [0] its input, [1] its output, [2] its errors.
        int theirs[3] = {-1, -1, -1};
        const int pipes = errors == Errors::Kept ? 3 : 2;
        for (int i = 0; i < pipes; ++i) {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                for (int j = 0; j < i; ++j) {
                    Close(m_fds[j]);
                    Close(theirs[j]);
                }
                return false;
            }
            m_fds[i] = i == 0 ? fds[1] : fds[0];
            theirs[i] = i == 0 ? fds[0] : fds[1];
            ::fcntl(m_fds[i], F_SETFL, O_NONBLOCK);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 clears close-on-exec on the copies.
        for (int i = 0; i < pipes; ++i)
            posix_spawn_file_actions_adddup2(&actions, theirs[i], i);
        const ShellSpawnAttributes attributes;
        pid_t pid = -1;
        const int spawned = program.contains(QLatin1Char('/'))
                                ? ::posix_spawn(&pid, argv[0], &actions, attributes.Get(), argv.data(), envp.data())
                                : ::posix_spawnp(&pid, argv[0], &actions, attributes.Get(), argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : theirs)
            Close(fd);
        if (spawned != 0) {
            for (int& fd : m_fds)
                Close(fd);
            return false;
        }
        m_pid = pid;
        // Its end wakes a poll on this descriptor, as its output does.
        m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        return true;
    }

    qint64 ProcessId() const { return m_pid; }
    bool Running() const { return m_pid > 0 && !m_ended; }

    // Waits until the program has ended, reading its output meanwhile;
    // false when it still runs after timeoutMs (or was never started).
    bool WaitForFinished(int timeoutMs)
    {
        if (m_pid <= 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            Reap();
            if (m_ended) {
                Drain(0);
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            Drain(int(left.count()));
        }
    }

    // Everything it has written since the last call.
    QByteArray ReadAllOutput()
    {
        Drain(0);
        return std::exchange(m_out, {});
    }
    QByteArray ReadAllErrors()
    {
        Drain(0);
        return std::exchange(m_err, {});
    }
    // A whole line of output has come and is not yet read.
    bool CanReadLine()
    {
        Drain(0);
        return m_out.contains('\n');
    }
    // Writes bytes to its input whole; false when it no longer reads it.
    bool Write(const QByteArray& bytes)
    {
        // A program that ends without reading it must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        qsizetype written = 0;
        while (written < bytes.size() && m_fds[0] >= 0) {
            const ssize_t put = ::write(m_fds[0], bytes.constData() + written, std::size_t(bytes.size() - written));
            if (put > 0) {
                written += put;
            } else if (put < 0 && errno == EAGAIN) {
                pollfd out{m_fds[0], POLLOUT, 0};
                ::poll(&out, 1, 100);
                Drain(0);
            } else if (!(put < 0 && errno == EINTR)) {
                return false;
            }
        }
        return written == bytes.size();
    }

    void Kill()
    {
        if (Running())
            ::kill(m_pid, SIGKILL);
    }
    ExitStatus Status() const { return m_status; }
    // Its exit code once ended normally; -1 otherwise.
    int ExitCode() const { return m_exitCode; }

private:
    static void Close(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void Reap()
    {
        if (m_pid <= 0 || m_ended)
            return;
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended != m_pid)
            return;
        m_ended = true;
        Close(m_pidfd);
        if (WIFEXITED(status)) {
            m_status = ExitStatus::Normal;
            m_exitCode = WEXITSTATUS(status);
        }
    }

    // Reads what its output and errors hold, waiting up to timeoutMs for
    // the first of them, or its end, to come.
    void Drain(int timeoutMs)
    {
        for (;;) {
            pollfd fds[3] = {{m_fds[1], POLLIN, 0}, {m_fds[2], POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            // Without a descriptor for its end (a kernel without pidfd_open)
            // the wait is cut into slices and its end looked for between.
            const int wait = m_pidfd < 0 && !m_ended && timeoutMs > 10 ? 10 : timeoutMs;
            if (::poll(fds, 3, wait) <= 0)
                return;
            bool read = false;
            QByteArray* sinks[2] = {&m_out, &m_err};
            for (int i = 0; i < 2; ++i) {
                if (fds[i].revents == 0)
                    continue;
                char buffer[65536];
                const ssize_t got = ::read(m_fds[i + 1], buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, qsizetype(got));
                    read = true;
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    Close(m_fds[i + 1]); // it has closed its end
                }
            }
            if (fds[2].revents != 0)
                Reap();
            if (!read)
                return;
            timeoutMs = 0; // what came: the rest that is there already
        }
    }

    pid_t m_pid = -1;
    int m_pidfd = -1;
    // Ours: [0] its input, [1] its output, [2] its errors.
    int m_fds[3] = {-1, -1, -1};
    QByteArray m_out;
    QByteArray m_err;
    bool m_ended = false;
    ExitStatus m_status = ExitStatus::Crashed;
    int m_exitCode = -1;
};

} // namespace suite::test
