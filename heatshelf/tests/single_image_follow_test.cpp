// The single image follows its folder as the grid does: files that come
// and go change where the file shown stands (and so Previous and Next), the
// file shown written over is shown anew, and the file shown removed or
// renamed gives way to the file that takes its place. Nothing is said in a
// message: the view shows the change as it comes.
#include "app_test_support.h"
#include "image_view_support.h"

#include "heatshelf_view.h"
#include "resource_ids.h"

#include "heatshelf/image_view_core.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <ostream>

using namespace heatshelf;

namespace {

QString shownName(const CHeatshelfView& v) { return QFileInfo(v.CurrentFileName()).fileName(); }

// The picture the file at path gives on its own (its own palette and range),
// made by a core of the test's own.
QImage pictureOf(const QString& programFolder, const QString& path)
{
    ImageViewCore core(programFolder);
    core.SetFolder(QFileInfo(path).absolutePath());
    core.SetCurrentFile(path);
    return core.RenderCurrent() ? core.picture() : QImage();
}

void writeOver(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct FollowCase {
    const char* what;
    QStringList files; // copies of walk/a.VNI at the start
    int startAt;       // Next pressed so often first
    std::function<void(const QDir&)> change;
    QString shown; // the file shown afterwards (empty: none)
    int index;     // its place among the files that open
    bool first, last;
    // Its picture: the one its file gives now (another than before), or the
    // very picture shown before (not rendered again).
    bool pictureRenewed;
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.what; }

class SingleImageFollows : public ::testing::TestWithParam<FollowCase> {};

TEST_P(SingleImageFollows, TheFolderChange)
{
    const FollowCase& c = GetParam();
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    for (const QString& name : c.files)
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), name);
    f.ShowFolder(folder.path());
    for (int i = 0; i < c.startAt; ++i)
        f.Run(res::ID_NEXT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.IsStepping(); }, kThreadWorkWaitMs));
    ASSERT_EQ(v.CurrentIndex(), c.files.isEmpty() ? -1 : c.startAt);
    const qint64 pictureBefore = v.Core().picture().cacheKey();
    const std::size_t messagesBefore = f.box.messages.size();

    c.change(QDir(folder.path()));
    const QString expectedPath = c.shown.isEmpty() ? QString() : QDir(folder.path()).filePath(c.shown);
    const auto settled = [&] {
        return !v.IsStepping() && v.CurrentFileName() == expectedPath && v.CurrentIndex() == c.index &&
               v.IsFirst() == c.first && v.IsLast() == c.last &&
               (v.Core().picture().cacheKey() != pictureBefore) == c.pictureRenewed;
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, kThreadWorkWaitMs))
        << "shown " << shownName(v).toStdString() << " at " << v.CurrentIndex() << ", first " << v.IsFirst()
        << ", last " << v.IsLast();
    f.frame->UpdateCommandUI();
    EXPECT_EQ(f.frame->QueryCommand(res::ID_NEXT).IsEnabled(), !c.last && !c.shown.isEmpty());
    EXPECT_EQ(f.frame->QueryCommand(res::ID_PREVIOUS).IsEnabled(), !c.first && !c.shown.isEmpty());
    if (!c.shown.isEmpty()) {
        const QImage truth = pictureOf(f.app->ProgramDir(), expectedPath);
        ASSERT_FALSE(truth.isNull());
        EXPECT_EQ(v.Core().picture(), truth) << "the picture its file gives now";
    }
    f.Settle(300);
    EXPECT_EQ(f.box.messages.size(), messagesBefore) << "the change is shown, not said";
}

const QStringList kThree = {QStringLiteral("f1.VNI"), QStringLiteral("f3.VNI"), QStringLiteral("f5.VNI")};

void copyIn(const QDir& dir, const char* fixture, const char* as)
{
    ASSERT_TRUE(QFile::copy(FixturePath(QLatin1String(fixture)), dir.filePath(QLatin1String(as))));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SingleImageFollows,
    ::testing::Values(
        FollowCase{"a file after the last one shown", kThree, 2,
                   [](const QDir& d) { copyIn(d, "walk/a.VNI", "f7.VNI"); }, QStringLiteral("f5.VNI"), 2, false, false,
                   false},
        FollowCase{"a file before the one shown", kThree, 0, [](const QDir& d) { copyIn(d, "walk/a.VNI", "f0.VNI"); },
                   QStringLiteral("f1.VNI"), 1, false, false, false},
        FollowCase{"a file that does not open", kThree, 2, [](const QDir& d) { copyIn(d, "walk/f.VNI", "f7.VNI"); },
                   QStringLiteral("f5.VNI"), 2, false, true, false},
        FollowCase{"a file before the one shown removed", kThree, 1,
                   [](const QDir& d) { ASSERT_TRUE(QFile::remove(d.filePath(QStringLiteral("f1.VNI")))); },
                   QStringLiteral("f3.VNI"), 0, true, false, false},
        FollowCase{"the file shown written over", kThree, 1,
                   [](const QDir& d) {
                       writeOver(d.filePath(QStringLiteral("f3.VNI")),
                                 ReadAll(FixturePath(QStringLiteral("blob320.vni"))));
                   },
                   QStringLiteral("f3.VNI"), 1, false, false, true},
        FollowCase{"the file shown removed", kThree, 1,
                   [](const QDir& d) { ASSERT_TRUE(QFile::remove(d.filePath(QStringLiteral("f3.VNI")))); },
                   QStringLiteral("f5.VNI"), 1, false, true, true},
        FollowCase{"the last file, shown, removed", kThree, 2,
                   [](const QDir& d) { ASSERT_TRUE(QFile::remove(d.filePath(QStringLiteral("f5.VNI")))); },
                   QStringLiteral("f3.VNI"), 1, false, true, true},
        FollowCase{"the file shown renamed", kThree, 1,
                   [](const QDir& d) {
                       ASSERT_TRUE(
                           QFile::rename(d.filePath(QStringLiteral("f3.VNI")), d.filePath(QStringLiteral("f4.VNI"))));
                   },
                   QStringLiteral("f4.VNI"), 1, false, false, true},
        FollowCase{"the file shown cut short", kThree, 1,
                   [](const QDir& d) { writeOver(d.filePath(QStringLiteral("f3.VNI")), QByteArray(300, 'x')); },
                   QStringLiteral("f5.VNI"), 1, false, true, true},
        FollowCase{"a file into a folder that showed none",
                   {},
                   0,
                   [](const QDir& d) { copyIn(d, "walk/a.VNI", "f1.VNI"); },
                   QStringLiteral("f1.VNI"),
                   0,
                   true,
                   true,
                   true}),
    [](const ::testing::TestParamInfo<FollowCase>& info) {
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

} // namespace
