// The folder watch tells of every change a grid of the folder must follow,
// the writes to a file included (a picture copied in slowly, one written
// over in place), and of nothing when files are only read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "heatshelf/folder_change_watch.h"
#include "shelf_test_support.h"

namespace heatshelf {
namespace {

using heatshelf_test::ensureApplication;

// Runs the event loop for ms, or until told of a change; whether it was.
bool toldWithin(const int& told, int ms) {
    QElapsedTimer t;
    t.start();
    while (told == 0 && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return told > 0;
}

bool writeBytes(const QString& path, const QByteArray& bytes, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

TEST(FolderChangeWatch, TellsOfEveryChangeOfItsFilesAndOfNoRead) {
    ensureApplication();
    struct Case {
        const char* what;
        std::function<bool(const QDir&)> change;
        bool told;
    };
    const Case cases[] = {
        {"a file made", [](const QDir& d) { return writeBytes(d.filePath("new.VNI"), "x", O_CREAT); }, true},
        // The name was there before (its first bytes told already): the rest
        // comes with no new name.
        {"the rest of a file being copied in",
         [](const QDir& d) { return writeBytes(d.filePath("old.VNI"), "rest", O_APPEND); }, true},
        {"a file written over in place",
         [](const QDir& d) { return writeBytes(d.filePath("old.VNI"), "new", O_TRUNC); }, true},
        {"a file removed", [](const QDir& d) { return QFile::remove(d.filePath("old.VNI")); }, true},
        {"a file renamed",
         [](const QDir& d) { return QFile::rename(d.filePath("old.VNI"), d.filePath("other.VNI")); }, true},
        {"a file's permissions changed",
         [](const QDir& d) {
             return ::chmod(QFile::encodeName(d.filePath("old.VNI")).constData(), 0600) == 0;
         },
         true},
        {"a file only read",
         [](const QDir& d) {
             QFile f(d.filePath("old.VNI"));
             return f.open(QIODevice::ReadOnly) && !f.readAll().isEmpty();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QDir d(folder.path());
        ASSERT_TRUE(writeBytes(d.filePath("old.VNI"), "first", O_CREAT));
        FolderChangeWatch watch;
        int told = 0;
        QObject::connect(&watch, &FolderChangeWatch::changed, [&told] { ++told; });
        ASSERT_TRUE(watch.SetFolder(folder.path()));
        EXPECT_EQ(watch.Folder(), folder.path());
        // Events from before the watch are no news.
        EXPECT_FALSE(toldWithin(told, 50));
        ASSERT_TRUE(c.change(d));
        EXPECT_EQ(toldWithin(told, c.told ? 5000 : 200), c.told);
    }
}

TEST(FolderChangeWatch, WatchesOnlyTheFolderSetLast) {
    ensureApplication();
    QTemporaryDir first;
    QTemporaryDir second;
    FolderChangeWatch watch;
    int told = 0;
    QObject::connect(&watch, &FolderChangeWatch::changed, [&told] { ++told; });
    ASSERT_TRUE(watch.SetFolder(first.path()));
    ASSERT_TRUE(watch.SetFolder(second.path()));
    ASSERT_TRUE(writeBytes(QDir(first.path()).filePath("a.VNI"), "x", O_CREAT));
    EXPECT_FALSE(toldWithin(told, 200)) << "the folder left is not watched";
    ASSERT_TRUE(writeBytes(QDir(second.path()).filePath("a.VNI"), "x", O_CREAT));
    EXPECT_TRUE(toldWithin(told, 5000));

    // No folder, or one that is not there: nothing watched.
    EXPECT_FALSE(watch.SetFolder(QString()));
    EXPECT_TRUE(watch.Folder().isEmpty());
    EXPECT_FALSE(watch.SetFolder(QDir(first.path()).filePath("missing")));
    EXPECT_FALSE(watch.SetFolder(QDir(first.path()).filePath("a.VNI"))) << "a file is no folder";
    EXPECT_TRUE(watch.Folder().isEmpty());
}

}  // namespace
}  // namespace heatshelf
