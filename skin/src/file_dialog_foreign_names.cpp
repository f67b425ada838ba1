#include "skin/file_dialog_foreign_names.h"

#include "platform/file_names.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace skin {

namespace {

constexpr char kNotedProperty[] = "skinForeignNamesNoted";

std::mutex g_hookMutex;
std::function<void(const QString&)> g_readHook;

QEvent::Type ReadDoneEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// The note below the list. The folder is read on a thread of the note's
// own: a memory card may take seconds to list a folder, and the dialog
// answers meanwhile. The note says the folder the dialog last entered: it
// is hidden as the dialog enters another, a read asked while one runs waits
// for it (the last asked only), and an answer for a folder left meanwhile
// is dropped. Results come back by an event made on the note's thread and
// handed over under the note's mutex with the names (Qt's queue lock is
// not one the thread checker sees).
class ForeignNamesNote : public QLabel {
public:
    explicit ForeignNamesNote(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("foreignNamesNote"));
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setVisible(false);
        m_wake = new QEvent(ReadDoneEventType());
        m_thread = std::thread([this] { run(); });
    }

    ~ForeignNamesNote() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        delete m_wake; // not posted; a posted one goes with the object
    }

    void Follow(const QString& folder)
    {
        if (folder == m_following && m_asked)
            return; // being read
        if (folder != m_following) {
            // What was said of the folder left no longer holds.
            clear();
            setVisible(false);
        }
        m_following = folder;
        m_asked = true;
        {
            const std::lock_guard lock(m_mutex);
            m_wanted = folder;
            m_hasWanted = true;
        }
        m_changed.notify_all();
    }

    bool IsCurrent() const { return !m_asked; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != ReadDoneEventType())
            return QLabel::event(e);
        QString folder;
        QStringList names;
        {
            const std::lock_guard lock(m_mutex);
            folder = std::exchange(m_readFolder, QString());
            names = std::exchange(m_readNames, QStringList());
            m_wake = new QEvent(ReadDoneEventType());
        }
        if (folder == m_following && m_asked) {
            m_asked = false;
            setText(names.isEmpty() ? QString() : platform::ForeignFileNamesNote(folder, names));
            setVisible(!names.isEmpty());
        }
        return true;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_hasWanted; });
            if (m_stop)
                return;
            const QString folder = m_wanted;
            m_hasWanted = false;
            lock.unlock();
            std::function<void(const QString&)> hook;
            {
                const std::lock_guard hookLock(g_hookMutex);
                hook = g_readHook;
            }
            if (hook)
                hook(folder);
            // Folders so named too: the dialog cannot enter them either.
            QStringList names = platform::ForeignFileNames(folder, false);
            lock.lock();
            if (m_stop)
                return;
            if (m_hasWanted)
                continue; // entered another meanwhile
            m_readFolder = folder;
            m_readNames = std::move(names);
            if (m_wake != nullptr)
                QCoreApplication::postEvent(this, std::exchange(m_wake, nullptr));
        }
    }

    // The note's thread.
    QString m_following;
    bool m_asked = false;
    // Under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_wanted;
    bool m_hasWanted = false;
    bool m_stop = false;
    QString m_readFolder;
    QStringList m_readNames;
    QEvent* m_wake = nullptr;
    std::thread m_thread;
};

} // namespace

void NoteForeignFileNames(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (dialog.property(kNotedProperty).toBool() || grid == nullptr)
        return; // noted already, or a dialog of the desktop's own
    dialog.setProperty(kNotedProperty, true);
    auto* note = new ForeignNamesNote(&dialog);
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::directoryEntered, note,
                     [note](const QString& folder) { note->Follow(folder); });
    // A folder typed into the name field, or chosen from the history or the
    // side bar, changes the list's root without that signal.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, note,
                         [note](const QString& folder) { note->Follow(folder); });
    }
    note->Follow(dialog.directory().absolutePath());
}

bool ForeignFileNamesNoted(const QFileDialog& dialog)
{
    const auto* note =
        dynamic_cast<const ForeignNamesNote*>(dialog.findChild<QLabel*>(QStringLiteral("foreignNamesNote")));
    return note != nullptr && note->IsCurrent();
}

void SetForeignNamesReadHook(std::function<void(const QString& folder)> hook)
{
    const std::lock_guard lock(g_hookMutex);
    g_readHook = std::move(hook);
}

} // namespace skin
