#include "skin/file_dialog_listed_show.h"

#include "skin/file_dialog_columns.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLayout>
#include <QTimer>

namespace skin {

void ListFileDialogBeforeShow(QFileDialog& dialog, int mostWaitMs)
{
    if (dialog.isVisible())
        return;
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return;
    const QString root = QDir::cleanPath(model->rootPath());
    // A folder that is not there is never listed.
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return;
    QEventLoop loop;
    // The listing's last batch is followed by the model's sort, on a timer
    // of the model's started before this one's.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&loop, root](const QString& path) {
        if (QDir::cleanPath(path) == root)
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(mostWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The columns fitted to the rows the dialog shows first, in a turn of
    // their own: laid out at the size it shows at.
    FitFileDialogColumns(dialog);
    if (QLayout* layout = dialog.layout())
        layout->activate();
    QEventLoop fit;
    QTimer::singleShot(0, &fit, &QEventLoop::quit);
    fit.exec(QEventLoop::ExcludeUserInputEvents);
}

int ExecFileDialog(QDialog& dialog)
{
    if (auto* files = qobject_cast<QFileDialog*>(&dialog))
        ListFileDialogBeforeShow(*files);
    return dialog.exec();
}

} // namespace skin
