// A program's menus stay in its window where the desktop offers a bar of
// its own for applications' menus: the program (MENU_BAR_TEST_PROGRAM) is
// started on the X server of DISPLAY with a private session bus on which a
// global menu registrar runs and notes every window menu offered to it; the
// program paints its main window (the start-up probe named by
// MENU_BAR_TEST_PROBE) and offers the registrar no menu.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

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

// A session bus of the test's own, ended with it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

TEST(MenuBarPlace, TheMenusStayInTheWindowWhereTheDesktopOffersAMenuBarOfItsOwn)
{
    const QString program = qEnvironmentVariable("MENU_BAR_TEST_PROGRAM");
    const QString probe = qEnvironmentVariable("MENU_BAR_TEST_PROBE");
    ASSERT_FALSE(program.isEmpty() || probe.isEmpty())
        << "MENU_BAR_TEST_PROGRAM and MENU_BAR_TEST_PROBE name the program";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "the programs start on an X server (xvfb-run)";
    PrivateBus bus;
    if (bus.Address().isEmpty())
        GTEST_SKIP() << "no session bus could be started (dbus-daemon)";

    MenuRegistrar registrar;
    QDBusConnection desktop = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.isConnected());
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/com/canonical/AppMenu/Registrar"), &registrar,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("com.canonical.AppMenu.Registrar")));

    // The program's settings and files in a folder of the test's own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(probe, QStringLiteral("1"));
    for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        env.insert(QString::fromLatin1(folder), home.path());
    // The program's exit is what is looked at, not what Qt's bus code keeps.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&run, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&run, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    run.start(program, {});
    // The registrar answers while the program starts.
    loop.exec();
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished();
        FAIL() << "the program did not paint its window and end";
    }
    const QByteArray out = run.readAllStandardOutput();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(out.contains("shown ")) << "the main window was not painted:\n" << out.constData();
    // A menu bar taken out of the window registers its window's menus first.
    desktop.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    EXPECT_TRUE(registrar.offered.isEmpty())
        << "menus of " << registrar.offered.size() << " window(s) were offered to the desktop's menu bar";
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "menu_bar_place_test.moc"
