// A program's menus stay in its window where the desktop offers a bar of
// its own for applications' menus: the program (MENU_BAR_TEST_PROGRAM) is
// started on the X server of DISPLAY with a private session bus on which a
// global menu registrar runs and notes every window menu offered to it. The
// program paints its main window (the start-up probe named by
// MENU_BAR_TEST_PROBE) and offers the registrar no menu; Alt and the first
// menu's letter open that menu in the program's window.
#include "child_program.h"
#include "run_to_end.h"
#include "spawned_process.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

extern char** environ;

namespace {

// The registrar of a desktop's global menu bar: it notes the windows whose
// menus it is offered.
class MenuRegistrar : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.AppMenu.Registrar")

public:
    QList<uint> offered;

public slots:
    void RegisterWindow(uint windowId, const QDBusObjectPath& menuObjectPath)
    {
        Q_UNUSED(menuObjectPath);
        offered.append(windowId);
    }
    void UnregisterWindow(uint windowId) { Q_UNUSED(windowId); }
};

// Turns the event loop (the registrar answers meanwhile) until done() or
// the time is up; whether done() came.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ::usleep(20000);
    }
    return true;
}

// A session bus of the test's own, ended with it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        QStringList environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.append(QString::fromLocal8Bit(*entry));
        if (!m_daemon.Start(
                daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                environment, suite::test::SpawnedProcess::Errors::Kept))
            return;
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.CanReadLine() && m_daemon.Running() && clock.elapsed() < 10000)
            m_daemon.WaitForFinished(20);
        if (m_daemon.CanReadLine())
            m_address = QString::fromUtf8(m_daemon.ReadAllOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.Kill();
        m_daemon.WaitForFinished(10000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& Address() const { return m_address; }

private:
    suite::test::SpawnedProcess m_daemon;
    QString m_address;
};

// The desktop the tests share: a private bus whose menu registrar answers
// on a connection of the test program's own. Made once and kept to the
// end of the process: Qt's bus thread lets go of a registered object only
// as it closes the connection, after any point a test could wait for.
struct Desktop {
    PrivateBus bus;
    MenuRegistrar* registrar = new MenuRegistrar; // never deleted (see above)
    bool ready = false;

    static Desktop& Get()
    {
        static Desktop desktop;
        return desktop;
    }

private:
    Desktop()
    {
        if (bus.Address().isEmpty())
            return;
        QDBusConnection connection = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("desktop"));
        ready = connection.isConnected() &&
                connection.registerObject(QStringLiteral("/com/canonical/AppMenu/Registrar"), registrar,
                                          QDBusConnection::ExportAllSlots) &&
                connection.registerService(QStringLiteral("com.canonical.AppMenu.Registrar"));
    }
};

// A test's program, in a sandbox of its own on the X server and the
// desktop's bus.
class MenuBarPlace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_program.isEmpty() || m_probe.isEmpty())
            << "MENU_BAR_TEST_PROGRAM and MENU_BAR_TEST_PROBE name the program";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "the programs start on an X server (xvfb-run)";
        if (m_desktop.bus.Address().isEmpty())
            GTEST_SKIP() << "no session bus could be started (dbus-daemon)";
        ASSERT_TRUE(m_desktop.ready) << "the menu registrar did not come onto the bus";
        m_desktop.registrar->offered.clear();
        QMap<QString, QString>& env = m_child.Environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_desktop.bus.Address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(m_probe);
        // The program's menus are what is looked at, not what Qt's bus code
        // keeps at its exit.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    }
    void TearDown() override
    {
        // The registrar answers while the program ends.
        m_child.Signal(SIGTERM);
        if (!Ended(60000))
            m_child.Process().Kill();
    }

    // Whether the program ended within ms, the registrar answering meanwhile.
    bool Ended(int ms)
    {
        return WaitFor(
            [this] {
                m_child.Process().WaitForFinished(0);
                return !m_child.Process().Running();
            },
            ms);
    }

    // The windows offered to the desktop's menu bar so far.
    qsizetype Offered()
    {
        // Every call the bus delivered before this one has been answered.
        QDBusConnection(QStringLiteral("desktop"))
            .call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        return m_desktop.registrar->offered.size();
    }

    const QString m_program = qEnvironmentVariable("MENU_BAR_TEST_PROGRAM");
    const QString m_probe = qEnvironmentVariable("MENU_BAR_TEST_PROBE");
    Desktop& m_desktop = Desktop::Get();
    suite::test::ChildProgram m_child{m_program};
};

// The program's windows that show, as xdotool finds them.
QStringList ShownWindows(qint64 pid)
{
    const suite::test::RunResult found =
        suite::test::RunProgram(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)});
    return found.exitCode == 0 ? QString::fromUtf8(found.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                               : QStringList();
}

TEST_F(MenuBarPlace, TheProgramPaintsItsWindowAndOffersTheDesktopNoMenu)
{
    m_child.Environment().insert(m_probe, QStringLiteral("1"));
    m_child.Start();
    ASSERT_TRUE(Ended(120000)) << "the program did not paint its window and end";
    const QByteArray out = m_child.Process().ReadAllOutput();
    EXPECT_TRUE(m_child.EndedNormallyWith(0));
    EXPECT_TRUE(out.contains("shown ")) << "the main window was not painted:\n" << out.constData();
    // A menu bar taken out of the window offers its window's menus.
    EXPECT_EQ(Offered(), 0) << "menus were offered to the desktop's menu bar";
}

TEST_F(MenuBarPlace, AltAndTheFirstMenusLetterOpenItInTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "no xdotool to type with";
    // A report given to the designer opens without the template chooser.
    QStringList arguments;
    if (const QString open = qEnvironmentVariable("MENU_BAR_TEST_OPEN"); !open.isEmpty()) {
        const QString copy = m_child.Path(QStringLiteral("home/") + QFileInfo(open).fileName());
        ASSERT_TRUE(QFile::copy(open, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        arguments << copy;
    }
    m_child.Start(arguments);
    const qint64 pid = m_child.Process().ProcessId();
    QStringList windows;
    ASSERT_TRUE(WaitFor([&] { return !(windows = ShownWindows(pid)).isEmpty(); }, 60000))
        << "the program showed no window";
    // The window takes the keys (there is no window manager to give it them)
    // once it has been painted.
    WaitFor([] { return false; }, 1000);
    suite::test::RunProgram(QStringLiteral("xdotool"),
                            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.front()});
    suite::test::RunProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+f")});
    // The menu opens as a window of the program's own, over its main window.
    EXPECT_TRUE(WaitFor([&] { return ShownWindows(pid).size() > windows.size(); }, 10000)) << "Alt+F opened no menu";
    suite::test::RunProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_EQ(Offered(), 0) << "menus were offered to the desktop's menu bar";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "menu_bar_place_test.moc"
