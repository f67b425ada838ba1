/*
 * Starts a ReportReading into the document at construction. Take, on the window's thread,
 * alternates between running what the read has posted and sleeping on a condition variable until
 * the read posts more or ends.
 */
#include "start_report_read.h"

#include "document/report_reading.h"
#include "document/rpt_doc.h"

#include <utility>

StartReportRead::StartReportRead(std::unique_ptr<CDI_RptDoc> doc, QString path)
    : m_path(std::move(path)), m_doc(std::move(doc))
{
    // The read calls this when it posts work: it sets m_posted under the lock and wakes Take.
    m_reading = std::make_unique<ReportReading>(*m_doc, m_path, [this] {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_posted = true;
        m_wake.notify_all();
    });
    m_reading->Start();
}

// Resetting first ends the read's thread before any member is destroyed.
StartReportRead::~StartReportRead() { m_reading.reset(); }

std::unique_ptr<CDI_RptDoc> StartReportRead::Take()
{
    if (m_reading == nullptr)
        return nullptr;
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            // The flag is cleared before TakeRead, so a post made during TakeRead is not lost and
            // the wait returns at once.
            m_posted = false;
        }
        m_reading->TakeRead();
        if (m_reading->Ended())
            break;
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait(hold, [this] { return m_posted; });
    }
    const bool opened = m_reading->Finish();
    m_reading.reset();
    // When Finish reports failure, m_doc stays here and is destroyed with this object.
    if (!opened)
        return nullptr;
    return std::move(m_doc);
}
