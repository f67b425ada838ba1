#include "skin/file_dialog_columns.h"

#include "skin/file_dialog_first_frame.h"
#include "skin/file_dialog_foreign_names.h"
#include "skin/file_type_names.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

namespace skin {

namespace {

// The dialog's own columns, in Qt's order.
enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

constexpr char kFittedProperty[] = "skinColumnsFitted";

// Fits each file dialog once, when it is first shown, and types its files
// by their names (a dialog the programs make has its types from its
// construction on; those of QFileDialog's static functions from here);
// each show's first frame is made lighter (skin/file_dialog_first_frame.h).
class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog != nullptr) {
                NameFileTypesByName(*dialog);
                FitFileDialogColumns(*dialog);
                NoteForeignFileNames(*dialog);
                LightenFileDialogFirstFrame(*dialog);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FitFileDialogColumns(QFileDialog& dialog)
{
    if (dialog.property(kFittedProperty).toBool())
        return;
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr || tree->header() == nullptr || tree->header()->count() <= kDate)
        return;
    dialog.setProperty(kFittedProperty, true);
    QHeaderView* header = tree->header();
    // Every row of a file list is as tall as the next: the view need not
    // ask each of a card's hundreds of files for its height at each layout.
    tree->setUniformRowHeights(true);
    // The columns fit the rows on screen, not every row at every layout: a
    // folder of hundreds of files is laid out again as each batch of them
    // is listed, and measuring all their texts each time held the window
    // for tens of milliseconds. A camera folder's sizes, types and dates
    // are alike in width.
    header->setResizeContentsPrecision(0);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    for (int column : {kSize, kType, kDate})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void FitEveryFileDialog(QApplication& app)
{
    static QPointer<FileDialogWatcher> watcher;
    if (watcher != nullptr && watcher->parent() == &app)
        return;
    watcher = new FileDialogWatcher(&app);
    app.installEventFilter(watcher);
}

} // namespace skin
