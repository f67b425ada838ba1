#include "document/parallel_work.h"

#include "work_pool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <system_error>

namespace {

void RunCatching(const std::function<void()>& work)
{
    try {
        if (work)
            work();
    } catch (const std::exception&) {
        // Left unmade; see the header.
    }
}

// The work started on a thread of its own, or run here when no thread can
// be had.
std::future<void> Start(const std::function<void()>& work)
{
    try {
        return std::async(std::launch::async, [&work] { RunCatching(work); });
    } catch (const std::system_error&) {
        RunCatching(work);
        return {};
    }
}

} // namespace

void RunBeside(const std::function<void()>& work, const std::function<void()>& here, AnsweringWindow* answering)
{
    if (answering != nullptr && answering->Answers()) {
        // On a thread of its own, never on the window's, which answers
        // while it waits.
        std::future<void> done = work ? Start(work) : std::future<void>();
        here();
        if (!done.valid())
            return;
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            answering->Answer();
        done.wait();
        return;
    }
    const std::shared_ptr<WorkPool::Piece> piece = work ? WorkPool::Shared().Hand(work, WorkThreads()) : nullptr;
    if (work && piece == nullptr)
        RunCatching(work);
    here();
    if (piece != nullptr)
        WorkPool::Finish(piece);
}

void RunTogether(const std::vector<std::function<void()>>& work)
{
    std::vector<std::shared_ptr<WorkPool::Piece>> handed;
    for (std::size_t i = 0; i + 1 < work.size(); ++i) {
        if (std::shared_ptr<WorkPool::Piece> piece = WorkPool::Shared().Hand(work[i], WorkThreads()))
            handed.push_back(std::move(piece));
        else
            RunCatching(work[i]);
    }
    if (!work.empty())
        RunCatching(work.back());
    for (const std::shared_ptr<WorkPool::Piece>& piece : handed)
        WorkPool::Finish(piece);
}

namespace {

std::atomic<int> g_workThreads{0};

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The window answers at least this often while long work runs. A turn of
// the window's is this, the answer itself (a paint of the held page, a
// progress step) and the wait's overshoot on a busy machine: at 4 ms it
// stays well inside 16 ms.
constexpr long long kAnswerEveryNs = 4'000'000;

} // namespace

int WorkThreads()
{
    const int chosen = g_workThreads.load(std::memory_order_relaxed);
    return chosen > 0 ? chosen : std::max(1, QThread::idealThreadCount());
}

void SetWorkThreads(int threads) { g_workThreads.store(std::max(0, threads), std::memory_order_relaxed); }

// Keeps every window open while it is installed.
class AnsweringWindow::CloseRefusal : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

AnsweringWindow::AnsweringWindow(bool answer)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (answer && app != nullptr && app->thread() == QThread::currentThread())
        m_refusal = std::make_unique<CloseRefusal>();
    m_lastNs = NowNs();
}

AnsweringWindow::~AnsweringWindow() = default;

bool AnsweringWindow::Answer()
{
    if (m_refusal == nullptr || NowNs() - m_lastNs < kAnswerEveryNs)
        return false;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(m_refusal.get());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    app->removeEventFilter(m_refusal.get());
    m_lastNs = NowNs();
    return true;
}

void RunAnswering(const std::function<void()>& work, AnsweringWindow& answering)
{
    if (answering.Answers())
        RunBeside(
            work, [] {}, &answering);
    else
        RunCatching(work);
}

void RunAnswering(const std::function<void()>& work)
{
    AnsweringWindow answering;
    RunAnswering(work, answering);
}
