// The per-run folders of the programs and tools: one that a run killed
// before its end left (its lock free) goes with the next start of its
// kind; one whose owner still runs stays, whatever starts meanwhile, and
// goes with its run's end; and nothing that is not certainly such a folder
// is touched.
#include "platform/private_runtime_folder.h"
#include "platform/run_folder.h"
#include "platform/settings.h"

#include "spawned_process.h"
#include "test_path.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// Named: the tests are built as one unit with others that have helpers of
// these names.
namespace run_folder_test {

using suite::test::SpawnedProcess;

using suite::test::ScopedEnv;

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void WriteFile(const std::string& path, const char* text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The entries of folder that are run folders of prefix.
QStringList RunFoldersIn(const QString& folder, const std::string& prefix)
{
    QStringList found;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (platform::IsRunFolderName(name.toStdString(), prefix))
            found.append(QDir(folder).filePath(name));
    }
    return found;
}

// One kind of per-run folder: how a run of it is made in a child process
// (the arguments of the child program), the folder's prefix, and the next
// start of that kind, made in this process with TMPDIR at tmp.
struct Kind {
    const char* what;
    std::function<QStringList(const QString& root)> childArguments;
    std::string prefix;
    std::function<void(const QString& root)> nextStart;
};

// A pipe where the settings file of "Pagewright" would be in root/config:
// settings there go on in a private folder of the run.
QString RefusedConfig(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    QDir().mkpath(config + QStringLiteral("/kestrelworksA"));
    ::mkfifo(QFile::encodeName(config + QStringLiteral("/kestrelworksA/Pagewright.conf")).constData(), 0600);
    return config;
}

std::vector<Kind> Kinds()
{
    return {
        {"a program's scratch folder",
         [](const QString&) {
             return QStringList{QStringLiteral("folder"), QStringLiteral("pagewright")};
         },
         "pagewright", [](const QString&) { platform::SweepDeadRunFolders(QStringLiteral("pagewright")); }},
        {"the settings' folder of a run without its file",
         [](const QString& root) {
             return QStringList{QStringLiteral("settings"), RefusedConfig(root)};
         },
         "Pagewright-settings",
         [](const QString& root) {
             const QString config = root + QStringLiteral("/fresh-config");
             QDir().mkpath(config);
             const platform::Settings settings(QStringLiteral("Pagewright"), config);
         }},
        {"a tool's runtime folder",
         [](const QString&) {
             return QStringList{QStringLiteral("runtime"), QStringLiteral("rptdump")};
         },
         "rptdump-runtime",
         [](const QString&) {
             const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
             const platform::PrivateRuntimeFolder folder("rptdump");
             EXPECT_FALSE(folder.path().empty());
         }},
    };
}

// A run of kind in a child process with TMPDIR at tmp, up and working.
bool StartRun(SpawnedProcess& child, const Kind& kind, const QString& root, const QString& tmp)
{
    QStringList environment{QStringLiteral("TMPDIR=") + tmp, QStringLiteral("HOME=") + root};
    if (!child.Start(suite::test::qTestPath(PLATFORM_RUN_FOLDER_CHILD), kind.childArguments(root), environment,
                     SpawnedProcess::Errors::Forwarded))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!child.CanReadLine()) {
        if (!child.Running() || std::chrono::steady_clock::now() > deadline)
            return false;
        child.WaitForFinished(20);
    }
    return child.ReadAllOutput() == "ready\n";
}

TEST(RunFolder, AKilledRunsFolderGoesWithTheNextStartAndALiveOnesStays)
{
    for (const Kind& kind : Kinds()) {
        for (const bool killed : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind.what << (killed ? ", owner killed" : ", owner alive"));
            QTemporaryDir root;
            ASSERT_TRUE(root.isValid());
            const QString tmp = root.filePath(QStringLiteral("tmp"));
            ASSERT_TRUE(QDir().mkpath(tmp));
            SpawnedProcess child;
            ASSERT_TRUE(StartRun(child, kind, root.path(), tmp));
            const QStringList made = RunFoldersIn(tmp, kind.prefix);
            ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
            if (killed) {
                child.Kill();
                ASSERT_TRUE(child.WaitForFinished(10000));
                ASSERT_EQ(child.Status(), SpawnedProcess::ExitStatus::Crashed);
                ASSERT_TRUE(Exists(Bytes(made.front()))) << "a kill leaves the folder";
            }
            {
                const ScopedEnv tmpdir("TMPDIR", Bytes(tmp));
                kind.nextStart(root.path());
            }
            if (killed) {
                EXPECT_FALSE(Exists(Bytes(made.front())));
            } else {
                EXPECT_TRUE(
                    Exists(Bytes(made.front() + QStringLiteral("/") + QLatin1String(platform::RunFolder::kLockName))));
                EXPECT_TRUE(child.Running());
            }
            // Nothing of the next start stays either.
            EXPECT_EQ(RunFoldersIn(tmp, kind.prefix).join(u' ').toStdString(),
                      killed ? std::string() : made.join(u' ').toStdString());
            if (!killed) {
                // The live run ends as usual and takes its folder along.
                ASSERT_TRUE(child.Write("end\n"));
                ASSERT_TRUE(child.WaitForFinished(10000));
                EXPECT_EQ(child.ExitCode(), 0);
                EXPECT_EQ(RunFoldersIn(tmp, kind.prefix).join(u' ').toStdString(), std::string());
            }
        }
    }
}

// A folder in the form of a dead run's: a free lock file and work in it.
void MakeLookalike(const std::string& path)
{
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    WriteFile(path + "/" + platform::RunFolder::kLockName, "");
    WriteFile(path + "/work.rp1", "someone's work");
}

TEST(RunFolder, NothingButADeadRunsOwnFolderIsTouched)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const std::string tmp = Bytes(root.filePath(QStringLiteral("tmp")));
        const std::string elsewhere = Bytes(root.filePath(QStringLiteral("elsewhere")));
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        MakeLookalike(elsewhere);
        const std::string p = tmp + "/" + kind.prefix;
        const std::string h = tmp + "/." + kind.prefix;
        struct Fixture {
            const char* what;
            std::string path;
            std::function<void()> make;
            bool swept;
        };
        const bool root_user = ::geteuid() == 0;
        const std::vector<Fixture> fixtures{
            {"a dead run's folder", p + "-a1B2c3", [&] { MakeLookalike(p + "-a1B2c3"); }, true},
            {"five letters", p + "-abc12", [&] { MakeLookalike(p + "-abc12"); }, false},
            {"seven letters", p + "-abcd123", [&] { MakeLookalike(p + "-abcd123"); }, false},
            {"another program's name", tmp + "/other-abc123", [&] { MakeLookalike(tmp + "/other-abc123"); }, false},
            {"a longer name of the prefix", p + "x-abc123", [&] { MakeLookalike(p + "x-abc123"); }, false},
            {"a file", p + "-File12", [&] { WriteFile(p + "-File12", "a user's file"); }, false},
            {"a link to a folder elsewhere", p + "-Link12",
             [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), (p + "-Link12").c_str()), 0); }, false},
            {"a folder without the lock file", p + "-NoLck1",
             [&] {
                 ASSERT_EQ(::mkdir((p + "-NoLck1").c_str(), 0700), 0);
                 WriteFile(p + "-NoLck1/work.rp1", "an earlier version's work");
             },
             false},
            {"a lock file that is a link", p + "-LnLck1",
             [&] {
                 ASSERT_EQ(::mkdir((p + "-LnLck1").c_str(), 0700), 0);
                 WriteFile(p + "-LnLck1/work.rp1", "work");
                 ASSERT_EQ(::symlink((elsewhere + "/work.rp1").c_str(),
                                     (p + "-LnLck1/" + platform::RunFolder::kLockName).c_str()),
                           0);
             },
             false},
            {"a lock that is a folder", p + "-DrLck1",
             [&] {
                 ASSERT_EQ(::mkdir((p + "-DrLck1").c_str(), 0700), 0);
                 ASSERT_EQ(::mkdir((p + "-DrLck1/" + platform::RunFolder::kLockName).c_str(), 0700), 0);
             },
             false},
            // Folders being made carry a hidden name until their lock is held.
            {"a dead run's folder still under its hidden name, a minute old", h + "-Hid1e1",
             [&] {
                 MakeLookalike(h + "-Hid1e1");
                 const struct timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
                 ASSERT_EQ(::utimes((h + "-Hid1e1").c_str(), old), 0);
             },
             true},
            // Its lock not yet taken by the run making it.
            {"a hidden folder with its lock free, being made now", h + "-Mak1e1", [&] { MakeLookalike(h + "-Mak1e1"); },
             false},
            {"a hidden folder without its lock, empty, a minute old", h + "-Old1e1",
             [&] {
                 ASSERT_EQ(::mkdir((h + "-Old1e1").c_str(), 0700), 0);
                 const struct timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
                 ASSERT_EQ(::utimes((h + "-Old1e1").c_str(), old), 0);
             },
             true},
            {"a hidden folder without its lock, empty, being made now", h + "-New1e1",
             [&] { ASSERT_EQ(::mkdir((h + "-New1e1").c_str(), 0700), 0); }, false},
            {"a hidden folder without its lock, not empty, old", h + "-Ful1e1",
             [&] {
                 ASSERT_EQ(::mkdir((h + "-Ful1e1").c_str(), 0700), 0);
                 WriteFile(h + "-Ful1e1/notes.txt", "a user's file");
                 const struct timeval old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
                 ASSERT_EQ(::utimes((h + "-Ful1e1").c_str(), old), 0);
             },
             false},
            // Only root can make a folder of another user's.
            {"another user's folder", p + "-Other1",
             [&] {
                 MakeLookalike(p + "-Other1");
                 if (root_user) {
                     ASSERT_EQ(::chown((p + "-Other1").c_str(), 65534, 65534), 0);
                     ASSERT_EQ(::chown((p + "-Other1/" + platform::RunFolder::kLockName).c_str(), 65534, 65534), 0);
                 }
             },
             !root_user},
        };
        for (const Fixture& f : fixtures)
            f.make();
        {
            const ScopedEnv tmpdir("TMPDIR", tmp);
            kind.nextStart(root.path());
        }
        for (const Fixture& f : fixtures)
            EXPECT_EQ(Exists(f.path), !f.swept) << f.what;
        // What the link led to is whole.
        EXPECT_TRUE(Exists(elsewhere + "/" + platform::RunFolder::kLockName));
        EXPECT_TRUE(Exists(elsewhere + "/work.rp1"));
    }
}

// A lock held by another process keeps a folder whatever its owner's state:
// a run's child (a program it started that inherited the lock) or a sweep
// of another start at the same moment.
TEST(RunFolder, AFolderWhoseLockIsHeldElsewhereStays)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string tmp = Bytes(root.path());
    const std::string folder = tmp + "/pagewright-Held12";
    MakeLookalike(folder);
    const int lock = ::open((folder + "/" + platform::RunFolder::kLockName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(platform::SweepDeadRunFolders(tmp, "pagewright"), 0);
    EXPECT_TRUE(Exists(folder + "/work.rp1"));
    ::close(lock);
    EXPECT_EQ(platform::SweepDeadRunFolders(tmp, "pagewright"), 1);
    EXPECT_FALSE(Exists(folder));
}

// Runs starting while others sweep: no run loses its folder to a sweep,
// and every folder goes with its run.
TEST(RunFolder, RunsStartingWhileOthersSweepKeepTheirFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string tmp = Bytes(root.path());
    std::atomic<bool> done{false};
    std::thread sweeper([&] {
        while (!done.load())
            platform::SweepDeadRunFolders(tmp, "pagewright");
    });
    for (int run = 0; run < 300; ++run) {
        const platform::RunFolder folder(tmp, "pagewright");
        ASSERT_TRUE(folder.isValid());
        WriteFile(folder.pathBytes() + "/work.rp1", "work");
        ASSERT_TRUE(Exists(folder.pathBytes() + "/work.rp1")) << "run " << run;
    }
    done = true;
    sweeper.join();
    EXPECT_TRUE(QDir(root.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

} // namespace run_folder_test
