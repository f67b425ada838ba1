// Heatshelf, the image browser.
#include "heatshelf_app.h"
#include "heatshelf_view.h"

#include "platform/info_options.h"
#include "platform/quit_on_signals.h"
#include "platform/startup_probe.h"
#include "platform/voice_probe.h"
#include "platform/voice_player.h"
#include "platform/file_names.h"
#include "skin/font_config_load.h"
#include "skin/menu_bar_place.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

// In the program's language, Chinese, as everything it says.
constexpr char kHelp[] =
    "用法：heatshelf [文件 | 文件夹]\n"
    "      heatshelf --help | --version\n"
    "浏览本机各文件夹中的红外热像仪文件。\n"
    "  文件            在图像视图中打开的热像仪文件（.VNI 图像、.VNV 序列、\n"
    "                  带红外图像的 JPEG 文件）\n"
    "  文件夹          要显示的文件夹，从其第一个热像仪文件起\n"
    "  -h, --help      显示这段说明\n"
    "  --version       显示版本\n"
    "也接受 Qt 自己的选项（-platform 名称、-display 显示器等）。";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = platform::AnswerInfoOption(argc, argv, "heatshelf", kHelp))
        return *answered;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "heatshelf: 图像浏览器需要图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）\n");
        return 1;
    }
    // The font configuration is read beside the start, until the main frame
    // is built (CHeatshelfApp::InitInstance).
    skin::FontConfigLoad fontConfig;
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
    options.preloadPrinting = true;
    heatshelf::CHeatshelfApp app(std::move(options));
    if (!app.InitInstance())
        return app.ExitInstance();
    // The camera file or folder the program was started with (the menu
    // entry's %f, a file manager's "open with"), opened off the window's
    // thread. Start-up (the measurement of bench/heatshelf) then ends with
    // the window painted once the file is shown or refused.
    if (const QStringList files = platform::CommandLineArguments(argc, argv); !files.isEmpty()) {
        app.OpenCommandLinePath(files.first(), [&app](bool) {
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
