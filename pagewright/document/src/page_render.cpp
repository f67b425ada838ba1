#include "document/page_render.h"

#include "document/draw_obj.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/parallel_work.h"
#include "document/pdf_palette_pictures.h"
#include "document/rpt_doc.h"
#include "outline_text_device.h"
#include "pdf_file_reader.h"

#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

QImage RenderPageImage(CDI_RptDoc& doc, int page, double zoom)
{
    if (page < 0 || page >= doc.GetPageCount() || !(zoom > 0))
        return {};
    PageMapping mapping = PageMapping::ForZoom(zoom);
    mapping.windowOrigin = QPoint(0, -105);
    const QSize size(int(std::ceil(doc.GetPageSize().width() * mapping.Scale())),
                     int(std::ceil(doc.GetPageSize().height() * mapping.Scale())));
    if (size.isEmpty() || size.width() > 32767 || size.height() > 32767)
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int kept = doc.GetCurPage();
    doc.SetCurPage(page);
    {
        QPainter painter(&image);
        image.fill(PageDC::ToQColor(doc.GetBackColor()));
        PageDC dc(painter, mapping);
        doc.Draw(dc, nullptr);
    }
    doc.SetCurPage(kept);
    return image;
}

namespace {

// The drawing preparations of the pages from to to (clamped to last) but
// the page shown, as one piece of work that runs them all at once; empty
// when none has any.
std::function<void()> PagesPreparation(const CDI_RptDoc& doc, int from, int to, int last, int shown)
{
    std::vector<std::function<void()>> work;
    for (int page = from; page <= std::min(to, last); ++page) {
        if (page == shown)
            continue;
        if (std::function<void()> one = doc.DrawingPreparation(page))
            work.push_back(std::move(one));
    }
    if (work.empty())
        return {};
    return [work = std::move(work)] { RunTogether(work); };
}

// The pages first to last on device, begun here and ended; palette
// pictures go to pictures when it is given. Changes nothing in the
// document (PrepareDrawing has been done): it may run on another thread.
bool DrawPages(const CDI_RptDoc& doc, QPagedPaintDevice& device, bool preview, int first, int last,
               PdfPalettePictures* pictures)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // A preview plays the pages back scaled: their texts go to it as
    // outlines, which it shows where and as large as the page has them.
    std::optional<OutlineTextDevice> outlines;
    QPainter outlinePainter;
    if (preview) {
        outlines.emplace(painter);
        if (!outlinePainter.begin(&*outlines))
            return false;
    }
    QPainter& pagePainter = preview ? outlinePainter : painter;
    // The page's top edge (y = -105) at the sheet's top, where the screen
    // shows it; one-pixel pens one pixel of the page at 96 dpi on paper,
    // one pixel of the screen in a preview that shows the sheet scaled.
    PageMapping mapping = PageMapping::ForResolution(device.logicalDpiX());
    mapping.windowOrigin = QPoint(0, -105);
    if (!preview)
        mapping.dotPixels = std::max(1.0, device.logicalDpiX() / 96.0);
    // The objects whose drawing preparations (their pictures) the printing
    // makes for itself, page by page: each is let go of once its page is on
    // the device, so that a print holds the pictures of a few pages, not of
    // every page. What was made before (a page shown) stays.
    std::vector<std::vector<CDrawObj*>> madeForPrinting(std::size_t(std::max(0, last - first + 1)));
    for (CDrawObj* obj : doc.GetObjects()) {
        const std::int64_t on = obj->page;
        if (on >= first && on <= last && obj->DrawingPreparation())
            madeForPrinting[std::size_t(on - first)].push_back(obj);
    }
    const auto drawPage = [&](int page) {
        if (page > first)
            device.newPage();
        pagePainter.fillRect(QRect(0, 0, device.width(), device.height()), PageDC::ToQColor(doc.GetBackColor()));
        PageDC dc(pagePainter, mapping, true);
        dc.SetPdfPictures(pictures);
        doc.DrawPage(dc, page);
    };
    // The pages go to the device a run at a time, as many as there are
    // threads to work on: the next run's pictures are made, all at once,
    // while this run is drawn. A preview, drawn on the window's thread for
    // the preview's own painting while the window may draw the shown page,
    // leaves that page's pictures to be made as it is drawn; a print holds
    // the window's painting and makes them all. With one thread each page's
    // pictures are made as it is drawn.
    const int threads = WorkThreads();
    const int run = threads;
    const int shown = preview ? doc.GetCurPage() : -1;
    if (threads > 1) {
        if (const std::function<void()> firstRun = PagesPreparation(doc, first, first + run - 1, last, shown))
            RunTogether({firstRun});
    }
    for (int from = first; from <= last; from += run) {
        const int to = std::min(last, from + run - 1);
        const auto drawRun = [&] {
            for (int page = from; page <= to && !doc.WorkStopped(); ++page)
                drawPage(page);
        };
        if (threads > 1)
            RunBeside(PagesPreparation(doc, to + 1, to + run, last, shown), drawRun);
        else
            drawRun();
        for (int page = from; page <= to; ++page) {
            for (CDrawObj* obj : madeForPrinting[std::size_t(page - first)])
                obj->DropDrawingPreparation();
        }
        // Asked to stop (the program is ending): the pages so far are all.
        if (doc.WorkStopped())
            return false;
    }
    if (outlinePainter.isActive())
        outlinePainter.end();
    painter.end();
    return true;
}

// The pages first to last printed on device; a PDF file at pdfFile is
// finished with its palette pictures.
bool PrintOnDevice(const CDI_RptDoc& doc, QPagedPaintDevice& device, int first, int last, const QString& pdfFile)
{
    if (pdfFile.isEmpty())
        return DrawPages(doc, device, false, first, last, nullptr);
    PdfPalettePictures pictures;
    if (!DrawPages(doc, device, false, first, last, &pictures))
        return false;
    // When the pictures cannot be put in place of their stand-ins, the
    // file is written again with the pictures drawn as they are.
    if (!pictures.Finish(pdfFile) && !DrawPages(doc, device, false, first, last, nullptr))
        return false;
    // The writer says nothing of a write that failed (a full disk): the
    // file is read back to its end.
    QFile written(pdfFile);
    return written.open(QIODevice::ReadOnly) && PdfFileReader(written).IsComplete();
}

} // namespace

bool PrintPages(CDI_RptDoc& doc, QPagedPaintDevice& device, bool preview, DrawView* view, int first, int last,
                const QString& pdfFile, const std::function<bool()>& finish)
{
    const QSize units = doc.GetPageSize();
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(units.width() / 1008.0, units.height() / 1008.0), QPageSize::Inch, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The PDF's title is the report's name (a printer takes it as its
    // document's name from the print command).
    if (auto* writer = dynamic_cast<QPdfWriter*>(&device))
        writer->setTitle(doc.GetTitle());
    first = std::max(0, first);
    last = last < 0 ? doc.GetPageCount() - 1 : std::min(last, doc.GetPageCount() - 1);
    doc.PrepareDrawing(view);
    if (preview)
        return DrawPages(doc, device, true, first, last, nullptr);
    // The pages are drawn, written and finished on another thread while the
    // window answers (paints, the window system's pings, timers) and shows
    // the report as it was: nothing changes the document meanwhile, and the
    // view leaves it alone.
    bool printed = false;
    bool finished = true;
    doc.RunAside([&] {
        printed = PrintOnDevice(doc, device, first, last, pdfFile);
        if (printed && finish)
            finished = finish();
    });
    if (!printed)
        return false;
    doc.GetSummaryInfo().RecordPrintDate();
    return finished;
}
