#include "skin/file_dialog_icons.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <vector>

namespace skin {

namespace {

// Makes the icons one step a turn. Each icon's picture is made at the size
// the dialog's lists and buttons draw it, so that its file is read here.
class FileDialogIconMaker : public QObject {
public:
    explicit FileDialogIconMaker(QObject* parent) : QObject(parent)
    {
        // The computer's icon first, as the dialog's model asks for it: it
        // reads the theme's index; its picture then loads the image reader.
        m_steps.push_back([this] { m_icon = m_files.icon(QAbstractFileIconProvider::Computer); });
        m_steps.push_back([this] { makePicture(m_icon); });
        // The side bar's places, the list's folders and files, and the
        // dialog's own buttons.
        for (auto type : {QAbstractFileIconProvider::Drive, QAbstractFileIconProvider::Folder,
                          QAbstractFileIconProvider::File})
            m_steps.push_back([this, type] { makePicture(m_files.icon(type)); });
        for (const QString& place : {QDir::homePath(), QDir::rootPath()})
            m_steps.push_back([this, place] { makePicture(m_files.icon(QFileInfo(place))); });
        for (auto button : {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent,
                            QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,
                            QStyle::SP_FileDialogDetailedView})
            m_steps.push_back([button, this] { makePicture(QApplication::style()->standardIcon(button)); });
    }

    void Start(int delayMs) { QTimer::singleShot(delayMs, this, [this] { next(); }); }

    bool Done() const { return m_next >= m_steps.size(); }

    // The steps went on hold: they go on now.
    void Resume()
    {
        if (!m_waiting)
            return;
        m_waiting = false;
        QTimer::singleShot(0, this, [this] { next(); });
    }

    static int holds;

private:
    void next()
    {
        if (holds > 0) {
            m_waiting = true;
            return;
        }
        if (!Done())
            m_steps[m_next++]();
        if (!Done())
            QTimer::singleShot(0, this, [this] { next(); });
    }

    void makePicture(const QIcon& icon)
    {
        if (icon.isNull())
            return;
        const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        icon.pixmap(QSize(side, side), qApp->devicePixelRatio());
        // Kept, with what Qt's caches keep of them, for the program's life.
        m_made.push_back(icon);
    }

    QFileIconProvider m_files;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    bool m_waiting = false;
    QIcon m_icon;
    std::vector<QIcon> m_made;
};

int FileDialogIconMaker::holds = 0;

QPointer<FileDialogIconMaker> g_maker;

} // namespace

void PrepareFileDialogIcons(int delayMs)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (g_maker != nullptr || app == nullptr)
        return;
    g_maker = new FileDialogIconMaker(app);
    g_maker->Start(delayMs);
}

bool FileDialogIconsPrepared() { return g_maker != nullptr && g_maker->Done(); }

FileDialogIconsHold::FileDialogIconsHold() { ++FileDialogIconMaker::holds; }

FileDialogIconsHold::~FileDialogIconsHold()
{
    if (--FileDialogIconMaker::holds == 0 && g_maker != nullptr)
        g_maker->Resume();
}

} // namespace skin
