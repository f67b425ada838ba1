// Reports opened while the window answers (read on a thread of their own)
// against the same reports opened at once: the same objects, records,
// pages, program settings and recent files, and the same refusals.
#include "every_object_report.h"
#include "view_test_support.h"

#include "resource_ids.h"
#include "split_frame.h"

#include "document/page_render.h"
#include "document/report_reading.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

// A started program whose every report opens aside (read on a thread of its
// own), or none does.
struct OpeningProgram {
    explicit OpeningProgram(bool aside)
    {
        StartupOptions options = box.Options();
        options.readAsideBytes = aside ? 0 : std::numeric_limits<qint64>::max();
        app = box.Start(options);
        if (app != nullptr) {
            app->GetMainFrame()->resize(1200, 900);
            app->GetMainFrame()->show();
            QApplication::processEvents();
        }
    }
    ~OpeningProgram()
    {
        if (app != nullptr) {
            app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
            QApplication::processEvents();
            app->ExitInstance();
        }
    }
    int Windows() const { return int(app->GetMainFrame()->GetMdiClient()->subWindowList().size()); }
    CDI_RptDoc* Last() const
    {
        const QList<QMdiSubWindow*> windows = app->GetMainFrame()->GetMdiClient()->subWindowList();
        auto* frame = windows.isEmpty() ? nullptr : qobject_cast<CSplitFrame*>(windows.last());
        auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
        return view != nullptr ? view->GetDocument() : nullptr;
    }

    StartupSandbox box;
    std::unique_ptr<CDI_RptApp> app;
};

QByteArray DumpOf(const CDI_RptDoc& doc)
{
    QJsonArray objects;
    for (const CDrawObj* obj : doc.GetObjects()) {
        QJsonObject one;
        one[QStringLiteral("class")] = QString::fromLatin1(
            obj->GetRuntimeClass().archive.name.data(), qsizetype(obj->GetRuntimeClass().archive.name.size()));
        obj->Dump(one);
        objects.append(one);
    }
    return QJsonDocument(objects).toJson(QJsonDocument::Compact);
}

struct Opened {
    QByteArray contents;
    QByteArray dump;
    QStringList titles;
    QStringList combo; // the main window's page list
    std::vector<QImage> pages;
    int unit = -1;
    QStringList recent;
    bool modified = true;
    int undo = -1;
};

Opened OpenIn(OpeningProgram& program, const QString& path)
{
    Opened opened;
    EXPECT_TRUE(program.app->OpenReport(path));
    QApplication::processEvents();
    CDI_RptDoc* doc = program.Last();
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr)
        return opened;
    opened.contents = doc->StoreContents();
    opened.dump = DumpOf(*doc);
    for (int p = 0; p < doc->GetPageCount(); ++p) {
        opened.titles << doc->GetPageTitle(p);
        opened.pages.push_back(RenderPageImage(*doc, p, 1.0));
    }
    const QComboBox* pages = program.app->GetMainFrame()->GetPageCombo();
    for (int i = 0; pages != nullptr && i < pages->count(); ++i)
        opened.combo << pages->itemText(i);
    opened.unit = program.app->tempetype;
    opened.recent = program.app->m_recentFiles.Files();
    opened.modified = doc->IsModified();
    opened.undo = doc->GetUndoCount();
    return opened;
}

void ExpectSameOpen(const Opened& aside, const Opened& atOnce, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    EXPECT_EQ(aside.contents, atOnce.contents) << "the records as a save writes them";
    EXPECT_EQ(aside.dump, atOnce.dump);
    EXPECT_EQ(aside.titles, atOnce.titles);
    EXPECT_EQ(aside.combo, atOnce.combo);
    ASSERT_EQ(aside.pages.size(), atOnce.pages.size());
    for (std::size_t p = 0; p < aside.pages.size(); ++p)
        EXPECT_TRUE(aside.pages[p] == atOnce.pages[p]) << "page " << p + 1;
    EXPECT_EQ(aside.unit, atOnce.unit);
    EXPECT_EQ(aside.recent, atOnce.recent);
    EXPECT_FALSE(aside.modified);
    EXPECT_EQ(aside.undo, 0);
}

} // namespace

// The report of every object class, a report of many shape pages, and the
// every-class report saved in degrees Fahrenheit while the program shows
// Celsius (its read changes the program's unit, and so every image already
// read is measured anew): each opened aside is what the open at once gives.
TEST(ReportOpenAside, GivesWhatTheOpenAtOnceGives)
{
    QTemporaryDir dir;
    QString every, fahrenheit;
    {
        ViewFixture f;
        ASSERT_NE(f.app, nullptr);
        const EveryObjectReport report(f, dir);
        every = report.path;
        f.Doc()->Environment().SetTempUnit(1);
        report.image->RecomputeAll();
        fahrenheit = dir.filePath(QStringLiteral("fahrenheit.rpt"));
        ASSERT_TRUE(f.Doc()->OnSaveDocument(fahrenheit));
        f.Doc()->Environment().SetTempUnit(0);
    }
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 12));

    for (const QString& path : {every, shapes, fahrenheit}) {
        Opened expected;
        {
            OpeningProgram atOnce(false);
            ASSERT_NE(atOnce.app, nullptr);
            expected = OpenIn(atOnce, path);
        }
        OpeningProgram aside(true);
        ASSERT_NE(aside.app, nullptr);
        const Opened got = OpenIn(aside, path);
        ExpectSameOpen(got, expected, path);
        EXPECT_TRUE(aside.box.messages.empty());
    }
}

// Reports that cannot be read, opened aside: the message the open at once
// shows, no window left, and the file is not among the recent files.
TEST(ReportOpenAside, RefusesWhatTheOpenAtOnceRefuses)
{
    QTemporaryDir dir;
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 4));
    QFile file(shapes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    // The Contents stream's bytes damaged past the header (the objects are
    // read, then one is refused), the file cut short, and no report at all.
    QByteArray damaged = whole;
    const qsizetype contents = damaged.indexOf(QByteArray("CDrawRect"));
    ASSERT_GT(contents, 0);
    damaged[contents + 1] = 'X';
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"an object of an unknown class", damaged},
        {"cut short", whole.left(whole.size() / 2)},
        {"no compound file", QByteArray("not a report at all")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath(QStringLiteral("bad.rpt"));
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QString expected;
        {
            OpeningProgram atOnce(false);
            ASSERT_NE(atOnce.app, nullptr);
            EXPECT_FALSE(atOnce.app->OpenReport(path));
            ASSERT_EQ(atOnce.box.Shown(61600), 1);
            expected = atOnce.box.messages.back().text;
        }
        OpeningProgram aside(true);
        ASSERT_NE(aside.app, nullptr);
        const int windows = aside.Windows();
        EXPECT_FALSE(aside.app->OpenReport(path));
        QApplication::processEvents();
        EXPECT_EQ(aside.Windows(), windows) << "no window is left";
        ASSERT_EQ(aside.box.Shown(61600), 1);
        EXPECT_EQ(aside.box.messages.back().text, expected);
        EXPECT_FALSE(aside.app->m_recentFiles.Files().contains(path));
    }
}

// A read cancelled before its first object leaves the document as it was
// and says nothing; one cancelled after it ended changes nothing.
TEST(ReportOpenAside, ACancelledReadLeavesTheDocument)
{
    QTemporaryDir dir;
    const QString shapes = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(shapes, 3));
    EnsureQApplication();

    CDI_RptDoc cancelled;
    {
        ReportReading read(cancelled, shapes, [] {});
        read.Cancel();
        read.Start();
        EXPECT_FALSE(read.Finish());
    }
    EXPECT_TRUE(cancelled.GetObjects().empty());
    EXPECT_TRUE(cancelled.GetLastError().isEmpty());

    CDI_RptDoc whole, atOnce;
    ASSERT_TRUE(atOnce.OnOpenDocument(shapes));
    {
        ReportReading read(whole, shapes, [] {});
        read.Start();
        while (!read.Ended()) {
            read.TakeRead();
            std::this_thread::yield();
        }
        read.Cancel();
        EXPECT_TRUE(read.Finish());
    }
    EXPECT_EQ(whole.StoreContents(), atOnce.StoreContents());
}
