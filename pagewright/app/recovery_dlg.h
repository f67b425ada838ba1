// CRecoveryDlg: the recovery copies a start found, in one list (the report
// each belongs to, when its copy was written, the folder the copy is in),
// to restore or discard the chosen ones or all; "以后再说" keeps the rest
// for the next start. What a button does is the caller's (the handler);
// the rows it has done leave the list, and the dialog ends with the last.
#pragma once

#include "skin/dialog_base.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class CRecoveryDlg : public CDialog {
    Q_OBJECT
  public:
    struct Row {
        QString report;     // the report's file, or its title when it had none
        QDateTime written;  // when the copy was written
        QString folder;     // where the copy is
    };
    enum class Action { Restore, Discard };
    // Does action on the rows given (indexes into the rows the dialog was
    // made with); returns those it has done.
    using Handler = std::function<std::vector<int>(Action action, const std::vector<int>& rows)>;

    explicit CRecoveryDlg(const std::vector<Row>& rows, QWidget* parent = nullptr);
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // The rows still listed, in order.
    std::vector<int> Remaining() const;
    // Chooses these rows (as a click and Ctrl+clicks would).
    void SelectRows(const std::vector<int>& rows);
    // Says in the list that this row's copy does not open.
    void MarkDamaged(int row);
    QTreeWidget* List() const { return m_list; }

  protected:
    bool DoDataExchange(bool save) override;

  private:
    void Act(Action action, bool all);
    QTreeWidgetItem* ItemOf(int row) const;

    QTreeWidget* m_list = nullptr;
    Handler m_handler;
};
