// A per-user field.ini that cannot be used is named with its cause, kept
// aside and replaced by the installed default; the program starts from the
// default either way.
#include "platform/program_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace platform {
namespace {

const QByteArray kDefault = "[COMMON]\r\nStyleNum=2\r\nPalletteNum=10\r\n";

QString NeedsPalettes(const IniDocument& doc)
{
    return doc.readInt(u"COMMON", u"PalletteNum", 0) > 0 ? QString() : QStringLiteral("没有色标数");
}

void WriteIni(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadIni(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct IniSandbox {
    QTemporaryDir dir;
    QString mine = dir.filePath(QStringLiteral("user"));
    QString defaults = dir.filePath(QStringLiteral("share"));
    IniSandbox()
    {
        QDir().mkpath(mine);
        QDir().mkpath(defaults);
        WriteIni(defaults + QStringLiteral("/field.ini"), kDefault);
    }
    QString path() const { return mine + QStringLiteral("/field.ini"); }
};

TEST(ProgramIni, AFileThatCannotBeUsedIsNamedKeptAsideAndReplaced)
{
    QByteArray random(512, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xFF);
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("[COMMON]\r\nPalletteNum=10\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* cause; // a word of the cause the message gives
    } cases[] = {
        {"empty", [](const QString& p) { WriteIni(p, {}); }, "没有色标数"},
        {"random bytes", [&](const QString& p) { WriteIni(p, random); }, "不是文本文件"},
        {"no [COMMON]", [](const QString& p) { WriteIni(p, "[OTHER]\r\nPalletteNum=3\r\n"); }, "没有色标数"},
        {"UTF-16", [&](const QString& p) { WriteIni(p, utf16); }, "UTF-16"},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, "不是普通文件"},
        {"a pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, "不是普通文件"},
        {"/dev/zero", [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); }, "不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniSandbox box;
        c.make(box.path());
        const ProgramIni ini = LoadProgramIni(box.mine, box.defaults, QStringLiteral("field.ini"), NeedsPalettes);
        EXPECT_EQ(ini.doc.readInt(u"COMMON", u"StyleNum", 0), 2);
        EXPECT_EQ(ini.path, box.path());
        EXPECT_TRUE(ini.problem.contains(box.path())) << ini.problem.toStdString();
        EXPECT_TRUE(ini.problem.contains(QString::fromUtf8(c.cause))) << ini.problem.toStdString();
        // Repaired: the default in its place, the damaged one kept beside.
        EXPECT_EQ(ReadIni(box.path()), kDefault);
        EXPECT_TRUE(QFileInfo(box.path()).isWritable());
        EXPECT_TRUE(QFileInfo::exists(box.path() + QStringLiteral(".damaged")) ||
                    QFileInfo(box.path() + QStringLiteral(".damaged")).isSymLink());
        EXPECT_TRUE(ini.problem.contains(box.path() + QStringLiteral(".damaged")));
        // The next start finds a good file and says nothing.
        EXPECT_TRUE(LoadProgramIni(box.mine, box.defaults, QStringLiteral("field.ini"), NeedsPalettes).problem.isEmpty());
    }
}

TEST(ProgramIni, AGoodFileIsUsedAsItIs)
{
    IniSandbox box;
    WriteIni(box.path(), "[COMMON]\r\nStyleNum=5\r\nPalletteNum=1\r\n");
    const ProgramIni ini = LoadProgramIni(box.mine, box.defaults, QStringLiteral("field.ini"), NeedsPalettes);
    EXPECT_TRUE(ini.problem.isEmpty());
    EXPECT_EQ(ini.doc.readInt(u"COMMON", u"StyleNum", 0), 5);
    // Without a requirement an empty file is good too (no keys: defaults).
    WriteIni(box.path(), {});
    EXPECT_TRUE(LoadProgramIni(box.mine, box.defaults, QStringLiteral("field.ini")).problem.isEmpty());
    // No usable installed default: the text as read, nothing said here.
    IniSandbox bare;
    WriteIni(bare.defaults + QStringLiteral("/field.ini"), "[COMMON]\r\n");
    WriteIni(bare.path(), "[COMMON]\r\n");
    EXPECT_TRUE(LoadProgramIni(bare.mine, bare.defaults, QStringLiteral("field.ini"), NeedsPalettes).problem.isEmpty());
}

// A program folder that cannot be made (a new user's read-only home; here
// a file stands where a folder on the way should be, which stops root as
// well): the installed default is used, and the message says that changes
// cannot be kept.
TEST(ProgramIni, AFolderThatCannotBeMadeStartsFromTheInstalledDefault)
{
    IniSandbox box;
    const QString home = box.dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    WriteIni(home + QStringLiteral("/.local"), "not a folder");
    const QString folder = home + QStringLiteral("/.local/share/kestrelworksA");
    const ProgramIni ini = LoadProgramIni(folder, box.defaults, QStringLiteral("field.ini"), NeedsPalettes);
    EXPECT_EQ(ini.doc.readInt(u"COMMON", u"PalletteNum", 0), 10);
    EXPECT_TRUE(ini.problem.contains(folder)) << ini.problem.toStdString();
    EXPECT_TRUE(ini.problem.contains(box.defaults)) << ini.problem.toStdString();
    EXPECT_TRUE(ini.problem.contains(QStringLiteral("不能保存"))) << ini.problem.toStdString();
}

} // namespace
} // namespace platform
