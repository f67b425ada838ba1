/*
 * Test helpers built on plain POSIX calls: scratch folders removed at scope end, whole-file reads
 * and writes, environment changes undone in reverse, and programs started with fork and execve.
 * spawnProgram returns a Child holding the pid and, when asked, the read end of a pipe on the
 * program's standard output. readLine, stillRunningAfter and waitUntilWaitingForSignals only look
 * at a running Child. waitForExit reaps it and closes the pipe, then sets both fields to -1 so the
 * destructor has nothing left to kill or close.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// The current process environment, copied below as the base of each child's environment.
extern char** environ;

namespace usbloader::testing {
TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "usbloader-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when removal fails; leftovers are
    // then simply left behind.
    std::filesystem::remove_all(path_, error);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also leaves the stream failed, so this one check covers both
    // open and write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int runShell(const std::string& command) {
    const int status = std::system(command.c_str());
    // std::system gives -1 when no shell could be started, and a command ended by a signal also
    // maps to -1.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedEnv::~ScopedEnv() {
    // Latest first: a variable set twice gets its first value back.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void ScopedEnv::set(const char* name, const std::string& value) {
    const char* old = ::getenv(name);
    // Every call saves the current value, even for a name set before; restoring in reverse then
    // ends on the oldest value.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

Child spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, bool captureOutput,
                   const std::filesystem::path& errorFile) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        // The name keeps its '=', so "HOME=" is replaced by "HOME=/x" but "HOMEDIR=..." is not
        // matched by it.
        const std::string name = item.substr(0, item.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : env) replaced = replaced || extra.rfind(name, 0) == 0;
        if (!replaced) envp.push_back(item);
    }
    // Extra entries go after the inherited ones that were kept.
    envp.insert(envp.end(), env.begin(), env.end());

    std::vector<char*> argvPointers;
    // The pointers are taken before fork; argv and envp live in this frame, so they stay valid
    // until execve.
    for (auto& arg : argv) argvPointers.push_back(arg.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (auto& item : envp) envPointers.push_back(item.data());
    envPointers.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    Child child;
    child.pid = ::fork();
    if (child.pid < 0) throw std::runtime_error("fork failed");
    if (child.pid == 0) {
        if (captureOutput) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        if (!errorFile.empty()) {
            const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // If the file cannot be opened, standard error stays inherited from the test.
            if (fd >= 0) ::dup2(fd, STDERR_FILENO);
        }
        // The test runner may have blocked signals; the program starts with none blocked.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    // The parent closes the write end so that readLine sees end of output once the child side has
    // closed it.
    if (captureOutput) {
        ::close(pipeFds[1]);
        child.output = pipeFds[0];
    }
    return child;
}

Child::~Child() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (output >= 0) ::close(output);
}

std::optional<int> waitForExit(Child& child, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
            // -1 marks the timeout; the killed child would not count as exited anyway.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is fully released here; the destructor later neither kills nor closes anything.
    if (child.output >= 0) ::close(child.output);
    child.output = -1;
    child.pid = -1;
    if (status == -1 || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

bool stillRunningAfter(const Child& child, std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    siginfo_t info{};
    // WNOWAIT leaves an ended child for waitForExit.
    return ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

namespace {

// Whether the main thread of `pid` sits in sigtimedwait. Its signal masks are
// no sign of readiness: between fork and exec the child is still a copy of the
// test program, and under ThreadSanitizer that copy blocks every signal (in the
// thread its runtime starts after fork, and for a moment in the main thread),
// while the program then run starts with none blocked.
bool waitsInSigtimedwait(pid_t pid) {
    std::string syscall;
    // The file begins with the number of the system call the thread is blocked in; a process that
    // is gone cannot be read and yields false.
    return std::ifstream("/proc/" + std::to_string(pid) + "/syscall") >> syscall &&
           syscall == std::to_string(SYS_rt_sigtimedwait);
}

}  // namespace

bool waitUntilWaitingForSignals(const Child& child, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitsInSigtimedwait(child.pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::optional<std::string> readLine(Child& child, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{child.output, POLLIN, 0};
        // A poll timeout or error just loops back, where the deadline check returns nothing.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char c = 0;
        // One byte at a time: the trace is short, and no byte is read past the line.
        if (::read(child.output, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
}

}  // namespace usbloader::testing
