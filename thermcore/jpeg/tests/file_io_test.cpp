// The codec's file layer, which the read path will share with the writer.
#include <gtest/gtest.h>

#include "file_io.h"
#include "passes_within.h"
#include "test_support.h"

#include <sys/stat.h>

namespace thermjpeg::test {
namespace {

TEST(FileLayer, WriteReadSeek)
{
    TempDir dir;
    const std::string name = dir.Path("layer.bin").string();
    EXPECT_EQ(JpegOpenFile(name.c_str(), FileAccess::ReadOnly), -1); // read-only needs an existing file
    EXPECT_EQ(JpegOpenFile("", FileAccess::ReadWrite), -1);
    EXPECT_EQ(JpegOpenFile(nullptr, FileAccess::ReadWrite), -1);

    int file = JpegOpenFile(name.c_str(), FileAccess::ReadWrite);
    ASSERT_GE(file, 0);
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    size_t count = 0;
    ASSERT_TRUE(JpegWriteFile(file, bytes, sizeof bytes, &count));
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(JpegSeekFile(file, 1, SeekOrigin::Start));
    uint8_t back[8] = {};
    ASSERT_TRUE(JpegReadFile(file, back, sizeof back, &count));
    EXPECT_EQ(count, 4u); // to the end of the file
    EXPECT_EQ(back[0], 2);
    ASSERT_TRUE(JpegSeekFile(file, -2, SeekOrigin::End));
    ASSERT_TRUE(JpegReadFile(file, back, 1, &count));
    EXPECT_EQ(back[0], 4);
    EXPECT_FALSE(JpegSeekFile(file, -100, SeekOrigin::Current));
    EXPECT_TRUE(JpegCloseFile(file));
    EXPECT_FALSE(JpegCloseFile(-1));

    // Read/write access truncates an existing file.
    file = JpegOpenFile(name.c_str(), FileAccess::ReadWrite);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(JpegCloseFile(file));
    EXPECT_TRUE(ReadFileBytes(name).empty());
}

// A pipe at the name is never waited on, for reading or writing (each open
// in a child process under a time limit); a folder or device is not read,
// while a device still takes a write (/dev/full is how a full disk is
// tried).
TEST(FileLayer, APipeIsRefusedAtOnceAndOnlyRegularFilesAreRead)
{
    TempDir dir;
    const std::string pipe = dir.Path("pipe.jpg").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.Path("folder.jpg").string();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case {
        std::string path;
        FileAccess access;
        bool opens;
    };
    const Case cases[] = {
        {pipe, FileAccess::ReadOnly, false},        {pipe, FileAccess::ReadWrite, false},
        {folder, FileAccess::ReadOnly, false},      {"/dev/zero", FileAccess::ReadOnly, false},
        {"/dev/null", FileAccess::ReadWrite, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.access == FileAccess::ReadOnly ? " read" : " write"));
        EXPECT_TRUE(suite::test::PassesWithin(10, [&] {
            const int file = JpegOpenFile(c.path.c_str(), c.access);
            return (file >= 0) == c.opens && (file < 0 || JpegCloseFile(file));
        }));
    }
}

} // namespace
} // namespace thermjpeg::test
