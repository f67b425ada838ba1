// A batch's work beside the window: its questions answered on the window's
// thread, its notice's Cancel, and the program ending meanwhile (a last
// question of the work's answered then too).
#include "batch_aside.h"

#include "document/document_environment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Answers a message with Yes, noting the thread it was asked on and whether
// a click on the window went through while it was asked.
class AnsweringEnvironment : public DocumentEnvironment {
public:
    explicit AnsweringEnvironment(QWidget& window) : m_window(window) {}
    int MessageBox(const QString& text, int, int) override
    {
        askedOnWindowThread = QThread::currentThread() == qApp->thread();
        asked = text;
        clickPassed = Click(m_window);
        return kAnswerYes;
    }
    QString TemporaryFolder() const override { return QStringLiteral("/scratch"); }

    // True when a click sent to window reached it.
    static bool Click(QWidget& window)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        return QApplication::sendEvent(&window, &press) && press.isAccepted();
    }

    bool askedOnWindowThread = false;
    bool clickPassed = false;
    QString asked;

private:
    QWidget& m_window;
};

// Takes every click.
class Window : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

BatchNotice NoticeOver(QWidget& window, int afterMs)
{
    BatchNotice notice;
    notice.parent = &window;
    notice.caption = QStringLiteral("Pagewright");
    notice.label = QStringLiteral("已完成 %1 个文件，共 %2 个");
    notice.cancel = QStringLiteral("取消");
    notice.noticeAfterMs = afterMs;
    return notice;
}

// Work over files until told to stop, a few milliseconds a file; once
// stopped, it asks askOnStop a last question, if given.
BatchOutcome Files(int files, const BatchProgress& progress, std::atomic<int>& done,
                   DocumentEnvironment* askOnStop = nullptr)
{
    BatchOutcome outcome;
    for (int i = 0; i < files; ++i) {
        if (!progress(i)) {
            outcome.stopped = true;
            if (askOnStop != nullptr)
                askOnStop->MessageBox(QStringLiteral("已停止"), DocumentEnvironment::kYesNo, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        done = i + 1;
        ++outcome.written;
    }
    progress(files);
    return outcome;
}

} // namespace

TEST(BatchAside, TheWorksQuestionsAreAnsweredOnTheWindowsThreadWithTheInputHeldBetween)
{
    Window window;
    window.resize(50, 50);
    AnsweringEnvironment env(window);
    bool heldDuringRun = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { heldDuringRun |= !AnsweringEnvironment::Click(window); });
    probe.start(1);
    std::atomic<int> done{0};
    QString folder;
    int answer = 0;
    const std::optional<BatchOutcome> outcome =
        RunBatchAside(env, 20, NoticeOver(window, 500), [&](DocumentEnvironment& aside, const BatchProgress& progress) {
            folder = aside.TemporaryFolder();
            answer = aside.MessageBox(QStringLiteral("模版已损坏"), DocumentEnvironment::kYesNo, 0);
            return Files(20, progress, done);
        });
    probe.stop();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->written, 20);
    EXPECT_FALSE(outcome->stopped);
    EXPECT_EQ(folder, QStringLiteral("/scratch"));
    EXPECT_EQ(env.asked, QStringLiteral("模版已损坏"));
    EXPECT_TRUE(env.askedOnWindowThread);
    EXPECT_EQ(answer, DocumentEnvironment::kAnswerYes);
    // The message is answered as any other; the window takes no click
    // while the work runs, and takes them again after.
    EXPECT_TRUE(env.clickPassed);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_TRUE(AnsweringEnvironment::Click(window));
}

TEST(BatchAside, TheNoticesCancelAndTheProgramsEndStopTheRunBeforeItsNextFile)
{
    enum class Stop { Cancel, ProgramEnds };
    for (const Stop stop : {Stop::Cancel, Stop::ProgramEnds}) {
        Window window;
        window.resize(50, 50);
        AnsweringEnvironment env(window);
        QString label;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (stop == Stop::ProgramEnds) {
                QCoreApplication::exit(0);
                return;
            }
            auto* notice = window.findChild<QProgressDialog*>();
            if (notice == nullptr || !notice->isVisible())
                return;
            label = notice->labelText();
            if (auto* cancel = notice->findChild<QPushButton*>())
                cancel->click();
        });
        watch.start(stop == Stop::Cancel ? 5 : 60);
        std::atomic<int> done{0};
        std::optional<BatchOutcome> outcome;
        // Inside a main loop, as in the program: the end of the program's
        // loops ends the run's loop too.
        QTimer::singleShot(0, [&] {
            outcome = RunBatchAside(env, 1000, NoticeOver(window, 30),
                                    [&](DocumentEnvironment& aside, const BatchProgress& progress) {
                                        return Files(1000, progress, done, &aside);
                                    });
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        watch.stop();
        const char* name = stop == Stop::Cancel ? "cancel" : "program ends";
        EXPECT_LT(done.load(), 1000) << name;
        // The question the stopped work asks is answered, also while the
        // window's thread waits for the work's end.
        EXPECT_EQ(env.asked, QStringLiteral("已停止")) << name;
        if (stop == Stop::ProgramEnds) {
            EXPECT_FALSE(outcome.has_value()) << name;
            continue;
        }
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->stopped);
        EXPECT_EQ(outcome->written, done.load());
        EXPECT_TRUE(label.startsWith(QStringLiteral("已完成 "))) << label.toStdString();
        EXPECT_TRUE(label.endsWith(QStringLiteral("共 1000 个"))) << label.toStdString();
    }
}
