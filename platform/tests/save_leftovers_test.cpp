// The copies a save killed before its rename leaves beside a report: the
// next save of the report removes them, and nothing else (a save still
// being written, a user's own copy, another report's leftovers).
#include "platform/compound_file.h"
#include "platform/file_names.h"
#include "platform/regular_file.h"
#include "platform/save_leftovers.h"
#include "platform/storage.h"

#include "foreign_names_cleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool Save(const QString& path)
{
    MemoryStorage root;
    return root.writeStream(QStringLiteral("Contents"), QByteArray(4096, 'c')) && saveCompoundFile(root, path);
}

bool Copy(const QString& from, const QString& to) { return QFile::copy(from, to); }

} // namespace

TEST(SaveLeftovers, ALaterSaveRemovesTheCopiesOfKilledSavesAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("k_rename.rpt"));
    ASSERT_TRUE(Save(report));

    // What a save killed between its write and its rename leaves: the whole
    // new copy under the temporary name (as Qt names it: the file's name and
    // six random letters).
    const QStringList leftovers{dir.filePath(QStringLiteral("k_rename.rpt.RPYjFE")),
                                dir.filePath(QStringLiteral("k_rename.rpt.aBcdeF"))};
    for (const QString& leftover : leftovers)
        ASSERT_TRUE(Copy(report, leftover));
    struct Kept {
        const char* name;
        const char* why;
    };
    const Kept kept[] = {
        {"k_rename.rpt.backup", "a word the user chose"},
        {"k_rename.rpt.Before", "a capitalised word"},
        {"k_rename.rpt.OLDONE", "capitals only"},
        {"k_rename.rpt.AbC1eF", "not six letters"},
        {"k_rename.rpt.QwErTyU", "seven letters"},
        {"other.rpt.RPYjFE", "another report's"},
        {"k_rename.rptX.RPYjFE", "another name"},
        {"k_rename.rpt.NoTcFb", "not a compound file"},
        {"k_rename.rpt.HeLdOp", "open in a running save"},
        {"k_rename.rpt.LiNkEd", "a symbolic link"},
    };
    for (const Kept& k : kept) {
        const QString path = dir.filePath(QString::fromLatin1(k.name));
        if (QByteArray(k.why) == "not a compound file")
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << k.name;
        else if (QByteArray(k.why) == "a symbolic link")
            ASSERT_TRUE(QFile::link(leftovers.front(), path)) << k.name;
        else
            ASSERT_TRUE(Copy(report, path)) << k.name;
    }
    // A save in progress holds its temporary file open.
    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral("k_rename.rpt.HeLdOp"))).constData(),
                            O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);

    QStringList found = SaveLeftovers(report);
    found.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(found, expected);

    ASSERT_TRUE(Save(report));
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    for (const Kept& k : kept)
        EXPECT_TRUE(QFileInfo(dir.filePath(QString::fromLatin1(k.name))).isSymLink() ||
                    QFileInfo::exists(dir.filePath(QString::fromLatin1(k.name))))
            << k.name << ": " << k.why;
    ::close(held);
    // Once no save holds it, it is a leftover like the others.
    EXPECT_EQ(SaveLeftovers(report), QStringList{dir.filePath(QStringLiteral("k_rename.rpt.HeLdOp"))});
}

// A report named in GBK bytes is saved through a stand-in name beside it:
// what a killed save of it leaves is found and removed the same way, and
// the GBK-named copy of another report beside it is left alone.
TEST(SaveLeftovers, AGbkNamedReportsLeftoversGoToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const suite::test::ForeignNamesCleanup cleanup(dir.path());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString report = DecodeFileName(folder + "/\xb1\xa8\xb8\xe6.rpt");
    ASSERT_TRUE(Save(report));
    const QString target = SaveTarget(report);
    EXPECT_EQ(QFileInfo(target).fileName(), QStringLiteral(".b1a8b8e62e727074.saving"));
    const QString leftover = target + QStringLiteral(".RPYjFE");
    const QString other = DecodeFileName(folder + "/\xb1\xa8.rpt.RPYjFE");
    for (const QString& copy : {leftover, other}) {
        QByteArray bytes;
        ASSERT_EQ(ReadRegularFile(report, 1 << 20, &bytes), OpenRefusal::None);
        QFile out(DecodeFileName(folder) + QStringLiteral("/plain"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        ASSERT_EQ(::rename(QFile::encodeName(out.fileName()).constData(), EncodeFileName(copy).constData()), 0);
    }
    EXPECT_EQ(SaveLeftovers(report), QStringList{leftover});
    ASSERT_TRUE(Save(report));
    EXPECT_FALSE(FileNameExists(leftover));
    EXPECT_TRUE(FileNameExists(other));
    EXPECT_EQ(SaveTarget(dir.filePath(QStringLiteral("plain.rpt"))), dir.filePath(QStringLiteral("plain.rpt")));
}

} // namespace platform
