#include "print/print_file_guard.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPrintDialog>

#include <utility>

namespace {

// Marks a dialog already guarded.
constexpr char kGuarded[] = "kestrelPrintFileGuarded";

// Watches owner's children for a print dialog being shown.
class ChildDialogWatch : public QObject {
public:
    ChildDialogWatch(QWidget& owner, CPrintService::FileCheck check) : QObject(&owner), m_check(std::move(check))
    {
        owner.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is added before it is made whole: it is looked at again
        // when it shows.
        if (event->type() == QEvent::ChildAdded && watched == parent()) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(watched))
                GuardPrintFile(*dialog, m_check);
        }
        return false;
    }

private:
    CPrintService::FileCheck m_check;
};

} // namespace

QLineEdit* PrintFileField(QPrintDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(kQtPrintFileFieldName));
}

void GuardPrintFile(QPrintDialog& dialog, const CPrintService::FileCheck& check)
{
    if (!check || dialog.property(kGuarded).toBool())
        return;
    dialog.setProperty(kGuarded, true);
    if (PrintFileField(dialog) == nullptr) {
        static bool said = false;
        if (!std::exchange(said, true))
            qWarning("pagewright: Qt's print dialog has no file field named \"%s\"; the print still refuses a "
                     "pipe, a device or a folder, but Qt's own look at a pipe named there waits for ever",
                     kQtPrintFileFieldName);
    }
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        // A box says which button was pressed before it says that the
        // dialog was accepted: a refused name keeps the second from being
        // said at all.
        QObject::connect(box, &QDialogButtonBox::clicked, box,
                         [box, dialog = QPointer<QPrintDialog>(&dialog), check](QAbstractButton* button) {
                             if (dialog == nullptr || box->buttonRole(button) != QDialogButtonBox::AcceptRole)
                                 return;
                             // The file name, while printing into a file is chosen.
                             const QLineEdit* name = PrintFileField(*dialog);
                             if (name == nullptr || !name->isEnabled() || name->text().isEmpty())
                                 return;
                             box->blockSignals(true);
                             const QString path = name->text();
                             QMetaObject::invokeMethod(
                                 box,
                                 [box, dialog, check, path] {
                                     box->blockSignals(false);
                                     if (dialog != nullptr && check(path))
                                         emit box->accepted();
                                 },
                                 Qt::QueuedConnection);
                         });
    }
}

void GuardPrintDialogsOf(QWidget& owner, const CPrintService::FileCheck& check)
{
    if (check)
        new ChildDialogWatch(owner, check);
}
