#include "skin/window_first_paint.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace skin {

namespace {

constexpr char kObjectName[] = "skinFirstPaintMemory";

// Below this a thread costs about what it saves.
constexpr size_t kLeastPages = 16;

// Makes the window's paint memory at its size now and touches one byte of
// each of its pages, on threads of their own and, once Wait() is called, on
// the caller's too: on a loaded or virtual machine a page's first touch
// costs tens of microseconds, the pages of a maximized window tens of
// milliseconds on one thread. Nothing paints into the memory, nor frees or
// replaces it, before Wait() returns: FirstPaintMemory waits before every
// event that could (Qt paints a window, and sizes its memory to it, only
// once the window is exposed).
class PageToucher {
public:
    explicit PageToucher(QWidget& window)
    {
        // Only memory made now: a window shown again at its size keeps
        // what it showed, and its pages are in place.
        QBackingStore* store = window.backingStore();
        if (store == nullptr || store->size() == window.size())
            return;
        store->resize(window.size());
        auto* image = dynamic_cast<QImage*>(store->paintDevice());
        if (image == nullptr || image->isNull() || image->size() != window.size() * window.devicePixelRatio())
            return;
        // Nothing is in it that a paint left: the first paint of a window
        // of a new size fills it whole.
        const auto page = size_t(::sysconf(_SC_PAGESIZE));
        const auto size = size_t(image->sizeInBytes());
        if (size < kLeastPages * page)
            return;
        m_pages = std::make_shared<Pages>(const_cast<uchar*>(image->constBits()), size, page);
        const size_t threads = std::clamp<size_t>(size / (kPagesPerThread * page), 1, kMostThreads);
        try {
            for (size_t i = 0; i < threads; ++i)
                m_threads.push_back(std::async(std::launch::async, [pages = m_pages] { pages->Touch(); }));
        } catch (const std::system_error&) {
            // No thread to be had: Wait() touches them all.
        }
    }
    ~PageToucher() { Wait(); }
    PageToucher(const PageToucher&) = delete;
    PageToucher& operator=(const PageToucher&) = delete;

    bool Running() const { return m_pages != nullptr; }
    // Touches what is left with the threads, and waits for them.
    void Wait()
    {
        if (m_pages == nullptr)
            return;
        m_pages->Touch();
        for (std::future<void>& thread : m_threads)
            thread.get();
        m_threads.clear();
        m_pages.reset();
    }

private:
    // A window's pages, handed out a run at a time to whichever thread asks:
    // a thread the machine leaves waiting holds up no more than its run.
    struct Pages {
        Pages(uchar* bytes, size_t size, size_t page) : bytes(bytes), size(size), page(page) {}
        void Touch()
        {
            const size_t run = kPagesPerRun * page;
            for (size_t from = next.fetch_add(run); from < size; from = next.fetch_add(run))
                for (size_t at = from; at < std::min(size, from + run); at += page)
                    static_cast<volatile uchar*>(bytes)[at] = 0;
        }
        uchar* const bytes;
        const size_t size;
        const size_t page;
        std::atomic<size_t> next{0};
    };

    // A thread for each this many pages, up to kMostThreads.
    static constexpr size_t kPagesPerThread = 256;
    static constexpr size_t kMostThreads = 4;
    static constexpr size_t kPagesPerRun = 32;

    std::shared_ptr<Pages> m_pages;
    std::vector<std::future<void>> m_threads;
};

// Touches the window's pages as the window is about to map (its widget's
// show handled, and with it the size it shows at), and holds the window's
// thread, before the first event that could touch the window's memory,
// until they are touched; then goes. A child of the widget: deleted, and
// waited for, before the widget's memory is.
class FirstPaintMemory : public QObject {
public:
    FirstPaintMemory(QWidget& widget, QWindow& window) : QObject(&widget), m_widget(&widget), m_window(&window)
    {
        setObjectName(QLatin1String(kObjectName));
        window.installEventFilter(this);
        widget.installEventFilter(this);
    }

    ~FirstPaintMemory() override { Finish(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_window && type == QEvent::Show && !m_pages && m_widget != nullptr) {
            m_pages.emplace(*m_widget);
            if (!m_pages->Running())
                Done();
            return false;
        }
        // What paints the window, resizes its memory or ends it. Before its
        // first exposure a window is not painted (nor its memory resized):
        // the window's first turns do not wait for the pages.
        const bool exposed = m_window != nullptr && m_window->isExposed();
        const bool touches = watched == m_window ? type == QEvent::Expose || type == QEvent::PlatformSurface ||
                                                       (type == QEvent::Resize && exposed)
                                                 : type == QEvent::Hide || (type == QEvent::UpdateRequest && exposed);
        if (touches)
            Done();
        return false;
    }

private:
    // The pages touched, and nothing more watched.
    void Finish()
    {
        if (m_pages)
            m_pages->Wait();
        if (m_window != nullptr)
            m_window->removeEventFilter(this);
        if (m_widget != nullptr)
            m_widget->removeEventFilter(this);
    }

    void Done()
    {
        if (m_done)
            return;
        m_done = true;
        Finish();
        // A show that follows in this turn is prepared afresh.
        setObjectName(QString());
        deleteLater();
    }

    // A widget: it is asked for while the window is being deleted.
    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_window;
    std::optional<PageToucher> m_pages;
    bool m_done = false;
};

// Prepares every top-level widget's first paint at its show.
class WindowShowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                PrepareWindowFirstPaint(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void PrepareWindowFirstPaint(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    // A widget shown inside another window, or one whose last preparation is
    // still under way, is left as it is.
    if (handle == nullptr || !window.isWindow() ||
        window.findChild<QObject*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new FirstPaintMemory(window, *handle);
}

QObject* PrepareEveryWindowFirstPaint(QApplication& app, FirstPaintPlatforms platforms)
{
    const QString platform = QGuiApplication::platformName();
    if (platforms == FirstPaintPlatforms::OnScreen &&
        (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")))
        return nullptr;
    static QPointer<WindowShowWatcher> watcher;
    if (watcher != nullptr && watcher->parent() == &app)
        return watcher;
    watcher = new WindowShowWatcher(&app);
    app.installEventFilter(watcher);
    return watcher;
}

} // namespace skin
