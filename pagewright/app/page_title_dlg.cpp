#include "page_title_dlg.h"

#include "resource_ids.h"

#include "skin/message_box.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

// A box's typing limit that leaves a longer text put into it alone: typing
// that would make the text longer than the limit, and longer than it was,
// is refused; deleting from a longer text is not.
class TypingLimit : public QValidator {
public:
    TypingLimit(int limit, QLineEdit* edit) : QValidator(edit), m_limit(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_length = text.size(); });
    }
    // The text about to be put into the box.
    void Expect(const QString& text) { m_length = text.size(); }

    State validate(QString& input, int&) const override
    {
        if (input.size() <= m_limit)
            return Acceptable;
        return input.size() <= m_length ? Intermediate : Invalid;
    }

private:
    int m_limit;
    qsizetype m_length = 0;
};

CPageTitleDlg::CPageTitleDlg(QWidget* parent) : CDialog(res::IDD_PAGE_TITLE, parent)
{
    setWindowTitle(QStringLiteral("修改页标题"));
    m_edit = new QLineEdit(this);
    m_limit = new TypingLimit(kMaxTyped, m_edit);
    m_edit->setValidator(m_limit);
    SetControlId(m_edit, res::IDC_PAGE_TITLE);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题:"), m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancel());
}

QString CPageTitleDlg::LimitMessage() { return QStringLiteral("请输入不超过 %1 个字符。").arg(kMaxTyped); }

bool CPageTitleDlg::DoDataExchange(bool save)
{
    if (!save) {
        m_stored = m_title;
        m_limit->Expect(m_title);
        m_edit->setText(m_title);
        return true;
    }
    const QString text = m_edit->text();
    if (text != m_stored && text.size() > kMaxTyped) {
        AfxMessageBox(LimitMessage(), MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    m_title = text;
    return true;
}

void CPageTitleDlg::OnOK()
{
    if (!DoDataExchange(true))
        return;
    if (m_title.size() > kMaxTitle)
        m_title.truncate(kMaxTitle);
    QDialog::accept();
}
