// The page title, new page, units and About dialogs.
#include "test_support.h"

#include "about_dlg.h"
#include "new_page_dlg.h"
#include "page_title_dlg.h"
#include "resource_ids.h"
#include "unit_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Runs the dialog; act() is called once it is up.
template <class Dlg, class Act>
int runModal(Dlg& dlg, Act act)
{
    // The zero-delay timer fires only once DoModal's event loop is running, so act sees the dialog
    // already shown. act is captured by value; dlg is captured by reference, which stays valid
    // because DoModal does not return until the dialog has closed.
    QTimer::singleShot(0, [&dlg, act] { act(dlg); });
    return dlg.DoModal();
}

} // namespace

// A cleared field is given 39 typed characters and keeps 38. OK then stores exactly those 38 in
// m_title.
TEST(Dialogs, PageTitleTakesAtMost38TypedCharactersAndKeeps40)
{
    StartupSandbox box;
    CPageTitleDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改页标题"));
    const int result = runModal(dlg, [](CPageTitleDlg& d) {
        auto* edit = d.GetDlgItemAs<QLineEdit>(res::IDC_PAGE_TITLE);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        // keyClicks sends one key event per character, so the field's length limit is met as a
        // typing user meets it, not through setText.
        QTest::keyClicks(edit, QString(39, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), 38); // the 39th is refused
        d.ClickButton(res::IDOK);
    });
    EXPECT_EQ(result, res::IDOK);
    EXPECT_EQ(dlg.m_title, QString(38, QLatin1Char('x')));
}

// A stored title of 39 or 40 characters is shown whole and comes back as it
// was from OK without an edit; typing cannot lengthen it, and an edited
// title over 38 is refused with the limit message, the dialog left open.
TEST(Dialogs, PageTitleKeepsAStoredLongerTitleUnlessEdited)
{
    // Each case starts from a stored title and types keys at its end. It may then commit a run
    // through an input method before pressing OK. A result of 0 means the dialog refused the title
    // and stayed open.
    struct Case {
        const char* what;
        int stored;
        QString keys;          // typed at the end; "\b" is a backspace
        const char* committed; // then committed at once by an input method
        int result;            // the title's length after OK; 0: refused
    };
    // Traced: "40, one deleted" leaves 39, over 38, and is refused, while "40, two deleted" leaves
    // 38 and is kept. "35, six committed" takes 35 + 3 = 38. "41 from elsewhere" is shown whole
    // yet comes back as 40.
    const Case cases[] = {
        {"39 unedited", 39, QString(), "", 39},
        {"40 unedited", 40, QString(), "", 40},
        {"40, a character typed", 40, QStringLiteral("y"), "", 40},
        {"40, one deleted", 40, QStringLiteral("\b"), "", 0},
        {"40, two deleted", 40, QStringLiteral("\b\b"), "", 38},
        {"40, two deleted and one typed", 40, QStringLiteral("\b\by"), "", 38},
        {"35, six committed: three fit", 35, QString(), "温度偏高记录", 38},
        {"40, three deleted, two committed", 40, QStringLiteral("\b\b\b"), "记录", 38},
        {"41 from elsewhere", 41, QString(), "", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupSandbox box;
        CPageTitleDlg dlg;
        // The stored title is c.stored - 1 copies of one non-ASCII character followed by 'z'. Its
        // last character therefore differs from the rest, and a backspace visibly removes it.
        const QString stored = QString(c.stored - 1, QChar(0x9875)) + QLatin1Char('z');
        dlg.m_title = stored;
        bool stayedOpen = false;
        QString shown;
        const int result = runModal(dlg, [&](CPageTitleDlg& d) {
            auto* edit = d.GetDlgItemAs<QLineEdit>(res::IDC_PAGE_TITLE);
            shown = edit->text();
            edit->setFocus();
            // end(false) moves the cursor to the end without selecting, so typed keys append and
            // the first backspace removes the trailing 'z'.
            edit->end(false);
            for (const QChar key : c.keys) {
                if (key == QLatin1Char('\b'))
                    QTest::keyClick(edit, Qt::Key_Backspace);
                else
                    QTest::keyClicks(edit, QString(key));
            }
            // committed is a C string, and the empty string "" means no input method event is
            // sent.
            if (*c.committed != 0) {
                // An event with only a commit string inserts the whole run at once, as an input
                // method does. The case then checks how much of it the field keeps.
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromUtf8(c.committed));
                QApplication::sendEvent(edit, &commit);
            }
            d.ClickButton(res::IDOK);
            // If the dialog is still visible after OK, the title was refused. Cancel then closes
            // it, so DoModal returns IDCANCEL.
            stayedOpen = d.isVisible();
            if (stayedOpen)
                d.ClickButton(res::IDCANCEL);
        });
        EXPECT_EQ(shown, stored);
        if (c.result == 0) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, res::IDCANCEL);
            // A refusal shows exactly one message box, which the sandbox records instead of
            // displaying.
            ASSERT_EQ(box.messages.size(), 1u);
            EXPECT_EQ(box.messages[0].text, QStringLiteral("请输入不超过 38 个字符。"));
            continue;
        }
        EXPECT_EQ(result, res::IDOK);
        EXPECT_TRUE(box.messages.empty());
        EXPECT_EQ(dlg.m_title.size(), c.result);
        // The start of the title must be the stored start. For "40, two deleted and one typed",
        // min(38, 40) - 3 = 35, so the first 35 stored characters must remain.
        EXPECT_TRUE(stored.startsWith(dlg.m_title.left(std::min(c.result, c.stored) - 3)));
        if (*c.committed != 0) {
            // What fits of the committed run, cut at the limit.
            const int kept = c.result - (c.stored - int(c.keys.count(QLatin1Char('\b'))));
            EXPECT_TRUE(dlg.m_title.endsWith(QString::fromUtf8(c.committed).left(kept))) << dlg.m_title.toStdString();
        }
    }
}

// Plain OK keeps position 0 and the given current page. Choosing after-current and typing a title
// returns both. An empty current page is refused.
TEST(Dialogs, NewPageReturnsItsChoices)
{
    StartupSandbox box;
    {
        CNewPageDlg dlg;
        dlg.m_currentPage = 4;
        EXPECT_EQ(runModal(dlg, [](CNewPageDlg& d) { d.ClickButton(res::IDOK); }), res::IDOK);
        EXPECT_EQ(dlg.m_position, 0); // unless the user chooses another
        EXPECT_EQ(dlg.m_currentPage, 4);
    }
    {
        CNewPageDlg dlg;
        runModal(dlg, [](CNewPageDlg& d) {
            d.ClickButton(res::IDC_AFTER_CURRENT);
            d.GetDlgItemAs<QLineEdit>(res::IDC_NEW_PAGE_TITLE)->setText(QStringLiteral("总结"));
            d.ClickButton(res::IDOK);
        });
        // Choosing the after-current button yields position 3 in m_position.
        EXPECT_EQ(dlg.m_position, 3);
        EXPECT_EQ(dlg.m_title, QStringLiteral("总结"));
    }
    {
        // A current page that is no number keeps the dialog open.
        CNewPageDlg dlg;
        // These checks run inside act while the dialog is still up. box is captured by reference
        // so the message count can be read there.
        runModal(dlg, [&box](CNewPageDlg& d) {
            d.GetDlgItemAs<QLineEdit>(res::IDC_CURRENT_PAGE)->setText(QString());
            d.ClickButton(res::IDOK);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(box.messages.size(), 1u);
            d.ClickButton(res::IDCANCEL);
        });
    }
}

// Unit index 1 for both length and temperature shows the feet and Fahrenheit buttons checked.
// Ticking save-default and pressing OK returns the same units with m_saveDefault set.
TEST(Dialogs, UnitsDialogControlsAndTexts)
{
    StartupSandbox box;
    CUnitDlg dlg;
    dlg.m_lengthUnit = 1;
    dlg.m_tempUnit = 1;
    runModal(dlg, [](CUnitDlg& d) {
        EXPECT_TRUE(d.GetDlgItemAs<QAbstractButton>(res::IDC_FEET)->isChecked());
        EXPECT_TRUE(d.GetDlgItemAs<QAbstractButton>(res::IDC_TEMP_F)->isChecked());
        EXPECT_EQ(d.GetDlgItemAs<QAbstractButton>(res::IDC_TEMP_K)->text(), QStringLiteral("开尔文"));
        EXPECT_EQ(d.GetDlgItemAs<QAbstractButton>(res::IDC_SAVE_DEFAULT)->text(), QStringLiteral("保存为默认设置"));
        d.ClickButton(res::IDC_SAVE_DEFAULT);
        d.ClickButton(res::IDOK);
    });
    EXPECT_EQ(dlg.m_lengthUnit, 1);
    EXPECT_EQ(dlg.m_tempUnit, 1);
    EXPECT_TRUE(dlg.m_saveDefault);
}

// The title label is read before the dialog runs, so its controls already exist once it is
// constructed.
TEST(Dialogs, AboutBoxShowsTheProgramAndCloses)
{
    StartupSandbox box;
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(dlg.GetDlgItemAs<QLabel>(res::IDC_ABOUT_TITLE)->text(), QStringLiteral("红外热像报表软件 V1.0.146"));
    EXPECT_EQ(runModal(dlg, [](CAboutDlg& d) { d.ClickButton(res::IDOK); }), res::IDOK);
}
