/*
 * Builds a small non-modal notice with one text label and no help or close button; ShowWaitNotice
 * shows one and hands its ownership to the caller.
 */
#include "document_ui/word_wait_dlg.h"

#include <QLabel>
#include <QVBoxLayout>

CWordWaitDlg::CWordWaitDlg(QWidget* parent) : QDialog(parent)
{
    // Non-modal, so the caller keeps working while the notice is up.
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_notice = new QLabel(QStringLiteral("正在生成MS Word文件，请稍等......"), this);
    m_notice->setObjectName(QString::number(kNotice));
    m_notice->setProperty("controlId", kNotice);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(m_notice);
}

// The notice stays on screen while the returned pointer lives; destroying the pointer deletes the
// dialog and removes it.
std::unique_ptr<CWordWaitDlg> ShowWaitNotice(const QString& text)
{
    auto wait = std::make_unique<CWordWaitDlg>();
    wait->Notice()->setText(text);
    wait->show();
    return wait;
}
