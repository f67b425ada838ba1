#include "batch_aside.h"

#include "input_hold.h"
#include "progress_notice.h"

#include "document/document_environment.h"
#include "document/window_waker.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

namespace {

// What the work's thread and the window's share: the call the work waits
// for, how far the work is, whether it is to stop and whether it ended.
class Exchange {
public:
    Exchange(WindowWaker& waker, InputHold& hold) : m_waker(waker), m_hold(hold) {}

    // The work's thread: runs call on the window's thread and waits for it
    // (what it threw is thrown here).
    void Call(const std::function<void()>& call)
    {
        std::unique_lock lock(m_lock);
        m_call = &call;
        m_failure = nullptr;
        lock.unlock();
        // The window's thread waits either in its loop (woken) or for the
        // work's end (notified).
        m_changed.notify_all();
        m_waker.Post();
        lock.lock();
        m_changed.wait(lock, [this] { return m_call == nullptr; });
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
    // The work's thread: how many files are done; false once it is to stop.
    // The window is woken for it a few times a second, no more: each turn
    // of the window's beside the work slows the work.
    bool Progress(int done)
    {
        {
            const std::lock_guard lock(m_lock);
            m_done = done;
            if (m_stop)
                return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastShown >= kShowEvery) {
            m_lastShown = now;
            m_waker.Post();
        }
        return true;
    }
    void End()
    {
        {
            const std::lock_guard lock(m_lock);
            m_ended = true;
        }
        m_changed.notify_all();
        m_waker.Post();
    }

    // The window's thread: runs the call waiting, if any.
    void Answer()
    {
        std::unique_lock lock(m_lock);
        AnswerLocked(lock);
    }
    // The window's thread: waits for the work's end, answering its calls.
    void WaitForEnd()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            AnswerLocked(lock);
            if (m_ended)
                return;
            m_changed.wait(lock, [this] { return m_ended || (m_call != nullptr && !m_answering); });
        }
    }
    void Stop()
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    int Done()
    {
        const std::lock_guard lock(m_lock);
        return m_done;
    }
    bool Ended()
    {
        const std::lock_guard lock(m_lock);
        return m_ended;
    }

private:
    void AnswerLocked(std::unique_lock<std::mutex>& lock)
    {
        if (m_call == nullptr || m_answering)
            return;
        const std::function<void()>* call = m_call;
        m_answering = true;
        lock.unlock();
        std::exception_ptr failure;
        // A message the work shows is answered as any other.
        m_hold.Pause(true);
        try {
            (*call)();
        } catch (...) {
            failure = std::current_exception();
        }
        m_hold.Pause(false);
        lock.lock();
        m_answering = false;
        m_failure = failure;
        m_call = nullptr;
        m_changed.notify_all();
    }

    static constexpr std::chrono::milliseconds kShowEvery{100};

    WindowWaker& m_waker;
    InputHold& m_hold;
    std::mutex m_lock;
    std::condition_variable m_changed;
    const std::function<void()>* m_call = nullptr;
    bool m_answering = false;
    std::exception_ptr m_failure;
    int m_done = 0;
    bool m_stop = false;
    bool m_ended = false;
    std::chrono::steady_clock::time_point m_lastShown; // the work's thread's own
};

// The program's environment as the work's thread sees it: a question is
// asked of the program's own environment on the window's thread. What
// cannot change while the input is held is taken once: the units, the
// folders and the palettes at the run's start, each text and program file
// when first asked. The palette chosen is passed on when it changes, and
// the last infrared file remembered when the run has ended (Finish).
class AsideEnvironment : public DocumentEnvironment {
public:
    // Made on the window's thread.
    AsideEnvironment(DocumentEnvironment& env, Exchange& exchange)
        : m_env(env), m_exchange(exchange), m_programFolder(env.ProgramFolder()),
          m_temporaryFolder(env.TemporaryFolder()), m_paletteCount(env.PaletteCount()),
          m_paletteTable(env.PaletteTable())
    {
        SetTempUnit(env.TempUnit());
        SetLengthUnit(env.LengthUnit());
    }

    // On the window's thread, once the work has ended.
    void Finish()
    {
        if (m_picPath)
            m_env.SetPicPath(*m_picPath);
    }

    QString LoadString(int id) const override
    {
        const auto known = m_texts.find(id);
        if (known != m_texts.end())
            return known->second;
        return m_texts[id] = Ask([&] { return m_env.LoadString(id); });
    }
    int MessageBox(const QString& text, int type, int stringId) override
    {
        return Ask([&] { return m_env.MessageBox(text, type, stringId); });
    }
    QString ProgramFolder() const override { return m_programFolder; }
    std::optional<QSize> DefaultPrinterPageMm() const override
    {
        return Ask([&] { return m_env.DefaultPrinterPageMm(); });
    }
    void SetPageInches(float width, float height) override
    {
        Ask([&] { m_env.SetPageInches(width, height); });
    }
    QString TakeStartFile() override
    {
        return Ask([&] { return m_env.TakeStartFile(); });
    }
    TemplateChoice ChooseTemplate() override
    {
        return Ask([&] { return m_env.ChooseTemplate(); });
    }
    QString GetSavePath() const override
    {
        return Ask([&] { return m_env.GetSavePath(); });
    }
    void SetSavePath(const QString& folder) override
    {
        Ask([&] { m_env.SetSavePath(folder); });
    }
    void AddToRecentFileList(const QString& path) override
    {
        Ask([&] { m_env.AddToRecentFileList(path); });
    }
    std::shared_ptr<void> ClaimReportPath(const QString& path) override
    {
        return Ask([&] { return m_env.ClaimReportPath(path); });
    }
    QString PromptSaveFileName(const QString& proposed, bool replace, const QString& filter) override
    {
        return Ask([&] { return m_env.PromptSaveFileName(proposed, replace, filter); });
    }
    void OpenWithDefaultApplication(const QString& path) override
    {
        Ask([&] { m_env.OpenWithDefaultApplication(path); });
    }
    std::optional<COLORREF> ChooseColor(COLORREF initial) override
    {
        return Ask([&] { return m_env.ChooseColor(initial); });
    }
    // A dialog belongs to the window's thread: the work shows none.
    bool RunDialog(QDialog&) override { return false; }
    // The main frame's lock indicator and page list show the report in
    // front, never a document of the run's.
    void SetLockIndicator(bool) override {}
    void FillPageTitles(int, int) override {}
    QString RestoreInstalledFile(const QString& path, const QString& cause) override
    {
        return Ask([&] { return m_env.RestoreInstalledFile(path, cause); });
    }
    QString TemporaryFolder() const override { return m_temporaryFolder; }
    int PaletteCount() const override { return m_paletteCount; }
    QByteArray PaletteTable() const override { return m_paletteTable; }
    void SelectPalette(int index) override
    {
        if (m_palette == index)
            return;
        Ask([&] { m_env.SelectPalette(index); });
        m_palette = index;
    }
    QString FindProgramFile(const QString& name) const override
    {
        const auto known = m_programFiles.find(name);
        if (known != m_programFiles.end())
            return known->second;
        return m_programFiles[name] = Ask([&] { return m_env.FindProgramFile(name); });
    }
    void SetPicPath(const QString& path) override { m_picPath = path; }
    QString PicPath() const override
    {
        return m_picPath ? *m_picPath : Ask([&] { return m_env.PicPath(); });
    }
    QStringList ObjectTypes() const override
    {
        return Ask([&] { return m_env.ObjectTypes(); });
    }
    QString PaletteName(int index) const override
    {
        return Ask([&] { return m_env.PaletteName(index); });
    }
    QStringList DataFileNames() const override
    {
        return Ask([&] { return m_env.DataFileNames(); });
    }
    // The main frame's file combo shows the report in front, never the run's.
    FileComboHost* FileCombo() override { return nullptr; }

private:
    template <typename Question>
    auto Ask(Question question) const -> decltype(question())
    {
        using Answer = decltype(question());
        if constexpr (std::is_void_v<Answer>) {
            m_exchange.Call([&] { question(); });
        } else {
            std::optional<Answer> answer;
            m_exchange.Call([&] { answer.emplace(question()); });
            return std::move(*answer);
        }
    }

    DocumentEnvironment& m_env;
    Exchange& m_exchange;
    const QString m_programFolder;
    const QString m_temporaryFolder;
    const int m_paletteCount;
    const QByteArray m_paletteTable;
    // The work's thread's own.
    mutable std::map<int, QString> m_texts;
    mutable std::map<QString, QString> m_programFiles;
    std::optional<int> m_palette;
    std::optional<QString> m_picPath;
};

} // namespace

std::optional<BatchOutcome> RunBatchAside(DocumentEnvironment& env, int total, const BatchNotice& notice,
                                          const BatchWork& work, const BatchHooks& hooks)
{
    InputHold hold;
    QEventLoop loop;
    std::function<void()> step;
    WindowWaker waker(step);
    Exchange exchange(waker, hold);
    AsideEnvironment aside(env, exchange);

    std::unique_ptr<QProgressDialog> shown;
    const auto showDone = [&] {
        if (shown == nullptr)
            return;
        const int done = exchange.Done();
        shown->setValue(done);
        shown->setLabelText(notice.label.arg(done).arg(total));
    };
    step = [&] {
        exchange.Answer();
        showDone();
        if (exchange.Ended())
            loop.quit();
    };

    BatchOutcome outcome;
    std::thread thread;
    try {
        thread = std::thread([&] {
            try {
                outcome = work(aside, [&exchange](int done) { return exchange.Progress(done); });
            } catch (...) {
                // Nothing written is taken back; what was not is not said done.
                outcome.stopped = true;
            }
            exchange.End();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the run goes here, as it went before.
        outcome = work(env, [](int) { return true; });
        if (hooks.ended)
            hooks.ended();
        return outcome;
    }

    QObject context; // the notice's timers die with it
    // The notice is made, hidden, in a turn of its own halfway to its
    // showing: its making and its first paint are two turns, not one.
    std::unique_ptr<QProgressDialog> made;
    QTimer::singleShot(notice.noticeAfterMs / 2, &context, [&] {
        if (exchange.Ended())
            return;
        // Laid out as wide as its text gets.
        made =
            MakeProgressNotice(notice.parent, notice.caption, notice.label.arg(total).arg(total), notice.cancel, total);
        // The run stops before its next file (the notice hides at once).
        QObject::connect(made.get(), &QProgressDialog::canceled, &context, [&exchange] { exchange.Stop(); });
        hold.Allow(made.get());
    });
    QTimer::singleShot(notice.noticeAfterMs, &context, [&] {
        if (exchange.Ended() || made == nullptr)
            return;
        shown = std::move(made);
        shown->setMinimumDuration(0);
        showDone();
        shown->show();
    });
    bool joined = false;
    const BatchEndNow endNow = [&](bool stop) {
        if (joined)
            return;
        if (stop)
            exchange.Stop();
        exchange.WaitForEnd();
        thread.join();
        joined = true;
        if (hooks.ended)
            hooks.ended();
        aside.Finish();
        loop.quit();
    };
    if (hooks.started)
        hooks.started(endNow);
    // The loop also ends when the program's loops are told to end (the
    // session ends): the run then stops before its next file.
    if (!exchange.Ended())
        loop.exec();
    const bool ending = !exchange.Ended();
    endNow(ending);
    if (ending)
        return std::nullopt;
    return outcome;
}
