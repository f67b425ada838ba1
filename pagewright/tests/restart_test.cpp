// What one run of the report designer remembers, the next run finds: two
// processes one after the other, on the same settings and program folder.
#include "child_program.h"
#include "test_path.h"
#include "test_support.h"

#include "platform/file_names.h"

#include "foreign_names_cleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath().toStdString(); }

} // namespace

// The picture folder is remembered as a file's path, whichever wrote it
// last (an image loading its file, the wizard's 添加); the wizard of the
// next start opens that file's folder, not the home folder, although it
// runs before the program's window is up.
TEST(Restart, TheStartUpWizardsAddOpensTheFolderOfTheLastPicture)
{
    EnsureQApplication();
    struct Case {
        const char* what;
        const char* mode;
    };
    for (const Case c : {Case{"an image showed a file", "show"}, Case{"the wizard's 添加 chose a file", "add"}}) {
        SCOPED_TRACE(c.what);
        suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_RESTART_CHILD));
        const QString pictures = program.Path(QStringLiteral("home/pics"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        const QString picture = pictures + QStringLiteral("/ir_k8_radio.VNI");
        ASSERT_TRUE(QFile::copy(suite::test::qTestPath(PAGEWRIGHT_IR_FIXTURES "/k8.vni"), picture));
        const QString defaults = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA);

        ASSERT_TRUE(program.Run({QString::fromLatin1(c.mode), defaults, picture}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().ReadAllErrors().toStdString();
        ASSERT_TRUE(program.Run({QStringLiteral("add"), defaults}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().ReadAllErrors().toStdString();
        const QString openedIn = QString::fromLocal8Bit(program.Process().ReadAllOutput()).trimmed();
        EXPECT_EQ(Canonical(openedIn), Canonical(pictures));
    }
}

// A report named in GBK bytes (as archives made on Windows unpack) stays in
// the recent list of the next start, shown in its characters, and opens
// from it. A report named in UTF-8 stays text in the settings file; the GBK
// name is kept as its bytes.
TEST(Restart, AGbkNamedRecentReportSurvivesARestart)
{
    EnsureQApplication();
    suite::test::ChildProgram program(suite::test::qTestPath(PAGEWRIGHT_RESTART_CHILD));
    const QString docs = program.Path(QStringLiteral("home/docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    const suite::test::ForeignNamesCleanup cleanup(docs);
    const QString empty = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/template/NewTemp.rpt");
    const QString utf8 = docs + QStringLiteral("/中.rpt");
    ASSERT_TRUE(QFile::copy(empty, utf8));
    ASSERT_TRUE(QFile::copy(empty, docs + QStringLiteral("/plain.rpt")));
    const QByteArray gbkBytes = QFile::encodeName(docs) + "/\xb1\xa8\xb8\xe6.rpt";
    ASSERT_EQ(std::rename(QFile::encodeName(docs + QStringLiteral("/plain.rpt")).constData(), gbkBytes.constData()), 0);
    const QString gbk = platform::DecodeFileName(gbkBytes);
    const QString defaults = suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA);
    const auto output = [&] { return QString::fromUtf8(program.Process().ReadAllOutput()); };

    for (const QString& path : {utf8, gbk}) {
        ASSERT_TRUE(program.Run({QStringLiteral("open"), defaults, QString::fromLatin1(platform::EncodeFileName(path).toHex())}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().ReadAllErrors().toStdString();
    }
    ASSERT_TRUE(program.Run({QStringLiteral("recent"), defaults}));
    ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().ReadAllErrors().toStdString();
    const QStringList lines = output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0].section(u' ', 0, 0).toLatin1(), gbkBytes.toHex());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/报告.rpt"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1].section(u' ', 0, 0).toLatin1(), QFile::encodeName(utf8).toHex());
    EXPECT_EQ(lines[2], QStringLiteral("opened ") + QString::fromLatin1(gbkBytes.toHex()));

    // The settings file as a plain reader finds it.
    QSettings raw(program.Path(QStringLiteral("config/kestrelworksA/Pagewright.conf")), QSettings::IniFormat);
    const QVariant first = raw.value(QStringLiteral("Recent File List/File1"));
    const QVariant second = raw.value(QStringLiteral("Recent File List/File2"));
    EXPECT_EQ(first.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(first.toByteArray(), gbkBytes);
    EXPECT_EQ(second.typeId(), QMetaType::QString);
    EXPECT_EQ(second.toString(), utf8);
}
