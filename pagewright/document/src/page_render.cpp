#include "document/page_render.h"

#include "document/draw_obj.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/parallel_work.h"
#include "document/pdf_palette_pictures.h"
#include "document/rpt_doc.h"
#include "outline_text_device.h"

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

// Pages whose pictures are made together, beside the drawing of the page
// before them.
constexpr int kPagesAhead = 3;

// The pages first to last on device, begun here and ended; palette
// pictures go to pictures when it is given.
bool DrawPages(CDI_RptDoc& doc, QPagedPaintDevice& device, bool preview, DrawView* view, int first, int last,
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
    const int kept = doc.GetCurPage();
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
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        doc.SetCurPage(page);
        pagePainter.fillRect(QRect(0, 0, device.width(), device.height()), PageDC::ToQColor(doc.GetBackColor()));
        PageDC dc(pagePainter, mapping, true);
        dc.SetPdfPictures(pictures);
        // The next pages' pictures are made, a few pages at once, while
        // this page's go to the device.
        if ((page - first) % kPagesAhead == 0) {
            std::vector<std::function<void()>> ahead;
            for (int next = page + 1; next <= std::min(last, page + kPagesAhead); ++next) {
                if (std::function<void()> work = doc.DrawingPreparation(next))
                    ahead.push_back(std::move(work));
            }
            if (!ahead.empty())
                dc.SetOverlappingWork([ahead = std::move(ahead)] { RunTogether(ahead); });
        }
        doc.Draw(dc, view);
        if (const std::function<void()> left = dc.TakeOverlappingWork())
            left();
        for (CDrawObj* obj : madeForPrinting[std::size_t(page - first)])
            obj->DropDrawingPreparation();
    }
    if (outlinePainter.isActive())
        outlinePainter.end();
    painter.end();
    doc.SetCurPage(kept);
    return true;
}

} // namespace

bool PrintPages(CDI_RptDoc& doc, QPagedPaintDevice& device, bool preview, DrawView* view, int first, int last,
                const QString& pdfFile)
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
    bool printed = false;
    if (!pdfFile.isEmpty() && !preview) {
        PdfPalettePictures pictures;
        if (!DrawPages(doc, device, preview, view, first, last, &pictures))
            return false;
        // When the pictures cannot be put in place of their stand-ins, the
        // file is written again with the pictures drawn as they are.
        printed = pictures.Finish(pdfFile);
    }
    if (!printed && !DrawPages(doc, device, preview, view, first, last, nullptr))
        return false;
    if (!preview)
        doc.GetSummaryInfo().RecordPrintDate();
    return true;
}
