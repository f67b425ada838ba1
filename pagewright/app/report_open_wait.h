// The open of a large report: its file is read on a thread of its own
// (ReportReading) while the window answers, and the report's window is shown
// as soon as its first page is in.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CDI_RptDoc;
class CSplitFrame;
class QWidget;

// A report's window as it is made: the frame, and the steps that complete
// it, each small enough for a turn of the event loop of its own, to run in
// order.
struct ReportWindowSteps {
    CSplitFrame* frame = nullptr;
    std::vector<std::function<void()>> rest;
};

struct ReportOpenWait {
    // Makes the report's window (taking the document); called once, when
    // the first page is in or, for a report that opens at once, after the
    // read. The steps it returns run in the turns after it, so that the
    // window answers between them; the open ends with all of them run.
    std::function<ReportWindowSteps(std::unique_ptr<CDI_RptDoc>)> show;
    // The window the progress notice opens over.
    QWidget* parent = nullptr;
    // The notice's texts: "%1" in label stands for the report's file name;
    // caption is the program's own, as on its message boxes.
    QString caption;
    QString label;
    QString cancel;
    // An open that lasts longer than this shows how far it is.
    int noticeAfterMs = 500;
};

// Reads the report at path into doc, answering the window meanwhile: the
// user's input goes only to the progress notice (whose Cancel stops the
// open), so nothing edits, saves or closes the report before it is whole.
// True when the report opened and was shown. A report that cannot be read
// says why (as CDI_RptDoc::OnOpenDocument does) and its window, if shown,
// closes; a cancelled open says nothing. Either way false.
bool OpenReportWaiting(std::unique_ptr<CDI_RptDoc> doc, const QString& path, const ReportOpenWait& wait);
