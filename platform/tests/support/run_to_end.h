// Runs a program to its end for a test whose process has threads of its own
// (or starts them after): a tool the test needs (update-mime-database, a
// checker script), not the program under test.
//
// QProcess is not used here. Qt starts its child with vfork semantics: the
// child runs on the test process's own memory until it executes the
// program, and the calls it makes meanwhile pass through ThreadSanitizer's
// interceptors on the test's main thread's own state. ThreadSanitizer then
// no longer sees that thread's locks, and every hand-over through a mutex
// after it shows as a race that is not there. posix_spawn's child makes no
// intercepted call.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace suite::test {

// Runs program (looked up in PATH) with arguments and the test's
// environment, standard output kept in out when out is given, standard
// error the test's own. The exit code; -1 when the program could not be
// started, was ended by a signal or was still running after timeoutMs (it
// is killed then).
inline int RunToEnd(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
                    int timeoutMs = 60000)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output into the pipe (dup2 clears close-on-exec).
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // the program has closed its output
        if (out != nullptr)
            out->append(buffer, qsizetype(got));
    }
    ::close(pipeFds[0]);
    // The program may go on after closing its output: waited for until the
    // same deadline.
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
        } else if (ended == 0) {
            ::usleep(10000);
        }
    }
    if (timedOut || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace suite::test
