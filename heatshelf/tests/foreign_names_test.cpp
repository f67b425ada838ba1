// Folders and camera files named in GBK bytes, as archives made on Windows
// unpack, in the browser: the folder tree lists such a folder with its
// characters and opens it, the grid and the steps show the files inside,
// File > Open starts in the nearest folder Qt's dialog can enter, and the
// recent list keeps such a file across a restart (the menu in characters).
#include "app_test_support.h"
#include "image_view_support.h"

#include "child_program.h"
#include "current_folder.h"
#include "left_view.h"
#include "resource_ids.h"
#include "shell_tree_ctrl.h"
#include "test_path.h"

#include "platform/file_names.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <cstdio>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace heatshelf;

namespace {

// GBK bytes of 现场 (a folder), 报告 (a folder inside it) and 热像1.VNI.
const QByteArray kSite = "\xcf\xd6\xb3\xa1";
const QByteArray kInner = "\xb1\xa8\xb8\xe6";
const QByteArray kShot = "\xc8\xc8\xcf\xf1"
                         "1.VNI";

bool WriteBytes(const QByteArray& path, const QByteArray& bytes)
{
    std::FILE* out = std::fopen(path.constData(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size());
    return std::fclose(out) == 0 && written;
}

// Below a folder of the given parent: a/ (UTF-8, empty), 现场/ (GBK) with
// 热像1.VNI (GBK), 中.VNI (UTF-8) and 报告/ (GBK) holding 热像1.VNI again.
// Removed by bytes when it goes: Qt cannot name what it holds.
class GbkFolders {
public:
    explicit GbkFolders(const QString& parent) : m_root(platform::EncodeFileName(parent))
    {
        const QByteArray camera = ReadAll(FixturePath(QStringLiteral("walk/a.VNI")));
        ok = !camera.isEmpty();
        for (const QByteArray& folder : {QByteArray("a"), kSite, kSite + '/' + kInner}) {
            m_made.emplace_back(folder, true);
            ok = ok && ::mkdir((m_root + '/' + folder).constData(), 0755) == 0;
        }
        for (const QByteArray& file :
             {kSite + '/' + kShot, kSite + "/\xe4\xb8\xad.VNI", kSite + '/' + kInner + '/' + kShot}) {
            m_made.emplace_back(file, false);
            ok = ok && WriteBytes(m_root + '/' + file, camera);
        }
    }
    ~GbkFolders()
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            (it->second ? ::rmdir : ::unlink)((m_root + '/' + it->first).constData());
    }
    GbkFolders(const GbkFolders&) = delete;
    GbkFolders& operator=(const GbkFolders&) = delete;

    // A path below the root by its bytes, as the programs carry it.
    QString Path(const QByteArray& below = {}) const
    {
        return platform::DecodeFileName(below.isEmpty() ? m_root : m_root + '/' + below);
    }
    bool ok = false;

private:
    QByteArray m_root;
    // What was made, by its path below the root, and whether a folder.
    std::vector<std::pair<QByteArray, bool>> m_made;
};

QStandardItem* childShown(QStandardItem* parent, const QString& text)
{
    for (int i = 0; parent != nullptr && i < parent->rowCount(); ++i) {
        if (parent->child(i)->text() == text)
            return parent->child(i);
    }
    return nullptr;
}

QSet<QByteArray> BytesOf(const QStringList& names)
{
    QSet<QByteArray> bytes;
    for (const QString& name : names)
        bytes.insert(platform::EncodeFileName(name));
    return bytes;
}

QByteArray FileNameBytes(const QString& path) { return platform::EncodeFileName(QFileInfo(path).fileName()); }

} // namespace

TEST(ForeignNames, GbkNamedFoldersAndFilesThroughEveryWayIn)
{
    QTemporaryDir parent;
    const GbkFolders tree(parent.path());
    ASSERT_TRUE(tree.ok);
    const QString site = tree.Path(kSite);
    const QString inner = tree.Path(kSite + '/' + kInner);
    const QSet<QByteArray> siteFiles{kShot, QByteArray("\xe4\xb8\xad.VNI")};

    struct Way {
        const char* name;
        std::function<void(ViewFixture&)> check;
    };
    const Way ways[] = {
        {"the folder tree lists, opens and chooses the folders",
         [&](ViewFixture& f) {
             CShellTreeCtrl* shell = f.frame->GetLeftView()->Tree();
             shell->SetRoots({tree.Path()});
             shell->FillRoot();
             ASSERT_TRUE(WaitForTree(shell));
             QStandardItem* root = shell->Model()->item(0);
             ASSERT_NE(root, nullptr);
             QStandardItem* siteItem = childShown(root, QStringLiteral("现场"));
             ASSERT_NE(siteItem, nullptr) << "the GBK-named folder is missing";
             EXPECT_NE(childShown(root, QStringLiteral("a")), nullptr);
             EXPECT_EQ(platform::EncodeFileName(siteItem->data(CShellTreeCtrl::kPathRole).toString()),
                       platform::EncodeFileName(site));
             // Its subfolder gives it its button, and opening it lists it.
             EXPECT_GT(siteItem->rowCount(), 0) << "no button: its subfolder was not seen";
             shell->expand(siteItem->index());
             ASSERT_TRUE(WaitForTree(shell));
             QStandardItem* innerItem = childShown(siteItem, QStringLiteral("报告"));
             ASSERT_NE(innerItem, nullptr);
             // Chosen, it is the current folder and the view shows its file.
             shell->setCurrentIndex(innerItem->index());
             f.Settle();
             EXPECT_EQ(platform::EncodeFileName(CurrentFolder()), platform::EncodeFileName(inner));
             EXPECT_FALSE(f.view->NoFile());
             EXPECT_EQ(FileNameBytes(f.view->CurrentFileName()), kShot);
         }},
        {"the grid shows the folder's files",
         [&](ViewFixture& f) {
             f.Run(res::ID_THUMBNAILS);
             f.ShowFolder(site);
             EXPECT_EQ(BytesOf(ThumbNames(*f.view)), siteFiles);
         }},
        {"the steps go through the folder's files",
         [&](ViewFixture& f) {
             f.ShowFolder(site);
             QSet<QByteArray> stepped{FileNameBytes(f.view->CurrentFileName())};
             f.Run(res::ID_NEXT);
             stepped.insert(FileNameBytes(f.view->CurrentFileName()));
             EXPECT_EQ(stepped, siteFiles);
             EXPECT_EQ(platform::EncodeFileName(QFileInfo(f.view->CurrentFileName()).path()),
                       platform::EncodeFileName(site));
         }},
        {"File > Open starts where its dialog can list",
         [&](ViewFixture& f) {
             for (const QString& folder : {site, inner}) {
                 // Qt's dialog cannot list the GBK-named folder: "a" alone.
                 const OpenDialogRows rows = f.LookAtOpenDialog(folder, 1);
                 ASSERT_TRUE(rows.shown);
                 EXPECT_EQ(rows.folder, QDir(parent.path()).absolutePath());
                 EXPECT_EQ(rows.names, QStringList{QStringLiteral("a")});
             }
         }},
        {"the recent list shows the file in characters",
         [&](ViewFixture& f) {
             const QString shot = tree.Path(kSite + '/' + kInner + '/' + kShot);
             bool shown = false;
             f.app->OpenDocumentFile(shot, [&](bool ok) { shown = ok; });
             f.Settle();
             ASSERT_TRUE(shown);
             ASSERT_GE(f.app->RecentFiles().Count(), 1);
             EXPECT_EQ(platform::EncodeFileName(f.app->RecentFiles().At(0)), platform::EncodeFileName(shot));
             const QString text = f.frame->Action(res::ID_FILE_MRU_FILE1)->text();
             EXPECT_TRUE(text.endsWith(QStringLiteral("/报告/热像1.VNI"))) << text.toStdString();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ViewFixture f;
        ASSERT_NE(f.view, nullptr);
        way.check(f);
    }
}

// Two runs of the program: the first opens a file named in GBK bytes and
// one named in UTF-8, the second finds both in its recent list, shows the
// GBK one's characters in the menu and opens it. The UTF-8 name stays text
// in the settings file; the GBK one is kept as its bytes.
TEST(ForeignNames, AGbkNamedRecentFileSurvivesARestart)
{
    EnsureQApplication();
    suite::test::ChildProgram program(suite::test::qTestPath(HEATSHELF_RESTART_CHILD));
    const GbkFolders tree(program.Path(QStringLiteral("home")));
    ASSERT_TRUE(tree.ok);
    const QString gbk = tree.Path(kSite + '/' + kShot);
    const QString utf8 = program.Path(QStringLiteral("home/中.VNI"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("walk/a.VNI")), utf8));
    const QString defaults = suite::test::qTestPath(HEATSHELF_DEFAULT_DATA);
    const auto output = [&] { return QString::fromUtf8(program.Process().ReadAllOutput()); };

    for (const QString& path : {utf8, gbk}) {
        ASSERT_TRUE(program.Run(
            {QStringLiteral("open"), defaults, QString::fromLatin1(platform::EncodeFileName(path).toHex())}));
        ASSERT_TRUE(program.EndedNormallyWith(0)) << output().toStdString();
    }
    ASSERT_TRUE(program.Run({QStringLiteral("recent"), defaults}));
    ASSERT_TRUE(program.EndedNormallyWith(0)) << program.Process().ReadAllErrors().toStdString();
    const QStringList lines = output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0].section(u' ', 0, 0).toLatin1(), platform::EncodeFileName(gbk).toHex());
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("/现场/热像1.VNI"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1].section(u' ', 0, 0).toLatin1(), platform::EncodeFileName(utf8).toHex());
    EXPECT_EQ(lines[2], QStringLiteral("shown"));

    // The settings file as a plain reader finds it.
    platform::Settings settings(QStringLiteral("Heatshelf"), program.Path(QStringLiteral("config")));
    QSettings raw(settings.filePath(), QSettings::IniFormat);
    const QVariant first = raw.value(QStringLiteral("Recent File List/File1"));
    const QVariant second = raw.value(QStringLiteral("Recent File List/File2"));
    EXPECT_EQ(first.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(first.toByteArray(), platform::EncodeFileName(gbk));
    EXPECT_EQ(second.typeId(), QMetaType::QString);
    EXPECT_EQ(second.toString(), utf8);
}
