#include "skin/file_dialog_foreign_names.h"

#include "platform/file_names.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>

namespace skin {

namespace {

constexpr char kNotedProperty[] = "skinForeignNamesNoted";

void ShowNote(QLabel& label, const QString& folder)
{
    // Folders so named too: the dialog cannot enter them either.
    const QStringList names = platform::ForeignFileNames(folder, false);
    label.setText(names.isEmpty() ? QString() : platform::ForeignFileNamesNote(folder, names));
    label.setVisible(!names.isEmpty());
}

} // namespace

void NoteForeignFileNames(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (dialog.property(kNotedProperty).toBool() || grid == nullptr)
        return; // noted already, or a dialog of the desktop's own
    dialog.setProperty(kNotedProperty, true);
    auto* label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("foreignNamesNote"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::directoryEntered, label,
                     [label](const QString& folder) { ShowNote(*label, folder); });
    // A folder typed into the name field, or chosen from the history or the
    // side bar, changes the list's root without that signal.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, label,
                         [label](const QString& folder) { ShowNote(*label, folder); });
    }
    ShowNote(*label, dialog.directory().absolutePath());
}

} // namespace skin
