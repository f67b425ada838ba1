// Files dragged from the file manager onto the designer's window.
#include "view_test_support.h"

#include "split_frame.h"

#include "document/document_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList OpenTitles(const ViewFixture& f)
{
    QStringList titles;
    for (QMdiSubWindow* w : f.Frame()->GetMdiClient()->subWindowList())
        titles << w->windowTitle();
    return titles;
}

} // namespace

// A report, a template and a damaged file dropped together: the report and
// the template open, each in its own window, as File > Open opens them; the
// damaged file is refused with the open's message, naming it. A drag that
// carries no file is not taken.
TEST(FileDropTest, DroppedReportsOpenAndADamagedFileIsRefused)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    const QString report = f.box.Path(QStringLiteral("报表一.rpt"));
    const QString layout = f.box.Path(QStringLiteral("模板.rpm"));
    const QString broken = f.box.Path(QStringLiteral("broken.rpt"));
    ASSERT_TRUE(WriteShapesReport(report, 2));
    ASSERT_TRUE(WriteShapesReport(layout, 1));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(700, 'x'));
    bad.close();

    CMainFrame* frame = f.Frame();
    const QStringList before = OpenTitles(f);
    const int failures = f.box.Shown(doc_string::kOpenFailed);
    const QPoint at = frame->GetMdiClient()->geometry().center();

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent plain(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &plain);
    EXPECT_FALSE(plain.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(report), QUrl::fromLocalFile(layout), QUrl::fromLocalFile(broken)});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTest::qWait(50); // the files open once the drop is over

    const QStringList after = OpenTitles(f);
    EXPECT_EQ(after.size(), before.size() + 2) << after.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("报表一")));
    EXPECT_TRUE(after.contains(QStringLiteral("模板")));
    ASSERT_EQ(f.box.Shown(doc_string::kOpenFailed), failures + 1);
    EXPECT_TRUE(f.box.messages.back().text.contains(QStringLiteral("broken.rpt")))
        << f.box.messages.back().text.toStdString();
    ASSERT_NE(f.View(), nullptr);
    EXPECT_EQ(f.View()->GetDocument()->GetPathName(), layout);

    // The same report dropped again comes to the front: no second window.
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(report)});
    QDragEnterEvent secondEnter(at, Qt::CopyAction, &again, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &secondEnter);
    QDropEvent second(QPointF(at), Qt::CopyAction, &again, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &second);
    QTest::qWait(50);
    EXPECT_EQ(OpenTitles(f).size(), after.size());
    ASSERT_NE(frame->GetMdiClient()->activeSubWindow(), nullptr);

    EXPECT_EQ(frame->GetMdiClient()->activeSubWindow()->windowTitle().toStdString(), "报表一")
        << OpenTitles(f).join(QLatin1Char(',')).toStdString();
}
