// The thumbnail grid over the library: its files found off the window's
// thread, a folder changed while they are found, and the way back from the
// single image to the grid.
#include "app_test_support.h"
#include "image_view_support.h"

#include "current_folder.h"
#include "heatshelf_view.h"
#include "resource_ids.h"

#include "heatshelf/folder_walk.h"
#include "skin/colors.h"
#include "skin/skin_scroll_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTextLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>

using namespace heatshelf;

namespace {

// The folder's files that open, as the walk finds them one by one.
QStringList openingFiles(const QString& folder)
{
    OpenTest test;
    QStringList out;
    for (const QString& name : InfraredCandidates(ListFolder(folder)))
        if (test(QDir(folder).filePath(name)))
            out << name;
    return out;
}

void copies(const QTemporaryDir& dir, const QString& stem, int count)
{
    for (int i = 0; i < count; ++i)
        CopyFixture(dir, QStringLiteral("walk/a.VNI"), QStringLiteral("%1%2.VNI").arg(stem).arg(i, 3, 10, QLatin1Char('0')));
}

bool allReady(const CHeatshelfView& v)
{
    for (const ThumbnailGrid::GridThumb& t : v.Grid().Thumbs())
        if (t.state != ThumbnailGrid::GridThumb::Ready)
            return false;
    return true;
}

} // namespace

TEST(Grid, FilesAreFoundOffTheWindowThreadAndListedAsBefore)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    for (const char* name : {"a.VNI", "b.jpg", "c.vnv", "D.JPG", "e.txt", "f.VNI"})
        CopyFixture(folder, QStringLiteral("walk/%1").arg(QLatin1String(name)));
    copies(folder, QStringLiteral("g"), 20);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.VNI"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub.VNI")));
    f.ShowFolder(folder.path());

    QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
    f.frame->RunCommand(res::ID_THUMBNAILS);
    // The command came back before a single file was tested.
    EXPECT_TRUE(v.Grid().IsListing());
    EXPECT_TRUE(v.Grid().Thumbs().empty());
    ASSERT_TRUE(f.WaitForGrid());
    const QStringList expected = openingFiles(folder.path());
    ASSERT_EQ(expected.size(), 23) << "a.VNI, c.vnv, D.JPG and the copies";
    EXPECT_EQ(ThumbNames(v), expected);
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    EXPECT_TRUE(allReady(v));
}

TEST(Grid, AFolderChangedMidwayShowsOnlyTheNewFolder)
{
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir empty;
    f.ShowFolder(empty.path());
    f.Run(res::ID_THUMBNAILS);
    ASSERT_TRUE(v.IsThumbnails());
    QTemporaryDir large;
    copies(large, QStringLiteral("a"), 300);
    QTemporaryDir small;
    copies(small, QStringLiteral("b"), 3);

    CurrentFolder() = large.path();
    v.Step(res::kStepFirst, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.Grid().Thumbs().empty(); }, 60000));
    EXPECT_TRUE(v.Grid().IsListing()) << "the first files are shown before the folder is done";

    QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
    CurrentFolder() = small.path();
    v.Step(res::kStepFirst, true);
    bool stale = false;
    const auto check = [&] {
        for (const QString& name : ThumbNames(v))
            stale = stale || !name.startsWith(QLatin1Char('b'));
        return !v.Grid().IsListing() && (done.count() > 0);
    };
    ASSERT_TRUE(QTest::qWaitFor(check, 60000));
    EXPECT_FALSE(stale) << "a file of the folder left appeared";
    EXPECT_EQ(ThumbNames(v), openingFiles(small.path()));
    EXPECT_TRUE(allReady(v));
    EXPECT_EQ(done.count(), 1);
}

TEST(Grid, BackFromTheSingleImageTheFileIsInViewAndNoThumbnailIsMadeAgain)
{
    ViewFixture f(800, 500);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    copies(folder, QStringLiteral("f"), 80);
    f.ShowFolder(folder.path());
    {
        QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
        f.Run(res::ID_THUMBNAILS);
        ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    }
    const int renders = v.Grid().Worker().renders();
    EXPECT_EQ(renders, 80);

    struct Way {
        const char* what;
        std::function<void()> back;
    };
    const Way ways[] = {
        {"double-click", [&] { QTest::mouseDClick(&v, Qt::LeftButton, {}, QPoint(40, 40)); }},
        {"grid command", [&] { f.Run(res::ID_THUMBNAILS); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The single image of f060, then the next file.
        v.SetCurrentFileName(folder.filePath(QStringLiteral("f060.VNI")));
        f.Run(res::ID_SINGLE);
        ASSERT_FALSE(v.IsThumbnails());
        f.Run(res::ID_NEXT);
        ASSERT_EQ(v.CurrentIndex(), 61);

        QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
        way.back();
        ASSERT_TRUE(f.WaitForGrid());
        ASSERT_TRUE(done.count() > 0 || done.wait(60000));
        EXPECT_EQ(v.Grid().SelectedThumb(), 61);
        EXPECT_TRUE(v.rect().contains(v.Grid().ThumbCellRect(61))) << "the file shown is in view; top row " << v.Grid().GridTopRow();
        EXPECT_TRUE(allReady(v));
        EXPECT_EQ(v.Grid().Worker().renders(), renders) << "every picture was kept";

        // The bar scrolls on from where the grid stands.
        const int top = v.Grid().GridTopRow();
        ASSERT_GT(top, 0);
        const QPointF at(100, 100);
        QWheelEvent up(at, v.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &up);
        f.Settle();
        EXPECT_EQ(v.Grid().GridTopRow(), top - 1);
    }
}

// However the grid was scrolled (the wheel, the thumb dragged, clicks on
// the track or on the arrows) and whatever happened to the window in the
// single image, a file opened from the grid brings the grid back to the
// rows it showed.
TEST(Grid, BackFromTheSingleImageTheGridStandsWhereTheUserLeftIt)
{
    ViewFixture f(800, 560);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    copies(folder, QStringLiteral("f"), 200);
    f.ShowFolder(folder.path());
    CSkinScrollBar* bar = f.frame->GetSkinScrollBar(1);

    const auto click = [&](int part, int times) {
        for (int i = 0; i < times; ++i) {
            const QRect r = bar->GetPartRect(part);
            ASSERT_FALSE(r.isEmpty()) << "part " << part;
            QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
            f.Settle();
        }
    };
    const auto wheel = [&](int notches) {
        const QPointF at(100, 100);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent down(at, v.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(&v, &down);
            f.Settle();
        }
    };
    const auto drag = [&](int pixels) {
        const QPoint from = bar->GetPartRect(CSkinScrollBar::kThumb).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        for (int d = 10; d <= pixels; d += 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, d)), bar->mapToGlobal(QPointF(from + QPoint(0, d))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, pixels));
        f.Settle();
    };
    const auto resize = [&](QSize by) {
        f.frame->resize(f.frame->size() + by);
        f.Settle(100);
        f.frame->resize(f.frame->size() - by);
        f.Settle(100);
    };
    struct Path {
        const char* what;
        std::function<void()> scroll;
        std::function<void()> inSingle; // what happens while the file is shown
        bool keepsSize = true;          // the window is as it was back in the grid
    };
    const Path paths[] = {
        {"wheel", [&] { wheel(9); }, {}},
        {"thumb dragged", [&] { drag(120); }, {}},
        {"track clicked three times", [&] { click(CSkinScrollBar::kTrackAfter, 3); }, {}},
        {"track clicked below and above", [&] {
             click(CSkinScrollBar::kTrackAfter, 4);
             click(CSkinScrollBar::kTrackBefore, 1);
         }, {}},
        {"arrow clicked", [&] { click(CSkinScrollBar::kSecondArrow, 7); }, {}},
        {"track clicked, window resized in the single image", [&] { click(CSkinScrollBar::kTrackAfter, 2); },
         [&] { resize(QSize(0, 200)); }},
        {"wheel, window maximised and back in the single image", [&] { wheel(5); },
         [&] { resize(QSize(500, 300)); }},
        // The first file shown stays in the top row.
        {"track clicked, window widened in the single image", [&] { click(CSkinScrollBar::kTrackAfter, 2); },
         [&] {
             f.frame->resize(f.frame->size() + QSize(330, 0));
             f.Settle(100);
         },
         false},
    };
    // An ordinary width, then one where the grid's bar takes a column: the
    // grid has one column more while it comes back without its bar.
    for (const bool barTakesAColumn : {false, true}) {
    if (barTakesAColumn) {
        f.Run(res::ID_THUMBNAILS);
        ASSERT_TRUE(f.WaitForGrid());
        f.Settle();
        ASSERT_TRUE(bar->isEnabled());
        f.frame->resize(f.frame->width() + (v.width() / 100 + 1) * 100 - 5 - v.width(), f.frame->height());
        f.Settle(100);
        ASSERT_EQ(v.width() % 100, 95) << "a width a bar short of a column more";
    }
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        SCOPED_TRACE(barTakesAColumn ? "the bar takes a column" : "an ordinary width");
        const QSize size = f.frame->size();
        f.Run(res::ID_THUMBNAILS);
        ASSERT_TRUE(v.IsThumbnails());
        ASSERT_TRUE(f.WaitForGrid());
        f.Settle();
        ASSERT_TRUE(bar->isEnabled());
        const int page = v.height() / 70;
        ASSERT_GE(page, 5);
        // Each path starts at the top.
        bar->SetScrollInfo(0, bar->GetScrollInfo().nMax, bar->GetScrollInfo().nPage, 0);
        f.Settle();
        path.scroll();
        const int top = v.Grid().GridTopRow();
        ASSERT_GT(top, 0) << "the path scrolled";
        const int columns = v.width() / 100;
        const int firstShown = top * columns;
        const int index = (top + 4) * columns + 2; // on the fifth row shown
        ASSERT_TRUE(v.rect().contains(v.Grid().ThumbCellRect(index)));
        QTest::mouseDClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(index).center());
        f.Settle(); // the cell's file is opened off the window's thread
        ASSERT_FALSE(v.IsThumbnails());
        ASSERT_EQ(v.CurrentIndex(), index);
        if (path.inSingle)
            path.inSingle();
        QTest::mouseDClick(&v, Qt::LeftButton, {}, QPoint(40, 40));
        ASSERT_TRUE(v.IsThumbnails());
        ASSERT_TRUE(f.WaitForGrid());
        f.Settle();
        EXPECT_EQ(v.Grid().SelectedThumb(), index);
        if (path.keepsSize)
            EXPECT_EQ(v.Grid().GridTopRow(), top) << "the grid stands elsewhere";
        else
            EXPECT_EQ(v.Grid().GridTopRow(), firstShown / (v.width() / 100)) << "the first file shown is not in the top row";
        EXPECT_TRUE(v.rect().contains(v.Grid().ThumbCellRect(index)));
        f.Run(res::ID_SINGLE);
        if (!path.keepsSize) {
            f.frame->resize(size);
            f.Settle(100);
        }
    }
    }
}

namespace {

// The rows of image r holding ink: pixels that stand out from the
// background colour.
struct InkRows {
    int top = -1;
    int bottom = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};
InkRows inkRows(const QImage& image, const QRect& r, QRgb background)
{
    InkRows ink;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int d = std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                          std::abs(qBlue(c) - qBlue(background));
            if (d > 60) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                break;
            }
        }
    }
    return ink;
}

} // namespace

// A Chinese name with an underscore and a Latin name with descenders are
// drawn whole under their pictures, inside their cells and inside the
// selection frame: the ink the grid shows there is as tall as the name's
// ink drawn freely, in every theme, selected or not.
TEST(Grid, NamesShowWholeInsideTheirCellsAndTheFrame)
{
    QTemporaryDir folder;
    const QStringList names = {QStringLiteral("gjpqy_ypj.VNI"), QString::fromUtf8("主变A相_复测.VNI")};
    for (const QString& name : names)
        CopyFixture(folder, QStringLiteral("walk/a.VNI"), name);
    ViewFixture f;
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    f.ShowFolder(folder.path());
    f.Run(res::ID_THUMBNAILS);
    ASSERT_EQ(ThumbNames(v), names);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allReady(v); }, kThreadWorkWaitMs));
    for (const int theme : {0, 3, 5}) {
        f.Run(32777 + theme);
        const QRgb mid = QColor(skin::ToQColor(f.app->GetTheme().SkinMid())).rgb();
        for (int selected = 0; selected < int(names.size()); ++selected) {
            QTest::mouseClick(&v, Qt::LeftButton, {}, v.Grid().ThumbCellRect(selected).center());
            ASSERT_EQ(v.Grid().SelectedThumb(), selected);
            const QImage shot = Grab(v).convertToFormat(QImage::Format_RGB32);
            for (int i = 0; i < int(names.size()); ++i) {
                SCOPED_TRACE(QStringLiteral("theme %1, cell %2 selected, %3").arg(theme).arg(selected).arg(names[i]).toStdString());
                const QRect cell = v.Grid().ThumbCellRect(i);
                // Below the picture, inside the frame.
                const QRect band(QPoint(cell.left() + kThumbFrameWidth, cell.top() + 3 + 48),
                                 QPoint(cell.right() - kThumbFrameWidth, cell.bottom() - kThumbFrameWidth));
                const InkRows shown = inkRows(shot, band, mid);
                // The same text drawn freely in the same font.
                const QString text = v.Grid().ThumbLabelText(i);
                constexpr int kBaseline = 50;
                QImage free(200, 80, QImage::Format_RGB32);
                free.fill(mid);
                {
                    QPainter p(&free);
                    p.setFont(v.Grid().ThumbNameFont());
                    p.setPen(Qt::black);
                    p.drawText(QPoint(10, kBaseline), text);
                }
                const InkRows whole = inkRows(free, free.rect(), mid);
                ASSERT_GT(whole.height(), 5);
                // The name's line: as tall as the faces of its text are
                // (the one giving the Chinese characters is taller than
                // Arial's), standing on the baseline the ink shows.
                QTextLayout layout(text, v.Grid().ThumbNameFont());
                layout.beginLayout();
                QTextLine line = layout.createLine();
                line.setLineWidth(1000);
                layout.endLayout();
                const int baseline = shown.bottom - (whole.bottom - kBaseline);
                const double lineTop = baseline - line.ascent();
                const double lineBottom = baseline + line.descent();
                EXPECT_LE(lineBottom, band.bottom() + 1.5) << "the name's line runs under the frame or the cell";
                EXPECT_GE(lineTop, band.top() - 0.5) << "the name's line runs into the picture";
                EXPECT_GT(shown.top, band.top()) << "the name runs into the picture";
                EXPECT_GE(shown.height(), whole.height() - 1)
                    << "the name's ink is cut: " << shown.height() << " of " << whole.height() << " rows show ("
                    << shown.top << ".." << shown.bottom << " in " << band.top() << ".." << band.bottom() << ")";
            }
        }
    }
    SaveShot(Grab(v), QStringLiteral("grid-names"));
}
