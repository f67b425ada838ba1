// A command-line tool's stand-in runtime folder: made only when the session
// gives none, private to the user, removed with its contents at the end.
#include "platform/private_runtime_folder.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>

using suite::test::ScopedEnv;

TEST(PrivateRuntimeFolder, MadeInTmpdirWhenTheSessionGivesNoneAndRemovedWithItsContents)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // TMPDIR is set to a fresh temporary directory. The made folder must then sit directly inside
    // it, and the directory must be empty once the folder is gone.
    const ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString());
    // XDG_RUNTIME_DIR unset and XDG_RUNTIME_DIR empty are both treated as the session giving no
    // folder.
    for (const std::optional<std::string>& given : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(given ? "empty" : "unset");
        const ScopedEnv runtime("XDG_RUNTIME_DIR", given);
        std::string made;
        {
            const platform::PrivateRuntimeFolder folder("tool");
            made = folder.path();
            ASSERT_FALSE(made.empty());
            EXPECT_EQ(std::filesystem::path(made).parent_path(), std::filesystem::path(tmp.path().toStdString()));
            // rfind with position 0 returns 0 only when the name starts with "tool-runtime-".
            EXPECT_EQ(std::filesystem::path(made).filename().string().rfind("tool-runtime-", 0), 0u);
            ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
            EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), made);
            struct stat info {};
            ASSERT_EQ(::stat(made.c_str(), &info), 0);
            // Masking with 0777 keeps only the permission bits, and 0700 means only the owner may
            // read, write or enter the folder.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            // What the tool's libraries put there goes with it.
            std::filesystem::create_directory(made + "/sub");
            std::ofstream(made + "/sub/socket") << "x";
        }
        // Once the folder object is destroyed, the folder is gone along with its sub folder and
        // the file in it.
        EXPECT_FALSE(std::filesystem::exists(made));
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path().toStdString()));
    }
}

TEST(PrivateRuntimeFolder, TheSessionsFolderIsKept)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::string("/run/user/4242"));
    {
        const platform::PrivateRuntimeFolder folder("tool");
        // A session that gives a folder makes path() empty, and XDG_RUNTIME_DIR keeps its value
        // while the object lives and after it is destroyed.
        EXPECT_TRUE(folder.path().empty());
        EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/4242");
    }
    EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/4242");
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path().toStdString()));
}

TEST(PrivateRuntimeFolder, AMissingTmpdirFallsBackToTmp)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // "gone" is never created, so TMPDIR names a missing directory and the folder has to be made
    // in /tmp.
    const std::string missing = tmp.path().toStdString() + "/gone";
    const ScopedEnv tmpdir("TMPDIR", missing);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    std::string made;
    {
        const platform::PrivateRuntimeFolder folder("tool");
        made = folder.path();
        ASSERT_FALSE(made.empty()) << "no folder where TMPDIR is missing";
        EXPECT_EQ(std::filesystem::path(made).parent_path(), std::filesystem::path("/tmp"));
        ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), made);
    }
    // The folder made in /tmp is removed as well.
    EXPECT_FALSE(std::filesystem::exists(made));
}
