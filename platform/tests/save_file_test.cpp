// Every way the programs write a file at a name the user chose: a name that
// holds a pipe or a device (itself or through a link) is refused with the
// reason and stays what it was; a folder refuses too; nothing is left
// beside the name; a regular file there is replaced whole. The scratch files
// of a replacing write killed before its end are recognised by their names
// and removed by the next write in their folder, and nothing else is; a
// writer killed in the middle of its write (SIGKILL) leaves nothing else.
#include "platform/compound_file.h"
#include "platform/file_names.h"
#include "platform/regular_file.h"
#include "platform/replacing_file.h"
#include "platform/save_file.h"
#include "platform/save_leftovers.h"
#include "platform/storage.h"

#include "foreign_names_cleanup.h"
#include "hostile_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

const QByteArray kNewBytes("the new file\n");

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The entries of a folder named by its bytes, hidden ones too.
int RawEntries(const QByteArray& folder)
{
    DIR* entries = ::opendir(folder.constData());
    if (entries == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    ::closedir(entries);
    return count;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What stands at a name: its type and, for a link, where it leads.
QString Kind(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    return QString::number(st.st_mode & S_IFMT, 8);
}

struct Writer {
    const char* name;
    // Writes at path; false with the reason in *error (when it gives one).
    std::function<bool(const QString& path, QString* error)> write;
    bool givesReason;
};

const Writer kWriters[] = {
    {"save file",
     [](const QString& path, QString* error) {
         SaveFile file(path);
         if (!file.open(QIODevice::WriteOnly)) {
             *error = file.errorString();
             return false;
         }
         return file.write(kNewBytes) == kNewBytes.size() && file.commit();
     },
     true},
    {"replacing file",
     [](const QString& path, QString* error) {
         ReplacingFile file(path);
         if (file.isOpen()) {
             QFile scratch(file.scratchPath());
             if (!scratch.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) ||
                 scratch.write(kNewBytes) != kNewBytes.size())
                 return false;
             scratch.close();
             if (file.commit())
                 return true;
         }
         *error = file.errorString();
         return false;
     },
     true},
    {"report save",
     [](const QString& path, QString* error) {
         MemoryStorage root;
         return root.writeStream(QStringLiteral("Contents"), kNewBytes) && saveCompoundFile(root, path, error);
     },
     true},
    {"file copy",
     [](const QString& path, QString*) {
         QTemporaryDir from;
         const QString source = from.filePath(QStringLiteral("source"));
         QFile file(source);
         return file.open(QIODevice::WriteOnly) && file.write(kNewBytes) == kNewBytes.size() && file.flush() &&
                CopyRegularFile(source, path);
     },
     false},
};

} // namespace

TEST(SaveFile, EveryWriterRefusesAPipeOrADeviceAndKeepsWhatStandsThere)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto hostile = suite::test::MakeHostilePaths(dir.path(), QStringLiteral(".out"));
        ASSERT_FALSE(hostile.empty());
        for (const auto& target : hostile) {
            SCOPED_TRACE(target.name);
            const QStringList before = Entries(dir.path());
            const QString kind = Kind(target.path);
            QString error;
            EXPECT_FALSE(w.write(target.path, &error));
            EXPECT_EQ(Kind(target.path), kind) << "it stays what it was";
            EXPECT_EQ(Entries(dir.path()), before) << "nothing is left beside it";
            if (w.givesReason && QByteArray(target.name) != "a folder") {
                EXPECT_TRUE(error.contains(QStringLiteral("不是普通文件"))) << error.toStdString();
            }
        }
        // A regular file (and one behind a link, which stays a link) is
        // replaced.
        const QString earlier = dir.filePath(QStringLiteral("earlier.out"));
        const QString link = dir.filePath(QStringLiteral("link.out"));
        for (const QString& path : {earlier, link}) {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write("earlier"), 7);
            file.close();
            if (path == link && !QFileInfo(link).isSymLink()) {
                ASSERT_TRUE(QFile::link(earlier, link));
            }
            const QStringList before = Entries(dir.path());
            QString error;
            EXPECT_TRUE(w.write(path, &error)) << error.toStdString();
            EXPECT_NE(Bytes(earlier), QByteArray("earlier"));
            EXPECT_EQ(Entries(dir.path()), before);
            EXPECT_EQ(QFileInfo(link).isSymLink(), QFileInfo::exists(link));
        }
    }
}

// Folders named in GBK bytes, as archives made on Windows unpack (a report
// opened from one is saved back into it): every writer puts its file there
// under its bytes, the file's own name in GBK or not, one such folder deep
// or two, and leaves no scratch file anywhere.
TEST(SaveFile, EveryWriterWritesIntoAFolderNamedInGbk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const suite::test::ForeignNamesCleanup cleanup(dir.path());
    const QByteArray site = QFile::encodeName(dir.path()) + "/\xcf\xd6\xb3\xa1"; // 现场
    const QByteArray inner = site + "/\xb1\xa8\xb8\xe6";                         // 报告
    ASSERT_EQ(::mkdir(site.constData(), 0700), 0);
    ASSERT_EQ(::mkdir(inner.constData(), 0700), 0);
    const QByteArray targets[] = {site + "/a.rpt", site + "/\xc8\xc8.rpt", inner + "/b.rpt"};
    for (const Writer& writer : kWriters) {
        for (const QByteArray& target : targets) {
            SCOPED_TRACE(std::string(writer.name) + " " + target.toHex().toStdString());
            QString error;
            EXPECT_TRUE(writer.write(DecodeFileName(target), &error)) << error.toStdString();
            QFile written;
            EXPECT_TRUE(
                written.open(::fopen(target.constData(), "rb"), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
            // The report save writes a compound file holding the bytes.
            const QByteArray bytes = written.readAll();
            if (std::strcmp(writer.name, "report save") == 0)
                EXPECT_TRUE(bytes.startsWith("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"));
            else
                EXPECT_EQ(bytes, kNewBytes);
            written.close();
            EXPECT_EQ(::unlink(target.constData()), 0);
        }
        // Nothing else anywhere: the folders hold only each other.
        EXPECT_EQ(RawEntries(QFile::encodeName(dir.path())), 1);
        EXPECT_EQ(RawEntries(site), 1);
        EXPECT_EQ(RawEntries(inner), 0);
    }
    // What a write killed there left behind (in the folder above, where its
    // scratch file was) goes with the sweep of the folder it was writing
    // into, as the programs sweep their recent files' folders at start.
    const QString leftover = dir.filePath(QStringLiteral(".a.rpt.AbCdEf.part.rpt"));
    QFile killed(leftover);
    ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
    killed.close();
    EXPECT_EQ(RemoveScratchLeftovers(DecodeFileName(inner)), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    ASSERT_EQ(::rmdir(inner.constData()), 0);
    ASSERT_EQ(::rmdir(site.constData()), 0);
}

TEST(SaveFile, TheScratchFilesOfKilledWritesGoWithTheNextWriteInTheirFolderAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Named as a replacing write names them: made through the same template.
    const auto scratchOf = [&dir](const QString& name, const char* letters) {
        QString path = ScratchFileTemplate(dir.filePath(name));
        return path.replace(path.lastIndexOf(QStringLiteral("XXXXXX")), 6, QLatin1String(letters));
    };
    const QStringList leftovers{
        scratchOf(QStringLiteral("打印.pdf"), "lTUxmj"),
        scratchOf(QStringLiteral("温度.xlsx"), "abcdef"),
        scratchOf(QStringLiteral("noext"), "ABCDEF"),
        scratchOf(QStringLiteral("a.part"), "QwErTy"),
    };
    struct Kept {
        const char* name;
        const char* why;
    };
    const Kept kept[] = {
        {".打印.pdf.lTUxmj.part", "without its name's suffix"},
        {".打印.pdf.lTUxmj.part.png", "another suffix than its name's"},
        {".打印.pdf.lTU1mj.part.pdf", "not six letters"},
        {".打印.pdf.lTUxmjk.part.pdf", "seven letters"},
        {"打印.pdf.lTUxmj.part.pdf", "not hidden"},
        {".打印.pdf-lTUxmj.pdf", "another naming"},
        {".打印.pdf.HeLdOp.part.pdf", "open in a running write"},
        {".打印.pdf.LiNkEd.part.pdf", "a symbolic link"},
        {".打印.pdf.FoLdEr.part.pdf", "a folder"},
        {"打印.pdf", "the user's own file"},
    };
    for (const QString& path : leftovers) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    for (const Kept& k : kept) {
        const QString path = dir.filePath(QString::fromUtf8(k.name));
        const QByteArray why(k.why);
        if (why == "a symbolic link")
            ASSERT_TRUE(QFile::link(leftovers.front(), path));
        else if (why == "a folder")
            ASSERT_TRUE(QDir().mkpath(path));
        else
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << k.name;
    }
    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".打印.pdf.HeLdOp.part.pdf"))).constData(),
                            O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);

    QStringList found = ScratchLeftovers(dir.path());
    found.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(found, expected);

    // The next write into the folder, of any file, takes them away.
    ReplacingFile next(dir.filePath(QStringLiteral("other.pdf")));
    ASSERT_TRUE(next.isOpen()) << next.errorString().toStdString();
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const Kept& k : kept)
        EXPECT_TRUE(QFileInfo(dir.filePath(QString::fromUtf8(k.name))).exists() ||
                    QFileInfo(dir.filePath(QString::fromUtf8(k.name))).isSymLink())
            << k.why;
    // Its own scratch file, held while it is written, is no leftover.
    EXPECT_TRUE(ScratchLeftovers(dir.path()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(next.scratchPath()));
    ::close(held);
}

namespace {

const QByteArray kOldBytes("the file as it was\n");
const QByteArray kLongBytes(256 * 1024, 'n');

// Called in the middle of a write, once part of the new file is written.
using Midway = std::function<void()>;

struct KilledWriter {
    const char* name;
    bool (*write)(const QString& path, const Midway& midway);
};

bool WriteSaveFile(const QString& path, const Midway& midway, SaveFile::Target target, bool named)
{
    SaveFile file(path, target);
    if (!file.open(QIODevice::WriteOnly) || file.write(kLongBytes) != kLongBytes.size() || !file.flush())
        return false;
    // A file system without files of no name (a memory card's) names it at
    // once; so does a writer that asks for its name.
    if (named && file.fileName().isEmpty())
        return false;
    midway();
    return file.commit();
}

const KilledWriter kKilledWriters[] = {
    // A picture, an infrared file, a photo, a voice note, a copy.
    {"saved file",
     [](const QString& path, const Midway& midway) {
         return WriteSaveFile(path, midway, SaveFile::Target::UsersFile, false);
     }},
    {"saved file on a memory card",
     [](const QString& path, const Midway& midway) {
         return WriteSaveFile(path, midway, SaveFile::Target::UsersFile, true);
     }},
    // An INI file, the icon cache, a batch run's photo.
    {"program's own file",
     [](const QString& path, const Midway& midway) {
         return WriteSaveFile(path, midway, SaveFile::Target::ProgramsFile, true);
     }},
    // A print into a file, a workbook, a document package, a dump's output.
    {"file written by name",
     [](const QString& path, const Midway& midway) {
         ReplacingFile file(path);
         if (!file.isOpen() || !file.write(kLongBytes))
             return false;
         midway();
         return file.commit();
     }},
    // A report.
    {"report",
     [](const QString& path, const Midway& midway) {
         MemoryStorage root;
         const std::vector<StreamedStream> streamed{
             {QStringLiteral("Contents"), [&midway](const StreamedStream::Write& write, QString*) {
                  const bool written = write(kLongBytes);
                  midway();
                  return written && write(kLongBytes);
              }}};
         return saveCompoundFile(root, streamed, path);
     }},
};

// A child process in the middle of a write of path, until killed.
class WriterInTheMiddle {
public:
    WriterInTheMiddle(const KilledWriter& writer, const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            writer.write(path, [&ready] {
                const char mark = 'w';
                if (::write(ready[1], &mark, 1) == 1)
                    for (;;)
                        ::pause();
            });
            ::_exit(1);
        }
        ::close(ready[1]);
        char mark = 0;
        m_midway = m_pid > 0 && ::read(ready[0], &mark, 1) == 1;
        ::close(ready[0]);
    }
    ~WriterInTheMiddle() { kill(); }
    bool midway() const { return m_midway; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_midway = false;
};

} // namespace

TEST(SaveFile, AKilledWriteLeavesOnlyAKnownScratchFileWhichTheNextWriteTakesAndAHeldOneSurvives)
{
    for (const KilledWriter& w : kKilledWriters) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("红外 图像.bmp"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(kOldBytes) == kOldBytes.size());
        }
        const QStringList before = Entries(dir.path());

        // Killed in the middle: the file keeps its bytes; what else is
        // there is a scratch file of the known name, no program holding it.
        WriterInTheMiddle killed(w, target);
        ASSERT_TRUE(killed.midway());
        killed.kill();
        EXPECT_EQ(Bytes(target), kOldBytes);
        QStringList left = Entries(dir.path());
        for (const QString& name : before)
            left.removeOne(name);
        QStringList known = ScratchLeftovers(dir.path());
        for (QString& path : known)
            path = QFileInfo(path).fileName();
        known.sort();
        EXPECT_EQ(left, known);
        EXPECT_LE(left.size(), 1);

        // A write still going on in the folder, of another file.
        const QString other = dir.filePath(QStringLiteral("other.bmp"));
        WriterInTheMiddle running(w, other);
        ASSERT_TRUE(running.midway());
        const QStringList whileRunning = Entries(dir.path());

        // The next write takes the leftover away, and only that.
        EXPECT_TRUE(w.write(target, [] {}));
        EXPECT_NE(Bytes(target), kOldBytes);
        QStringList expected = whileRunning;
        for (const QString& name : left)
            expected.removeOne(name);
        EXPECT_EQ(Entries(dir.path()), expected) << "the running write's scratch file stays";
        running.kill();
        EXPECT_FALSE(QFileInfo::exists(other));
    }
}

} // namespace platform
