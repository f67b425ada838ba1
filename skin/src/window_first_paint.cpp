#include "skin/window_first_paint.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstddef>
#include <future>
#include <optional>

#include <unistd.h>

namespace skin {

namespace {

constexpr char kObjectName[] = "skinFirstPaintMemory";

// Below this a thread costs about what it saves.
constexpr size_t kLeastPages = 16;

// Makes the window's paint memory at its size now and touches one byte of each of its
// pages on a thread. Nothing paints into the memory, nor frees or replaces
// it, before Wait() returns: FirstPaintMemory waits before every event that
// could (Qt paints a window, and sizes its memory to it, only once the
// window is exposed).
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
        auto* bytes = const_cast<uchar*>(image->constBits());
        const auto size = size_t(image->sizeInBytes());
        const auto page = size_t(::sysconf(_SC_PAGESIZE));
        if (size < kLeastPages * page)
            return;
        m_done = std::async(std::launch::async, [bytes, size, page] {
            for (size_t at = 0; at < size; at += page)
                static_cast<volatile uchar*>(bytes)[at] = 0;
        });
    }
    ~PageToucher() { Wait(); }
    PageToucher(const PageToucher&) = delete;
    PageToucher& operator=(const PageToucher&) = delete;

    bool Running() const { return m_done.valid(); }
    void Wait()
    {
        if (m_done.valid())
            m_done.get();
    }

private:
    std::future<void> m_done;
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
        const bool touches =
            watched == m_window
                ? type == QEvent::Expose || type == QEvent::PlatformSurface || (type == QEvent::Resize && exposed)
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

void PrepareEveryWindowFirstPaint(QApplication& app)
{
    static QPointer<WindowShowWatcher> watcher;
    if (watcher != nullptr && watcher->parent() == &app)
        return;
    watcher = new WindowShowWatcher(&app);
    app.installEventFilter(watcher);
}

} // namespace skin
