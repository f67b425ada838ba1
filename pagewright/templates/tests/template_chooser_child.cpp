// The report designer as the chooser's pipe test runs it: started in the
// folders of its environment (HOME, XDG_*, KESTRELWORKS_PROGRAM_DIR), it
// opens the template chooser, chooses the template named on its command
// line, and prints the "Updated" value its layout file then holds.
// Arguments: DEFAULTS_FOLDER TEMPLATE_NAME.
#include "layout_file.h"
#include "rpt_app.h"
#include "template_select_dlg.h"
#include "wizard_dialogs.h"
#include "wizard_state.h"

#include "content/chart_objects.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/draw_class.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "skin/dialog_base.h"
#include "skin/message_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3)
        return 2;
    CDrawIR::Register(DrawClassRegistry::Standard());
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    RegisterChartObjects(DrawClassRegistry::Standard());
    CDraw3DMap::Register(DrawClassRegistry::Standard());
    // A message box would wait for a user: said on standard error instead.
    SetMessageBoxHook([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "message %d: %s\n", request.stringId, request.text.toLocal8Bit().constData());
        return IDOK_ANSWER;
    });
    // The start's first new report is the blank one, without the chooser.
    SetWizardDialogRunner([](CDialog&) { return CDialog::kIdOk; });
    StartupOptions options;
    options.defaultDataFolder = args[1];
    options.cardpullLibrary.clear();
    options.showMainFrame = false;
    CDI_RptApp app(options);
    if (!app.InitInstance())
        return 3;
    int result = 4;
    {
        CTemplateSelectDlg dlg;
        dlg.show();
        QListWidget* list = dlg.List();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text() == args[2]) {
                list->setCurrentRow(row);
                // The layout is read (and written anew) beside the window.
                while (dlg.IsPreviewPending())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                const LayoutFile layout = LayoutFile::Load(TheWizardState().strTemplateIniPath);
                std::printf("Updated=%d\n", layout.Int(u"System", QStringLiteral("Updated"), 0));
                result = 0;
            }
        }
    }
    app.ExitInstance();
    return result;
}
