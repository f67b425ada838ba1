// Runs a program to its end for a test whose process has threads of its own
// (or starts them after): a tool the test needs (update-mime-database, a
// checker script, the dump tool), or a program whose outcome the test reads.
//
// QProcess is not used here. Qt starts its child with vfork semantics: the
// child runs on the test process's own memory until it executes the
// program, and the calls it makes meanwhile pass through ThreadSanitizer's
// interceptors on the test's main thread's own state. ThreadSanitizer then
// no longer sees that thread's locks, and every hand-over through a mutex
// after it shows as a race that is not there. posix_spawn's child makes no
// intercepted call.
#pragma once

#include "program_starts.h"
#include "spawn_support.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstring>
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

// How RunProgram runs a program: what it is given and what is kept of it.
struct RunOptions {
    // Variables set and removed over the test's own environment.
    QHash<QString, QString> setEnvironment;
    QStringList unsetEnvironment;
    // The folder it starts in; empty: the test's.
    QString workingDirectory;
    // Its standard input (closed at once when empty).
    QByteArray input;
    // Standard error kept apart (in RunResult::err), into standard output,
    // or the test's own.
    enum class Errors { Kept, Merged, Forwarded } errors = Errors::Kept;
    int timeoutMs = 120000;
};

struct RunResult {
    // The exit code; -1 when the program could not be started, was ended by
    // a signal or was still running after the timeout (it is killed then).
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

namespace run_detail {

inline std::vector<std::string> Environment(const RunOptions& options)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        const QString name = QString::fromLocal8Bit(*entry, equals != nullptr ? equals - *entry : -1);
        if (!options.setEnvironment.contains(name) && !options.unsetEnvironment.contains(name))
            env.emplace_back(*entry);
    }
    for (auto it = options.setEnvironment.cbegin(); it != options.setEnvironment.cend(); ++it)
        env.push_back((it.key() + QLatin1Char('=') + it.value()).toStdString());
    return env;
}

} // namespace run_detail

// Runs program (looked up in PATH) with arguments to its end, as options
// say, feeding its input and collecting its output as it comes.
inline RunResult RunProgram(const QString& program, const QStringList& arguments, const RunOptions& options = {})
{
    RunResult result;
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv = SpawnPointers(words);
    std::vector<std::string> envWords = run_detail::Environment(options);
    std::vector<char*> envp = SpawnPointers(envWords);
    const std::string folder = options.workingDirectory.toStdString();

    // Our ends: [0] its input, [1] its output, [2] its errors.
    int ours[3] = {-1, -1, -1};
    int theirs[3] = {-1, -1, -1};
    const bool ownErrors = options.errors == RunOptions::Errors::Kept;
    for (int i = 0; i < (ownErrors ? 3 : 2); ++i) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            for (int j = 0; j < i; ++j) {
                ::close(ours[j]);
                ::close(theirs[j]);
            }
            return result;
        }
        ours[i] = i == 0 ? fds[1] : fds[0];
        theirs[i] = i == 0 ? fds[0] : fds[1];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies.
    posix_spawn_file_actions_adddup2(&actions, theirs[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs[1], STDOUT_FILENO);
    if (ownErrors)
        posix_spawn_file_actions_adddup2(&actions, theirs[2], STDERR_FILENO);
    else if (options.errors == RunOptions::Errors::Merged)
        posix_spawn_file_actions_adddup2(&actions, theirs[1], STDERR_FILENO);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const ShellSpawnAttributes attributes;
    pid_t pid = -1;
    NoteProgramStart(words.front());
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, attributes.Get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : theirs)
        if (fd >= 0)
            ::close(fd);
    if (spawned != 0) {
        for (int fd : ours)
            if (fd >= 0)
                ::close(fd);
        return result;
    }
    // The input goes in as the pipe takes it, between reads of the output
    // (a program that answers before reading all of it would otherwise hold
    // both ends); a program that ends without reading it all must not end
    // the test by SIGPIPE.
    ::fcntl(ours[0], F_SETFL, O_NONBLOCK);
    if (!options.input.isEmpty())
        ::signal(SIGPIPE, SIG_IGN);
    qsizetype written = 0;
    if (options.input.isEmpty()) {
        ::close(ours[0]);
        ours[0] = -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    bool timedOut = false;
    QByteArray* sinks[3] = {nullptr, &result.out, &result.err};
    while (ours[0] >= 0 || ours[1] >= 0 || ours[2] >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[3];
        for (int i = 0; i < 3; ++i)
            fds[i] = pollfd{ours[i], short(i == 0 ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(fds, 3, int(left.count()));
        if (ready <= 0)
            continue;  // interrupted, or the deadline: looked at above
        if (fds[0].revents != 0) {
            const ssize_t put = ::write(ours[0], options.input.constData() + written,
                                        std::size_t(options.input.size() - written));
            if (put > 0)
                written += put;
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
                ::close(ours[0]);
                ours[0] = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if (fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t got = ::read(ours[i], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ::close(ours[i]);  // the program has closed it
                ours[i] = -1;
            } else {
                sinks[i]->append(buffer, qsizetype(got));
            }
        }
    }
    for (int fd : ours)
        if (fd >= 0)
            ::close(fd);
    // The program may go on after closing its output: waited for until the
    // same deadline. One still running at the deadline is killed first.
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return result;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
        } else if (ended == 0) {
            ::usleep(10000);
        }
    }
    if (!timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Runs program with arguments and the test's environment, standard output
// kept in out when out is given, standard error the test's own. The exit
// code, as RunResult's.
inline int RunToEnd(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
                    int timeoutMs = 60000)
{
    RunOptions options;
    options.errors = RunOptions::Errors::Forwarded;
    options.timeoutMs = timeoutMs;
    RunResult result = RunProgram(program, arguments, options);
    if (out != nullptr)
        *out = std::move(result.out);
    return result.exitCode;
}

}  // namespace suite::test
