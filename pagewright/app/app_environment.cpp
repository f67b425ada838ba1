/*
 * Supplies the report documents with the environment they ask for, forwarding most requests to the
 * CDI_RptApp it references: its string table, program folder, printer page, main frame, palette,
 * field lists and settings. Construction first clears the scratch folders that killed runs left,
 * then makes this run's own folder, which TemporaryFolder hands out. Units flow both ways: the
 * constructor seeds them from the program's settings, and TempUnitChanged writes the temperature
 * unit back. The folders it remembers go both into the program's fields and into its settings, so
 * a later start reads them again. RestoreInstalledFile swaps a broken template in the program
 * folder for its installed default and tells the user.
 */
#include "app_environment.h"

#include "report_open_marks.h"

#include "skin/color_status_bar.h"
#include "main_frame.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "rpt_template.h"
#include "string_table.h"
#include "template_select_dlg.h"

#include "platform/program_folder.h"
#include "platform/program_ini.h"
#include "platform/run_folder.h"
#include "platform/settings.h"
#include "skin/file_dialog_listed_show.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"
#include "skin/message_box.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QUrl>

#include <cmath>

namespace {

// The scratch folder of a run: "<TMPDIR>/pagewright-XXXXXX".
const QString kScratchPrefix = QStringLiteral("pagewright");

// The scratch folders runs killed before their end left (the working copies
// of the reports they had open: a report's own file, or its recovery copy,
// holds all a report is) go before this run makes its own.
std::unique_ptr<platform::RunFolder> SweptScratchFolder()
{
    platform::SweepDeadRunFolders(kScratchPrefix);
    // The folder lives in m_scratch for the environment's lifetime; TemporaryFolder checks isValid
    // before handing out its path.
    return std::make_unique<platform::RunFolder>(kScratchPrefix);
}

} // namespace

CAppEnvironment::CAppEnvironment(CDI_RptApp& app)
    : m_app(app), m_scratch(SweptScratchFolder()), m_fileCombo(app)
{
    // Seeds the environment's units from the program's stored choices before any document asks for
    // them.
    SetTempUnit(app.tempetype);
    SetLengthUnit(app.metertype);
}

QString CAppEnvironment::LoadString(int id) const
{
    // An empty string means the program's table lacks the id, so the base environment's table
    // answers instead.
    const QString text = LoadStringRes(id);
    return text.isEmpty() ? DocumentEnvironment::LoadString(id) : text;
}

int CAppEnvironment::MessageBox(const QString& text, int type, int stringId)
{
    // The caption is picked by stringId, so the same text can show under different captions.
    return ShowMessageBox({text, MessageBoxCaption(stringId), type, stringId});
}

QString CAppEnvironment::ProgramFolder() const { return m_app.GetAppDirectory(); }

std::optional<QSize> CAppEnvironment::DefaultPrinterPageMm() const
{
    const std::optional<QSizeF> mm = m_app.PrintablePageMm();
    if (!mm)
        return std::nullopt;
    // Rounds to whole millimetres: a printable page of 209.9 x 296.6 mm gives 210 x 297. With no
    // printer the result is nullopt.
    return QSize(int(std::lround(mm->width())), int(std::lround(mm->height())));
}

void CAppEnvironment::SetPageInches(float width, float height)
{
    m_app.m_pageWidth = width;
    m_app.m_pageHeight = height;
}

// std::exchange hands the start file out once and leaves it empty, so a second call gets an empty
// string and the file is not opened twice.
QString CAppEnvironment::TakeStartFile() { return std::exchange(m_app.m_startFile, QString()); }

DocumentEnvironment::TemplateChoice CAppEnvironment::ChooseTemplate()
{
    const TemplateChooserResult chosen = RunTemplateChooser();
    return {chosen.accepted, chosen.path};
}

QString CAppEnvironment::GetSavePath() const { return m_app.m_savePath; }

void CAppEnvironment::SetSavePath(const QString& folder)
{
    m_app.m_savePath = folder;
    // Writes to the settings as well as the field, so the folder survives to the next start.
    m_app.GetSettings().writeString(QStringLiteral("SavePath"), QStringLiteral("SavePath"), folder);
}

QString CAppEnvironment::RestoreInstalledFile(const QString& path, const QString& cause)
{
    // Only a file of the program folder has an installed default, under the
    // same name in the same subfolder.
    const QDir programDir(m_app.GetAppDirectory());
    const QString defaults = m_app.GetDefaultDataDirectory();
    // Relative to the program folder: with the program in /opt/pw, /opt/pw/tpl/a.rpm gives
    // tpl/a.rpm, while /home/u/a.rpm gives ../../home/u/a.rpm and is rejected below. An absolute
    // result, such as a path on another drive, is rejected too.
    const QString inside = programDir.relativeFilePath(QFileInfo(path).absoluteFilePath());
    if (defaults.isEmpty() || m_app.GetAppDirectory().isEmpty() || inside.startsWith(QLatin1String("..")) ||
        QDir::isAbsolutePath(inside))
        return {};
    const QString installed = platform::ResolveProgramFile(defaults, inside);
    if (!QFileInfo(installed).isFile())
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    const platform::DefaultRestore restored = platform::RestoreInstalledDefault(path, installed);
    QString text;
    // The wording depends on whether the bad file was renamed aside and the default copied over
    // it.
    if (restored.copied && !restored.aside.isEmpty())
        text = QStringLiteral("模板文件“%1”无法使用：%2\n原文件已改名保存为“%3”，并换上了安装时的默认模板。")
                   .arg(shown, cause, QDir::toNativeSeparators(restored.aside));
    else
        text = QStringLiteral("模板文件“%1”无法使用：%2\n本次使用安装时的默认模板“%3”。")
                   .arg(shown, cause, QDir::toNativeSeparators(installed));
    MessageBox(text, kOk | kIconExclamation, 0);
    // After a successful copy the original path holds the default. Otherwise the caller reads the
    // installed file directly. An empty result means there was no default to use.
    return restored.copied ? path : installed;
}

void CAppEnvironment::SetPicPath(const QString& path)
{
    m_app.m_picPath = path;
    m_app.GetSettings().writeString(QStringLiteral("PicPath"), QStringLiteral("PicPath"), path);
}

QString CAppEnvironment::PicPath() const { return m_app.m_picPath; }

void CAppEnvironment::AddToRecentFileList(const QString& path) { m_app.AddToRecentFileList(path); }

std::shared_ptr<void> CAppEnvironment::ClaimReportPath(const QString& path)
{
    QString problem;
    std::shared_ptr<void> claim = m_app.GetOpenMarks().Claim(path, &problem);
    // Said once a run: the cause is the folder, not the report.
    if (claim == nullptr && !path.isEmpty() && !m_markFailureSaid) {
        m_markFailureSaid = true;
        MessageBox(LoadStringRes(res::IDS_OPEN_MARK_FAILED)
                       .arg(QDir::toNativeSeparators(m_app.GetOpenMarks().Folder()), QDir::toNativeSeparators(path),
                            problem),
                   MB_OK | MB_ICONEXCLAMATION, res::IDS_OPEN_MARK_FAILED);
    }
    return claim;
}

QString CAppEnvironment::PromptSaveFileName(const QString& proposed, bool replace, const QString& filter)
{
    (void)replace;
    // With no filter given, the document template's filter is used; with no template, the filter
    // stays empty.
    QString types = filter;
    if (types.isEmpty()) {
        if (const CDI_RptTemplate* t = m_app.GetDocTemplate())
            types = t->GetDocString(CDI_RptTemplate::filterName);
    }
    return skin::GetSaveFileName(m_app.GetMainFrame(), LoadStringRes(res::AFX_IDS_SAVEFILE), proposed,
                                 skin::FileDialogFilter(types));
}

void CAppEnvironment::OpenWithDefaultApplication(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::optional<COLORREF> CAppEnvironment::ChooseColor(COLORREF initial)
{
    // The COLORREF is split into channels for the dialog. Cancelling gives an invalid colour,
    // which becomes nullopt.
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                                                 m_app.GetMainFrame());
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

bool CAppEnvironment::RunDialog(QDialog& dialog) { return skin::ExecFileDialog(dialog) == QDialog::Accepted; }

void CAppEnvironment::SetLockIndicator(bool locked)
{
    CMainFrame* frame = m_app.GetMainFrame();
    if (frame == nullptr || frame->GetStatusBar() == nullptr)
        return;
    CColorStatusBar* bar = frame->GetStatusBar();
    // The panes are searched by ID rather than by position, so the lock pane is found wherever it
    // sits. With no such pane nothing changes.
    for (int i = 0; i < bar->GetCount(); ++i) {
        if (bar->GetItemID(i) == res::ID_INDICATOR_LOCKED)
            bar->SetPaneStyle(i, locked ? SBPS_NORMAL : SBPS_DISABLED); // a disabled pane is hidden
    }
}

void CAppEnvironment::FillPageTitles(int count, int current)
{
    // Any document may ask, the one in front or one behind: the combo shows
    // the pages of the report in front, read from it.
    (void)count, (void)current;
    // The arguments go unused: the frame reads the titles from the report in front.
    if (CMainFrame* frame = m_app.GetMainFrame())
        frame->FillPageTitles();
}

int CAppEnvironment::PaletteCount() const { return m_app.GetPaletteCount(); }

QByteArray CAppEnvironment::PaletteTable() const { return m_app.GetPaletteTable(); }

void CAppEnvironment::TempUnitChanged()
{
    // Copies the environment's new unit into the program, then refreshes the program's unit texts.
    m_app.tempetype = TempUnit();
    m_app.UpdateUnitTexts();
}

// Only the first m_fieldCount names count. A count past the list's end gives the whole list.
QStringList CAppEnvironment::DataFileNames() const { return m_app.m_fieldNames.mid(0, m_app.m_fieldCount); }

QString CAppEnvironment::TemporaryFolder() const
{
    // If the scratch folder could not be made, the base environment's folder is used instead.
    return m_scratch->isValid() ? m_scratch->path() : DocumentEnvironment::TemporaryFolder();
}

QString CAppEnvironment::PaletteName(int index) const
{
    // An index outside the name list gives an empty string.
    return index >= 0 && index < m_app.m_paletteNames.size() ? m_app.m_paletteNames[index] : QString();
}

QStringList CAppEnvironment::ObjectTypes() const { return m_app.m_objectTypes; }
