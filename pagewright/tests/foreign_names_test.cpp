// A report named in GBK bytes (as archives made on Windows unpack,
// "\xb1\xa8\xb8\xe6.rpt") opens through every way a report is opened: the
// command line, File > Open's path, the recent list, a drop from a file
// manager; its window is titled with the name's characters, and a save
// writes back to the same bytes. Qt's file dialog cannot list it: the
// dialog's note names it (skin/tests/file_dialog_foreign_names_test.cpp).
#include "view_test_support.h"

#include "app_environment.h"
#include "resource_ids.h"

#include "platform/file_names.h"

#include "document/rpt_doc.h"
#include "foreign_names_cleanup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

namespace {

// A report of two pages under the name's bytes in folder (GBK by
// default); its path as the programs carry it.
QString WriteGbkReport(const QString& folder, const QByteArray& name = "\xb1\xa8\xb8\xe6.rpt")
{
    const QString plain = folder + QStringLiteral("/plain.rpt");
    EXPECT_TRUE(WriteShapesReport(plain, 2));
    const QByteArray gbk = QFile::encodeName(folder) + '/' + name;
    EXPECT_EQ(std::rename(QFile::encodeName(plain).constData(), gbk.constData()), 0);
    return platform::DecodeFileName(gbk);
}

// The drop a file manager makes of the file: its URL percent-encodes the
// name's bytes.
void DropFile(CMainFrame* frame, const QByteArray& bytes)
{
    const QPoint at = frame->GetMdiClient()->geometry().center();
    QMimeData files;
    files.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/")))});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &drop);
    QTest::qWait(50); // the files open once the drop is over
}

} // namespace

TEST(ForeignNames, AGbkNamedReportOpensThroughEveryWayIn)
{
    struct Way {
        const char* name;
        std::function<void(ViewFixture&, const QString&)> open;
    };
    const Way ways[] = {
        {"File > Open", [](ViewFixture& f, const QString& path) { EXPECT_TRUE(f.app->OpenReport(path)); }},
        {"recent file",
         [](ViewFixture& f, const QString& path) {
             f.app->AddToRecentFileList(path);
             EXPECT_TRUE(f.app->OpenRecentFile(0));
         }},
        {"drop", [](ViewFixture& f, const QString& path) { DropFile(f.Frame(), platform::EncodeFileName(path)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        const QString folder = f.box.Path(QString());
        const suite::test::ForeignNamesCleanup cleanup(folder);
        const QString path = WriteGbkReport(folder);
        const QByteArray bytes = platform::EncodeFileName(path);
        way.open(f, path);
        QApplication::processEvents();
        ASSERT_TRUE(f.box.messages.empty()) << f.box.messages.back().text.toStdString();
        CDI_RptDoc* doc = f.Doc();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(platform::EncodeFileName(doc->GetPathName()), bytes);
        EXPECT_EQ(doc->GetTitle(), QStringLiteral("报告"));
        EXPECT_EQ(doc->GetPageCount(), 2);
        // Saved where it came from, replacing the same bytes: no file under
        // a name of U+FFFD beside it.
        EXPECT_TRUE(doc->SaveToPath(doc->GetPathName()));
        EXPECT_EQ(platform::ForeignFileNames(folder), QStringList{platform::DecodeFileName("\xb1\xa8\xb8\xe6.rpt")});
        const QStringList listed = QDir(folder).entryList(QDir::Files);
        EXPECT_FALSE(listed.join(QString()).contains(QChar(0xFFFD))) << listed.join(u' ').toStdString();
        CDI_RptDoc again(&f.app->GetDocumentEnvironment());
        EXPECT_TRUE(again.OnOpenDocument(path));
        EXPECT_EQ(again.GetPageCount(), 2);
    }
}

TEST(ForeignNames, AGbkNamedReportOnTheCommandLineOpensAtStart)
{
    StartupSandbox box;
    const suite::test::ForeignNamesCleanup cleanup(box.Path(QString()));
    const QString path = WriteGbkReport(box.Path(QString()));
    QByteArray argument = platform::EncodeFileName(path);
    char program[] = "pagewright";
    char* argv[] = {program, argument.data(), nullptr};
    StartupOptions options = box.Options();
    options.arguments = platform::CommandLineArguments(2, argv);
    auto app = box.Start(options);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(box.messages.empty()) << box.messages.front().text.toStdString();
    const std::vector<CDI_RptDoc*> docs = app->OpenDocuments();
    ASSERT_EQ(docs.size(), 1u);
    CDI_RptDoc* doc = docs.front();
    EXPECT_EQ(platform::EncodeFileName(doc->GetPathName()), argument);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("报告"));
}
