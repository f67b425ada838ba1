// The report view's output: printing and print preview to PDF, screenshots
// of the view at its zoom steps, and the in-place editor's formatting
// changes through a fake editor.
#include "events_until.h"
#include "every_object_report.h"
#include "hostile_paths.h"
#include "run_to_end.h"
#include "test_path.h"
#include "view_test_support.h"

#include "print/print_file_guard.h"
#include "print/qt_print_service.h"
#include "main_frame.h"
#include "resource_ids.h"

#include "content/draw_field.h"
#include "content/draw_profile.h"
#include "content/draw_result_table.h"
#include "content/draw_text.h"
#include "document/docx_export.h"
#include "document/draw_tool.h"
#include "document/page_dc.h"
#include "document/page_render.h"
#include "irimage/draw_ir.h"

#include "platform/summary_info.h"
#include "skin/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

QByteArray PdfInfo(const QString& pdf)
{
    QByteArray info;
    suite::test::RunToEnd(QStringLiteral("pdfinfo"), {pdf}, &info, 30000);
    return info;
}

// The print command, its dialog set to print into the file pdf (accept
// false: the dialog is cancelled).
void PrintIntoFile(ViewFixture& f, const QString& pdf, bool accept = true)
{
    CDI_RptView::SetPrintDialogHook([&pdf, accept](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    });
    f.Command(res::ID_FILE_PRINT);
    CDI_RptView::SetPrintDialogHook({});
}

// The print preview's print button, its print dialog set to print into the
// file pdf (accept false: that dialog is cancelled, nothing is printed).
void PrintIntoFileFromPreview(ViewFixture& f, const QString& pdf, bool accept = true)
{
    CDI_RptView::SetPreviewHook(
        [&pdf, accept](const std::function<void(QPrinter*)>& paint, const std::function<void(QPrinter*)>& print) {
            // The pages are shown first, the preview's printer painting into
            // pictures (as the test's PDF here).
            QTemporaryDir shown;
            QPrinter preview(QPrinter::HighResolution);
            preview.setOutputFormat(QPrinter::PdfFormat);
            preview.setOutputFileName(shown.filePath(QStringLiteral("shown.pdf")));
            paint(&preview);
            if (!accept)
                return;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            print(&printer);
        });
    f.Command(res::ID_FILE_PRINT_PREVIEW);
    CDI_RptView::SetPreviewHook({});
}

// The shapes report of pages pages written in dir as name and opened; null
// when it was not.
CDI_RptView* OpenShapesReport(ViewFixture& f, const QTemporaryDir& dir, const char* name, int pages)
{
    const QString path = dir.filePath(QLatin1String(name));
    return WriteShapesReport(path, pages) ? f.Open(path) : nullptr;
}

} // namespace

TEST(ReportPrint, PrintingGivesAPdfSheetPerPageAndLeavesTheReportOnItsPage)
{
    ViewFixture f;
    QTemporaryDir dir;
    CDI_RptView* view = OpenShapesReport(f, dir, "three.rpt", 3);
    ASSERT_NE(view, nullptr);
    view->OnPageCommand(CDI_RptDoc::ID_NEXT_PAGE);
    view->Select(view->GetDocument()->GetObjects()[0]);

    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    PrintIntoFile(f, pdf);
    const QByteArray info = PdfInfo(pdf);
    EXPECT_TRUE(info.contains("Pages:           3")) << info.toStdString();
    EXPECT_TRUE(info.contains("595 x 842 pts")) << info.toStdString();
    EXPECT_EQ(view->GetDocument()->GetCurPage(), 1);
    EXPECT_TRUE(view->GetSelection().empty()); // printing clears the selection
    EXPECT_NE(view->GetDocument()->GetSummaryInfo().GetFileTime(platform::pid::LastPrinted), 0u);

    // Preview draws the same pages and records no print.
    const QString previewPath = dir.filePath(QStringLiteral("other.rpt"));
    ASSERT_TRUE(WriteShapesReport(previewPath, 3));
    CDI_RptView* other = f.Open(previewPath);
    ASSERT_NE(other, nullptr);
    other->OnPageCommand(CDI_RptDoc::ID_LAST_PAGE);
    const QString previewPdf = dir.filePath(QStringLiteral("preview.pdf"));
    int painted = 0;
    CDI_RptView::SetPreviewHook(
        [&](const std::function<void(QPrinter*)>& paint, const std::function<void(QPrinter*)>&) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(previewPdf);
            paint(&printer);
            ++painted;
        });
    f.Command(res::ID_FILE_PRINT_PREVIEW);
    CDI_RptView::SetPreviewHook({});
    EXPECT_EQ(painted, 1);
    EXPECT_TRUE(PdfInfo(previewPdf).contains("Pages:           3"));
    EXPECT_EQ(other->GetDocument()->GetCurPage(), 2);
    EXPECT_EQ(other->GetDocument()->GetSummaryInfo().GetFileTime(platform::pid::LastPrinted), 0u);
}

namespace {

constexpr COLORREF kCurve = RGB(255, 0, 0);
constexpr COLORREF kDashOnly = RGB(0, 0, 255); // a shown slot without a line: its legend dash alone
constexpr COLORREF kCursor = RGB(255, 0, 255);

// A line profile (grid on) of an image's line on page 1; the image on page
// 2, so that its colours stay out of the chart's page.
CDrawProfile* AddProfileOfAnImage(CDI_RptView* view)
{
    CDI_RptDoc* doc = view->GetDocument();
    doc->InsertPage(0, QStringLiteral("image"));
    EXPECT_EQ(doc->GetCurPage(), 1);
    auto image = std::make_unique<CDrawIR>(view, DocRect(600, -600, 4600, -3600));
    image->SetNumber(1);
    auto* ir = static_cast<CDrawIR*>(doc->AddNoUndo(std::move(image)));
    view->InsertIRObject(ir);
    EXPECT_TRUE(ir->LoadIRFile(suite::test::qTestPath(PAGEWRIGHT_IR_FIXTURES "/k4_320.vni")));
    ir->ClearAnalyses();
    IRAnalysisItem line;
    line.kind = 2;
    line.number = 1;
    line.SetName(QStringLiteral("L1"));
    line.shape = {20, 120, 300, 200};
    line.emissivity = 0.95f;
    line.distance = 1.0f;
    line.background = 20.0f;
    ir->AddAnalysis(line);
    ir->RecomputeAll();
    doc->SetCurPage(0);
    auto* profile = static_cast<CDrawProfile*>(
        doc->AddNoUndo(std::make_unique<CDrawProfile>(view, DocRect(600, -3900, 7800, -6900))));
    profile->m_clrLine[0] = kCurve;
    profile->m_lines[1].shown = 1;
    profile->m_clrLine[1] = kDashOnly;
    profile->m_clrDivider = kCursor;
    return profile;
}

// The pixels of a picture within 48 of a colour in every channel.
int CountNear(const QImage& image, COLORREF c, const QRect& area)
{
    const QColor want = PageDC::ToQColor(c);
    const QRect r = area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor got = image.pixelColor(x, y);
            n += std::abs(got.red() - want.red()) < 48 && std::abs(got.green() - want.green()) < 48 &&
                         std::abs(got.blue() - want.blue()) < 48
                     ? 1
                     : 0;
        }
    }
    return n;
}

std::vector<QImage> PdfPages(const QString& pdf, const QString& prefix, int dpi);

} // namespace

namespace {

// The print preview's first page as its widget shows it, of the given size,
// at a zoom (0: the page fitted in).
QImage PreviewOf(ViewFixture& f, QSize size, double zoom = 0)
{
    QImage shown;
    CDI_RptView::SetPreviewHook(
        [&](const std::function<void(QPrinter*)>& paint, const std::function<void(QPrinter*)>&) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat); // no print system needed
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, paint);
            preview.resize(size);
            preview.setViewMode(QPrintPreviewWidget::SinglePageView);
            if (zoom > 0) {
                preview.setZoomMode(QPrintPreviewWidget::CustomZoom);
                preview.setZoomFactor(zoom);
            } else {
                preview.fitInView();
            }
            preview.show();
            preview.updatePreview();
            QApplication::processEvents();
            shown = preview.grab().toImage();
        });
    f.Command(res::ID_FILE_PRINT_PREVIEW);
    CDI_RptView::SetPreviewHook({});
    return shown;
}

} // namespace

// The print preview shows the printer's pages scaled down many times: the
// line profile's curve, its cursor and its legend's dash still come out as
// lines of their full colour, not as faint traces, and the dash is there.
// While a print or an export holds the view, the view shows what it showed
// when the hold began. That frame is taken from what the window shows,
// without painting the pages again (a page of pictures takes a long turn
// of the window to paint).
TEST(ReportPrint, AHeldViewShowsItsLastFrameWithoutPaintingThePagesAgain)
{
    ViewFixture f;
    QTemporaryDir dir;
    CDI_RptView* view = OpenShapesReport(f, dir, "two.rpt", 2);
    ASSERT_NE(view, nullptr);
    view->repaint(); // what the window shows is the report as it stands
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } count;
    view->installEventFilter(&count);
    view->HoldPainting(true);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(view->HeldFrame().convertToFormat(QImage::Format_RGB32), shown);
    // Painted while held (uncovered, resized back): the same frame.
    view->repaint();
    EXPECT_EQ(view->grab().toImage().convertToFormat(QImage::Format_RGB32), shown);
    view->removeEventFilter(&count);
    view->HoldPainting(false);
    EXPECT_TRUE(view->HeldFrame().isNull());
}

namespace {

// The minor page faults of the calling thread so far: a page of new memory
// faults when it is first written.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace

// The held frame is copied from the window's memory on other threads: the
// window's thread comes back from the hold having written little of the
// frame's new memory (the first write of each page is what costs: tens of
// microseconds a page on a loaded machine, tens of milliseconds for a
// large view). What the window's thread handles afterwards (a paint of the
// view, a resize of the window, which gives the window new memory) finds
// the frame the window showed when the hold began.
TEST(ReportPrint, AHeldViewsFrameIsCopiedBesideTheWindowsThread)
{
    ViewFixture f;
    QTemporaryDir dir;
    CDI_RptView* view = OpenShapesReport(f, dir, "two.rpt", 2);
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = f.app->GetMainFrame();
    struct Case {
        const char* name;
        std::function<void()> whileHeld;
    };
    const Case cases[] = {
        {"nothing handled", [] {}},
        {"the view painted", [view] { view->repaint(); }},
        {"the window resized",
         [frame] {
             frame->resize(frame->size() - QSize(150, 100));
             QApplication::processEvents();
         }},
        {"the window resized back",
         [frame] {
             frame->resize(frame->size() + QSize(150, 100));
             QApplication::processEvents();
         }},
    };
    // Each case at a larger window than the one before: its frame is memory
    // never written before, not memory an earlier frame left.
    QSize size(1400, 1050);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size += QSize(120, 90);
        frame->resize(size);
        QApplication::processEvents();
        view->repaint(); // what the window shows is the report as it stands
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const long pages = long(shown.sizeInBytes() / ::sysconf(_SC_PAGESIZE));
        ASSERT_GT(pages, 1000);

        const long before = ThreadPageFaults();
        view->HoldPainting(true);
        EXPECT_LT(ThreadPageFaults() - before, pages / 4);
        c.whileHeld();
        EXPECT_EQ(view->HeldFrame().convertToFormat(QImage::Format_RGB32), shown);
        // Painted while held, the view shows that frame where it reaches.
        view->repaint();
        const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect both = painted.rect().intersected(shown.rect());
        EXPECT_EQ(painted.copy(both), shown.copy(both));
        view->HoldPainting(false);
        EXPECT_TRUE(view->HeldFrame().isNull());
    }
    // A hold released before anything asked for its frame.
    view->HoldPainting(true);
    view->HoldPainting(false);
    EXPECT_TRUE(view->HeldFrame().isNull());
}

TEST(ReportPrint, WithoutThePrintModuleTheCommandsSayWhyAndLeaveTheReport)
{
    ViewFixture f;
    // No module beside the test program, and none linked.
    UsePrintService(nullptr);
    QString why;
    const bool missing = PrintService(&why) == nullptr;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.rpt"));
    ASSERT_TRUE(WriteShapesReport(path, 2));
    CDI_RptView* view = f.Open(path);
    ASSERT_NE(view, nullptr);
    int asked = 0;
    CDI_RptView::SetPrintDialogHook([&asked](QPrinter&) {
        ++asked;
        return false;
    });
    CDI_RptView::SetPreviewHook(
        [&asked](const std::function<void(QPrinter*)>&, const std::function<void(QPrinter*)>&) { ++asked; });
    const std::size_t before = f.box.messages.size();
    if (missing) {
        for (const int id : {res::ID_FILE_PRINT, res::ID_FILE_PRINT_PREVIEW})
            f.Command(id);
    }
    CDI_RptView::SetPrintDialogHook({});
    CDI_RptView::SetPreviewHook({});
    UsePrintService(&MakeQtPrintService);
    ASSERT_TRUE(missing) << "no print module should be found beside the test program";
    EXPECT_TRUE(why.contains(QString::fromLatin1(kPrintModuleName))) << why.toStdString();
    ASSERT_EQ(f.box.messages.size(), before + 2);
    EXPECT_EQ(f.box.messages[before].text, why);
    EXPECT_EQ(f.box.messages[before + 1].text, why);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(view->GetDocument()->GetSummaryInfo().GetFileTime(platform::pid::LastPrinted), 0u);
}

TEST(ReportPrint, PreviewShowsTheChartsThinLinesInFullColour)
{
    ViewFixture f;
    CDI_RptView* view = f.View();
    ASSERT_NE(AddProfileOfAnImage(view), nullptr);

    const QImage shown = PreviewOf(f, QSize(900, 1200));
    ASSERT_FALSE(shown.isNull());
    shown.save(suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR) +
               QStringLiteral("/preview-profile.png"));

    const auto count = [&shown](COLORREF c) { return CountNear(shown, c, shown.rect()); };
    // The chart is some 7 inches wide and 3 high, the page shown at about 90
    // pixels an inch, a thirteenth of the printer's: the curve spans well
    // over 100 pixels, the cursor some 20 and the 0.12-inch dash some 10.
    EXPECT_GT(count(kCurve), 100);
    EXPECT_GT(count(kCursor), 15);
    EXPECT_GE(count(kDashOnly), 5);
}

namespace {

constexpr COLORREF kUnitColour = RGB(255, 0, 0);

// The bounding box of the pixels near a colour within area.
QRect InkBox(const QImage& image, COLORREF c, const QRect& area)
{
    const QColor want = PageDC::ToQColor(c);
    const QRect r = area.intersected(image.rect());
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor got = image.pixelColor(x, y);
            if (std::abs(got.red() - want.red()) < 80 && std::abs(got.green() - want.green()) < 80 &&
                std::abs(got.blue() - want.blue()) < 80)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The unit's ink (red) and the digits' (black) left of it.
std::pair<QRect, QRect> UnitAndDigits(const QImage& image)
{
    const QRect unit = InkBox(image, kUnitColour, image.rect());
    if (unit.isEmpty())
        return {};
    const QRect left(unit.left() - 6 * unit.width(), unit.top() - unit.height(), 6 * unit.width(), 3 * unit.height());
    return {unit, InkBox(image, 0, left)};
}

} // namespace

// The print preview at 150 % and at 51 % sets a value's unit, which the
// value's face lacks and another face gives, as the screen does: as large
// and on the same baseline as the digits, not smaller and below them.
TEST(ReportPrint, PreviewSetsTheUnitBesideItsValueAtEveryZoom)
{
    ViewFixture f;
    CDI_RptView* view = f.View();
    CDI_RptDoc* doc = view->GetDocument();
    auto* text = static_cast<CDrawText*>(doc->AddNoUndo(std::make_unique<CDrawText>(view, DocRect(600, -700, 4600, -1700))));
    text->penOn = 0;
    // "82.4" black, then in red a character Arial's face lacks, which a
    // Chinese face gives ("度", as that face gives "℃" under a Chinese
    // locale).
    text->textStore.Assign(QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                                             "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs72 82.4"
                                             "\\cf1\\u24230?\\cf0\\par}"));
    for (const double zoom : {1.5, 0.51}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        // The screen's page at that zoom: the unit's lowest row against the
        // digits', and its height against theirs.
        const QImage screen = RenderPageImage(*doc, 0, zoom);
        const auto [screenUnit, screenDigits] = UnitAndDigits(screen);
        ASSERT_FALSE(screenUnit.isEmpty());
        ASSERT_FALSE(screenDigits.isEmpty());

        const QImage shown = PreviewOf(f, QSize(1400, 900), zoom);
        ASSERT_FALSE(shown.isNull());
        shown.save(suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR "/preview-unit-%1.png")
                       .arg(int(zoom * 100)));
        const auto [unit, digits] = UnitAndDigits(shown);
        ASSERT_FALSE(unit.isEmpty());
        ASSERT_FALSE(digits.isEmpty());
        EXPECT_NEAR(unit.bottom() - digits.bottom(), screenUnit.bottom() - screenDigits.bottom(), 1.5)
            << "the unit's place against the digits' line";
        EXPECT_NEAR(double(unit.height()) / digits.height(), double(screenUnit.height()) / screenDigits.height(), 0.12)
            << "the unit's size against the digits'";
    }
}

// Printed to PDF and rendered at 96 dpi, a page is the page the screen
// shows at 100 %: objects in the same places (the page's top edge at the
// sheet's top), the line profile's curve and cursor in their full colour
// and as wide as on screen (not printer-pixel hairlines), and the chart's
// grid dotted as on screen (not a grey line of printer-pixel dots).
TEST(ReportPrint, APrintedPageMatchesTheScreenAtOneHundredPercent)
{
    ViewFixture f;
    CDI_RptView* view = f.View();
    CDrawProfile* profile = AddProfileOfAnImage(view);
    ASSERT_NE(profile, nullptr);
    CDI_RptDoc* doc = view->GetDocument();
    const QImage screen = RenderPageImage(*doc, 0, 1.0).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(PrintPages(*doc, printer, false, view, 0, 0));
    }
    const std::vector<QImage> pages = PdfPages(pdf, dir.filePath(QStringLiteral("page")), 96);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& printed = pages[0];
    const QString out =
        suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR) + QStringLiteral("/print-vs-screen");
    QDir().mkpath(out);
    screen.save(out + QStringLiteral("/screen-100.png"));
    printed.save(out + QStringLiteral("/printed-96dpi.png"));
    ASSERT_EQ(printed.size(), screen.size());

    // The chart's place: the first and last rows and columns that are not
    // white.
    const auto ink = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect onScreen = ink(screen);
    const QRect onPaper = ink(printed);
    ASSERT_TRUE(onScreen.isValid());
    EXPECT_LE(std::abs(onPaper.top() - onScreen.top()), 1) << onPaper.top() << " " << onScreen.top();
    EXPECT_LE(std::abs(onPaper.bottom() - onScreen.bottom()), 1) << onPaper.bottom() << " " << onScreen.bottom();
    EXPECT_LE(std::abs(onPaper.left() - onScreen.left()), 1) << onPaper.left() << " " << onScreen.left();

    // The curve and the cursor as strong on paper as on screen.
    for (COLORREF c : {kCurve, kCursor}) {
        const int shown = CountNear(screen, c, screen.rect());
        ASSERT_GT(shown, 20);
        EXPECT_GT(CountNear(printed, c, printed.rect()), shown * 3 / 4) << std::hex << c;
    }

    // A grid line: the screen's row with the most grid-grey pixels, dots
    // and gaps along it; on paper the same row (or one beside it) has dots
    // and gaps too, about as many.
    constexpr COLORREF kGrid = 0x606060;
    int gridRow = -1;
    int most = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
        const int n = CountNear(screen, kGrid, QRect(onScreen.left(), y, onScreen.width(), 1));
        if (n > most) {
            most = n;
            gridRow = y;
        }
    }
    ASSERT_GT(most, 50);
    const auto dots = [](const QImage& image, int y, int from, int to) {
        int changes = 0;
        bool dark = false;
        for (int x = from; x < to; ++x) {
            const bool d = qGray(image.pixel(x, y)) < 160;
            changes += d != dark ? 1 : 0;
            dark = d;
        }
        return changes / 2;
    };
    const int from = onScreen.left() + onScreen.width() / 4;
    const int to = onScreen.right() - onScreen.width() / 4;
    const int screenDots = dots(screen, gridRow, from, to);
    ASSERT_GT(screenDots, 20);
    int paperDots = 0;
    for (int y = gridRow - 1; y <= gridRow + 1; ++y)
        paperDots = std::max(paperDots, dots(printed, y, from, to));
    EXPECT_GT(paperDots, screenDots * 3 / 4) << "row " << gridRow;
}

// Screenshots of the two-page shapes report at 50, 100 and 200 %, with and
// without guides, in a window narrower and wider than the page, kept in the
// build tree; the guides are where they belong.
TEST(ReportPrint, ScreenshotsAtTheZoomStepsWithAndWithoutGuides)
{
    ViewFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.rpt"));
    ASSERT_TRUE(WriteShapesReport(path, 2));
    CDI_RptView* view = f.Open(path);
    ASSERT_NE(view, nullptr);
    const QString folder =
        suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR) + QStringLiteral("/view-shots");
    QDir().mkpath(folder);
    struct Zoom {
        int id;
        const char* name;
    };
    for (int frameWidth : {600, 1500}) {
        f.Frame()->resize(frameWidth, 900);
        QApplication::processEvents();
        for (const Zoom& z : {Zoom{32935, "50"}, Zoom{32933, "100"}, Zoom{32931, "200"}}) {
            f.Command(z.id);
            for (bool grid : {true, false}) {
                if (view->m_bGrid != grid)
                    f.Command(res::ID_GRID);
                const QImage shot = view->grab().toImage();
                const QString name = QStringLiteral("%1/zoom%2-%3-%4.png")
                                         .arg(folder, QString::fromLatin1(z.name),
                                              grid ? QStringLiteral("grid") : QStringLiteral("plain"),
                                              frameWidth < 1000 ? QStringLiteral("narrow") : QStringLiteral("wide"));
                EXPECT_TRUE(shot.save(name));
                if (z.id != 32933)
                    continue;
                // The first guide: 700 units below the page top, from 700
                // units in from the left edge.
                const QPoint guide = view->DocToClient(QPoint(view->m_xOffset + 1500, -105 - 700));
                bool found = false;
                for (int dy = -1; dy <= 1; ++dy)
                    found = found || shot.pixelColor(guide + QPoint(0, dy)) == QColor(0xC4, 0xC4, 0xC4);
                EXPECT_EQ(found, grid) << frameWidth;
            }
        }
    }
}

namespace {

// A text object as the view sees it: the class name is what counts.
class FakeText : public CDrawRect {
public:
    static const DrawClass kClass;
    using CDrawRect::CDrawRect;
    const DrawClass& GetRuntimeClass() const override { return kClass; }
    int DoCommand(unsigned id, const QString& text, int value) override
    {
        commands.push_back({id, text, value});
        return CDrawRect::DoCommand(id, text, value);
    }
    struct Command {
        unsigned id;
        QString text;
        int value;
    };
    std::vector<Command> commands;
};
const DrawClass FakeText::kClass{{"CDrawText", 0, &platform::createArchiveObject<FakeText>}, &CDrawRect::kClass,
                                 &CreateDrawObjForUndo<FakeText>};

// Records what the view asks of the editor; streams out "<text>+<code>".
class FakeEditor : public InPlaceTextEditor {
public:
    bool IsVisible() const override { return visible; }
    void Hide() override { visible = false; }
    void StreamIn(const CRtfMemFile& text) override { current = text.Data().toByteArray(); }
    void StreamOut(CRtfMemFile& text) override { text.Write(current); }
    void SetSel(int start, int end) override { selectedAll = start == 0 && end == -1; }
    void ApplyFormat(int code, std::intptr_t value) override
    {
        if (selectedAll)
            current += "+" + QByteArray::number(code) + ":" + QByteArray::number(qint64(value));
    }
    bool visible = false;
    bool selectedAll = false;
    QByteArray current;
};

} // namespace

TEST(ReportPrint, FormattingChangesOfTheEditorReachTheSelectedTexts)
{
    ViewFixture f;
    f.box.WriteProgramFile(QStringLiteral("wenben.dat"), "DEFAULT");
    CDI_RptView* view = f.View();
    FakeEditor editor;
    view->SetTextEditor(&editor);
    CDI_RptDoc* doc = view->GetDocument();
    auto* full = static_cast<FakeText*>(doc->AddNoUndo(std::make_unique<FakeText>(view, DocRect(0, 0, 100, -100))));
    full->GetTextStore()->Write(QByteArrayView("TEXT"));
    auto* empty = static_cast<FakeText*>(doc->AddNoUndo(std::make_unique<FakeText>(view, DocRect(0, 0, 100, -100))));
    CDrawRect* rect = f.AddRect({200, -200, 300, -300});

    // Several selected: every text is formatted through the editor, the
    // rest is skipped; one step.
    for (CDrawObj* o : {static_cast<CDrawObj*>(full), static_cast<CDrawObj*>(empty), static_cast<CDrawObj*>(rect)})
        view->Select(o, true);
    view->OnTextFormatChange(1, 0);
    EXPECT_EQ(full->GetTextStore()->Data(), QByteArrayView("TEXT+1:0"));
    EXPECT_EQ(empty->GetTextStore()->Data(), QByteArrayView("DEFAULT+1:0"));
    EXPECT_EQ(rect->GetTextStore()->GetLength(), 0u);
    EXPECT_EQ(doc->GetUndoCount(), 1);
    view->OnTextFormatChange(8, 0); // no such change
    EXPECT_EQ(full->GetTextStore()->Data(), QByteArrayView("TEXT+1:0"));

    // One text: only while the editor shows, as a command of the object.
    view->Select(full, false);
    view->OnTextFormatChange(3, 7);
    EXPECT_TRUE(full->commands.empty());
    editor.visible = true;
    view->OnTextFormatChange(3, 7);
    ASSERT_EQ(full->commands.size(), 1u);
    EXPECT_EQ(full->commands[0].text, QStringLiteral("3"));
    EXPECT_EQ(full->commands[0].value, 0);
    EXPECT_EQ(full->formatValue, 7);

    // Another object: a step of its own with the value.
    const int steps = doc->GetUndoCount();
    view->Select(rect, false);
    view->OnTextFormatChange(7, 0x0000FF);
    EXPECT_EQ(rect->formatValue, 0x0000FF);
    EXPECT_EQ(doc->GetUndoCount(), steps + 1);
    view->SetTextEditor(nullptr);
}

namespace {

// The pages of a PDF as pictures at dpi; empty when pdftoppm failed.
std::vector<QImage> PdfPages(const QString& pdf, const QString& prefix, int dpi)
{
    if (suite::test::RunToEnd(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix}) != 0)
        return {};
    std::vector<QImage> pages;
    const QFileInfo base(prefix);
    const QStringList files =
        QDir(base.absolutePath()).entryList({base.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        pages.push_back(QImage(base.absolutePath() + QLatin1Char('/') + f).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// Share of pixels whose colour differs by more than 48 in a channel.
double DifferentShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > 48 || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 48 ||
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 48)
                ++different;
        }
    }
    return double(different) / (double(a.width()) * a.height());
}

// Share of the pixels whose colour differs by more than 48 in a channel,
// over the part of two page pictures inside an object's rectangle: page
// units, 1008 an inch, dpi pixels an inch, the page's y = topUnits at the
// picture's top row and y growing upwards.
double DifferentShareIn(const QImage& a, const QImage& b, const DocRect& area, double dpi, int topUnits)
{
    const DocRect n = area.Normalized();
    const auto pixels = [dpi](int units) { return int(std::lround(double(units) * dpi / 1008.0)); };
    const QRect box = QRect(QPoint(pixels(n.left), pixels(topUnits - n.bottom)),
                            QPoint(pixels(n.right), pixels(topUnits - n.top)))
                          .normalized()
                          .intersected(a.rect());
    if (box.isEmpty())
        return 0.0;
    return DifferentShare(a.copy(box), b.copy(box));
}

// The program's pictures of the pages against rptdump's: under 0.1 % of a
// page's pixels, and under 0.1 % of those inside each object's rectangle,
// may differ. Per object, so that a small fault shows: the line profile's
// curve alone is some 0.2 % of its chart, an image in grey, an empty table
// or chart far more. Both sets are kept in the build tree under name.
void ExpectSamePages(CDI_RptDoc& doc, const std::vector<QImage>& program, const std::vector<QImage>& tool,
                     double dpi, int topUnits, const QString& name)
{
    ASSERT_EQ(int(program.size()), doc.GetPageCount());
    ASSERT_EQ(tool.size(), program.size());
    const QString out =
        suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR) + QStringLiteral("/rptdump-vs-program");
    QDir().mkpath(out);
    for (std::size_t i = 0; i < program.size(); ++i) {
        program[i].save(QStringLiteral("%1/%2-program-%3.png").arg(out, name).arg(i + 1));
        tool[i].save(QStringLiteral("%1/%2-rptdump-%3.png").arg(out, name).arg(i + 1));
        EXPECT_LT(DifferentShare(program[i], tool[i]), 0.001) << "page " << i + 1;
    }
    for (CDrawObj* obj : doc.GetObjects()) {
        const std::size_t page = obj->page;
        ASSERT_LT(page, program.size());
        EXPECT_LT(DifferentShareIn(program[page], tool[page], obj->position, dpi, topUnits), 0.001)
            << obj->GetRuntimeClass().Name() << " on page " << page + 1;
    }
}

// rptdump with args in the fixture's program folder and settings; true when
// it ends with status 0 and, as for a fine report, says nothing.
bool RunRptdump(ViewFixture& f, const QTemporaryDir& dir, const QStringList& args)
{
    const suite::test::RunResult dump =
        suite::test::RunProgram(suite::test::qTestPath(PAGEWRIGHT_RPTDUMP), args, ToolEnvironment(f, dir.path()));
    const QByteArray& said = dump.err;
    EXPECT_EQ(dump.exitCode, 0) << said.toStdString();
    EXPECT_EQ(said, QByteArray());
    return dump.exitCode == 0 && said.isEmpty();
}

// The every-class report, saved and opened again in a view of its own.
struct OpenedEveryObjectReport {
    ViewFixture f;
    QTemporaryDir dir;
    EveryObjectReport report{f, dir};
    CDI_RptView* view = f.Open(report.path);
};

} // namespace

// The report with an object of every class the program prints (three pages:
// infrared image with analyses, result table, table, fields; line profile,
// histogram, time profile, text, 3D map; photo, logo, shapes and polygon),
// opened from its file as a user opens it and printed, against rptdump
// --pdf of the same file. Both draw at the printer's resolution, so the
// pages at 100 dpi are alike (ExpectSamePages).
TEST(ReportPrint, RptdumpPdfEqualsTheProgramsPrintPageForPage)
{
    OpenedEveryObjectReport opened;
    ViewFixture& f = opened.f;
    const QTemporaryDir& dir = opened.dir;
    const EveryObjectReport& report = opened.report;
    CDI_RptView* view = opened.view;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDocument()->GetPageCount(), report.pages);

    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    PrintIntoFile(f, printed);

    const QString dumped = dir.filePath(QStringLiteral("dumped.pdf"));
    ASSERT_TRUE(RunRptdump(f, dir, {report.path, QStringLiteral("--pdf"), dumped}));

    constexpr int kDpi = 100;
    const std::vector<QImage> program = PdfPages(printed, dir.filePath(QStringLiteral("program")), kDpi);
    const std::vector<QImage> tool = PdfPages(dumped, dir.filePath(QStringLiteral("tool")), kDpi);
    ExpectSamePages(*view->GetDocument(), program, tool, kDpi, -105, QStringLiteral("pdf"));
    const QString kept =
        suite::test::qTestPath(PAGEWRIGHT_SCREENSHOT_DIR "/rptdump-vs-program/every.rpt");
    QFile::remove(kept);
    QFile::copy(report.path, kept); // to be looked at with the tool
}

// The same report's pages from rptdump --png against the pages as the
// program draws them in its view (at zoom 1, without selection or guides).
TEST(ReportPrint, RptdumpPngEqualsThePagesAsTheProgramDrawsThem)
{
    OpenedEveryObjectReport opened;
    ASSERT_NE(opened.view, nullptr);
    CDI_RptDoc* doc = opened.view->GetDocument();
    std::vector<QImage> program;
    std::vector<QImage> tool;
    for (int page = 1; page <= doc->GetPageCount(); ++page) {
        const QString out = opened.dir.filePath(QStringLiteral("page%1.png").arg(page));
        ASSERT_TRUE(
            RunRptdump(opened.f, opened.dir, {opened.report.path, QStringLiteral("--png"), QString::number(page), out}));
        tool.push_back(QImage(out).convertToFormat(QImage::Format_RGB32));
        program.push_back(RenderPageImage(*doc, page - 1, 1.0).convertToFormat(QImage::Format_RGB32));
    }
    // 96 pixels an inch at zoom 1; the picture's top row is the page's top.
    ExpectSamePages(*doc, program, tool, 96.0, -105, QStringLiteral("png"));
}

namespace {

// What a thermographer reads off the report: every analysis of every image
// (exact values in the display unit), the result tables' rows and the field
// texts, after the shown page was drawn as the screen draws it. One line
// each.
QString ShownValues(CDI_RptDoc& doc)
{
    RenderPageImage(doc, doc.GetCurPage(), 1.0);
    QStringList values;
    const auto exact = [](float v) { return QString::number(double(v), 'g', 9); };
    for (CDrawObj* obj : doc.GetObjects()) {
        if (const auto* ir = dynamic_cast<const CDrawIR*>(obj)) {
            IRAnalysisArray analyses;
            ir->CopyAnalysesTo(analyses);
            for (const IRAnalysisItem& item : analyses)
                values << QStringLiteral("image %1, analysis %2/%3: max %4 min %5 avg %6 at e %7 d %8")
                              .arg(ir->GetIRNumber())
                              .arg(item.kind)
                              .arg(item.number)
                              .arg(exact(item.maximum), exact(item.minimum), exact(item.average),
                                   exact(item.emissivity), exact(item.distance));
        } else if (const auto* table = dynamic_cast<const CDrawResultTable*>(obj)) {
            for (const CDrawResultTable::Row& row : table->Rows())
                values << QStringLiteral("result table: %1 | %2").arg(row.label, row.value);
        } else if (const auto* field = dynamic_cast<const CDrawField*>(obj)) {
            QString text;
            field->GetFieldText(text);
            values << QStringLiteral("field: ") + text;
        }
    }
    return values.join(QLatin1Char('\n'));
}

} // namespace

// Printing and the word processor export draw every page (the time profile
// measures each file of its image, the next page's pictures are made ahead):
// the values the report shows stay those it was opened with, which a copy of
// its file opened afresh shows too. The report's analyses hold values measured at
// another distance than the image's scene has now, as a report may.
TEST(ReportPrint, PrintingAndExportingLeaveEveryShownValueAsOpened)
{
    const std::vector<std::pair<const char*, std::function<void(OpenedEveryObjectReport&)>>> outputs = {
        {"PrintPages to a PDF writer",
         [](OpenedEveryObjectReport& opened) {
             QPdfWriter writer(opened.dir.filePath(QStringLiteral("printed.pdf")));
             EXPECT_TRUE(PrintPages(*opened.view->GetDocument(), writer, false, opened.view));
         }},
        {"print to a PDF file from the menu",
         [](OpenedEveryObjectReport& opened) {
             const QString pdf = opened.dir.filePath(QStringLiteral("menu.pdf"));
             PrintIntoFile(opened.f, pdf);
             EXPECT_TRUE(QFileInfo(pdf).size() > 0);
         }},
        {"word processor export",
         [](OpenedEveryObjectReport& opened) {
             DocxExport exporter;
             opened.view->GetDocument()->ExportPages(exporter);
             EXPECT_TRUE(exporter.SaveAs(opened.dir.filePath(QStringLiteral("exported.docx"))));
         }},
    };
    for (const auto& [name, output] : outputs) {
        SCOPED_TRACE(name);
        OpenedEveryObjectReport opened;
        ASSERT_NE(opened.view, nullptr);
        CDI_RptDoc& doc = *opened.view->GetDocument();
        const QString shown = ShownValues(doc);
        ASSERT_TRUE(shown.contains(QStringLiteral("analysis ")));
        ASSERT_TRUE(shown.contains(QStringLiteral("result table: ")));
        ASSERT_TRUE(shown.contains(QStringLiteral("field: ")));
        // The case that shows it: analyses measured at 1 m on an image whose
        // scene is 2 m away.
        ASSERT_TRUE(shown.contains(QStringLiteral(" d 1\n")) && shown.contains(QStringLiteral("| 2.00m\n")))
            << shown.toStdString();

        output(opened);
        EXPECT_EQ(ShownValues(doc).toStdString(), shown.toStdString());

        // A copy of the file (the same path would show the report already
        // open) read and shown.
        const QString copy = opened.dir.filePath(QStringLiteral("copy.rpt"));
        ASSERT_TRUE(QFile::copy(opened.report.path, copy));
        CDI_RptView* fresh = opened.f.Open(copy);
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh->GetDocument(), &doc);
        EXPECT_EQ(ShownValues(*fresh->GetDocument()).toStdString(), shown.toStdString()) << "opened afresh";
    }
}

// A print into a file, from the print command or the print preview's print
// button, replaces the file the user named only with a complete PDF, which
// keeps that file's mode; a print that fails in the middle (a full disk), a
// name that is no regular file (a pipe), a folder that takes no file and a
// cancelled dialog leave the earlier file byte for byte and nothing beside
// it, and a failure is said, never passed over in silence.
TEST(ReportPrint, PrintingIntoAFileReplacesItOnlyWithAWholeFile)
{
    ViewFixture f;
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("three.rpt"));
    ASSERT_TRUE(WriteShapesReport(report, 3));
    CDI_RptView* view = f.Open(report);
    ASSERT_NE(view, nullptr);
    struct Way {
        const char* name;
        void (*print)(ViewFixture& f, const QString& pdf, bool accept);
    };
    for (const Way way :
         {Way{"print command", PrintIntoFile}, Way{"preview's print button", PrintIntoFileFromPreview}}) {
        SCOPED_TRACE(way.name);
        enum class Target { Earlier, LinkToEarlier, Pipe, InAFile, FullDisk, Cancelled };
        struct Case {
            Target target;
            bool printed; // the new PDF replaced the earlier file
        };
        const QByteArray earlier = "%PDF-1.4 the earlier file\n";
        for (const Case c :
             {Case{Target::Earlier, true}, Case{Target::LinkToEarlier, true}, Case{Target::Pipe, false},
              Case{Target::InAFile, false}, Case{Target::FullDisk, false}, Case{Target::Cancelled, false}}) {
            SCOPED_TRACE(int(c.target));
            QTemporaryDir out;
            QString pdf = out.filePath(QStringLiteral("打印.pdf"));
            QString file = pdf; // the regular file behind the name
            if (c.target == Target::Pipe) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(pdf).constData(), 0600), 0);
            } else if (c.target == Target::InAFile) {
                QFile plain(out.filePath(QStringLiteral("plain")));
                ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
                pdf = file = plain.fileName() + QStringLiteral("/打印.pdf");
            } else {
                if (c.target == Target::LinkToEarlier) {
                    file = out.filePath(QStringLiteral("kept.pdf"));
                    ASSERT_TRUE(QFile::link(file, pdf));
                }
                QFile f0(file);
                ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
                ASSERT_EQ(f0.write(earlier), earlier.size());
                f0.close();
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
            }
            const QStringList before =
                QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            f.box.messages.clear();
            struct rlimit limits {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limits), 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            if (c.target == Target::FullDisk) {
                struct rlimit full = limits;
                full.rlim_cur = 2048; // the pages do not fit
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
            }
            view->GetDocument()->GetSummaryInfo().RecordPrintDate(1); // a print records its own time
            way.print(f, pdf, c.target != Target::Cancelled);
            ::setrlimit(RLIMIT_FSIZE, &limits);
            std::signal(SIGXFSZ, previous);

            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      before)
                << "nothing is left beside the file";
            const bool failure = !c.printed && c.target != Target::Cancelled;
            EXPECT_EQ(f.box.Shown(res::IDS_PRINT_FILE_FAILED), failure ? 1 : 0);
            EXPECT_EQ(f.box.messages.size(), failure ? 1u : 0u);
            EXPECT_EQ(view->GetDocument()->GetSummaryInfo().GetFileTime(platform::pid::LastPrinted) != 1, c.printed);
            if (c.printed) {
                EXPECT_TRUE(PdfInfo(pdf).contains("Pages:           3"));
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0640u);
                EXPECT_EQ(QFileInfo(pdf).isSymLink(), c.target == Target::LinkToEarlier);
            } else if (c.target == Target::Pipe) {
                struct stat st {};
                ASSERT_EQ(::lstat(QFile::encodeName(pdf).constData(), &st), 0);
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            } else if (c.target != Target::InAFile) {
                QFile kept(file);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), earlier);
            }
        }
    }
}

// rptdump's output files (--pdf, --png) are replaced only by whole ones: a
// pipe under the name, a disk that fills in the middle and a kill in the
// middle keep the earlier file byte for byte; a failure says why and exits
// 3, never 0; what a killed run left beside the file goes with the next run
// into that folder; a run that succeeds leaves only its file.
TEST(ReportPrint, RptdumpReplacesItsOutputOnlyWithAWholeFile)
{
    ViewFixture f;
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("two.rpt"));
    ASSERT_TRUE(WriteShapesReport(report, 2));
    const QString many = dir.filePath(QStringLiteral("many.rpt"));
    ASSERT_TRUE(WriteShapesReport(many, 60)); // printed long enough to be killed in the middle
    const QString rptdump = suite::test::qTestPath(PAGEWRIGHT_RPTDUMP);
    enum class Target { Pipe, FullDisk, Killed, Written };
    struct Output {
        const char* name;
        QStringList arguments; // the output's name goes after them
        QStringList after;
        const char* file;
        bool killable; // written long enough to be killed in the middle
    };
    const Output outputs[] = {
        {"pdf", {QStringLiteral("--pdf")}, {}, "打印.pdf", true},
        {"png",
         {QStringLiteral("--png"), QStringLiteral("1")},
         {QStringLiteral("--zoom"), QStringLiteral("4")},
         "页.png",
         false},
    };
    const QByteArray earlier = "the earlier file\n";
    for (const Output& o : outputs) {
        for (const Target t : {Target::Pipe, Target::FullDisk, Target::Killed, Target::Written}) {
            SCOPED_TRACE(std::string(o.name) + " " + std::to_string(int(t)));
            if (t == Target::Killed && !o.killable)
                continue;
            QTemporaryDir out;
            const QString path = out.filePath(QString::fromUtf8(o.file));
            if (t == Target::Pipe) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(earlier), earlier.size());
            }
            const QStringList before =
                QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            const QStringList arguments =
                QStringList{t == Target::Killed ? many : report} + o.arguments + QStringList{path} + o.after;
            QString shell;
            if (t == Target::FullDisk) {
                // Writes past 1 KiB fail (EFBIG), as on a full disk.
                shell = QStringLiteral("trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"");
            } else if (t == Target::Killed) {
                // Killed once its scratch file is there, or not at all when it
                // ended first (the test then says so).
                shell = QStringLiteral("\"$0\" \"$@\" & p=$!; "
                                       "until ls -a \"$OUTPUT_FOLDER\" | grep -q '[.]part' || "
                                       "! kill -0 $p 2>/dev/null; do :; done; "
                                       "kill -9 $p 2>/dev/null && echo killed; wait $p; exit 0");
            }
            suite::test::RunOptions options = ToolEnvironment(f, dir.path());
            options.setEnvironment.insert(QStringLiteral("OUTPUT_FOLDER"), out.path());
            const suite::test::RunResult run =
                shell.isEmpty()
                    ? suite::test::RunProgram(rptdump, arguments, options)
                    : suite::test::RunProgram(QStringLiteral("sh"),
                                              QStringList{QStringLiteral("-c"), shell, rptdump} + arguments, options);
            // (sh -c gives its script rptdump as $0, its arguments as $@.)
            if (t == Target::Killed) {
                ASSERT_TRUE(run.out.contains("killed")) << "rptdump ended before it could be killed";
            }
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            if (t == Target::Pipe) {
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            } else if (t != Target::Written) {
                QFile kept(path);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), earlier);
            }
            if (t == Target::Pipe || t == Target::FullDisk) {
                EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(QFile::encodeName(path))) << run.err.toStdString();
            }
            if (t == Target::Written) {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                QFile written(path);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                EXPECT_TRUE(written.read(8).contains(o.name == std::string("pdf") ? "%PDF" : "PNG"));
            }
            if (t == Target::Killed) {
                // Its scratch file stays until the next run into the folder.
                const suite::test::RunResult next = suite::test::RunProgram(
                    rptdump,
                    QStringList{report} + o.arguments + QStringList{out.filePath(QStringLiteral("next"))} + o.after,
                    options);
                EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
                QFile::remove(out.filePath(QStringLiteral("next")));
            }
            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      before)
                << "nothing is left beside the file";
        }
    }
}

// The print dialogs, the print command's and the one the print preview's
// print button opens, look at the file to print into when Print is pressed:
// a pipe (Qt's own look would open it and wait for a reader for ever), a
// device, a link to one or a folder is refused with the reason every save
// gives, and the dialog stays open for another name; a new file is
// accepted.
TEST(ReportPrint, ThePrintDialogsRefuseAPipeOrADeviceAsTheFileToPrintInto)
{
    ViewFixture f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<suite::test::HostilePath> targets = suite::test::MakeHostilePaths(dir.path(), QStringLiteral(".pdf"));
    ASSERT_FALSE(targets.empty());
    targets.push_back({"a new file", dir.filePath(QStringLiteral("新的.pdf"))});
    QStringList said;
    SetMessageBoxHook([&said](const MessageBoxRequest& request) {
        said.append(request.text);
        return IDOK_ANSWER;
    });
    // A box of Qt's own (its look at a folder, its question whether to
    // replace a file) would wait for an answer for ever: it is written
    // down and closed, and the case fails instead of hanging.
    QStringList qtSaid;
    QTimer qtBoxes;
    QObject::connect(&qtBoxes, &QTimer::timeout, [&qtSaid] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                qtSaid.append(box->text());
                box->reject();
            }
        }
    });
    qtBoxes.start(50);
    const CPrintService::FileCheck check = PrintFileAllowed;
    for (const bool fromPreview : {false, true}) {
        SCOPED_TRACE(fromPreview ? "the preview's print dialog" : "the print command's dialog");
        for (const suite::test::HostilePath& target : targets) {
            SCOPED_TRACE(target.name);
            said.clear();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target.path);
            QPrintPreviewDialog preview(&printer);
            std::unique_ptr<QPrintDialog> own;
            QPrintDialog* dialog = nullptr;
            if (fromPreview) {
                // Made and shown as the preview's print button does.
                GuardPrintDialogsOf(preview, check);
                dialog = new QPrintDialog(&printer, &preview);
            } else {
                own = std::make_unique<QPrintDialog>(&printer);
                dialog = own.get();
                GuardPrintFile(*dialog, check);
            }
            dialog->open();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(name, nullptr);
            ASSERT_TRUE(name->isEnabled());
            EXPECT_EQ(name->text(), target.path);
            auto* box = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            QPushButton* print = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    print = qobject_cast<QPushButton*>(button);
            }
            ASSERT_NE(print, nullptr);
            print->click();
            const bool isNew = !QFileInfo::exists(target.path) && !QFileInfo(target.path).isSymLink();
            ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !said.isEmpty() || !dialog->isVisible(); }));
            EXPECT_TRUE(qtSaid.isEmpty()) << "Qt's own look came: " << qtSaid.join(u'\n').toStdString();
            qtSaid.clear();
            if (isNew) {
                EXPECT_EQ(dialog->result(), QDialog::Accepted);
                EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
            } else {
                ASSERT_EQ(said.size(), 1);
                EXPECT_TRUE(said.front().contains(QStringLiteral("不是普通文件"))) << said.front().toStdString();
                EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open for another name";
                EXPECT_NE(dialog->result(), QDialog::Accepted);
            }
            dialog->close();
        }
    }
    SetMessageBoxHook(nullptr);
}

// Every way a print reaches a file (the print command, the print preview's
// print button, rptdump --pdf and --png) looks at what stands at the name
// it was given before anything opens it, whatever dialog chose it: a pipe
// (an open would wait for a reader for ever), a device, a link to one or a
// folder (which would take the whole print before its rename failed) is
// refused in the words every save uses, naming the file, and stays as it
// was; nothing is printed and nothing is left beside it. A new file is
// printed.
TEST(ReportPrint, EveryPrintIntoAFileRefusesWhatIsNoRegularFileBeforeOpeningIt)
{
    ViewFixture f;
    QTemporaryDir dir;
    CDI_RptView* view = OpenShapesReport(f, dir, "three.rpt", 3);
    ASSERT_NE(view, nullptr);
    const QString report = dir.filePath(QStringLiteral("three.rpt"));
    const QString rptdump = suite::test::qTestPath(PAGEWRIGHT_RPTDUMP);
    // How a way prints into the file at path: the message the user saw
    // (empty: none), or the error output of a tool.
    struct Way {
        const char* name;
        std::function<QString(const QString& path)> print;
    };
    const auto inProgram = [&f, view](void (*print)(ViewFixture&, const QString&, bool)) {
        return [&f, view, print](const QString& path) {
            f.box.messages.clear();
            view->GetDocument()->GetSummaryInfo().RecordPrintDate(1);
            print(f, path, true);
            EXPECT_LE(f.box.messages.size(), 1u);
            if (f.box.messages.empty())
                return QString();
            EXPECT_EQ(f.box.Shown(res::IDS_PRINT_FILE_FAILED), 1);
            EXPECT_EQ(view->GetDocument()->GetSummaryInfo().GetFileTime(platform::pid::LastPrinted), 1)
                << "a print that did not happen is not recorded";
            return f.box.messages.front().text;
        };
    };
    const auto tool = [&f, &dir, &rptdump, &report](QStringList before, QStringList after) {
        return [&, before, after](const QString& path) {
            suite::test::RunOptions options = ToolEnvironment(f, dir.path());
            options.timeoutMs = 60000;
            const suite::test::RunResult run =
                suite::test::RunProgram(rptdump, QStringList{report} + before + QStringList{path} + after, options);
            EXPECT_NE(run.exitCode, -1) << "rptdump still ran after 60 s";
            EXPECT_EQ(run.exitCode, run.err.isEmpty() ? 0 : 3) << run.err.toStdString();
            return QString::fromUtf8(run.err);
        };
    };
    const Way ways[] = {
        {"print command", inProgram(PrintIntoFile)},
        {"preview's print button", inProgram(PrintIntoFileFromPreview)},
        {"rptdump --pdf", tool({QStringLiteral("--pdf")}, {})},
        {"rptdump --png", tool({QStringLiteral("--png"), QStringLiteral("1")}, {})},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QTemporaryDir out;
        std::vector<suite::test::HostilePath> targets =
            suite::test::MakeHostilePaths(out.path(), QStringLiteral(".pdf"));
        ASSERT_FALSE(targets.empty());
        targets.push_back({"a new file", out.filePath(QStringLiteral("新的.pdf"))});
        for (const suite::test::HostilePath& target : targets) {
            SCOPED_TRACE(target.name);
            const bool isNew = QByteArray(target.name) == "a new file";
            struct stat before {};
            const QByteArray bytes = QFile::encodeName(target.path);
            ASSERT_EQ(::lstat(bytes.constData(), &before) == 0, !isNew);
            const QStringList entries =
                QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

            const QString said = way.print(target.path);

            if (isNew) {
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                QFile printed(target.path);
                ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
                EXPECT_FALSE(printed.read(8).isEmpty());
                ASSERT_TRUE(printed.remove());
                continue;
            }
            const QString refusal = QStringLiteral("“%1”不是普通文件，不能写成文件。").arg(QFileInfo(target.path).fileName());
            EXPECT_TRUE(said.contains(refusal)) << said.toStdString();
            struct stat after {};
            ASSERT_EQ(::lstat(bytes.constData(), &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_EQ(after.st_ino, before.st_ino);
            if (S_ISDIR(after.st_mode)) {
                EXPECT_TRUE(QDir(target.path).isEmpty());
            }
            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      entries)
                << "nothing is left beside it";
        }
        // A name in a folder that does not exist: refused before the work,
        // and no folder made.
        const QString missing = out.filePath(QStringLiteral("无此文件夹/新的.pdf"));
        EXPECT_TRUE(way.print(missing).contains(QStringLiteral("“新的.pdf”所在的文件夹不存在或不能写入。")));
        EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("无此文件夹"))));
    }
}

// The print dialogs' own guard (print/print_file_guard.h) finds Qt's file
// field by the name Qt gives it. When a Qt names it otherwise, this fails:
// the print still refuses a pipe, but Qt's own look at one named in the
// dialog would wait for ever again, and the guard must find the field
// another way.
TEST(ReportPrint, QtsPrintDialogStillNamesItsFileField)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    QPrintDialog dialog(&printer);
    dialog.open();
    QLineEdit* field = PrintFileField(dialog);
    ASSERT_NE(field, nullptr) << "Qt's print dialog has no line edit named \"" << kQtPrintFileFieldName
                              << "\": the guard against a pipe as the file to print into is lost";
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), printer.outputFileName());
    dialog.close();
}
