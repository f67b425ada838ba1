#include "heatshelf_app.h"

#include "name_order_proxy.h"

#include "current_folder.h"
#include "recent_menu_texts.h"
#include "resource_ids.h"
#include "string_table.h"

#include "heatshelf/about_dlg.h"
#include "heatshelf/image_view_core.h"
#include "platform/after_first_paint.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/library_preload.h"
#include "platform/open_refusal.h"
#include "platform/program_folder.h"
#include "platform/program_ini.h"
#include "platform/qt_translations.h"
#include "platform/settings.h"
#include "skin/file_dialog_columns.h"
#include "skin/file_dialog_icons.h"
#include "skin/file_dialog_listed_show.h"
#include "skin/font_config_load.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"
#include "skin/message_box.h"
#include "skin/skin_colors.h"
#include "skin/skin_style.h"
#include "skin/window_first_paint.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace heatshelf {
namespace {

CHeatshelfApp* g_app = nullptr;
const QString kCommon = QStringLiteral("COMMON");

} // namespace

CHeatshelfApp* TheApp() { return g_app; }

CHeatshelfApp::CHeatshelfApp(StartupOptions options) : m_options(std::move(options))
{
    g_app = this;
    OnCommand(res::ID_APP_ABOUT, [this](int) { OnAppAbout(); });
    OnCommandRange(Theme::kFirstThemeCommand, Theme::kLastThemeCommand, [this](int id) { m_theme.OnTheme(id); });
    OnUpdateRange(Theme::kFirstThemeCommand, Theme::kLastThemeCommand, [this](CCmdUI& ui) { m_theme.OnUpdateTheme(ui); });
    OnCommand(res::ID_FILE_NEW, [this](int) { OnFileNew(); });
    OnCommand(res::ID_FILE_OPEN, [this](int) { OnFileOpen(); });
    OnCommand(res::ID_FILE_PRINT_SETUP, [this](int) { OnFilePrintSetup(); });
    OnCommandRange(res::ID_FILE_MRU_FILE1, res::ID_FILE_MRU_LAST, [this](int id) { OnOpenRecentFile(id); });
    OnUpdateRange(res::ID_FILE_MRU_FILE1, res::ID_FILE_MRU_LAST, [this](CCmdUI& ui) {
        ui.Enable(ui.GetID() - res::ID_FILE_MRU_FILE1 < m_recentFiles.Count());
    });
    askFileToOpen = [this](const QString& folder) {
        const QString filters = skin::FileDialogFilter(LoadStringRes(res::IDS_INFRARED_FILTER) + QStringLiteral(";;") +
                                                       LoadStringRes(res::AFX_IDS_ALLFILTER));
        // The files in the order the tree and the image view give them.
        QFileDialog dialog(m_mainFrame.get(), QString(), folder, filters);
        // The camera's types by their extensions: no file is read to type it.
        skin::NameFileTypesByName(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new NameOrderProxy(&dialog));
        dialog.proxyModel()->sort(0);
        return skin::ExecFileDialog(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

CHeatshelfApp::~CHeatshelfApp()
{
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

QString CHeatshelfApp::FieldIniPath() const { return platform::ResolveProgramFile(m_programDir, QStringLiteral("field.ini")); }

bool CHeatshelfApp::InitInstance()
{
    m_started = true;
    // What browsers killed before their end left in the temporary folder.
    ImageViewCore::SweepDeadScratchFolders();
    // Qt's own buttons and dialogs in Chinese, before anything is shown.
    platform::InstallQtTranslations();
    SetMessageBoxStrings(&LoadStringRes);
    // The string override file beside the program.
    if (m_options.executableFolder.isEmpty())
        m_options.executableFolder = QCoreApplication::applicationDirPath();
    LoadStringOverrides(m_options.executableFolder + QLatin1Char('/') + QString::fromLatin1(kStringOverrideFile));
    // The program folder, shared with the report designer.
    m_programDir = m_options.programFolder.isEmpty() ? platform::DefaultProgramFolder() : m_options.programFolder;
    const QString defaults = m_options.defaultDataFolder.isEmpty() ? platform::DefaultDataFolder(m_options.executableFolder)
                                                                   : m_options.defaultDataFolder;
    platform::SeedProgramFolder(m_programDir, defaults);
    // The shared field.ini: a per-user copy that cannot be read is named
    // and replaced by the installed default.
    const platform::ProgramIni field = platform::LoadProgramIni(m_programDir, defaults, QStringLiteral("field.ini"));
    // The ten palettes, from a cleared table, each from the program folder
    // else the installed defaults; those found nowhere are named in one
    // message.
    m_palettes.Clear();
    QStringList missingPalettes;
    for (int n = 1; n <= kPaletteCount; ++n) {
        if (!m_palettes.LoadPalette(n, m_programDir, &missingPalettes) && !defaults.isEmpty() &&
            m_palettes.LoadPalette(n, defaults))
            missingPalettes.removeLast();
    }
    // The theme.
    const platform::IniDocument& ini = field.doc;
    m_theme.SetIniPath(FieldIniPath());
    m_theme.SetStyleNum(ini.readInt(kCommon, QStringLiteral("StyleNum"), 0));
    const COLORREF custom = RGB(ini.readInt(kCommon, QStringLiteral("CustomR"), 192) & 0xFF,
                                ini.readInt(kCommon, QStringLiteral("CustomG"), 192) & 0xFF,
                                ini.readInt(kCommon, QStringLiteral("CustomB"), 192) & 0xFF);
    m_theme.ApplySkinColor(m_theme.ThemeColor(m_theme.StyleNum(), custom));
    skin::SetCurrentSkin(&m_theme.State());
    if (auto* widgets = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setStyle(new skin::SkinStyle(&m_theme.State()));
        // Qt's file dialogs with room for the Chinese sizes, types and dates,
        // as the report designer's.
        skin::FitEveryFileDialog(*widgets);
        // Every window's first paint finds its memory in place.
        skin::PrepareEveryWindowFirstPaint(*widgets);
    }
    skin::InstallMenuBorderHook();
    if (!field.problem.isEmpty())
        AfxMessageBox(field.problem, MB_OK | MB_ICONEXCLAMATION);
    if (!missingPalettes.isEmpty()) {
        MessageBoxRequest request;
        request.text = LoadStringRes(res::IDS_PALETTE_FILE_MISSING) + QLatin1Char('\n') +
                       platform::FileListText(missingPalettes);
        request.stringId = res::IDS_PALETTE_FILE_MISSING;
        ShowMessageBox(request);
    }
    // Settings under the "Heatshelf" key, with the four recent files.
    m_settings = m_options.configFolder.isEmpty()
                     ? std::make_unique<platform::Settings>(QStringLiteral("Heatshelf"))
                     : std::make_unique<platform::Settings>(QStringLiteral("Heatshelf"), m_options.configFolder);
    m_recentFiles = CRecentFileList(m_settings.get());
    m_recentFiles.ReadList();
    // The document and the main frame with its panes, whose bars measure
    // the first texts.
    m_doc.OnNewDocument();
    m_doc.SetTitle(QString());
    skin::WaitForFontConfig();
    m_mainFrame = std::make_unique<CMainFrame>(m_theme, m_options.makeView);
    m_mainFrame->SetFallback(this);
    if (!m_mainFrame->Create()) {
        m_mainFrame.reset();
        return false;
    }
    SetMessageBoxParent(m_mainFrame.get());
    m_mainFrame->InitMenuImages();
    // A file renamed in the grid keeps its place among the recent files
    // under its new name.
    if (IImageViewState* view = m_mainFrame->GetRightView()) {
        view->SetRenameListener([this](const QString& from, const QString& to) {
            if (m_recentFiles.Rename(from, to))
                updateRecentMenu();
        });
    }
    updateRecentMenu();
    // A new window takes three quarters of the screen, as the window
    // system's default size did.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(std::max(area.width() * 3 / 4, 640), std::max(area.height() * 3 / 4, 480));
        m_mainFrame->setGeometry(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                              (area.height() - size.height()) / 2),
                                       size));
    }
    if (m_options.showMainFrame)
        m_mainFrame->show();
    // Once the window shows, the file dialogs' icons are made beside the
    // user's first steps: the first Open finds the icon theme read.
    platform::RunAfterFirstPaint(m_mainFrame.get(), [this] {
        skin::PrepareFileDialogIcons();
        if (m_options.preloadPrinting && m_printingPreload == nullptr)
            m_printingPreload = std::make_unique<platform::LibraryPreload>(platform::PrinterPluginPaths());
    });
    return true;
}

int CHeatshelfApp::ExitInstance()
{
    if (!m_started)
        return 0;
    m_started = false;
    SetMessageBoxParent(nullptr);
    m_mainFrame.reset();
    m_printer.reset();
    m_printingPreload.reset();
    m_recentFiles = CRecentFileList();
    m_settings.reset();
    m_palettes.Clear();
    skin::RemoveMenuBorderHook();
    if (skin::CurrentSkin() == &m_theme.State())
        skin::SetCurrentSkin(nullptr);
    ClearStringOverrides();
    return 0;
}

std::unique_ptr<CAboutDlg> CHeatshelfApp::MakeAboutBox()
{
    auto dlg = std::make_unique<CAboutDlg>(m_theme, m_mainFrame.get());
    // Titled with the program's Chinese title, as its caption and its
    // message boxes are.
    dlg->setWindowTitle(QString::fromUtf8("关于") + LoadStringRes(res::AFX_IDS_APP_TITLE));
    auto* layout = new QVBoxLayout(dlg.get());
    layout->setContentsMargins(20, 40, 20, 20);
    auto* text = new QLabel(QString::fromUtf8("Heatshelf 红外图像浏览器\n版本 1.0\n\n浏览文件夹中的红外图像文件"), dlg.get());
    layout->addWidget(text);
    return dlg;
}

void CHeatshelfApp::OnAppAbout() { MakeAboutBox()->exec(); }

void CHeatshelfApp::OnFileNew()
{
    m_doc.OnNewDocument();
    m_doc.SetTitle(QString());
}

void CHeatshelfApp::OnFileOpen()
{
    if (!askFileToOpen)
        return;
    // The current folder, or the nearest one above it the dialog can enter
    // (it cannot list a folder whose name is not UTF-8).
    const QString folder = CurrentFolder().isEmpty() ? QDir::homePath() : platform::NameableFolder(CurrentFolder());
    const QString path = askFileToOpen(folder);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CHeatshelfApp::OnFilePrintSetup()
{
    if (m_printer == nullptr)
        m_printer = std::make_unique<QPrinter>();
    QPageSetupDialog dlg(m_printer.get(), m_mainFrame.get());
    dlg.exec();
}

void CHeatshelfApp::OnOpenRecentFile(int id)
{
    const int index = id - res::ID_FILE_MRU_FILE1;
    if (index < 0 || index >= m_recentFiles.Count())
        return;
    const QString path = m_recentFiles.At(index);
    OpenDocumentFile(path, [this, path](bool shown) {
        const int at = int(m_recentFiles.Files().indexOf(path));
        if (shown || at < 0)
            return;
        m_recentFiles.Remove(at);
        updateRecentMenu();
    });
}

void CHeatshelfApp::OpenDocumentFile(const QString& path, std::function<void(bool shown)> done)
{
    IImageViewState* view = m_mainFrame != nullptr ? m_mainFrame->GetRightView() : nullptr;
    if (view == nullptr) {
        if (done)
            done(false);
        return;
    }
    // The view checks and opens the file off this thread (a slow card, a
    // share); each refusal names its cause, in the words the report
    // designer's image dialog uses (platform/open_refusal.h), and leaves
    // the view as it was.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    view->OpenFile(absolute, [this, path, absolute, done](platform::OpenRefusal why) {
        if (why != platform::OpenRefusal::None) {
            AfxMessageBox(platform::OpenRefusalText(why, path), MB_OK | MB_ICONEXCLAMATION);
        } else {
            m_doc.OnNewDocument();
            m_doc.SetTitle(QString());
            m_recentFiles.Add(absolute);
            updateRecentMenu();
        }
        if (done)
            done(why == platform::OpenRefusal::None);
    });
}

void CHeatshelfApp::OpenCommandLinePath(const QString& path, std::function<void(bool shown)> done)
{
    IImageViewState* view = m_mainFrame != nullptr ? m_mainFrame->GetRightView() : nullptr;
    if (view == nullptr || !QFileInfo(path).isDir()) {
        OpenDocumentFile(path, std::move(done));
        return;
    }
    // As the tree chooses a folder: it becomes current and its first file
    // is shown, re-laid out; the view has the tree follow it.
    CurrentFolder() = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    view->Step(res::kStepFirst, true);
    if (done)
        done(true);
}

void CHeatshelfApp::updateRecentMenu()
{
    if (m_mainFrame == nullptr)
        return;
    m_mainFrame->SetRecentFiles(RecentMenuTexts(m_recentFiles.Files()), m_recentFiles.Files());
    m_mainFrame->UpdateCommandUI();
}

} // namespace heatshelf
