#include "page_title_dlg.h"

#include "resource_ids.h"

#include "skin/message_box.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

// A box's typing limit that leaves a longer text put into it alone: what is
// typed, pasted or committed by an input method is cut so that the text
// grows no longer than the limit (or than it was, when it was longer);
// deleting from a longer text is not refused.
class TypingLimit : public QValidator {
public:
    TypingLimit(int limit, QLineEdit* edit) : QValidator(edit), m_limit(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text; });
    }
    // The text about to be put into the box.
    void Expect(const QString& text) { m_previous = text; }

    State validate(QString& input, int& pos) const override
    {
        const qsizetype room = std::max<qsizetype>(m_limit, m_previous.size());
        if (input.size() > room) {
            // The inserted run: what lies between the parts the old and
            // the new text share at their ends.
            qsizetype head = 0;
            while (head < m_previous.size() && head < input.size() && m_previous[head] == input[head])
                ++head;
            qsizetype tail = 0;
            while (tail < m_previous.size() - head && tail < input.size() - head &&
                   m_previous[m_previous.size() - 1 - tail] == input[input.size() - 1 - tail])
                ++tail;
            qsizetype keep = std::max<qsizetype>(0, (input.size() - head - tail) - (input.size() - room));
            if (keep > 0 && input[head + keep - 1].isHighSurrogate())
                --keep; // never half a character
            input = input.left(head + keep) + input.right(tail);
            pos = int(head + keep);
        }
        return input.size() <= m_limit ? Acceptable : Intermediate;
    }

private:
    int m_limit;
    QString m_previous;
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
