/*
 * Checks which folder a file dialog is offered, through ProposedFolder, ProposedPath and FolderOf,
 * inside a scratch home whose HOME and XDG_CONFIG_HOME point at a temporary directory. The single
 * test builds a Documents folder, a reports/2024 folder holding one file and a folder whose name
 * is raw non-UTF-8 bytes, then walks a table of remembered names against the folder each should
 * yield. It then writes a user folder settings file so the documents folder lies elsewhere. Last,
 * it removes everything but the home itself so the home folder is the only answer left.
 */
#include "platform/dialog_folder.h"
#include "platform/file_names.h"

#include "foreign_names_cleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A home of its own (HOME and XDG_CONFIG_HOME), restored afterwards.
class ScratchHome {
public:
    // m_dir is declared first, so the temporary directory exists before the body reads its path.
    // The old values are captured before the body overwrites them.
    ScratchHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_dir.path().toUtf8());
        // The settings file written later under .config therefore lies inside the scratch home and
        // not in the real one.
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toUtf8());
    }
    ~ScratchHome()
    {
        // Members are destroyed only after this body runs, so the environment is restored while
        // the temporary directory still exists.
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    // An empty name gives the scratch root itself. Any other name is joined under it.
    QString path(const QString& name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

TEST(DialogFolder, TheLastFolderWhileItServesElseDocumentsElseHome)
{
    ScratchHome home;
    // Documents must exist for the cases that expect it as the fallback.
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("Documents"))));
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("reports/2024"))));
    // a.rpt is a real file, so the case naming it can be told apart from the case naming gone.vni.
    QFile file(home.path(QStringLiteral("reports/2024/a.rpt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString documents = home.path(QStringLiteral("Documents"));
    const QString reports = home.path(QStringLiteral("reports/2024"));
    // A folder named in GBK bytes (报告), which a file dialog cannot enter.
    const suite::test::ForeignNamesCleanup cleanup(reports);
    // The path is built from bytes rather than from a QString. mkdir is then given
    // EncodeFileName's bytes, so the assertion holds only if decoding and encoding reproduce a
    // path the file system accepts.
    const QString gbk = DecodeFileName(QFile::encodeName(reports) + "/\xb1\xa8\xb8\xe6");
    ASSERT_EQ(::mkdir(EncodeFileName(gbk).constData(), 0700), 0);

    // Each row gives a remembered name (lastUsed), whether the folder is for reading or writing
    // (use), and the folder ProposedFolder must return.
    struct Case {
        const char* what;
        QString lastUsed;
        FolderUse use;
        QString expected;
    };
    // A remembered file leads to its folder even when the file itself has gone, as long as that
    // folder exists. A missing folder, a relative name, or a folder that cannot be written when
    // writing all fall back to Documents. A byte-named folder leads to the folder holding it.
    const Case cases[] = {
        {"nothing remembered", QString(), FolderUse::Read, documents},
        {"a folder", reports, FolderUse::Write, reports},
        {"a folder with a slash", reports + QLatin1Char('/'), FolderUse::Read, reports},
        {"a file in a folder", reports + QStringLiteral("/a.rpt"), FolderUse::Read, reports},
        {"a file that has gone", reports + QStringLiteral("/gone.vni"), FolderUse::Read, reports},
        {"a folder that has gone with its parent", home.path(QStringLiteral("gone/deeper/x.rpt")), FolderUse::Read,
         documents},
        {"a relative name", QStringLiteral("report.docx"), FolderUse::Write, documents},
        {"a folder nobody may write", QStringLiteral("/proc/sys"), FolderUse::Write, documents},
        {"read from it all the same", QStringLiteral("/proc/sys"), FolderUse::Read, QStringLiteral("/proc/sys")},
        {"not its parent either", QStringLiteral("/proc/sys/kernel"), FolderUse::Write, documents},
        {"a folder named in GBK: the folder holding it", gbk, FolderUse::Write, reports},
        {"a file in such a folder", gbk + QStringLiteral("/a.rpt"), FolderUse::Read, reports},
        {"a file named in GBK: its folder", DecodeFileName(QFile::encodeName(reports) + "/\xb1\xa8.rpt"),
         FolderUse::Read, reports},
    };
    // The case's label is streamed into each failure message, so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(ProposedFolder(c.lastUsed, c.use), c.expected) << c.what;

    // With nothing remembered, the proposed path is the fallback folder with the given name joined
    // to it.
    EXPECT_EQ(ProposedPath(QString(), QStringLiteral("report.docx"), FolderUse::Write),
              documents + QStringLiteral("/report.docx"));
    // The third argument is a caller's fallback. It is offered before Documents, but only when it
    // suits the use: the unwritable /proc/sys is passed over for writing.
    EXPECT_EQ(ProposedFolder(QString(), FolderUse::Read, reports), reports) << "a caller's own fallback comes first";
    EXPECT_EQ(ProposedFolder(QString(), FolderUse::Write, QStringLiteral("/proc/sys")), documents);

    // The documents folder named in the user's folder settings.
    ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral(".config"))));
    // $HOME in the settings line must be expanded to the scratch home. The expected answer is
    // reports, even though Documents still exists.
    QFile dirs(home.path(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/reports\"\n");
    dirs.close();
    EXPECT_EQ(ProposedFolder(QString()), home.path(QStringLiteral("reports")));

    // Neither there: the home folder.
    ASSERT_EQ(::rmdir(EncodeFileName(gbk).constData()), 0); // Qt cannot name it to remove it
    ASSERT_TRUE(QDir(home.path(QStringLiteral("reports"))).removeRecursively());
    ASSERT_TRUE(dirs.remove());
    ASSERT_TRUE(QDir(documents).removeRecursively());
    // Documents, the settings file and reports are all gone, so only the home folder is left.
    EXPECT_EQ(ProposedFolder(QString()), home.path());
    // The remembered file's folder has gone along with reports, so writing falls back past
    // Documents to the home folder as well.
    EXPECT_EQ(ProposedFolder(reports + QStringLiteral("/a.rpt"), FolderUse::Write), home.path());

    // FolderOf drops the last path component. An empty name stays empty.
    EXPECT_EQ(FolderOf(QStringLiteral("/a/b/c.docx")), QStringLiteral("/a/b"));
    EXPECT_EQ(FolderOf(QString()), QString());
}

} // namespace
} // namespace platform
