// CPageTitleDlg: renames the current page (dialog 356, "修改页标题").
//
// The box takes at most 38 typed characters, but a stored title of up to
// 40 is shown whole and kept as it is when OK comes without an edit; an
// edited title longer than 38 is refused with the limit message.
#pragma once

#include "skin/dialog_base.h"

class QLineEdit;
class TypingLimit;

class CPageTitleDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr int kMaxTyped = 38;  // the box takes no more
    static constexpr int kMaxTitle = 40;  // what a page title record holds

    explicit CPageTitleDlg(QWidget* parent = nullptr);

    QString m_title;

    // The limit message ("请输入不超过 38 个字符。").
    static QString LimitMessage();

protected:
    bool DoDataExchange(bool save) override;
    void OnOK() override;

private:
    QLineEdit* m_edit = nullptr;
    TypingLimit* m_limit = nullptr;
    QString m_stored; // the title the dialog opened with
};
