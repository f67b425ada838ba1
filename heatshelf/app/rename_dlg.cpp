/*
 * Shows a themed dialog that edits a file name. exec loads m_strNewName with its stem selected,
 * and accept hands the typed name to tryName, closing only when tryName returns empty.
 */
#include "rename_dlg.h"

#include "resource_ids.h"

#include "skin/colors.h"
#include "skin/message_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace heatshelf {

CRenameDlg::CRenameDlg(const Theme& theme, QWidget* parent) : QDialog(parent), m_theme(theme)
{
    // The object names carry the resource ids, so the dialog and its edit can be found by id.
    setObjectName(QString::number(res::IDD_RENAME));
    setWindowTitle(QString::fromUtf8("重命名"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromUtf8("新文件名:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(res::IDC_NEW_NAME));
    m_edit->setMinimumWidth(260);
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(&m_theme, &Theme::themeChanged, this, qOverload<>(&QWidget::update));
}

int CRenameDlg::NameStemLength(const QString& name)
{
    // Up to the last dot, as file managers do; a name with no extension
    // (no dot, or only a leading one) is selected whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For example, "photo.tar.gz" selects "photo.tar" (9 characters), while ".bashrc" has its dot
    // at 0, so all 7 characters are selected.
    return int(dot > 0 ? dot : name.size());
}

void CRenameDlg::selectStem()
{
    m_edit->setSelection(0, NameStemLength(m_edit->text()));
    m_edit->setFocus();
}

int CRenameDlg::exec()
{
    m_edit->setText(m_strNewName);
    selectStem();
    return QDialog::exec();
}

void CRenameDlg::accept()
{
    const QString name = m_edit->text();
    if (tryName) {
        const QString why = tryName(name);
        if (!why.isEmpty()) {
            // The KeepAsking marker keeps the dialog open without a message; any other text is
            // shown as a warning.
            if (why != KeepAsking())
                AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
            // The stem is selected again so the user can type over it.
            selectStem();
            return;
        }
    }
    // Only an accepted name is stored; Cancel leaves m_strNewName as it was set before exec.
    m_strNewName = name;
    QDialog::accept();
}

void CRenameDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), skin::ToQColor(m_theme.SkinMid()));
}

} // namespace heatshelf
