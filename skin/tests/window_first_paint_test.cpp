// Every top-level window's first paint, its memory prepared at its show:
// for each kind of window the programs show (a main window, a dialog, a
// message box, a frameless tool window, one shown again at a new size) what
// the window's memory holds after its first frame is what the window
// paints alone; windows hidden, resized or deleted before their first frame
// leave nothing waiting.
#include "test_support.h"

#include "skin/window_first_paint.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A named namespace: the fixture below holds none of its names, and the
// unity build's other tests have windows of their own.
namespace window_first_paint_test {

constexpr char kPreparing[] = "skinFirstPaintMemory";

// A widget that paints every pixel of itself, different at each: a stale
// or zeroed page of the window's memory shows.
class Stripes : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); ++y)
            painter.fillRect(0, y, width(), 1, QColor::fromHsv((y * 7) % 360, 200, 40 + y % 200));
    }
};

bool Preparing(QWidget& window)
{
    return window.findChild<QObject*>(QLatin1String(kPreparing), Qt::FindDirectChildrenOnly) != nullptr;
}

// The window's memory against the window painted alone.
void ExpectMemoryIsWhatItPaints(QWidget& window)
{
    auto* memory = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->size(), window.size() * window.devicePixelRatio());
    const QImage alone = window.grab().toImage().convertToFormat(memory->format());
    EXPECT_EQ(*memory, alone);
}

struct WindowKind {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

std::unique_ptr<QWidget> MainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new Stripes);
    window->resize(900, 640);
    return window;
}

std::unique_ptr<QWidget> SettingsDialog()
{
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new Stripes);
    layout->addWidget(new QLabel(QStringLiteral("报告页面设置")));
    layout->addWidget(new QPushButton(QStringLiteral("确定")));
    dialog->resize(520, 400);
    return dialog;
}

std::unique_ptr<QWidget> SaveQuestion()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("热像报告"),
                                             QStringLiteral("文件已被修改，是否保存？"),
                                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->resize(480, 260);
    return box;
}

std::unique_ptr<QWidget> ToolWindow()
{
    auto tool = std::make_unique<Stripes>();
    tool->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    tool->resize(300, 260);
    return tool;
}

} // namespace window_first_paint_test

using namespace window_first_paint_test;

class WindowFirstPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        m_watcher = skin::PrepareEveryWindowFirstPaint(*qApp, skin::FirstPaintPlatforms::Any);
    }
    // The other tests of the program show their windows as the programs
    // do offscreen: unprepared.
    void TearDown() override { delete m_watcher.data(); }

    QPointer<QObject> m_watcher;
};

// Prepared at each show at a new size, at the size the window shows at;
// the first frame, and the frame after
// a resize, hold what the window paints.
TEST_F(WindowFirstPaint, EveryKindOfWindowHoldsWhatItPaints)
{
    const WindowKind kinds[] = {{"main window", MainWindow},
                                {"dialog", SettingsDialog},
                                {"message box", SaveQuestion},
                                {"tool window", ToolWindow}};
    for (const WindowKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QWidget> window = kind.make();
        for (const QSize size : {window->size(), window->size() + QSize(120, 80)}) {
            window->resize(size);
            const QSize had = window->backingStore() == nullptr ? QSize() : window->backingStore()->size();
            window->show();
            // Memory made at the size it shows at (a message box sizes
            // itself as it shows), unless the window kept it.
            EXPECT_EQ(Preparing(*window), had != window->size()) << window->width() << "x" << window->height();
            EXPECT_EQ(window->backingStore()->size(), window->size());
            ASSERT_TRUE(AwaitEvents([&] { return window->windowHandle()->isExposed() && !Preparing(*window); }));
            QApplication::processEvents();
            ExpectMemoryIsWhatItPaints(*window);
            // Resized while shown: painted again into memory of its new size.
            window->resize(size - QSize(40, 30));
            ASSERT_TRUE(AwaitEvents([&] { return window->backingStore()->size() == window->size(); }));
            QApplication::processEvents();
            ExpectMemoryIsWhatItPaints(*window);
            window->hide();
            QApplication::processEvents();
        }
    }
}

// Hidden, resized or deleted before the first frame; shown again at the
// size it had (its memory kept, nothing to prepare).
TEST_F(WindowFirstPaint, HiddenResizedOrDeletedBeforeItsFirstFrame)
{
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<QWidget> window = MainWindow();
        window->show();
        delete window.release();
    }
    std::unique_ptr<QWidget> window = MainWindow();
    window->show();
    window->hide();
    window->resize(700, 500);
    window->show();
    window->resize(760, 540);
    ASSERT_TRUE(AwaitEvents([&] { return window->windowHandle()->isExposed() && !Preparing(*window); }));
    ASSERT_TRUE(AwaitEvents([&] { return window->backingStore()->size() == window->size(); }));
    QApplication::processEvents();
    ExpectMemoryIsWhatItPaints(*window);
    window->hide();
    QApplication::processEvents();
    window->show();
    EXPECT_FALSE(Preparing(*window));
    ASSERT_TRUE(AwaitEvents([&] { return window->windowHandle()->isExposed(); }));
    QApplication::processEvents();
    ExpectMemoryIsWhatItPaints(*window);
}
