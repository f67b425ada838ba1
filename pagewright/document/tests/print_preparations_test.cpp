// Printing and the objects' drawing preparations: the pictures a print makes
// ahead of their pages are made once each, found made when their page is
// drawn, and let go of once their page is on the device, so that a print of
// many pages holds a few pages' pictures at a time; what a shown page holds
// stays.
#include "test_support.h"

#include "document/page_dc.h"
#include "document/page_render.h"
#include "document/parallel_work.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace rpt_test;

namespace {

// Runs check for each case, on one thread and on three, in a report of its
// own of pages pages.
template <typename Case, std::size_t N, typename Check>
void OnThreadsAndCases(const Case (&cases)[N], int pages, const Check& check)
{
    for (const int threads : {1, 3}) {
        SetWorkThreads(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            RecordingEnvironment env;
            CDI_RptDoc doc(&env);
            for (int p = 1; p < pages; ++p)
                doc.InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
            check(threads, c, doc);
        }
    }
    SetWorkThreads(0);
}

// An object whose drawing takes a picture made beforehand (as an infrared
// image's render is), which notes when the picture is made, let go of and
// drawn. The preparation runs on another thread while the page before is
// drawn: what it sets is atomic.
class PreparedProbe : public CDrawObj {
public:
    PreparedProbe(const std::vector<PreparedProbe*>& all, int page)
        : CDrawObj(nullptr, DocRect(1000, -1000, 3000, -2500)), m_all(all)
    {
        this->page = std::uint32_t(page);
    }

    std::function<void()> DrawingPreparation() override
    {
        if (made)
            return {};
        return [this] { Make(); };
    }
    void DropDrawingPreparation() override
    {
        if (made.exchange(false))
            ++drops;
    }
    void Draw(PageDC& dc) override
    {
        // Counted before the picture goes to the device, while nothing
        // is made beside.
        int held = 0;
        for (const PreparedProbe* other : m_all)
            held += other->made ? 1 : 0;
        heldWhenDrawn = held;
        foundMade = made.load();
        if (!made)
            Make();
        ++draws;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        dc.DrawImage(position, picture);
    }

    std::atomic<bool> made = false;
    std::atomic<int> makes = 0;
    int drops = 0;
    int draws = 0;
    bool foundMade = false;
    int heldWhenDrawn = 0;

private:
    void Make()
    {
        made = true;
        ++makes;
    }

    const std::vector<PreparedProbe*>& m_all;
};

} // namespace

TEST(PrintPreparations, APrintMakesEachPagesPictureOnceAndLetsGoOfItOnceThePageIsPrinted)
{
    constexpr int kPages = 9;
    constexpr int kShown = 4; // drawn on screen before printing
    struct Case {
        const char* what;
        int first, last; // as the print is asked for (-1: to the end)
        bool intoFile;
    };
    const Case cases[] = {
        {"every page, by the writer", 0, -1, false},
        {"every page, into the file", 0, -1, true},
        {"pages 3 to 8", 2, 7, true},
    };
    QTemporaryDir dir;
    OnThreadsAndCases(cases, kPages, [&](int threads, const Case& c, CDI_RptDoc& doc) {
        ASSERT_EQ(doc.GetPageCount(), kPages);
        std::vector<PreparedProbe*> probes;
        for (int p = 0; p < kPages; ++p)
            probes.push_back(static_cast<PreparedProbe*>(doc.AddNoUndo(std::make_unique<PreparedProbe>(probes, p))));
        probes[kShown]->DrawingPreparation()();
        doc.SetCurPage(kShown); // the page the window shows

        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.what));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            ASSERT_TRUE(PrintPages(doc, writer, false, nullptr, c.first, c.last, c.intoFile ? pdf : QString()));
        }
        const int last = c.last < 0 ? kPages - 1 : c.last;
        for (int p = 0; p < kPages; ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            const PreparedProbe& probe = *probes[std::size_t(p)];
            if (p < c.first || p > last) {
                EXPECT_EQ(probe.makes.load(), 0) << "not printed, not made";
                EXPECT_EQ(probe.draws, 0);
                continue;
            }
            EXPECT_EQ(probe.draws, 1);
            EXPECT_EQ(probe.makes.load(), 1) << "made once, and not let go of before its page was drawn";
            if (p == kShown) {
                EXPECT_TRUE(probe.made.load()) << "the shown page's picture stays";
                EXPECT_EQ(probe.drops, 0);
            } else {
                EXPECT_FALSE(probe.made.load()) << "let go of once printed";
                EXPECT_EQ(probe.drops, 1);
            }
            if (threads > 1) {
                EXPECT_TRUE(probe.foundMade) << "made ahead while the pages before were printed";
            }
            // The run of pages drawn, the next run made meanwhile and the
            // shown page.
            EXPECT_LE(probe.heldWhenDrawn, 2 * threads + 1);
        }
        // Printed again, every page's picture is made again for it.
        const QString again = dir.filePath(QStringLiteral("%1 again.pdf").arg(c.what));
        {
            QPdfWriter writer(again);
            writer.setResolution(300);
            ASSERT_TRUE(PrintPages(doc, writer, false, nullptr, c.first, c.last, c.intoFile ? again : QString()));
        }
        for (int p = c.first; p <= last; ++p) {
            EXPECT_EQ(probes[std::size_t(p)]->draws, 2);
            EXPECT_EQ(probes[std::size_t(p)]->makes.load(), p == kShown ? 1 : 2) << "page " << p + 1;
        }
    });
}

namespace {

// A window that notes each request to close it.
class ClosingWindow : public QWindow {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWindow::closeEvent(event);
    }
};

// An object that takes a while to draw, as a page of pictures does.
class SlowObject : public CDrawObj {
public:
    explicit SlowObject(int page) : CDrawObj(nullptr, DocRect(1000, -1000, 3000, -2500))
    {
        this->page = std::uint32_t(page);
    }
    void Draw(PageDC& dc) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(12);
        while (std::chrono::steady_clock::now() < until) {}
        dc.Rectangle(position);
    }
};

} // namespace

// While a print runs, on one thread or several, the program's events run
// between pages: timers fire and windows paint, and they find the report
// on the page it shows. A window asked to close meanwhile stays open; once
// the print is done it closes.
TEST(PrintPreparations, TheWindowAnswersWhileAPrintRunsAndFindsTheReportOnItsPage)
{
    constexpr int kPages = 8;
    constexpr int kShown = 2;
    QTemporaryDir dir;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        SetWorkThreads(threads);
        RecordingEnvironment env;
        CDI_RptDoc doc(&env);
        for (int p = 1; p < kPages; ++p)
            doc.InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
        for (int p = 0; p < kPages; ++p)
            doc.AddNoUndo(std::make_unique<SlowObject>(p));
        doc.SetCurPage(kShown);

        ClosingWindow window;
        window.show();
        std::vector<int> pagesSeen;
        QTimer ticks;
        ticks.setInterval(0);
        QObject::connect(&ticks, &QTimer::timeout, [&] { pagesSeen.push_back(doc.GetCurPage()); });
        ticks.start();
        QCoreApplication::postEvent(&window, new QCloseEvent);
        const QString pdf = dir.filePath(QStringLiteral("answering%1.pdf").arg(threads));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            ASSERT_TRUE(PrintPages(doc, writer, false, nullptr, 0, -1, pdf));
        }
        ticks.stop();
        EXPECT_GE(pagesSeen.size(), std::size_t(kPages / 2)) << "events ran between pages";
        for (int seen : pagesSeen)
            EXPECT_EQ(seen, kShown);
        EXPECT_EQ(window.closes, 0) << "asked to close while printing";
        QCoreApplication::postEvent(&window, new QCloseEvent);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.closes, 1) << "asked to close once printed";
    }
    SetWorkThreads(0);
}

namespace {

// A view that notes when its painting is held and let go.
class HoldingView : public DrawView {
public:
    void HoldPainting(bool hold) override
    {
        held = hold;
        ++(hold ? holds : releases);
    }

    bool held = false;
    int holds = 0;
    int releases = 0;
};

// An object that notes on which thread it is drawn or exported, and whether
// its view was held then, and that is done with it only once the window's
// thread has run an event meanwhile: work done between the window's turns
// would never see one (and fails after a long wait).
class WindowWaiter : public CDrawObj {
public:
    WindowWaiter(int page, const std::atomic<int>& turns, const HoldingView& view)
        : CDrawObj(nullptr, DocRect(1000, -1000, 3000, -2500)), m_turns(turns), m_view(view)
    {
        this->page = std::uint32_t(page);
    }
    void Draw(PageDC& dc) override
    {
        Note();
        dc.Rectangle(position);
    }
    void ExportToWord(CWordExport& exporter) override
    {
        Note();
        exporter.ExportRectangle(1000, -1000, 2000, 1500, 1, 0);
    }
    void Serialize(platform::ArchiveWriter& ar) const override
    {
        Note();
        CDrawObj::Serialize(ar);
    }
    using CDrawObj::Serialize;

    bool waitsForTurn = true;
    mutable int done = 0;
    mutable int onWindowThread = 0;
    mutable int whileHeld = 0;
    mutable int withoutTurn = 0;

private:
    void Note() const
    {
        ++done;
        onWindowThread += QThread::currentThread() == QCoreApplication::instance()->thread() ? 1 : 0;
        whileHeld += m_view.held ? 1 : 0;
        if (!waitsForTurn)
            return;
        const int before = m_turns.load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_turns.load() == before) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ++withoutTurn;
                return;
            }
            std::this_thread::yield();
        }
    }

    const std::atomic<int>& m_turns;
    const HoldingView& m_view;
};

} // namespace

// A print, a .docx export and a save draw, export and write the pages on
// another thread while the window's events run (a page may take as long as
// it takes), the view's painting held from before the first page to after
// the file is written; a preview, which paints for the window, draws on its
// thread.
TEST(PrintPreparations, PagesAreDrawnAndExportedOffTheWindowsThreadWhileItsViewIsHeld)
{
    constexpr int kPages = 5;
    enum class Kind { PrintIntoFile, PrintByWriter, Docx, Save, Preview };
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {{"print into the file", Kind::PrintIntoFile},
                          {"print by the writer", Kind::PrintByWriter},
                          {".docx export", Kind::Docx},
                          {"save", Kind::Save},
                          {"preview", Kind::Preview}};
    QTemporaryDir dir;
    OnThreadsAndCases(cases, kPages, [&](int threads, const Case& c, CDI_RptDoc& doc) {
        HoldingView view;
        doc.SetView(&view);
        std::atomic<int> turns = 0;
        std::vector<WindowWaiter*> objects;
        for (int p = 0; p < kPages; ++p)
            objects.push_back(
                static_cast<WindowWaiter*>(doc.AddNoUndo(std::make_unique<WindowWaiter>(p, turns, view))));
        QTimer ticks;
        ticks.setInterval(0);
        QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
        ticks.start();
        const QString file = dir.filePath(QStringLiteral("%1 %2").arg(QLatin1String(c.what)).arg(threads));
        // The preview's own painting runs no events meanwhile.
        for (WindowWaiter* object : objects)
            object->waitsForTurn = c.kind != Kind::Preview;
        if (c.kind == Kind::Docx) {
            ASSERT_TRUE(doc.ExportPagesToDocx(file));
        } else if (c.kind == Kind::Save) {
            ASSERT_TRUE(doc.OnSaveDocument(file + QStringLiteral(".rpt")));
        } else {
            QPdfWriter writer(file);
            ASSERT_TRUE(PrintPages(doc, writer, c.kind == Kind::Preview, &view, 0, -1,
                                   c.kind == Kind::PrintIntoFile ? file : QString()));
        }
        ticks.stop();
        if (c.kind == Kind::Preview) {
            EXPECT_EQ(view.holds, 0) << "a preview holds nothing";
            for (const WindowWaiter* object : objects)
                EXPECT_EQ(object->onWindowThread, object->done);
            return;
        }
        EXPECT_EQ(view.holds, 1);
        EXPECT_EQ(view.releases, 1);
        EXPECT_FALSE(view.held);
        for (int p = 0; p < kPages; ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            const WindowWaiter& object = *objects[std::size_t(p)];
            EXPECT_EQ(object.done, 1);
            EXPECT_EQ(object.onWindowThread, 0);
            EXPECT_EQ(object.whileHeld, 1);
            EXPECT_EQ(object.withoutTurn, 0) << "the window ran no event while the page was done";
        }
    });
}
