// Files read by name are opened only when they are regular files and read
// up to a cap: a pipe, a device or a folder is refused at once. Each case
// runs in a child process under an alarm, so that a read that blocked or
// never ended fails the test instead of hanging it.
#include "platform/compound_file.h"
#include "platform/regular_file.h"
#include "platform/storage.h"
#include "platform/system_error_text.h"

#include "hostile_paths.h"
#include "passes_within.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using suite::test::PassesWithin;

QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

std::vector<suite::test::HostilePath> HostilePaths(const QTemporaryDir& dir)
{
    auto paths = suite::test::MakeHostilePaths(dir.path(), QStringLiteral(".rpt"));
    EXPECT_FALSE(paths.empty());
    return paths;
}

TEST(RegularFile, APipeADeviceOrAFolderIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const suite::test::HostilePath& h : HostilePaths(dir)) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(PassesWithin(10, [&] {
            QByteArray bytes;
            OpenRefusal why = OpenRefusal::None;
            const QString copy = dir.filePath(QStringLiteral("copy-of-") + QFileInfo(h.path).fileName());
            return ReadRegularFile(h.path, 1 << 20, &bytes) == OpenRefusal::NotRegularFile && bytes.isEmpty() &&
                   OpenRegularFile(h.path, &why) == -1 && why == OpenRefusal::NotRegularFile &&
                   !RegularFile(h.path).isOpen() && RegularFile(h.path).refusal() == OpenRefusal::NotRegularFile &&
                   CheckReadable(h.path) == OpenRefusal::NotRegularFile &&
                   !IsRegularFileOrAbsent(h.path) && !CopyRegularFile(h.path, copy) && !QFile::exists(copy);
        }));
    }
    EXPECT_TRUE(OpenRefusalText(OpenRefusal::NotRegularFile, QStringLiteral("/dev/zero")).contains(QStringLiteral("不是普通文件")));
}

TEST(RegularFile, ARegularFileIsReadWholeUpToItsCap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray text(200 * 1024 + 7, 'x');
    const QString path = WriteBytes(dir, QStringLiteral("long.txt"), text);
    QByteArray bytes;
    EXPECT_EQ(ReadRegularFile(path, text.size(), &bytes), OpenRefusal::None);
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(ReadRegularFile(path, text.size() - 1, &bytes), OpenRefusal::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(ReadRegularFile(WriteBytes(dir, QStringLiteral("empty"), {}), 10, &bytes), OpenRefusal::None);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(ReadRegularFile(dir.filePath(QStringLiteral("gone")), 10, &bytes), OpenRefusal::NotFound);
    // A file whose size says nothing of what it holds (the kernel's own
    // files say 0) is read on to its end, as far as the cap.
    EXPECT_EQ(ReadRegularFile(QStringLiteral("/proc/self/status"), 1 << 20, &bytes), OpenRefusal::None);
    EXPECT_TRUE(bytes.contains("Pid:"));
    EXPECT_EQ(ReadRegularFile(QStringLiteral("/proc/self/status"), 16, &bytes), OpenRefusal::TooLarge);

    // Read in pieces: a head, the rest past a cap far above what is left,
    // then again from a place sought.
    RegularFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.refusal(), OpenRefusal::None);
    EXPECT_EQ(file.size(), text.size());
    const QByteArray head = file.read(7);
    EXPECT_EQ(head, text.left(7));
    EXPECT_EQ(head + file.read(qint64(1) << 40), text);
    EXPECT_TRUE(file.read(10).isEmpty());
    char tail[8];
    ASSERT_TRUE(file.seek(text.size() - 3));
    EXPECT_EQ(file.read(tail, sizeof tail), 3);
    EXPECT_EQ(RegularFile(dir.filePath(QStringLiteral("gone"))).refusal(), OpenRefusal::NotFound);
    EXPECT_EQ(RegularFile(dir.filePath(QStringLiteral("gone"))).read(10), QByteArray());
}

// The report reader: what is no regular file is refused by the file
// system's cause, and a file that is no compound file says it is damaged
// (for the report: not a report), never what the container library says.
TEST(RegularFile, CompoundFilesOpenOnlyFromRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const suite::test::HostilePath& h : HostilePaths(dir)) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(PassesWithin(20, [&] {
            QString error;
            OpenRefusal why = OpenRefusal::None;
            return openCompoundFile(h.path, &error, &why) == nullptr && why == OpenRefusal::NotRegularFile &&
                   error.contains(QStringLiteral("不是普通文件"));
        }));
    }
    const QString junk = WriteBytes(dir, QStringLiteral("junk.rpm"), QByteArray(4096, '\x5A'));
    QString error;
    OpenRefusal why = OpenRefusal::None;
    EXPECT_EQ(openCompoundFile(junk, &error, &why), nullptr);
    EXPECT_EQ(why, OpenRefusal::Damaged);
    EXPECT_EQ(openCompoundFile(dir.filePath(QStringLiteral("gone.rpt")), &error, &why), nullptr);
    EXPECT_EQ(why, OpenRefusal::NotFound);
}

// A small file system of its own, mounted for the test (root may; others
// skip).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A save on a full disk says so in the user's words, and that a safe save
// needs room for a second copy; the report on disk stays whole and no
// temporary file is left, and freeing less than a copy's room gives the
// same answer.
TEST(RegularFile, ASaveOnAFullDiskSaysThatASecondCopyNeedsRoom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallFileSystem fs(folder, "1m");
    if (!fs.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    const QString path = folder + QStringLiteral("/report.rpt");
    const QByteArray big(600 * 1024, '\x11');
    MemoryStorage first;
    ASSERT_TRUE(first.writeStream(QStringLiteral("Contents"), big));
    QString error;
    ASSERT_TRUE(saveCompoundFile(first, path, &error)) << error.toStdString();
    const QByteArray original = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Some more of the disk taken, then freed in part: less than a copy.
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(200 * 1024, 'f')), 200 * 1024);
    filler.close();
    MemoryStorage second;
    ASSERT_TRUE(second.writeStream(QStringLiteral("Contents"), QByteArray(600 * 1024, '\x22')));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            ASSERT_TRUE(filler.resize(50 * 1024));
        }
        error.clear();
        EXPECT_FALSE(saveCompoundFile(second, path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("磁盘空间不足"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("再放下一份"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("cannot"))) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("filler"), QStringLiteral("report.rpt")}));
    }
}

TEST(RegularFile, SystemCausesAreSaidInChinese)
{
    EXPECT_EQ(SystemErrorText(ENOSPC), QStringLiteral("磁盘空间不足"));
    EXPECT_TRUE(IsOutOfSpace(ENOSPC) && IsOutOfSpace(EDQUOT) && !IsOutOfSpace(EACCES));
    EXPECT_TRUE(SystemErrorText(EROFS).contains(QStringLiteral("只读")));
    EXPECT_TRUE(SystemErrorText(ENOTSUP).contains(QString::number(ENOTSUP)));
}

} // namespace
} // namespace platform
