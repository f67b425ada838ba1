#include "rpt_app.h"

#include "about_dlg.h"
#include "app_environment.h"
#include "field_data_file.h"
#include "locale_paper.h"
#include "main_frame.h"
#include "skin/clipboard_offer.h"
#include "skin/message_box.h"
#include "palette_loader.h"
#include "print_service.h"
#include "recovery_copies.h"
#include "recovery_dlg.h"
#include "report_open_marks.h"
#include "report_open_wait.h"
#include "platform/program_folder.h"
#include "platform/program_ini.h"
#include "platform/qt_translations.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "rpt_view.h"
#include "split_frame.h"
#include "start_report_read.h"
#include "string_table.h"
#include "unit_dlg.h"

#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "document_ui/register_document_dialogs.h"
#include "irimage/draw_ir.h"

#include "platform/after_first_paint.h"
#include "platform/dialog_folder.h"
#include "platform/file_stamp.h"
#include "platform/ini_file.h"
#include "platform/library_preload.h"
#include "platform/save_leftovers.h"
#include "platform/settings.h"
#include "platform/file_names.h"
#include "skin/file_dialog_columns.h"
#include "skin/file_dialog_icons.h"
#include "skin/font_config_load.h"
#include "skin/file_type_names.h"
#include "skin/file_filters.h"
#include "skin/skin_style.h"
#include "skin/window_first_paint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

CDI_RptApp* g_app = nullptr;

const QString kCommon = QStringLiteral("COMMON");

// The large reports of the command line open after the main window's first
// paint, or after this long at the latest.
constexpr int kCommandLineOpenLatestMs = 2000;

// The default printer's printable area in millimetres (none without the
// print service: the locale's paper is the page then).
std::optional<QSizeF> askDefaultPrinter()
{
    CPrintService* service = PrintService();
    return service != nullptr ? service->DefaultPrintableMm() : std::nullopt;
}

// A "template|data" argument: a new report filled from a copy of the template.
bool IsFillArgument(const QString& argument)
{
    QString templatePath;
    QString dataPath;
    return SplitFillArgument(argument, templatePath, dataPath);
}

// MulDiv: the nearest whole number of a x b / c.
int mulDiv(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }

} // namespace

CDI_RptApp& theApp() { return *g_app; }
CDI_RptApp* theAppOrNull() { return g_app; }

CDI_RptApp::CDI_RptApp(StartupOptions options)
    : m_options(std::move(options))
{
    g_app = this;
    // The document's own dialogs (summary, picture and image-number
    // choosers, the export's notice) are this program's windows.
    RegisterDocumentDialogs();
    SetupCommands();
}

CDI_RptApp::~CDI_RptApp()
{
    ExitInstance();
    delete m_mainFrame;
    m_mainFrame = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

void CDI_RptApp::SetupCommands()
{
    OnCommand(res::ID_APP_ABOUT, [this](int) { OnAppAbout(); });
    OnCommand(res::ID_UNITS, [this](int) { OnUnits(); });
    OnCommand(res::ID_FILE_PRINT_SETUP, [this](int) { OnFilePrintSetup(); });
    OnCommand(res::ID_BATCH, [this](int) { OnBatch(); });
    OnCommand(res::ID_FILE_NEW, [this](int) { OnFileNew(); });
    OnCommand(res::ID_FILE_OPEN, [this](int) { OnFileOpen(); });
    OnCommandRange(res::ID_FILE_MRU_FILE1, res::ID_FILE_MRU_FILE4,
                   [this](int id) { OpenRecentFile(id - res::ID_FILE_MRU_FILE1); });
    OnCommand(res::ID_APP_EXIT, [this](int) {
        if (m_mainFrame)
            m_mainFrame->close();
    });
}

bool CDI_RptApp::OnCmdMsg(int id, CmdMode mode, CCmdUI* ui) { return DispatchOwn(id, mode, ui); }

QString CDI_RptApp::FieldIniPath() const { return platform::ResolveProgramFile(m_programDir, QStringLiteral("field.ini")); }

bool CDI_RptApp::CheckEdition()
{
    const QString edition = QString::fromLatin1(kEdition);
    if (m_settings->readString(QStringLiteral("Edition"), QStringLiteral("Edition"), QStringLiteral("ss")) == edition)
        return true;
    // Settings of another edition: none of them is trusted.
    m_settings->deleteProgramKey();
    m_settings->writeString(QStringLiteral("Edition"), QStringLiteral("Edition"), edition);
    return false;
}

bool CDI_RptApp::InitInstance()
{
    m_started = true;
    // Qt's own buttons and dialogs in Chinese, before anything is shown.
    platform::InstallQtTranslations();
    // 1-2: the drawing and control libraries need no start here.
    // 3: the per-user settings of the program.
    m_settings = m_options.configFolder.isEmpty()
                     ? std::make_unique<platform::Settings>(QStringLiteral("Pagewright"))
                     : std::make_unique<platform::Settings>(QStringLiteral("Pagewright"), m_options.configFolder);
    // 4: settings of another edition are wiped.
    CheckEdition();
    // 5: units.
    tempetype = m_settings->readInt(QStringLiteral("tempetype"), QStringLiteral("tempetype"), 0);
    metertype = m_settings->readInt(QStringLiteral("metertype"), QStringLiteral("metertype"), 0);
    // 6: the object linking library needs no start here.
    // 7: the program folder, seeded from the installed defaults.
    if (m_options.executableFolder.isEmpty())
        m_options.executableFolder = QCoreApplication::applicationDirPath();
    m_programDir = m_options.programFolder.isEmpty() ? platform::DefaultProgramFolder() : m_options.programFolder;
    const QString defaults = m_options.defaultDataFolder.isEmpty() ? platform::DefaultDataFolder(m_options.executableFolder)
                                                                   : m_options.defaultDataFolder;
    platform::SeedProgramFolder(m_programDir, defaults);
    m_defaultDataDir = defaults;
    // 8: skin colour.
    // field.ini, read once: the skin colour here, the palettes and object
    // types below. A per-user copy that cannot be used is named and
    // replaced by the installed default.
    const platform::ProgramIni field =
        platform::LoadProgramIni(m_programDir, defaults, QStringLiteral("field.ini"), [](const platform::IniDocument& doc) {
            return doc.readInt(kCommon, QStringLiteral("PalletteNum"), 0) > 0
                       ? QString()
                       : QStringLiteral("[COMMON] 节中没有色标数 PalletteNum");
        });
    const platform::IniDocument& ini = field.doc;
    m_skin.m_nStyleNum = ini.readInt(kCommon, QStringLiteral("StyleNum"), 0);
    const COLORREF custom = RGB(ini.readInt(kCommon, QStringLiteral("CustomR"), 192),
                                ini.readInt(kCommon, QStringLiteral("CustomG"), 192),
                                ini.readInt(kCommon, QStringLiteral("CustomB"), 192));
    m_skin.BuildSkinBitmaps(m_skin.StyleColor(m_skin.m_nStyleNum, custom));
    skin::SetCurrentSkin(&m_skin);
    if (auto* widgets = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setStyle(new skin::SkinStyle(&m_skin));
        // Qt's file dialogs with room for the Chinese sizes, types and dates.
        skin::FitEveryFileDialog(*widgets);
        // Every window's first paint finds its memory in place.
        skin::PrepareEveryWindowFirstPaint(*widgets);
    }
    if (!field.problem.isEmpty())
        AfxMessageBox(field.problem, MB_OK | MB_ICONEXCLAMATION);
    // 9: palettes and object types.
    if (!LoadFieldIni(ini))
        return false;
    // 10: the four most recent files, and beside them what a save of theirs,
    // or a print or export into their folders, killed before its end left.
    m_recentFiles = CRecentFileList(m_settings.get());
    m_recentFiles.ReadList();
    QStringList recentFolders;
    for (const QString& recent : m_recentFiles.Files()) {
        platform::RemoveSaveLeftovers(recent);
        const QString folder = QFileInfo(recent).absolutePath();
        if (!recentFolders.contains(folder)) {
            recentFolders.append(folder);
            platform::RemoveScratchLeftovers(folder);
        }
    }
    const QString stateFolder = m_options.stateFolder.isEmpty() ? platform::DefaultStateFolder() : m_options.stateFolder;
    m_recovery = std::make_unique<RecoveryCopies>(stateFolder, m_options.spareRecoveryFolders);
    m_openMarks = std::make_unique<ReportOpenMarks>(stateFolder);
    // 11: strings of the override file beside the program.
    m_languageLoaded = LoadStringOverrides(m_options.executableFolder + QLatin1Char('/') +
                                           QString::fromLatin1(kStringOverrideFile));
    // 12: page size (a printer given by the caller is known from the start).
    if (m_options.printablePageMm)
        AskPrinter();
    TakeDefaultPageSize();
    // 13.
    skin::InstallMenuBorderHook();
    // 22, before anything can open a dialog: the first report of a start
    // shows the template chooser, whose wizard adds pictures from the
    // remembered folder. Nothing remembered yet: the dialogs propose the
    // user's documents folder (platform::ProposedFolder), never the hidden
    // program folder; templates are looked for where they are kept.
    m_picPath = m_settings->readString(QStringLiteral("PicPath"), QStringLiteral("PicPath"));
    m_savePath = m_settings->readString(QStringLiteral("SavePath"), QStringLiteral("SavePath"));
    m_templatePath = m_settings->readString(QStringLiteral("TemplatePath"), QStringLiteral("TemplatePath"),
                                            m_programDir + QStringLiteral("/template"));
    // 14: the document template: reports open in a child frame of their own.
    m_docEnv = std::make_unique<CAppEnvironment>(*this);
    m_template = std::make_unique<CDI_RptTemplate>(res::IDR_REPORTTYPE);
    m_template->SetOpener([this](const QString& path) { return OpenReport(path); });
    // The report named on the command line is read while the frame is built.
    StartCommandLineRead();
    // 15: the main frame, whose tool bars measure the first texts.
    skin::WaitForFontConfig();
    auto* frame = new CMainFrame(*this);
    // The paste commands' first look needs no clipboard: it is asked once
    // the window has been painted.
    if (m_options.showMainFrame)
        skin::AskClipboardAfterFirstPaint(frame, [frame] { frame->UpdateCommandUI(); });
    if (!frame->LoadFrame(res::IDR_MAINFRAME)) {
        delete frame;
        return false;
    }
    m_mainFrame = frame;
    SetMessageBoxParent(frame);
    // 16: file types are registered by the installed .desktop and MIME files.
    // 17-18: the command line: the reports it names, each in a window of its
    // own in order; a "template|data" argument makes a new report from a
    // filled copy. The reports an ended session kept come first; restored,
    // they take the place of the new report a start without a file opens.
    const int restored = OfferRecoveryCopies();
    QStringList opens = m_options.arguments;
    if (opens.isEmpty() && restored == 0)
        opens.push_back(QString());
    // Those before the first report read aside open before the window
    // shows, so that its first paint shows them; a report read aside shows
    // its progress over the window, so it and those after it open once the
    // window has been painted. Of several reports, only one read since the
    // start opens at once: each other one is read aside, so that none holds
    // the window.
    const bool together = opens.size() > 1;
    qsizetype early = 0;
    while (early < opens.size() && (IsFillArgument(opens[early]) || !OpensAside(opens[early], together)))
        ++early;
    OpenCommandLine(opens.mid(0, early), together);
    // A read the open did not take (the report was not opened after all)
    // is given up.
    m_startRead.reset();
    // 20: show the frame.
    frame->LoadMenuImages(nullptr, true);
    frame->LoadMenuImages(frame->menuBar(), false);
    frame->SetCaptionActive(true);
    if (m_options.showMainFrame)
        frame->ShowMaximizedAtStart();
    if (const QStringList later = opens.mid(early); !later.isEmpty()) {
        if (m_options.showMainFrame) {
            // Once the window has been painted; a window the desktop does not
            // paint soon (kept hidden or away) keeps them waiting no longer.
            auto waiting = std::make_shared<QStringList>(later);
            const auto openLater = [this, waiting, together] { OpenCommandLine(std::exchange(*waiting, {}), together); };
            platform::RunAfterFirstPaint(frame, openLater);
            QTimer::singleShot(kCommandLineOpenLatestMs, frame, openLater);
        } else {
            OpenCommandLine(later, together);
        }
    }
    // 21: unit texts (the folders were read before the first report).
    UpdateUnitTexts();
    // 23: the card reader's firmware, once the window has first been
    // painted (the loader shows nothing of its own).
    // The fonts of the pictures' colour bars and labels load in a turn of
    // their own once the window is up, not in the first paint of a report
    // of pictures.
    if (m_options.showMainFrame)
        platform::RunAfterFirstPaint(frame, [this, frame] {
            CallCardpull();
            // After the card reader's library: the loader opens one library
            // at a time, and this turn would wait for the other's.
            if (m_options.preloadPrinting && m_printingPreload == nullptr)
                m_printingPreload = std::make_unique<platform::LibraryPreload>(PrintingLibraries());
            QTimer::singleShot(0, frame, [this] { CDrawIR::WarmLabelFonts(*m_docEnv, PageMapping::ForZoom(1.0)); });
        });
    else
        CallCardpull();
    // Once the window shows, the file dialogs' icons are made beside the
    // user's first steps: the first Open or picture insert finds the icon
    // theme read.
    platform::RunAfterFirstPaint(frame, [] { skin::PrepareFileDialogIcons(); });
    return true;
}

int CDI_RptApp::ExitInstance()
{
    // A start that ended early leaves no read of its report behind.
    m_startRead.reset();
    m_printingPreload.reset();
    if (!m_started)
        return 0;
    m_started = false;
    ClearStringOverrides();
    m_languageLoaded = false;
    m_palettes.clear();
    m_paletteCount = 0;
    skin::RemoveMenuBorderHook();
    SetMessageBoxParent(nullptr);
    return 0;
}

bool CDI_RptApp::LoadFieldIni(const platform::IniDocument& doc)
{
    const int n = doc.readInt(kCommon, QStringLiteral("PalletteNum"), 0);
    if (n <= 0) {
        AfxMessageBox(res::IDS_CONFIG_FILE_MISSING);
        return false;
    }
    // Names have 20 slots; palettes past them have no display name. The
    // files are looked for in the program folder, then among the installed
    // defaults; those missing or unusable are named in one message.
    const QString paletteKey = LoadStringRes(res::IDS_PALETTE_KEY);
    QStringList missing;
    m_palettes = LoadPaletteTable(doc, {m_programDir, m_defaultDataDir}, paletteKey, &missing);
    m_paletteCount = int(m_palettes.size() / kPaletteBytes);
    m_paletteNames = QStringList(kMaxPaletteNames);
    for (int i = 1; i <= std::min(m_paletteCount, kMaxPaletteNames); ++i)
        m_paletteNames[i - 1] = doc.readString(kCommon, paletteKey + QString::number(i), {}, 20);
    if (!missing.isEmpty()) {
        MessageBoxRequest request;
        request.text = LoadStringRes(res::IDS_PALETTE_FILE_MISSING) + QLatin1Char('\n') + platform::FileListText(missing);
        request.type = MB_OK | MB_ICONEXCLAMATION;
        request.stringId = res::IDS_PALETTE_FILE_MISSING;
        ShowMessageBox(request);
    }
    m_objectTypes.clear();
    const int m = doc.readInt(QStringLiteral("OBJECTTYPE"), QStringLiteral("ObjectNum"), -1);
    const QString objectKey = LoadStringRes(res::IDS_OBJECT_KEY);
    for (int i = 1; i <= m && i <= 10000; ++i)
        m_objectTypes.append(doc.readString(QStringLiteral("OBJECTTYPE"), objectKey + QString::number(i), {}, 40));
    return true;
}

const std::uint8_t* CDI_RptApp::GetPalette(int index) const
{
    if (index < 0 || index >= m_paletteCount)
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(m_palettes.constData()) + std::size_t(index) * kPaletteBytes;
}

void CDI_RptApp::UpdateUnitTexts()
{
    m_strLengthUnit = LoadStringRes(metertype == 0 ? res::IDS_METRE : res::IDS_FEET);
    m_strTempUnit = LoadStringRes(res::IDS_TEMP_C + qBound(0, tempetype, 2));
}

void CDI_RptApp::TakeDefaultPageSize()
{
    m_pageWidth = 8.2677f;
    m_pageHeight = 11.6929f;
    m_pageKind = 7;
    const std::optional<QSizeF> mm = PrintablePageMm();
    int w = 8330;
    int h = 11790;
    if (mm) {
        w = mulDiv(int(std::lround(mm->width())), 1008, 254) * 10;
        h = mulDiv(int(std::lround(mm->height())), 1008, 254) * 10;
    }
    m_pageWidth = float(w) * (1.0f / 1008.0f);
    m_pageHeight = float(h) * (1.0f / 1008.0f);
}

std::optional<QSizeF> CDI_RptApp::PrintablePageMm() const
{
    if (m_printerPageMm)
        return *m_printerPageMm;
    return LocalePaperMm();
}

void CDI_RptApp::AskPrinter()
{
    m_printerPageMm = m_options.printablePageMm ? m_options.printablePageMm() : askDefaultPrinter();
}

CSplitFrame* CDI_RptApp::FrameShowing(const QString& path) const
{
    if (m_mainFrame == nullptr || path.isEmpty())
        return nullptr;
    // Also under another name of the file: a hard link or another mount. (Two
    // names of files that are not there are not one file.)
    const std::optional<platform::FileStamp> opening = platform::FileStamp::Of(path);
    const QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto sameFile = [&name, &opening](const QString& open) {
        if (open.isEmpty())
            return false;
        if (QDir::cleanPath(QFileInfo(open).absoluteFilePath()) == name)
            return true;
        const std::optional<platform::FileStamp> stamp = opening ? platform::FileStamp::Of(open) : std::nullopt;
        return stamp && stamp->device == opening->device && stamp->inode == opening->inode;
    };
    for (QMdiSubWindow* w : m_mainFrame->GetMdiClient()->subWindowList()) {
        auto* frame = qobject_cast<CSplitFrame*>(w);
        auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
        const CDI_RptDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
        if (doc == nullptr)
            continue;
        // A report restored from its recovery copy is that file with the
        // work the ended session had not saved, until it is saved.
        const QString& file = doc->GetPathName().isEmpty() ? doc->GetProposedPath() : doc->GetPathName();
        if (sameFile(file))
            return frame;
    }
    return nullptr;
}

bool CDI_RptApp::OpensAside(const QString& path, bool together) const
{
    if (path.isEmpty())
        return false;
    if (m_startRead != nullptr && m_startRead->Path() == path)
        return false;
    return together || QFileInfo(path).size() >= m_options.readAsideBytes;
}

bool CDI_RptApp::OpenReport(const QString& path)
{
    if (m_mainFrame == nullptr || m_docEnv == nullptr)
        return false;
    // A report already open is shown again, as is one restored from its
    // recovery copy: a second window of the file would hold an older state
    // under the same title.
    if (CSplitFrame* open = FrameShowing(path)) {
        m_mainFrame->BringChildForward(open);
        return true;
    }
    // One the user's other instance has open: both saving, the later save
    // would undo the earlier one.
    if (!path.isEmpty() && m_openMarks != nullptr && m_openMarks->IsHeld(path) &&
        ShowMessageBox({LoadStringRes(res::IDS_OPEN_ELSEWHERE).arg(QDir::toNativeSeparators(platform::ShownFileName(path))), QString(),
                        MB_YESNO | MB_ICONEXCLAMATION, res::IDS_OPEN_ELSEWHERE}) != IDYES_ANSWER)
        return false;
    auto doc = std::make_unique<CDI_RptDoc>(m_docEnv.get());
    if (path.isEmpty()) {
        if (!doc->OnNewDocument())
            return false;
        if (doc->GetTitle().isEmpty())
            doc->SetTitle(QStringLiteral("Report%1").arg(++m_untitledCount));
    } else if (OpensAside(path, m_opensTogether)) {
        ReportOpenWait wait;
        wait.show = [this](std::unique_ptr<CDI_RptDoc> read) { return ShowDocumentInSteps(std::move(read)); };
        wait.parent = m_mainFrame;
        wait.caption = LoadStringRes(res::IDR_MAINFRAME);
        wait.label = LoadStringRes(res::IDS_OPENING_REPORT);
        wait.cancel = LoadStringRes(res::IDS_CANCEL_OPEN);
        return OpenReportWaiting(std::move(doc), path, wait);
    } else if (m_startRead != nullptr && m_startRead->Path() == path) {
        // Read since the start: the same document as the open at once.
        doc = std::exchange(m_startRead, nullptr)->Take();
        if (doc == nullptr)
            return false;
        doc->SetPathName(path); // and into the recent-file list
    } else {
        if (!doc->OnOpenDocument(path))
            return false;
        doc->SetPathName(path); // and into the recent-file list
    }
    ShowDocument(std::move(doc));
    return true;
}

void CDI_RptApp::StartCommandLineRead()
{
    const QString file = m_options.arguments.isEmpty() ? QString() : m_options.arguments.first();
    if (file.isEmpty() || IsFillArgument(file))
        return;
    const QFileInfo info(file);
    if (!info.isFile() || info.size() >= m_options.readAsideBytes)
        return;
    m_startRead = std::make_unique<StartReportRead>(std::make_unique<CDI_RptDoc>(m_docEnv.get()), file);
}

void CDI_RptApp::OpenReports(const QStringList& paths)
{
    const bool wasTogether = std::exchange(m_opensTogether, paths.size() > 1);
    for (const QString& path : paths) {
        if (m_mainFrame == nullptr)
            break;
        m_template->OpenDocumentFile(path);
    }
    m_opensTogether = wasTogether;
}

void CDI_RptApp::OpenCommandLine(const QStringList& arguments, bool together)
{
    const bool wasTogether = std::exchange(m_opensTogether, together);
    for (QString file : arguments) {
        if (m_mainFrame == nullptr)
            break;
        const QString filled = PrepareCommandLineFill(file);
        // Only the new report of this argument opens the filled copy (the
        // report reads it through a working copy of its own), which then goes.
        m_startFile = filled;
        m_template->OpenDocumentFile(file);
        m_startFile.clear();
        if (!filled.isEmpty())
            QFile::remove(filled);
    }
    m_opensTogether = wasTogether;
}

CSplitFrame* CDI_RptApp::ShowDocument(std::unique_ptr<CDI_RptDoc> doc)
{
    ReportWindowSteps made = ShowDocumentInSteps(std::move(doc));
    for (const std::function<void()>& step : made.rest)
        step();
    return made.frame;
}

ReportWindowSteps CDI_RptApp::ShowDocumentInSteps(std::unique_ptr<CDI_RptDoc> doc)
{
    const QString title = doc->GetTitle();
    auto* view = new CDI_RptView(std::move(doc));
    auto* frame = new CSplitFrame(view);
    frame->setWindowTitle(title);
    m_mainFrame->AttachChildFrame(frame);
    const QPointer<CSplitFrame> shownFrame(frame);
    const QPointer<CDI_RptView> shownView(view);
    ReportWindowSteps steps{frame, {}};
    // The frame shown in front with its bars and the program's menus,
    // painted without the page; then the commands' states for the report
    // (the tool bars painted anew); the page last, painted in a turn of its
    // own once the view knows it.
    steps.rest.emplace_back([this, shownFrame, shownView] {
        if (shownFrame == nullptr || shownView == nullptr || m_mainFrame == nullptr)
            return;
        shownView->setUpdatesEnabled(false);
        m_mainFrame->ShowChildFrame(shownFrame, true);
    });
    steps.rest.emplace_back([this] {
        if (m_mainFrame != nullptr)
            m_mainFrame->UpdateCommandUI();
    });
    steps.rest.emplace_back([shownView] {
        if (shownView == nullptr)
            return;
        shownView->OnInitialUpdate();
        shownView->setUpdatesEnabled(true);
        shownView->setFocus();
    });
    return steps;
}

std::vector<CDI_RptDoc*> CDI_RptApp::OpenDocuments() const
{
    std::vector<CDI_RptDoc*> docs;
    if (m_mainFrame == nullptr)
        return docs;
    for (QMdiSubWindow* w : m_mainFrame->GetMdiClient()->subWindowList()) {
        auto* frame = qobject_cast<CSplitFrame*>(w);
        auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr;
        if (view != nullptr && view->GetDocument() != nullptr)
            docs.push_back(view->GetDocument());
    }
    return docs;
}

void CDI_RptApp::EndWorkAside(bool stop)
{
    // Taken first: the end clears it.
    if (const std::function<void(bool)> end = std::exchange(m_endWorkAside, nullptr))
        end(stop);
}

int CDI_RptApp::WriteRecoveryCopies()
{
    // A report being built is copied as far as it is.
    EndWorkAside(true);
    int written = 0;
    for (CDI_RptDoc* doc : OpenDocuments()) {
        // The program is ending: a print or an export stops where it is.
        doc->StopWork();
        doc->EndViewEditing();
        if (!doc->IsModified() || m_recovery == nullptr)
            continue;
        const RecoveryCopies::Written copy = m_recovery->Write(*doc);
        if (copy)
            doc->DropRecoveryCopy(); // the new copy holds all the older one held
        if (copy && !copy.elsewhere) {
            ++written;
            continue;
        }
        QString refusals = copy.refusals;
        refusals.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
        if (copy) {
            ++written;
            std::fprintf(stderr, "pagewright: the recovery copy of %s is kept in %s, as the usual places took none:\n  %s\n",
                         qUtf8Printable(doc->GetTitle()), qUtf8Printable(copy.report), qUtf8Printable(refusals));
        } else {
            std::fprintf(stderr, "pagewright: the unsaved changes of %s are lost: no place took a recovery copy:\n  %s\n",
                         qUtf8Printable(doc->GetTitle()), qUtf8Printable(refusals));
        }
    }
    return written;
}

bool CDI_RptApp::CommitSessionData(bool interactionAllowed)
{
    if (!interactionAllowed) {
        WriteRecoveryCopies();
        return true;
    }
    // A report being built is offered whole.
    EndWorkAside(false);
    for (CDI_RptDoc* doc : OpenDocuments()) {
        if (!doc->SaveModified())
            return false;
    }
    return true;
}

namespace {

// A copy is named by its report: the report's file, or the title of one
// never saved.
QString RecoveryName(const RecoveryCopies::Copy& copy)
{
    return copy.original.isEmpty() ? copy.title : QDir::toNativeSeparators(copy.original);
}

QString RecoveryFolder(const RecoveryCopies::Copy& copy)
{
    return QFileInfo(copy.report).absolutePath();
}

QString RecoveryTime(const RecoveryCopies::Copy& copy)
{
    return copy.written.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

int CDI_RptApp::OfferRecoveryCopies()
{
    if (m_recovery == nullptr)
        return 0;
    // A copy beside a report is looked for beside the recent ones as well.
    QStringList folders;
    for (const QString& recent : m_recentFiles.Files()) {
        const QString folder = QFileInfo(recent).absolutePath();
        if (!folders.contains(folder))
            folders.push_back(folder);
    }
    // What copies' writes killed before their end left goes first.
    m_recovery->RemoveLeftovers(folders);
    std::vector<RecoveryCopies::Copy> copies = m_recovery->List(folders);
    // A copy another running instance holds (restored there, or being
    // offered there) is that instance's: discarded here, its work would be
    // gone when that one ends without saving; restored twice, it would be
    // two windows of one work. The copies offered here are held while they
    // are, so that an instance starting meanwhile leaves them too.
    std::vector<std::shared_ptr<void>> offered;
    if (m_openMarks != nullptr) {
        std::erase_if(copies, [this](const RecoveryCopies::Copy& copy) { return m_openMarks->IsHeld(copy.report); });
        for (const RecoveryCopies::Copy& copy : copies)
            offered.push_back(m_openMarks->Claim(copy.report));
    }
    if (copies.size() > 1)
        return OfferRecoveryList(copies);
    if (copies.empty())
        return 0;
    const RecoveryCopies::Copy& copy = copies.front();
    const QString where = copy.elsewhere ? LoadStringRes(res::IDS_RECOVERY_ELSEWHERE)
                                               .arg(QDir::toNativeSeparators(RecoveryFolder(copy)))
                                         : QString();
    const int answer = ShowMessageBox({LoadStringRes(res::IDS_RECOVER_REPORT).arg(RecoveryName(copy), RecoveryTime(copy), where),
                                       QString(), MB_YESNO | MB_ICONQUESTION, res::IDS_RECOVER_REPORT});
    if (answer == IDNO_ANSWER) {
        RecoveryCopies::Discard(copy);
    } else if (answer == IDYES_ANSWER) {
        if (RestoreRecoveryCopy(copy))
            return 1;
        AskDiscardDamaged({&copy});
    }
    return 0;
}

int CDI_RptApp::OfferRecoveryList(const std::vector<RecoveryCopies::Copy>& copies)
{
    std::vector<CRecoveryDlg::Row> rows;
    for (const RecoveryCopies::Copy& copy : copies)
        rows.push_back({RecoveryName(copy), copy.written, RecoveryFolder(copy)});
    CRecoveryDlg dlg(rows, m_mainFrame);
    int restored = 0;
    dlg.SetHandler([&](CRecoveryDlg::Action action, const std::vector<int>& chosen) {
        std::vector<int> done;
        if (action == CRecoveryDlg::Action::Discard) {
            if (ShowMessageBox({LoadStringRes(res::IDS_RECOVERY_DISCARD).arg(chosen.size()), QString(),
                                MB_YESNO | MB_ICONQUESTION, res::IDS_RECOVERY_DISCARD}) != IDYES_ANSWER)
                return done;
            for (const int i : chosen)
                RecoveryCopies::Discard(copies[std::size_t(i)]);
            return chosen;
        }
        std::vector<int> damaged;
        std::vector<const RecoveryCopies::Copy*> damagedCopies;
        for (const int i : chosen) {
            const RecoveryCopies::Copy& copy = copies[std::size_t(i)];
            if (RestoreRecoveryCopy(copy)) {
                done.push_back(i);
                ++restored;
            } else {
                damaged.push_back(i);
                damagedCopies.push_back(&copy);
            }
        }
        const bool discarded = !damaged.empty() && AskDiscardDamaged(damagedCopies);
        for (const int i : damaged) {
            if (discarded)
                done.push_back(i);
            else
                dlg.MarkDamaged(i);
        }
        return done;
    });
    dlg.DoModal();
    return restored;
}

bool CDI_RptApp::AskDiscardDamaged(const std::vector<const RecoveryCopies::Copy*>& damaged)
{
    QStringList names;
    for (const RecoveryCopies::Copy* copy : damaged)
        names.push_back(RecoveryName(*copy));
    if (ShowMessageBox({LoadStringRes(res::IDS_RECOVERY_DAMAGED).arg(platform::FileListText(names)), QString(),
                        MB_YESNO | MB_ICONEXCLAMATION, res::IDS_RECOVERY_DAMAGED}) != IDYES_ANSWER)
        return false;
    for (const RecoveryCopies::Copy* copy : damaged)
        RecoveryCopies::Discard(*copy);
    return true;
}

bool CDI_RptApp::RestoreRecoveryCopy(const RecoveryCopies::Copy& copy)
{
    if (m_mainFrame == nullptr || m_docEnv == nullptr)
        return false;
    auto doc = std::make_unique<CDI_RptDoc>(m_docEnv.get());
    if (!doc->OpenRecoveryCopy(copy.report))
        return false;
    // Unsaved work without a file: the first save asks where, proposing the
    // original. A second copy of a report shown already (two instances
    // ended with it open) is told apart by its time.
    QString title = copy.title.isEmpty() ? QStringLiteral("Report%1").arg(++m_untitledCount) : copy.title;
    if (FrameShowing(copy.original) != nullptr)
        title += QStringLiteral(" (%1)").arg(RecoveryTime(copy));
    doc->SetTitle(title);
    doc->SetProposedPath(copy.original);
    doc->SetModifiedFlag(true);
    // The copy stays until the work is kept elsewhere or let go, held
    // against other instances as long, and so is its report's file: another
    // instance opening it is told, as for a report open here.
    std::vector<std::shared_ptr<void>> held;
    if (m_openMarks != nullptr) {
        held.push_back(m_openMarks->Claim(copy.report));
        if (!copy.original.isEmpty())
            held.push_back(m_openMarks->Claim(copy.original));
    }
    doc->SetRecoveryCopy([copy, held = std::move(held)] { RecoveryCopies::Discard(copy); });
    ShowDocument(std::move(doc));
    return true;
}

void CDI_RptApp::AddToRecentFileList(const QString& path)
{
    m_recentFiles.Add(path);
}

bool CDI_RptApp::OpenRecentFile(int index)
{
    const QString path = m_recentFiles.At(index);
    if (path.isEmpty())
        return false;
    if (m_template->OpenDocumentFile(path))
        return true;
    m_recentFiles.Remove(index);
    return false;
}

bool CDI_RptApp::CallCardpull()
{
    if (m_options.cardpullLibrary.isEmpty())
        return false;
    // Beside the program first, then wherever the loader finds it.
    const QString beside = m_options.executableFolder + QLatin1Char('/') + m_options.cardpullLibrary;
    void* library = nullptr;
    if (QFileInfo::exists(beside))
        library = dlopen(platform::EncodeFileName(beside).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        library = dlopen(platform::EncodeFileName(m_options.cardpullLibrary).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    using Function = int (*)();
    void* symbol = dlsym(library, "fnMydll");
    if (symbol != nullptr) {
        Function fn;
        std::memcpy(&fn, &symbol, sizeof fn);
        (void)fn();
    }
    dlclose(library);
    return symbol != nullptr;
}

void CDI_RptApp::OnFileNew() { m_template->OpenDocumentFile(QString()); }

void CDI_RptApp::OnFileOpen()
{
    // The save folder, with the default report name selected only when such
    // a report is there: a name that names no file is no choice to offer.
    const QString folder = platform::ProposedFolder(m_savePath);
    QString name = QDir(folder).filePath(QStringLiteral("RirovEre.rpt"));
    if (!QFileInfo::exists(name))
        name = folder;
    const QString filter = skin::FileDialogFilter(m_template->GetDocString(CDI_RptTemplate::filterName) + QStringLiteral(";;*"));
    const QString path = skin::GetOpenFileName(m_mainFrame, LoadStringRes(res::AFX_IDS_OPENFILE), name, filter);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.fileName().isEmpty()) {
        m_savePath = platform::FolderOf(path);
        m_settings->writeString(QStringLiteral("SavePath"), QStringLiteral("SavePath"), m_savePath);
    }
    m_template->OpenDocumentFile(path);
}

void CDI_RptApp::OnUnits()
{
    CUnitDlg dlg(m_mainFrame);
    dlg.m_lengthUnit = metertype;
    dlg.m_tempUnit = tempetype;
    if (dlg.DoModal() != res::IDOK)
        return;
    metertype = dlg.m_lengthUnit;
    m_docEnv->SetLengthUnit(metertype);
    m_docEnv->SetTempUnit(dlg.m_tempUnit); // sets tempetype
    // The units are stored whether or not "save as default" was ticked.
    m_settings->writeInt(QStringLiteral("metertype"), QStringLiteral("metertype"), metertype);
    m_settings->writeInt(QStringLiteral("tempetype"), QStringLiteral("tempetype"), tempetype);
    UpdateUnitTexts();
    if (m_mainFrame) {
        if (CSplitFrame* child = m_mainFrame->MDIGetActive(); child != nullptr && child->GetActiveView() != nullptr)
            child->GetActiveView()->OnUnitsChanged();
    }
}

void CDI_RptApp::OnAppAbout()
{
    CAboutDlg dlg(m_mainFrame);
    dlg.DoModal();
}

void CDI_RptApp::OnFilePrintSetup()
{
    QString why;
    CPrintService* service = PrintService(&why);
    if (service == nullptr) {
        AfxMessageBox(why, MB_ICONEXCLAMATION);
        return;
    }
    if (!service->PageSetup(m_mainFrame) || !m_mainFrame)
        return;
    AskPrinter();
    if (CSplitFrame* child = m_mainFrame->MDIGetActive(); child != nullptr && child->GetActiveView() != nullptr)
        child->GetActiveView()->OnPrinterChanged();
}
