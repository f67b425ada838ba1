/*
 * Builds the image-number dialog as one labelled edit with OK and Cancel, and exchanges m_number
 * with that edit. Loading writes the number into the edit; saving parses the trimmed text and
 * accepts only an integer from kMinNumber to kMaxNumber.
 */
#include "document_ui/image_number_dlg.h"

#include "skin/message_box.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CImageNumberDlg::CImageNumberDlg(QWidget* parent) : CDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("属性"));
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kNumberEdit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("红外图像编号:"), m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancel());
}

bool CImageNumberDlg::DoDataExchange(bool save)
{
    if (!save) {
        m_edit->setText(QString::number(m_number));
        return true;
    }
    // Text that does not parse, e.g. "12a", gets the integer message, while "0" parses but fails
    // the range check below. Either way focus and selection go back to the edit, and false leaves
    // m_number as it was.
    bool ok = false;
    const int number = m_edit->text().trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox(QStringLiteral("请输入一个整数。"), MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    if (number < kMinNumber || number > kMaxNumber) {
        AfxMessageBox(QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(kMinNumber).arg(kMaxNumber),
                      MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    m_number = number;
    return true;
}
