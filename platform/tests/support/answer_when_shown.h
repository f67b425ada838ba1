// Answers a dialog or a menu a test opens, once it is on screen: the test
// waits for the window, not for a time. An answer timed from the call that
// opens the window comes too early when the machine is slow (the window
// then waits for ever), and one whose window never came stays queued and
// reaches a window of a later test in the same program.
//
//     suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
//         dialog.selectFile(path);
//         dialog.accept();
//     });
//     frame->ExecuteCommand(ID_FILE_SAVE_AS);
//     EXPECT_TRUE(answer.answered());
//
// The first window of that class shown while the object lives is answered,
// from its own event loop (a modal dialog's or a menu's), once.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace suite::test {

template <class Window>
class AnswerWhenShown : public QObject {
public:
    explicit AnswerWhenShown(std::function<void(Window&)> answer) : m_answer(std::move(answer))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    AnswerWhenShown(const AnswerWhenShown&) = delete;
    AnswerWhenShown& operator=(const AnswerWhenShown&) = delete;

    // The window came and was answered.
    bool answered() const { return m_answered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || m_seen)
            return false;
        auto* window = qobject_cast<Window*>(watched);
        if (window == nullptr || !window->isWindow())
            return false;
        m_seen = true;
        // Shown before its event loop starts: the answer waits for the loop.
        QTimer::singleShot(0, this, [this, shown = QPointer<Window>(window)] {
            if (shown.isNull())
                return;
            m_answered = true;
            m_answer(*shown);
        });
        return false;
    }

private:
    std::function<void(Window&)> m_answer;
    bool m_seen = false;
    bool m_answered = false;
};

} // namespace suite::test
