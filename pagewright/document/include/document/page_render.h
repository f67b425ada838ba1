// Pages drawn outside the window: one page as an image at a zoom (as the
// view paints it, without selection, guides or shadow), and every page to a
// paged device (printer, PDF) as printing draws them.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

class CDI_RptDoc;
class DrawView;
class QPagedPaintDevice;

// Page page (0-based) at zoom, 96 dots per inch at zoom 1, the page's
// top-left corner at pixel (0, 0); the document's current page is kept.
// A null image for a page that does not exist.
QImage RenderPageImage(CDI_RptDoc& doc, int page, double zoom);

// Prints pages first to last (0-based, clamped; last -1: to the end), one
// device page each, at the device's resolution with the printer mapping
// (1008 units per inch, the page's top-left corner, (0, -105), at the
// device page's top-left corner, as the screen places it). Unless
// previewing, a one-pixel pen is 1/96 inch wide, as on the screen at 100 %.
// The device's page size is the report's; a PDF writer's title is the
// report's name.
// Unless previewing, the summary's last-printed time is set. The document
// stays on its page. False when the device cannot be painted, the work was
// stopped, or the PDF file at pdfFile was not written to its end.
// Unless previewing, the pages are drawn and written on another thread
// while the window answers, its view's painting held (DrawView::
// HoldPainting); a preview draws them here, for the preview's painting.
// pdfFile: the file device writes, when it prints into a PDF file (a PDF
// writer made on it, a printer printing to it); the palette pictures (the
// infrared pictures) then reach the file as indexed images, exactly in
// their colours, without the device's own encoding of each pixel.
// finish, when given, runs once the pages are printed, with them beside
// the window (a file printed under a scratch name goes to the disk and
// takes its name); its false fails the print (the last-printed time is set
// all the same).
bool PrintPages(CDI_RptDoc& doc, QPagedPaintDevice& device, bool preview, DrawView* view = nullptr, int first = 0,
                int last = -1, const QString& pdfFile = {}, const std::function<bool()>& finish = {});
