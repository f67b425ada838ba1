/*
 * Reads a report's Contents stream on a worker thread while the window shows the report as it
 * arrives. Run reads the header, then one drawing object at a time, and hands each to the window
 * thread in m_read under m_lock. Post calls the notify callback once until TakeRead empties the
 * batch into the document, applying the header first through Begin. The worker can also ask the
 * window thread to run work through RunOnWindowThread, and it waits for that work. Finish joins
 * the worker and takes the last batch. It then either installs the page records, summary and logo
 * or clears the document and reports the error.
 */
#include "document/report_reading.h"

#include "document/draw_obj.h"
#include "document/draw_view.h"
#include "rpt_doc_contents.h"

#include "platform/archive_reader.h"
#include "platform/storage.h"
#include "platform/summary_info.h"

#include <utility>

ReportReading::ReportReading(CDI_RptDoc& doc, QString path, std::function<void()> notify)
    : m_doc(doc), m_path(std::move(path)), m_notify(std::move(notify))
{
}

ReportReading::~ReportReading()
{
    // Cancel comes first so that a worker waiting in RunOnWindowThread wakes and a worker in the
    // object loop stops at its next check; the join then keeps the worker from outliving this
    // object.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
    // The hook captures this, so it is cleared only once the worker that may call it has ended.
    m_doc.m_onWindowThread = nullptr;
}

void ReportReading::Start()
{
    m_doc.m_lastError.clear();
    // Lets the document's reading code, running on the worker, have work run on the window's
    // thread through this object.
    m_doc.m_onWindowThread = [this](const std::function<void()>& work) { RunOnWindowThread(work); };
    m_thread = std::thread([this] { Run(); });
}

void ReportReading::Cancel()
{
    // Set before the lock is taken and notified under it, so a worker checking its wait predicate
    // either sees the flag or is already waiting and is woken.
    m_cancel = true;
    const std::lock_guard<std::mutex> hold(m_lock);
    m_windowDone.notify_all();
}

bool ReportReading::Ended() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_ended;
}

void ReportReading::Post()
{
    // One notice stands for everything that arrives until it is taken.
    if (!m_posted) {
        m_posted = true;
        // Every caller holds m_lock here, and TakeRead resets m_posted under it; notify therefore
        // runs with the lock held and must not call TakeRead or anything else that takes m_lock.
        m_notify();
    }
}

void ReportReading::RunOnWindowThread(const std::function<void()>& work)
{
    // The work belongs to the caller, so the window thread gets only its address, and this call
    // must not return while the window thread runs it.
    std::unique_lock<std::mutex> hold(m_lock);
    m_windowWork = &work;
    Post();
    // Once the window's thread has taken the work it runs to its end.
    m_windowDone.wait(hold, [this] { return m_windowWork == nullptr || (m_cancel && !m_windowWorkRunning); });
    // Cleared again for a wait ended by a cancel before the window thread took the work, so a
    // later TakeRead finds no dangling function.
    m_windowWork = nullptr;
}

void ReportReading::Run()
{
    // Summary, logo and page records are gathered in locals and moved into members for Finish only
    // when the whole read succeeds.
    auto summary = std::make_unique<platform::CSummaryInfo>();
    summary->StartEditClock();
    std::optional<platform::CDibImage> logo;
    std::vector<PageTitleRecord> records;
    QString error;
    bool completed = false;
    bool read = false;
    try {
        // completed is set only at the lambda's end, so an early return on a missing stream or a
        // cancel fails the open even when read is true.
        read = m_doc.ReadContentsCatching(
            [&] {
                std::unique_ptr<platform::Storage> root;
                const std::unique_ptr<platform::Stream> contents = m_doc.OpenReportContents(m_path, root, &error);
                if (contents == nullptr)
                    return;
                m_bytesTotal = contents->size();
                platform::ArchiveReader ar(*contents, m_doc.m_registry->ArchiveRegistry(), &m_doc);
                CDI_RptDoc::Contents c;
                m_doc.ReadContentsHeader(ar, c);
                // Objects consult the document's version while they are read;
                // nothing else reads the document before the header is taken.
                m_doc.m_fVersion = c.version;
                {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    m_header = Header {c.pages, c.back, c.size, c.locked, c.showNumbers};
                    Post();
                }
                const std::uint32_t count = ar.readCount(2);
                bool emptyEntry = false;
                for (std::uint32_t i = 0; i < count; ++i) {
                    // Checked once per object: a cancel takes effect between objects, not inside
                    // one.
                    if (m_cancel)
                        return;
                    std::unique_ptr<CDrawObj> obj = ar.readOwnedObject<CDrawObj>();
                    m_bytesRead = ar.position();
                    // A list of objects holds no empty entries: the report is
                    // refused once the list is read, as a read of the whole does.
                    if (obj == nullptr) {
                        emptyEntry = true;
                        continue;
                    }
                    // Each object is published as soon as it is read, so the window can draw it
                    // before the rest of the stream arrives.
                    const std::lock_guard<std::mutex> hold(m_lock);
                    m_read.push_back(std::move(obj));
                    Post();
                }
                if (emptyEntry)
                    m_doc.RefuseEmptyEntry();
                CDI_RptDoc::ReadPageRecords(ar, c);
                records = std::move(c.records);
                // A missing or damaged summary keeps the one made for the open.
                summary->ReadFromStorage(*root);
                platform::CDibImage own;
                if (CDI_RptDoc::ReadLogoStream(*root, own))
                    logo = std::move(own);
                completed = true;
            },
            &error);
    } catch (const std::exception&) {
        // Out of memory, most likely: the report is not opened.
        read = false;
        error = m_doc.m_env->LoadString(doc_string::kBadFormat);
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    // Example: if a read runs to its end but Cancel comes meanwhile, m_succeeded is false and
    // m_error empty, so Finish clears the document without a message.
    m_succeeded = read && completed && !m_cancel;
    if (m_succeeded) {
        m_records = std::move(records);
        m_summary = std::move(summary);
        m_logo = std::move(logo);
    }
    // A report refused without a reason of its own is named damaged.
    if (!m_succeeded && !m_cancel && error.isEmpty())
        error = m_doc.m_env->LoadString(doc_string::kBadFormat);
    m_error = m_cancel ? QString() : error;
    // Set last under the lock, so Ended() returning true means the results above are in place.
    m_ended = true;
    Post();
}

void ReportReading::Begin(const Header& header)
{
    CDI_RptDoc& d = m_doc;
    // Runs once, on the window thread: the old objects go, and FitPageRecords gives the pages
    // placeholder titles until Finish installs the records read last.
    d.DeleteAllObjects();
    d.m_nPages = static_cast<int>(header.pages);
    d.m_crBack = header.back;
    d.m_sizePage = header.size;
    d.m_bLocked = header.locked;
    d.m_bShowNumbers = header.showNumbers;
    d.m_pages.clear();
    d.m_nCurPage = 0;
    d.FitPageRecords();
    if (d.m_pView != nullptr)
        d.m_pView->SetPageSize(d.m_sizePage.width(), d.m_sizePage.height());
    m_begun = true;
}

void ReportReading::TakeRead()
{
    std::vector<std::unique_ptr<CDrawObj>> read;
    std::optional<Header> header;
    bool ended = false;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // Reset first so that anything posted after this point raises a new notice.
        m_posted = false;
        if (m_windowWork != nullptr) {
            const std::function<void()>& work = *m_windowWork;
            // Marks the work as running so that a Cancel meanwhile cannot let the worker return
            // while its function is still being called.
            m_windowWorkRunning = true;
            // Unlocked while the work runs, so Cancel and Ended do not block on it.
            hold.unlock();
            work();
            hold.lock();
            m_windowWorkRunning = false;
            m_windowWork = nullptr;
            m_windowDone.notify_all();
        }
        // The header is stored before the first object under the same lock, so Begin runs before
        // any object of a batch joins the document.
        read.swap(m_read);
        if (!m_begun)
            header = m_header;
        ended = m_ended;
    }
    if (header)
        Begin(*header);
    CDI_RptDoc& d = m_doc;
    for (std::unique_ptr<CDrawObj>& obj : read) {
        // An object for any page but the first marks the first page ready, as does the end of the
        // read once Begin has run.
        if (obj->page != 0)
            m_firstPageReady = true;
        obj->SetDocument(&d);
        obj->SetView(d.m_pView);
        // From here the document owns the raw pointer and deletes it in its destructor.
        CDrawObj* taken = obj.release();
        d.m_objects.push_back(taken);
        // Only objects on the shown page are invalidated; the interaction objects are rebuilt once
        // per batch, not per object.
        if (d.m_pView != nullptr && taken->page == std::uint32_t(d.m_nCurPage))
            d.m_pView->InvalObj(taken);
    }
    if (!read.empty() && d.m_pView != nullptr)
        d.m_pView->RebuildIRObjects();
    if (ended && m_begun)
        m_firstPageReady = true;
}

bool ReportReading::Finish()
{
    // A second call returns the first call's result.
    if (m_finished)
        return m_succeeded;
    m_finished = true;
    // Joined before the last TakeRead, so every object the worker published is taken.
    if (m_thread.joinable())
        m_thread.join();
    TakeRead();
    CDI_RptDoc& d = m_doc;
    if (!m_succeeded) {
        // Objects shown during a failed or cancelled read are removed, and the emptied document is
        // left unmodified.
        d.DeleteAllObjects();
        d.SetModifiedFlag(false);
        if (!m_error.isEmpty())
            d.ReportOpenFailure(m_path, m_error);
        return false;
    }
    CDI_RptDoc::MoveArrowsToTail(d.m_objects);
    // The read records replace Begin's placeholders; FitPageRecords then sizes them to the
    // header's page count.
    d.m_pages = std::move(m_records);
    d.m_nCurPage = 0;
    d.FitPageRecords();
    d.m_env->SetLockIndicator(d.m_bLocked != 0);
    if (d.m_pView != nullptr) {
        d.m_pView->SetPageSize(d.m_sizePage.width(), d.m_sizePage.height());
        d.m_pView->RebuildIRObjects();
    }
    d.AdoptOwnLogo(std::move(m_logo));
    d.ResetUndoHistory();
    d.SetModifiedFlag(false);
    d.m_diskStamp = platform::FileStamp::Of(m_path);
    d.m_pSummInfo = std::move(m_summary);
    // When AdoptOwnLogo left m_bOwnLogo unset, the program's logo is loaded.
    if (!d.m_bOwnLogo)
        d.LoadProgramLogo();
    if (d.m_pView != nullptr) {
        // The window showed the report while it was read: its page titles
        // (read last) and the whole of its page now.
        d.FillPageTitles();
        d.UpdateAllViews(nullptr, DrawView::kHintAll);
    }
    return true;
}
