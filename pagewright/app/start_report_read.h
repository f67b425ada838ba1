// The report named on the command line, read on a thread of its own
// (ReportReading) while the main window is built, so that the window shows
// it sooner; the open of that report takes the document read.
#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class CDI_RptDoc;
class ReportReading;

class StartReportRead {
public:
    // Starts reading path into doc.
    StartReportRead(std::unique_ptr<CDI_RptDoc> doc, QString path);
    // A read not taken is cancelled; its thread is waited for.
    ~StartReportRead();
    StartReportRead(const StartReportRead&) = delete;
    StartReportRead& operator=(const StartReportRead&) = delete;

    const QString& Path() const { return m_path; }

    // On the window's thread, once: waits for the read's end, running
    // meanwhile what the read asks of the window's thread, and completes the
    // document as CDI_RptDoc::OnOpenDocument does. The document; null for a
    // report that cannot be read, said as the open at once says it.
    std::unique_ptr<CDI_RptDoc> Take();

private:
    const QString m_path;
    std::unique_ptr<CDI_RptDoc> m_doc;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_posted = false;
    // Last: gone (its thread ended) before what it reads into.
    std::unique_ptr<ReportReading> m_reading;
};
