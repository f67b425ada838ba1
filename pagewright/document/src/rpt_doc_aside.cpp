// CDI_RptDoc: work on the document run on another thread (a print, an
// export) while the window answers, and what waits for it.
#include "document/rpt_doc.h"

#include "document/draw_view.h"
#include "document/parallel_work.h"

void CDI_RptDoc::RunAside(const std::function<void()>& work)
{
    AnsweringWindow answering;
    const HeldPainting held(answering.Answers() ? m_pView : nullptr);
    {
        const std::lock_guard lock(m_aside.lock);
        m_aside.running = true;
        m_aside.stop = false;
    }
    // Ends the work's run however the work ends (an exception included).
    struct Ended {
        AsideWork& aside;
        ~Ended()
        {
            const std::lock_guard lock(aside.lock);
            aside.running = false;
            aside.ended.notify_all();
        }
    };
    RunAnswering(
        [&] {
            const Ended ended{m_aside};
            work();
        },
        answering);
    m_aside.stop = false;
}

void CDI_RptDoc::WaitForWork() const
{
    std::unique_lock lock(m_aside.lock);
    m_aside.ended.wait(lock, [this] { return !m_aside.running; });
}

void CDI_RptDoc::StopWork() const
{
    std::unique_lock lock(m_aside.lock);
    if (m_aside.running)
        m_aside.stop = true;
    m_aside.ended.wait(lock, [this] { return !m_aside.running; });
}

bool CDI_RptDoc::WorkStopped() const { return m_aside.stop; }
