// ReportReading: a report file read on a thread of its own, for a window
// that goes on answering meanwhile.
//
// The Contents archive is read there, and with each infrared image object
// the picture of its camera file; the objects go to the document on the
// window's thread (TakeRead), in the file's order, a batch at a time, so a
// view can show the first page while the rest is read. A change the reading
// makes to the program (the temperature unit a report carries) is made on
// the window's thread too, the reading thread waiting for it.
//
// While the read runs, the document is changed only through TakeRead and
// Finish: its view may draw it, but nothing may edit, save or close it (the
// caller keeps the user from doing so).
#pragma once

#include "document/rpt_doc.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ReportReading {
public:
    // notify is called on the reading thread whenever there is something for
    // TakeRead to do or the read has ended: it must only post to the
    // window's thread. The document must outlive the reading.
    ReportReading(CDI_RptDoc& doc, QString path, std::function<void()> notify);
    // Cancels a read that has not ended and waits for its thread.
    ~ReportReading();
    ReportReading(const ReportReading&) = delete;
    ReportReading& operator=(const ReportReading&) = delete;

    // Starts the reading thread.
    void Start();
    // Asks the read to stop (at the next object); the document then stays as
    // it was before the read.
    void Cancel();

    // The bytes of the archive read so far and its size (0 before the
    // report's archive is open).
    std::uint64_t BytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
    std::uint64_t BytesTotal() const { return m_bytesTotal.load(std::memory_order_relaxed); }

    // On the window's thread: runs what the reading thread waits for there,
    // and takes the objects read so far into the document (their page
    // repainted where a view shows it).
    void TakeRead();
    // The document holds its first page: the header and every object before
    // the first one of a later page have been taken, or the read has ended
    // and everything was taken.
    bool FirstPageReady() const { return m_firstPageReady; }
    bool Ended() const;

    // Once Ended: completes the document as CDI_RptDoc::OnOpenDocument does
    // (page titles, summary, logo, undo history, the file's stamp) and
    // returns true; or, for a report that cannot be read, empties the
    // document, says why as the open does, and returns false. A cancelled
    // read says nothing.
    bool Finish();

private:
    struct Header {
        std::uint32_t pages = 1;
        COLORREF back = 0xFFFFFF;
        QSize size;
        std::uint32_t locked = 0;
        std::uint32_t showNumbers = 1;
    };
    void Run();
    // The reading thread's side of CDI_RptDoc::m_onWindowThread.
    void RunOnWindowThread(const std::function<void()>& work);
    void Begin(const Header& header);
    void Post();

    CDI_RptDoc& m_doc;
    const QString m_path;
    const std::function<void()> m_notify;
    std::thread m_thread;
    std::atomic<bool> m_cancel {false};
    std::atomic<std::uint64_t> m_bytesRead {0};
    std::atomic<std::uint64_t> m_bytesTotal {0};

    // Shared between the threads, under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_windowDone;
    std::optional<Header> m_header;
    std::vector<std::unique_ptr<CDrawObj>> m_read;
    const std::function<void()>* m_windowWork = nullptr; // waiting to run on the window's thread
    bool m_windowWorkRunning = false;
    bool m_ended = false;
    bool m_posted = false;
    // The results, written by the reading thread before it sets m_ended.
    bool m_succeeded = false;
    QString m_error; // why the report cannot be read; empty when cancelled
    std::vector<PageTitleRecord> m_records;
    std::unique_ptr<platform::CSummaryInfo> m_summary;
    std::optional<platform::CDibImage> m_logo;

    // The window's thread's own.
    bool m_begun = false;
    bool m_firstPageReady = false;
    bool m_finished = false;
};
