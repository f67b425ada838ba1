// Heatshelf, the image browser.
#include "heatshelf_app.h"
#include "heatshelf_view.h"

#include "platform/info_options.h"
#include "platform/quit_on_signals.h"
#include "platform/startup_probe.h"
#include "platform/voice_probe.h"
#include "platform/voice_player.h"
#include "platform/file_names.h"
#include "skin/menu_bar_place.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

constexpr char kHelp[] =
    "usage: heatshelf [FILE]\n"
    "       heatshelf --help | --version\n"
    "Shows the infrared camera files of the machine's folders.\n"
    "  FILE            a camera file (.VNI image, .VNV sequence, JPEG file with an\n"
    "                  infrared image) to open in the image view\n"
    "  -h, --help      this help\n"
    "  --version       the version\n"
    "Qt's own options (-platform NAME, -display DISPLAY, ...) are taken as well.";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = platform::AnswerInfoOption(argc, argv, "heatshelf", kHelp))
        return *answered;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "heatshelf: the image browser needs a graphical session "
                             "(neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    skin::KeepMenuBarsInWindows();
    QApplication qapp(argc, argv);
    // SIGTERM, SIGINT and SIGHUP end the event loop: the program then leaves
    // the normal way and removes its temporary files.
    platform::QuitOnSignals quitOnSignals;
    QApplication::setApplicationName(QStringLiteral("Heatshelf"));
    QApplication::setOrganizationName(QStringLiteral("kestrelworksA"));

    const platform::InstalledVoicePlayer voicePlayer(platform::MakeLazyVoicePlayer());
    heatshelf::StartupOptions options;
    options.makeView = heatshelf::CHeatshelfView::Factory();
    heatshelf::CHeatshelfApp app(std::move(options));
    if (!app.InitInstance())
        return app.ExitInstance();
    // The camera file the program was started with (the menu entry's %f, a
    // file manager's "open with"), opened off the window's thread. Start-up
    // (the measurement of bench/heatshelf) then ends with the window painted
    // once the file is shown or refused.
    if (const QStringList files = platform::CommandLineArguments(argc, argv); !files.isEmpty()) {
        app.OpenDocumentFile(files.first(), [&app](bool) {
            platform::ArmStartupProbe("HEATSHELF_STARTUP_PROBE");
            if (app.MainFrame() != nullptr)
                app.MainFrame()->update();
        });
    } else {
        platform::ArmStartupProbe("HEATSHELF_STARTUP_PROBE");
    }
    // The voice player's exit test (platform/tests/voice_exit_test.py).
    platform::ArmVoiceProbe("KESTREL_VOICE_PROBE");
    const int result = quitOnSignals.exec();
    app.ExitInstance();
    return result;
}
