/*
 * Two modal dialogs for a report table, with a shared integer check. CTablePropDlg edits a row
 * count and a column count. CAddRowColDlg chooses to add or delete rows or columns, at which cell,
 * before or after it, with which cell kind and how many. In each dialog, DoDataExchange(false)
 * fills the controls from the m_n members, and DoDataExchange(true) checks the edits with
 * CheckIntegerEdit before it writes any member, so a failed check changes nothing. The count edit
 * is paired with a BuddySpinBox that follows the typed number and steps from it.
 */
#include "content/table_dialogs.h"

#include "skin/message_box.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// Parses the trimmed text as an int and accepts it only inside [min, max], both ends included. On
// a parse failure or an out-of-range number it shows a warning, then focuses and selects the edit
// for retyping, and leaves value untouched. Example: with min 1, max 100 and the text " 0 ", the
// text parses to 0, fails the range check and the function returns false.
bool CheckIntegerEdit(QLineEdit* edit, int min, int max, int& value)
{
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox(QStringLiteral("请输入一个整数。"), MB_ICONEXCLAMATION);
    } else if (number < min || number > max) {
        AfxMessageBox(QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(min).arg(max), MB_ICONEXCLAMATION);
        // The parse succeeded, so ok must be cleared here for the shared failure branch below to
        // run.
        ok = false;
    }
    if (!ok) {
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = number;
    return true;
}

// ---- CTablePropDlg

CTablePropDlg::CTablePropDlg(QWidget* parent) : CDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("表格属性"));
    m_rows = new QLineEdit(this);
    m_columns = new QLineEdit(this);
    SetControlId(m_rows, kRowsEdit);
    SetControlId(m_columns, kColumnsEdit);
    auto* group = new QGroupBox(QStringLiteral("表格属性"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("行数:"), m_rows);
    form->addRow(QStringLiteral("列数:"), m_columns);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    QDialogButtonBox* buttons = MakeOkCancel();
    if (auto* cancel = GetDlgItemAs<QAbstractButton>(kIdCancel))
        cancel->setText(QStringLiteral("放弃"));
    layout->addWidget(buttons);
}

bool CTablePropDlg::DoDataExchange(bool save)
{
    if (!save) {
        m_rows->setText(QString::number(m_nRows));
        m_columns->setText(QString::number(m_nColumns));
        return true;
    }
    int rows = 0;
    int columns = 0;
    // The row check runs first, and a failure skips the column check, so only one message shows
    // and the focus lands on the first bad edit.
    if (!CheckIntegerEdit(m_rows, kMin, kMax, rows) || !CheckIntegerEdit(m_columns, kMin, kMax, columns))
        return false;
    // Both members are written only after both checks pass, so a rejected entry keeps the previous
    // counts.
    m_nRows = rows;
    m_nColumns = columns;
    return true;
}

// ---- CAddRowColDlg

namespace {

// Makes one radio button per (id, text) pair, gives each its dialog control id, and adds it to the
// group and to the layout in list order. CAddRowColDlg relies on that order when it takes buttons
// by index.
QButtonGroup* RadioGroup(QWidget* parent, QLayout* layout, std::initializer_list<std::pair<int, const char*>> items)
{
    auto* group = new QButtonGroup(parent);
    for (const auto& [id, text] : items) {
        auto* b = new QRadioButton(QString::fromUtf8(text), parent);
        SetDialogControlId(b, id);
        group->addButton(b);
        layout->addWidget(b);
    }
    return group;
}

// Up-down arrows whose value is the number in their buddy edit: a step
// starts from what the edit holds (typed or stepped), kept in the range,
// and writes the result back into the edit.
class BuddySpinBox : public QSpinBox {
public:
    BuddySpinBox(QLineEdit* buddy, QWidget* parent) : QSpinBox(parent), m_buddy(buddy)
    {
        connect(buddy, &QLineEdit::textChanged, this, [this] { FollowBuddy(); });
    }

    // A step starts from the edit's number when it parses, otherwise from the spin box's own
    // value, and the result is clamped to the range. Example: with range 1..99 and the edit
    // holding 150, one step down gives clamp(149, 1, 99) = 99, which is written to the edit.
    void stepBy(int steps) override
    {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok);
        const int from = ok ? typed : value();
        const int next = std::clamp(from + steps, minimum(), maximum());
        {
            // Blocking stops valueChanged from reaching the dialog's handler, which would also
            // write the edit; the edit is written once, below.
            const QSignalBlocker block(this);
            setValue(next);
        }
        m_buddy->setText(QString::number(next));
    }

protected:
    // A typed number past either end can still be stepped back into range.
    StepEnabled stepEnabled() const override
    {
        return isEnabled() && !isReadOnly() ? StepUpEnabled | StepDownEnabled : StepNone;
    }

private:
    // Keeps the value in step with the typed text; text that does not parse leaves the value as it
    // is. Signals are blocked so that a clamped value is not written back over what the user
    // typed.
    void FollowBuddy()
    {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok);
        if (!ok)
            return;
        const QSignalBlocker block(this);
        setValue(std::clamp(typed, minimum(), maximum()));
    }

    QLineEdit* m_buddy;
};

} // namespace

CAddRowColDlg::CAddRowColDlg(QWidget* parent) : CDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("新增/删除（行/列）"));
    auto* layout = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    // The add button is index 0 and the delete button index 1 of this group; the click connections
    // at the end depend on that order.
    m_operation = RadioGroup(this, row1, {{kAdd, "新增"}, {kDelete, "删除"}});
    layout->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    m_kind = RadioGroup(this, row2, {{kRows, "行（行数从上到下）"}, {kColumns, "列（列数从左到右）"}});
    layout->addLayout(row2);
    auto* form = new QFormLayout;
    m_number = new QLineEdit(this);
    SetControlId(m_number, kNumberEdit);
    form->addRow(QStringLiteral("定义单元格:"), m_number);
    layout->addLayout(form);
    auto* row3 = new QHBoxLayout;
    m_position = RadioGroup(this, row3, {{kBefore, "定义单元格之前"}, {kAfter, "定义单元格之后"}});
    layout->addLayout(row3);
    auto* row4 = new QHBoxLayout;
    m_cellKind = RadioGroup(this, row4, {{kText, "文本"}, {kField, "字段"}});
    layout->addLayout(row4);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("增加行/列数:"), this));
    m_count = new QLineEdit(this);
    SetControlId(m_count, kCountEdit);
    countRow->addWidget(m_count);
    // The spin control steps the count edit (its buddy).
    m_spin = new BuddySpinBox(m_count, this);
    SetControlId(m_spin, kSpin);
    m_spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_spin->setMaximumWidth(40);
    countRow->addWidget(m_spin);
    // Any value change made without a signal blocker, such as the clamp from setRange, is copied
    // into the count edit.
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int v) { m_count->setText(QString::number(v)); });
    layout->addLayout(countRow);
    layout->addWidget(MakeOkCancel());
    // Clicking add enables the position, cell kind and spin controls, and clicking delete disables
    // them.
    connect(m_operation->buttons().at(0), &QAbstractButton::clicked, this, [this] { EnableAddControls(true); });
    connect(m_operation->buttons().at(1), &QAbstractButton::clicked, this, [this] { EnableAddControls(false); });
}

// Looks up each radio button by its dialog id and skips an id with no widget; the count edit
// itself stays enabled.
void CAddRowColDlg::EnableAddControls(bool on)
{
    for (int id : {int(kBefore), int(kAfter), int(kText), int(kField)}) {
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(on);
    }
    m_spin->setEnabled(on);
}

bool CAddRowColDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Same bounds as the count check in DoDataExchange.
    m_spin->setRange(1, kMaxCount);
    // A selected column wins over a selected row, and -1 means none. The indices are zero-based
    // and the edit is one-based: column index 2 shows as cell 3, with kind 1 (columns) chosen.
    // With neither selected, no exchange happens here.
    if (m_nSelColumn != -1) {
        m_nNumber = m_nSelColumn + 1;
        m_nRowsOrColumns = 1;
        DoDataExchange(false);
    } else if (m_nSelRow != -1) {
        m_nNumber = m_nSelRow + 1;
        m_nRowsOrColumns = 0;
        DoDataExchange(false);
    }
    return true;
}

bool CAddRowColDlg::DoDataExchange(bool save)
{
    if (!save) {
        SetRadioValue(m_operation, m_nOperation);
        SetRadioValue(m_kind, m_nRowsOrColumns);
        SetRadioValue(m_position, m_nPosition);
        SetRadioValue(m_cellKind, m_nCellKind);
        m_number->setText(QString::number(m_nNumber));
        m_count->setText(QString::number(m_nCount));
        return true;
    }
    // The cell number's upper bound follows the chosen kind: 1 uses m_nColumnCount and any other
    // value uses m_nRowCount. With 5 columns and kind 1, a number of 6 is rejected.
    const int kind = RadioValue(m_kind);
    const int limit = kind == 1 ? m_nColumnCount : m_nRowCount;
    int number = 0;
    int count = 0;
    if (!CheckIntegerEdit(m_number, 1, limit, number) || !CheckIntegerEdit(m_count, 1, kMaxCount, count))
        return false;
    // Radio choices are stored only after both edits pass, along with the numbers.
    m_nOperation = RadioValue(m_operation);
    m_nRowsOrColumns = kind;
    m_nPosition = RadioValue(m_position);
    m_nCellKind = RadioValue(m_cellKind);
    m_nNumber = number;
    m_nCount = count;
    return true;
}
