// The browser as the restart tests run it: one start of the program, which
// does one thing a user does and ends. Modes:
//   open HEX   opens the camera file whose path's bytes HEX spells (in
//              hexadecimal: a path of any bytes), as the command line or
//              File > Open does, and prints "shown" or "refused"
//   recent     prints each recent file as the hexadecimal of its path's
//              bytes and its menu text, then opens the first as the File
//              menu's first entry does and prints "shown" or "refused"
// Arguments: MODE DEFAULTS_FOLDER [HEX]. The folders are the process's own
// (HOME, XDG_*, KESTRELWORKS_PROGRAM_DIR), as the program's are.
#include "heatshelf_app.h"
#include "heatshelf_view.h"
#include "recent_menu_texts.h"

#include "platform/file_names.h"
#include "skin/message_box.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = platform::CommandLineArguments(argc, argv);
    if (args.size() < 2 || args.size() > 3)
        return 2;
    const QString mode = args[0];
    // A message box would wait for an answer: each is printed and answered.
    SetMessageBoxHook([](const MessageBoxRequest& request) {
        std::printf("message %s\n", request.text.toUtf8().constData());
        return IDOK_ANSWER;
    });
    heatshelf::StartupOptions options;
    options.defaultDataFolder = args[1];
    options.showMainFrame = false;
    options.makeView = heatshelf::CHeatshelfView::Factory();
    heatshelf::CHeatshelfApp app(options);
    if (!app.InitInstance())
        return 3;
    QString path;
    if (mode == QLatin1String("open")) {
        path = platform::DecodeFileName(QByteArray::fromHex(args.value(2).toLatin1()));
    } else if (mode == QLatin1String("recent")) {
        const QStringList files = app.RecentFiles().Files();
        const QStringList texts = heatshelf::RecentMenuTexts(files);
        for (qsizetype i = 0; i < files.size(); ++i)
            std::printf("%s %s\n", platform::EncodeFileName(files[i]).toHex().constData(),
                        texts.value(i).toUtf8().constData());
        path = files.value(0);
    } else {
        return 2;
    }
    if (path.isEmpty())
        return 4;
    // The view opens the file off the window's thread and answers in a
    // later turn.
    int shown = -1;
    app.OpenDocumentFile(path, [&shown](bool ok) { shown = ok ? 1 : 0; });
    QElapsedTimer waited;
    waited.start();
    while (shown < 0 && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("%s\n", shown == 1 ? "shown" : "refused");
    std::fflush(stdout);
    app.ExitInstance();
    return shown == 1 ? 0 : 5;
}
