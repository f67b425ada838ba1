/*
 * Gives the report wizard its shared services: a replaceable way to run modal dialogs, the two
 * file choosers, string loading with a number filled in, the document environment, and conversion
 * from dialog units to pixels. Both choosers store the last chosen path in the environment's
 * picture path, and the picture chooser also starts from it. A dialog runs through the runner set
 * by SetWizardDialogRunner when one is set, and modally otherwise.
 */
#include "wizard_dialogs.h"

#include "app_environment.h"
#include "rpt_app.h"
#include "string_table.h"

#include "document_ui/view_file_dlg.h"
#include "irimage/ir_file_dlg.h"
#include "platform/dialog_folder.h"
#include "skin/dialog_base.h"


const char* const kWizardPictureFilter =
    "All Image Files(*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif)|*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif||";

namespace {

// One runner for the whole program, created empty on first use; a function-local static, so it
// exists before any caller asks for it.
WizardDialogRunner& Runner()
{
    static WizardDialogRunner runner;
    return runner;
}

// Opens the infrared file dialog for one file or several, and returns the chosen paths, or an
// empty list when the dialog is cancelled.
QStringList ChooseInfraredFiles(QWidget* parent, bool multiple)
{
    DocumentEnvironment& env = WizardEnvironment();
    CIRFileDlg dialog(env, true, QString(), QString(), QString::fromLatin1(kIRFileFilter), parent);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.StartAtRememberedPlace();
    if (!env.RunDialog(dialog))
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // The next choice starts where this one was made.
    if (!chosen.isEmpty())
        env.SetPicPath(chosen.back());
    return chosen;
}

QString ChoosePicture(QWidget* parent)
{
    DocumentEnvironment& env = WizardEnvironment();
    // Starts in the folder proposed from the remembered picture path, and stores the chosen path
    // as the new remembered one.
    CViewFileDlg dialog(true, QString(), QString(), QString::fromLatin1(kWizardPictureFilter), parent);
    dialog.setDirectory(platform::ProposedFolder(env.PicPath()));
    if (!env.RunDialog(dialog))
        return {};
    env.SetPicPath(dialog.GetPathName());
    return dialog.GetPathName();
}

} // namespace

void SetWizardDialogRunner(WizardDialogRunner runner) { Runner() = std::move(runner); }

// An empty runner falls back to running the dialog modally; a set one decides how the dialog runs
// and what it returns.
int RunWizardDialog(CDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.DoModal(); }

WizardChoosers& TheWizardChoosers()
{
    // Plain function pointers: replacing a member changes which chooser every later caller gets.
    static WizardChoosers choosers{&ChooseInfraredFiles, &ChoosePicture};
    return choosers;
}

QString WizardString(int id) { return WizardEnvironment().LoadString(id); }

QString WizardString(int id, int number)
{
    // Replaced by hand: the texts may come from a user's override file.
    return WizardString(id).replace(QStringLiteral("%d"), QString::number(number));
}

DocumentEnvironment& WizardEnvironment() { return theApp().GetDocumentEnvironment(); }

// Integer arithmetic truncates: 10 units across give 15 pixels, 7 across give 10, and 8 units down
// give 13.
int DialogUnitsX(int x) { return x * 3 / 2; }
int DialogUnitsY(int y) { return y * 13 / 8; }

void PlaceInDialogUnits(QWidget* control, int x, int y, int cx, int cy, int top)
{
    // The top offset is added after scaling, so it is already in pixels.
    control->setGeometry(DialogUnitsX(x), top + DialogUnitsY(y), DialogUnitsX(cx), DialogUnitsY(cy));
}
