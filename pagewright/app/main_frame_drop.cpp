// CMainFrame: files dropped on the window. Each local file dropped opens as
// File > Open opens it (a report already open comes to the front; one that
// cannot be read is refused with the open's own message). The files open
// after the drop has been answered, so that a message box never holds the
// file manager's drag.
#include "main_frame.h"

#include "rpt_app.h"
#include "platform/file_names.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// The local files (not folders) a drag carries, in its order.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The path's bytes as the file manager sent them: a name in GBK
        // bytes comes through whole.
        const QString path = platform::LocalFileOfUrl(url);
        if (!QFileInfo(path).isDir())
            files.push_back(path);
    }
    return files;
}

// Accepts a drag or drop of files as a copy; ignores anything else. The
// files it carries.
QStringList AcceptFiles(QDropEvent* e)
{
    const QStringList files = DroppedFiles(e->mimeData());
    if (files.isEmpty()) {
        e->ignore();
        return files;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    return files;
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) { AcceptFiles(e); }

void CMainFrame::dragMoveEvent(QDragMoveEvent* e) { AcceptFiles(e); }

void CMainFrame::dropEvent(QDropEvent* e)
{
    const QStringList files = AcceptFiles(e);
    if (files.isEmpty())
        return;
    QPointer<CMainFrame> self(this);
    QTimer::singleShot(0, this, [self, files] {
        if (self != nullptr)
            self->m_app.OpenReports(files);
    });
}
