// Pagewright, the report designer.
#include "skin/font_config_load.h"
#include "skin/menu_bar_place.h"
#include "skin/message_box.h"
#include "rpt_app.h"
#include "session_end.h"

#include "document/draw_class.h"
#include "content/table_objects.h"
#include "content/chart_objects.h"
#include "content/text_objects.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "platform/freed_memory.h"
#include "platform/info_options.h"
#include "platform/quit_on_signals.h"
#include "platform/startup_probe.h"
#include "platform/voice_probe.h"
#include "skin/dialog_base.h"
#include "wizard_dialogs.h"
#include "platform/voice_player.h"
#include "platform/file_names.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

// In the program's language, Chinese, as everything it says.
constexpr char kHelp[] =
    "用法：pagewright [报告...]\n"
    "      pagewright 模板|数据\n"
    "      pagewright --help | --version\n"
    "编排红外热像仪图像的报告。\n"
    "  报告            要打开的报告（.rpt）或报告模板（.rpm），按顺序各在一个窗口中打开；\n"
    "                  不给时，新报告从模板选择开始\n"
    "  模板|数据       用竖线连起来的模板路径和数据文件路径：复制模板，按数据文件中\n"
    "                  “名称;值”各行填好，作为一份新报告打开\n"
    "  -h, --help      显示这段说明\n"
    "  --version       显示版本\n"
    "也接受 Qt 自己的选项（-platform 名称、-display 显示器等）。";

} // namespace

// Cardpull shows its messages through this hook of the host program.
extern "C" __attribute__((visibility("default"))) void cardpull_message_hook(const char* text, const char* caption)
{
    AfxMessageBox(QString::fromUtf8(text ? text : ""), MB_ICONEXCLAMATION, QString::fromUtf8(caption ? caption : ""));
}

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = platform::AnswerInfoOption(argc, argv, "pagewright", kHelp))
        return *answered;
    // Without a window system Qt would only list its platform plugins.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "pagewright: 报告设计器需要图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）\n");
        return 1;
    }
    // The font configuration is read beside the start, until the main frame
    // is built (CDI_RptApp::InitInstance).
    skin::FontConfigLoad fontConfig;
    platform::KeepFreedBlocksForReuse();
    skin::KeepMenuBarsInWindows();
    QApplication qapp(argc, argv);
    // SIGTERM, SIGINT and SIGHUP end the event loop: the program then leaves
    // the normal way and removes its temporary files.
    platform::QuitOnSignals quitOnSignals;
    // The object classes a report may hold beyond the document's own.
    CDrawIR::Register(DrawClassRegistry::Standard());
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    RegisterChartObjects(DrawClassRegistry::Standard());
    CDraw3DMap::Register(DrawClassRegistry::Standard());
    // Voice notes play through Qt Multimedia, loaded on the first note.
    const platform::InstalledVoicePlayer voicePlayer(platform::MakeLazyVoicePlayer());
    QApplication::setApplicationName(QStringLiteral("Pagewright"));
    QApplication::setOrganizationName(QStringLiteral("kestrelworksA"));

    // Start-up measurement (bench/pagewright) of the main window and the
    // voice exit test: the first new report starts empty instead of waiting
    // in the template chooser. Measuring the chooser ("dialog") shows it.
    const bool probesMainWindow = qEnvironmentVariableIsSet("PAGEWRIGHT_STARTUP_PROBE") &&
                                  qgetenv("PAGEWRIGHT_STARTUP_PROBE") != "dialog";
    if (probesMainWindow || qEnvironmentVariableIsSet("KESTREL_VOICE_PROBE"))
        SetWizardDialogRunner([](CDialog&) { return CDialog::kIdOk; });
    // Start-up measurement (bench/pagewright): armed before the start, which
    // shows the chooser.
    platform::ArmStartupProbe("PAGEWRIGHT_STARTUP_PROBE");

    StartupOptions options;
    options.preloadPrinting = true;
    // Each argument as its bytes: a file named in GBK opens too.
    options.arguments = platform::CommandLineArguments(argc, argv);
    CDI_RptApp app(options);
    // A logout asks as the exit command asks; SIGTERM, SIGHUP and SIGINT
    // keep the unsaved work in recovery copies.
    InstallSessionEnd(qapp, quitOnSignals, app);
    if (!app.InitInstance())
        return app.ExitInstance();

    // The voice player's exit test (platform/tests/voice_exit_test.py).
    platform::ArmVoiceProbe("KESTREL_VOICE_PROBE");
    const int result = quitOnSignals.exec();
    app.ExitInstance();
    return result;
}
