#include "loader_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

namespace usbloader {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Puts an environment variable back as it was when the test began, so that
// the tests after it find their temporary folder.
class RestoreEnv {
public:
    explicit RestoreEnv(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~RestoreEnv()
    {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    RestoreEnv(const RestoreEnv&) = delete;
    RestoreEnv& operator=(const RestoreEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(LoaderLock, LivesInTheRuntimeFolderElsePerUserInTheTemporaryFolder) {
    const RestoreEnv runtime("XDG_RUNTIME_DIR"), temporary("TMPDIR");
    TempDir dir;
    std::filesystem::create_directory(dir / "tmp");
    const std::string perUser = "kestrelworksA-usbloader-" + std::to_string(::geteuid()) + ".lock";
    struct Case {
        std::string runtime;
        std::filesystem::path temporary;
        std::filesystem::path lock;
    };
    const std::vector<Case> cases{
        {dir.path().string(), dir / "tmp", dir / "kestrelworksA-usbloader.lock"},
        {"", dir / "tmp", dir / "tmp" / perUser},
        {"relative/run", dir / "tmp", dir / "tmp" / perUser},
        {"", dir / "gone", std::filesystem::path("/tmp") / perUser},
    };
    testing::ScopedEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_RUNTIME_DIR=" + c.runtime + " TMPDIR=" + c.temporary.string());
        env.set("XDG_RUNTIME_DIR", c.runtime);
        env.set("TMPDIR", c.temporary.string());
        EXPECT_EQ(defaultLockPath(), c.lock);
    }
}

// The holder removes the lock file as it lets go; a loader that was waiting
// on that file takes the lock of the file the path names then, so that the
// lock still has one holder at a time.
TEST(LoaderLock, TheFileGoesWithTheLastHolderAndAWaiterStartsOverOnANewOne) {
    TempDir dir;
    const auto path = dir / "loader.lock";
    auto first = LoaderLock::acquire(path, 0ms);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));

    std::unique_ptr<LoaderLock> second;
    std::thread waiter([&] { second = LoaderLock::acquire(path, 10s); });
    std::this_thread::sleep_for(100ms);  // the waiter has opened the file by now
    first.reset();
    waiter.join();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(LoaderLock::acquire(path, 0ms), nullptr) << "two holders of one lock";

    second.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Takes the default lock in a child process running as `uid`; its exit code
// is 0 when the lock was taken.
int lockAsUser(uid_t uid) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(LoaderLock::acquire(defaultLockPath(), 0ms) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a runtime folder, two users share the temporary folder: each gets a
// lock there, and a file somebody else left under one's own name is refused.
TEST(LoaderLock, EveryUserHasALockInASharedTemporaryFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
    const RestoreEnv runtime("XDG_RUNTIME_DIR"), temporary("TMPDIR");
    // In /tmp, not below the build folder: the other users must reach it
    // whatever folder the tree was checked out in.
    char name[] = "/tmp/loader-lock-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::filesystem::path shared = name;
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{shared};
    ::chmod(shared.c_str(), 01777);
    testing::ScopedEnv env;
    env.set("TMPDIR", shared.string());
    env.set("XDG_RUNTIME_DIR", "");

    EXPECT_EQ(lockAsUser(61001), 0);
    EXPECT_EQ(lockAsUser(61002), 0);

    // A lock file of the first user's, planted under the second's name.
    const auto planted = shared / "kestrelworksA-usbloader-61003.lock";
    testing::writeFile(planted, "");
    ::chmod(planted.c_str(), 0666);
    ASSERT_EQ(::chown(planted.c_str(), 61001, 61001), 0);
    EXPECT_EQ(lockAsUser(61003), 1);
}

}  // namespace
}  // namespace usbloader
