// The report designer as the restart tests run it: one start of the
// program, which does one thing a user does and ends as the user's 退出
// ends it. Modes:
//   show FILE   the new report gets an infrared image, which loads FILE
//   add [FILE]  the template chooser of the start goes to the new-report
//               wizard, whose 添加 opens the infrared file dialog; the folder
//               it opened in is printed, FILE (when given) chosen in it, and
//               the wizard cancelled
//   open HEX    opens the report whose path's bytes HEX spells (in
//               hexadecimal: a path of any bytes), as File > Open does
//   recent      prints each recent report as the hexadecimal of its path's
//               bytes and its menu text, then opens the first as the File
//               menu's first entry does and prints the hexadecimal of the
//               path of the report that opened
// Arguments: MODE DEFAULTS_FOLDER [FILE or HEX]. The folders are the process's own
// (HOME, XDG_*, KESTRELWORKS_PROGRAM_DIR), as the program's are.
#include "report_wizard_dlg.h"
#include "rpt_app.h"
#include "template_select_dlg.h"
#include "wizard_dialogs.h"
#include "wizard_new_report_pages.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "irimage/ir_file_dlg.h"
#include "platform/file_names.h"
#include "skin/message_box.h"

#include "answer_when_shown.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

namespace {

// The start-up chooser: the new-report entry, then its wizard.
void DriveTheChooser(const QString& file)
{
    SetWizardDialogRunner([file](CDialog& dialog) {
        if (auto* chooser = qobject_cast<CTemplateSelectDlg*>(&dialog)) {
            QTimer::singleShot(0, chooser, [chooser] {
                chooser->List()->setCurrentRow(1);
                chooser->ClickButton(CTemplateSelectDlg::kUseWizard);
            });
        } else if (auto* wizard = qobject_cast<CReportWizardDlg*>(&dialog)) {
            QTimer::singleShot(0, wizard, [wizard, file] {
                wizard->ClickButton(CReportWizardDlg::kNext); // the pictures' page
                const suite::test::AnswerWhenShown<CIRFileDlg> answer([file](CIRFileDlg& files) {
                    std::printf("%s\n", files.directory().absolutePath().toLocal8Bit().constData());
                    if (file.isEmpty()) {
                        files.reject();
                        return;
                    }
                    files.selectFile(file);
                    files.accept();
                });
                wizard->IRListPage()->OnAdd();
                if (!answer.answered())
                    std::printf("no file dialog\n");
                wizard->ClickButton(CReportWizardDlg::kCancel);
            });
        }
        return dialog.DoModal();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 || args.size() > 4)
        return 2;
    const QString mode = args[1];
    const QString file = args.value(3);
    StartupOptions options;
    options.defaultDataFolder = args[2];
    options.cardpullLibrary.clear();
    options.printablePageMm = [] { return std::nullopt; };
    // Every question is answered yes (the wizard's "cancel?" among them).
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK_ANSWER; });
    if (mode == QLatin1String("add"))
        DriveTheChooser(file);
    else
        SetWizardDialogRunner([](CDialog&) { return CDialog::kIdOk; }); // an empty report
    CDI_RptApp app(options);
    if (!app.InitInstance())
        return 3;
    int result = 0;
    if (mode == QLatin1String("show")) {
        if (app.OpenDocuments().size() != 1)
            return 4;
        DrawView* view = app.OpenDocuments().front()->GetView();
        if (view == nullptr)
            return 5;
        auto* ir = static_cast<CDrawIR*>(
            view->GetDocument()->AddNoUndo(std::make_unique<CDrawIR>(view, DocRect(100, -100, 4000, -3000))));
        view->InsertIRObject(ir);
        result = ir->LoadIRFile(file) ? 0 : 6;
    } else if (mode == QLatin1String("open")) {
        result = app.OpenReport(platform::DecodeFileName(QByteArray::fromHex(file.toLatin1()))) ? 0 : 7;
    } else if (mode == QLatin1String("recent")) {
        for (int i = 0; i < app.m_recentFiles.Count(); ++i)
            std::printf("%s %s\n", platform::EncodeFileName(app.m_recentFiles.At(i)).toHex().constData(),
                        app.m_recentFiles.MenuText(i).toUtf8().constData());
        result = app.OpenRecentFile(0) ? 0 : 8;
        // The start's empty report has no path.
        for (CDI_RptDoc* doc : app.OpenDocuments()) {
            if (!doc->GetPathName().isEmpty())
                std::printf("opened %s\n", platform::EncodeFileName(doc->GetPathName()).toHex().constData());
        }
    }
    std::fflush(stdout);
    app.ExitInstance();
    return result;
}
