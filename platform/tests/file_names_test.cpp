// File names in bytes that are not UTF-8 (GBK, as archives made on Windows
// unpack) against the file system itself: each name decodes to a QString
// that gives its bytes back, shows its GBK characters, is listed, and opens
// and reads through the regular-file check and the compound-file reader.
#include "platform/compound_file.h"
#include "platform/file_names.h"
#include "platform/open_refusal.h"
#include "platform/regular_file.h"
#include "platform/storage.h"
#include "foreign_names_cleanup.h"

#include <QDir>
#include <QUrl>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Writes bytes to the file of the raw name in folder, with the system's own
// calls (Qt cannot name it).
void WriteRawName(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = folder.toUtf8() + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

struct FileNameCase {
    const char* what;
    QByteArray bytes;
    QString shown;
    bool foreign;
};

const FileNameCase kFileFileNameCases[] = {
    {"ASCII", "report.rpt", QStringLiteral("report.rpt"), false},
    {"UTF-8 Chinese", "\xe6\x8a\xa5\xe5\x91\x8a.rpt", QStringLiteral("报告.rpt"), false},
    {"GBK report", "\xb1\xa8\xb8\xe6.rpt", QStringLiteral("报告.rpt"), true},
    {"GBK camera file", "\xc8\xc8\xcf\xf1 01.VNI", QStringLiteral("热像 01.VNI"), true},
    // "\xcd\xbc" (图) alone would read as UTF-8 U+037C.
    {"GBK that is partly UTF-8", "\xc8\xc8\xcf\xf1\xcd\xbc.vni", QStringLiteral("热像图.vni"), true},
    {"lone lead byte", "a\xb1.rpt", QStringLiteral("a\uFFFD.rpt"), true},
    // UTF-8 of a surrogate and an overlong '/' are no UTF-8 either.
    {"encoded surrogate", "\xed\xb2\xb1.rpt", QString(), true},
    {"overlong slash", "\xc0\xaf.rpt", QString(), true},
};

TEST(FileNames, EveryNameGivesItsBytesBackAndShowsItsCharacters)
{
    for (const FileNameCase& c : kFileFileNameCases) {
        SCOPED_TRACE(c.what);
        const QString name = DecodeFileName(c.bytes);
        EXPECT_EQ(EncodeFileName(name), c.bytes);
        EXPECT_EQ(IsForeignFileName(name), c.foreign);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ShownFileName(name), c.shown);
        }
        EXPECT_FALSE(ShownFileName(name).contains(QChar(0xDCB1)));
        if (!c.foreign) {
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
        }
        // In a path, after a folder of UTF-8 characters, which shows as
        // itself.
        const QByteArray path = "/tmp/\xe6\x96\x87\xe4\xbb\xb6/" + c.bytes;
        EXPECT_EQ(EncodeFileName(DecodeFileName(path)), path);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(ShownFileName(DecodeFileName(path)), QStringLiteral("/tmp/文件/") + c.shown);
        }
    }
}

TEST(FileNames, ForeignNamesOpenReadAndAreListedOncePerFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const suite::test::ForeignNamesCleanup cleanup(dir.path());
    for (const FileNameCase& c : kFileFileNameCases)
        WriteRawName(dir.path(), c.bytes, QByteArray("bytes of ") + c.what);
    WriteRawName(dir.path(), "plain.txt", "plain");
    ::mkdir((dir.path().toUtf8() + "/\xce\xc4\xbc\xfe\xbc\xd0").constData(), 0755); // GBK "文件夹"

    for (const FileNameCase& c : kFileFileNameCases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + QLatin1Char('/') + DecodeFileName(c.bytes);
        QByteArray read;
        EXPECT_EQ(ReadRegularFile(path, 1024, &read), OpenRefusal::None);
        EXPECT_EQ(read, QByteArray("bytes of ") + c.what);
        EXPECT_EQ(CheckReadable(path), OpenRefusal::None);
    }

    // The foreign files, not the folder, the UTF-8 names or the plain file.
    const QStringList foreign = ForeignFileNames(dir.path());
    QStringList expected;
    for (const FileNameCase& c : kFileFileNameCases) {
        if (c.foreign)
            expected.append(DecodeFileName(c.bytes));
    }
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return EncodeFileName(a) < EncodeFileName(b); });
    EXPECT_EQ(foreign, expected);
    EXPECT_EQ(ForeignFileNames(dir.path(), false).size(), expected.size() + 1);

    const QString note = ForeignFileNamesNote(dir.path(), foreign);
    EXPECT_TRUE(note.contains(QStringLiteral("“报告.rpt”"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("%1 个").arg(expected.size()))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("convmv -f gbk -t utf8"))) << note.toStdString();
    EXPECT_FALSE(note.contains(QChar(0xDCB1)));

    EXPECT_TRUE(ForeignFileNames(dir.path() + QStringLiteral("/missing")).isEmpty());
}

TEST(FileNames, AMissingForeignFileIsNamedInItsCharacters)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + DecodeFileName("\xb1\xa8\xb8\xe6.rpt");
    QByteArray read;
    EXPECT_EQ(ReadRegularFile(path, 1024, &read), OpenRefusal::NotFound);
    const QString text = OpenRefusalText(OpenRefusal::NotFound, path);
    EXPECT_TRUE(text.contains(QStringLiteral("报告.rpt"))) << text.toStdString();
}

TEST(FileNames, ArgumentsKeepTheirBytes)
{
    char program[] = "prog";
    char gbk[] = "\xb1\xa8\xb8\xe6.rpt";
    char utf8[] = "\xe6\x8a\xa5\xe5\x91\x8a.rpt";
    char* argv[] = {program, gbk, utf8, nullptr};
    const QStringList args = CommandLineArguments(3, argv);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(EncodeFileName(args[0]), QByteArray(gbk));
    EXPECT_EQ(args[1], QStringLiteral("报告.rpt"));
}

TEST(FileNames, DroppedUrlsKeepTheirBytes)
{
    // As a file manager puts a GBK-named file on the clipboard.
    const QUrl gbk(QStringLiteral("file:///tmp/%E6%96%87/%B1%A8%B8%E6.rpt"));
    EXPECT_EQ(EncodeFileName(LocalFileOfUrl(gbk)), QByteArray("/tmp/\xe6\x96\x87/\xb1\xa8\xb8\xe6.rpt"));
    const QUrl plain = QUrl::fromLocalFile(QStringLiteral("/tmp/报告 1#.rpt"));
    EXPECT_EQ(LocalFileOfUrl(plain), plain.toLocalFile());
    EXPECT_TRUE(LocalFileOfUrl(QUrl(QStringLiteral("https://example.org/a.rpt"))).isEmpty());
}

} // namespace
} // namespace platform
