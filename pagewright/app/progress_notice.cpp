/*
 * Builds a non-modal progress notice that is polished and sized but not shown, so a later show
 * only paints it; with autoClose and autoReset off, reaching maximum neither hides nor resets it.
 */
#include "progress_notice.h"

#include <QProgressDialog>

std::unique_ptr<QProgressDialog> MakeProgressNotice(QWidget* parent, const QString& caption, const QString& label,
                                                    const QString& cancel, int maximum)
{
    auto notice = std::make_unique<QProgressDialog>(parent);
    notice->setWindowModality(Qt::NonModal);
    notice->setAutoClose(false);
    notice->setAutoReset(false);
    notice->setWindowTitle(caption);
    notice->setLabelText(label);
    notice->setCancelButtonText(cancel);
    notice->setRange(0, maximum);
    notice->ensurePolished();
    notice->adjustSize();
    return notice;
}
