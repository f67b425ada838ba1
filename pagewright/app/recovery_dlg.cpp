/*
 * Shows one row per recovery copy and hands each button's chosen rows to the handler. Every item
 * carries its index into the constructor's rows, so rows stay addressable after others leave. Act
 * collects the selected or all indexes, calls the handler, and deletes the items it returns; the
 * dialog accepts when none remain. The handler must be set before any button does anything.
 */
#include "recovery_dlg.h"

#include "resource_ids.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows are found by this stored index, not by position, because items that are done are deleted
// and positions shift.
constexpr int kRowRole = Qt::UserRole;
enum Column { kReport, kWritten, kFolder };

}  // namespace

CRecoveryDlg::CRecoveryDlg(const std::vector<Row>& rows, QWidget* parent)
    : CDialog(res::IDD_RECOVERY, parent) {
    setWindowTitle(QStringLiteral("恢复未保存的报告"));
    auto* text =
        new QLabel(QStringLiteral("程序上次被结束（注销、关机或被终止）时，下列报告有未保存的修改，"
                                  "已为它们保留了恢复副本。\n恢复的报告作为未保存的报告打开；"
                                  "丢弃的副本将被删除。"),
                   this);
    text->setWordWrap(true);
    m_list = new QTreeWidget(this);
    SetControlId(m_list, res::IDC_RECOVERY_LIST);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long path keeps its both ends: the folder it starts in and the name.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setHeaderLabels(
        {QStringLiteral("报告"), QStringLiteral("副本时间"), QStringLiteral("副本位置")});
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(kReport, QDir::toNativeSeparators(rows[i].report));
        item->setToolTip(kReport, item->text(kReport));
        item->setText(kWritten, rows[i].written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(kFolder, QDir::toNativeSeparators(rows[i].folder));
        item->setToolTip(kFolder, item->text(kFolder));
        // For example, once row 0 is done, row 2 sits at position 1 but still reports 2.
        item->setData(kReport, kRowRole, i);
    }
    m_list->header()->setStretchLastSection(true);
    m_list->resizeColumnToContents(kWritten);
    m_list->setColumnWidth(kReport, 360);
    // The first row starts chosen, so the default Restore button has a target at once.
    if (m_list->topLevelItemCount() > 0) m_list->topLevelItem(0)->setSelected(true);

    auto* buttons = new QDialogButtonBox(this);
    const auto add = [&](int id, const char* label, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(QString::fromUtf8(label), role);
        SetControlId(button, id);
        return button;
    };
    QPushButton* restore = add(res::IDC_RECOVER, "恢复", QDialogButtonBox::ActionRole);
    QPushButton* discard = add(res::IDC_DISCARD, "丢弃", QDialogButtonBox::ActionRole);
    QPushButton* restoreAll = add(res::IDC_RECOVER_ALL, "全部恢复", QDialogButtonBox::ActionRole);
    QPushButton* discardAll = add(res::IDC_DISCARD_ALL, "全部丢弃", QDialogButtonBox::ActionRole);
    // Reject closes the dialog without calling the handler, so the copies still listed are left as
    // they are.
    QPushButton* later = add(kIdCancel, "以后再说", QDialogButtonBox::RejectRole);
    restore->setDefault(true);
    connect(restore, &QPushButton::clicked, this, [this] { Act(Action::Restore, false); });
    connect(discard, &QPushButton::clicked, this, [this] { Act(Action::Discard, false); });
    connect(restoreAll, &QPushButton::clicked, this, [this] { Act(Action::Restore, true); });
    connect(discardAll, &QPushButton::clicked, this, [this] { Act(Action::Discard, true); });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing chosen: only the buttons for all rows act.
    const auto follow = [this, restore, discard] {
        const bool chosen = !m_list->selectedItems().isEmpty();
        restore->setEnabled(chosen);
        discard->setEnabled(chosen);
    };
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, follow);
    // Run once here so the buttons match the selection made above before any change signal
    // arrives.
    follow();
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Act(Action::Restore, false); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(900, 380);
}

// There are no fields to exchange; results reach the caller only through the handler.
bool CRecoveryDlg::DoDataExchange(bool save) {
    (void)save;
    return true;
}

std::vector<int> CRecoveryDlg::Remaining() const {
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        rows.push_back(m_list->topLevelItem(i)->data(kReport, kRowRole).toInt());
    return rows;
}

// This is a linear search that returns nullptr for a row that was already done or was never given.
QTreeWidgetItem* CRecoveryDlg::ItemOf(int row) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->data(kReport, kRowRole).toInt() == row)
            return m_list->topLevelItem(i);
    }
    return nullptr;
}

void CRecoveryDlg::SelectRows(const std::vector<int>& rows) {
    // The selection is cleared first, so the given rows become the whole selection; unknown or
    // done rows are skipped.
    m_list->clearSelection();
    for (const int row : rows) {
        if (QTreeWidgetItem* item = ItemOf(row)) item->setSelected(true);
    }
}

void CRecoveryDlg::MarkDamaged(int row) {
    if (QTreeWidgetItem* item = ItemOf(row)) {
        const QString damaged = QStringLiteral("（已损坏）");
        // This check stops a second mark on the same row from adding the suffix twice.
        if (!item->text(kWritten).endsWith(damaged))
            item->setText(kWritten, item->text(kWritten) + damaged);
        item->setForeground(kWritten, QColor(0xC0, 0, 0));
        // The text has grown, so the column is fitted again.
        m_list->resizeColumnToContents(kWritten);
    }
}

void CRecoveryDlg::Act(Action action, bool all) {
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (all || item->isSelected()) rows.push_back(item->data(kReport, kRowRole).toInt());
    }
    // With no handler set, or nothing chosen, nothing happens.
    if (rows.empty() || !m_handler) return;
    // Only the rows the handler returns leave the list; any it could not do stay for another try
    // or a later start.
    for (const int done : m_handler(action, rows)) delete ItemOf(done);
    // When the last row is gone, the dialog ends accepted; otherwise the first row is chosen again
    // if the selection became empty.
    if (m_list->topLevelItemCount() == 0)
        accept();
    else if (m_list->selectedItems().isEmpty())
        m_list->topLevelItem(0)->setSelected(true);
}
