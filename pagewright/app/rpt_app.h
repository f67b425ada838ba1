// CDI_RptApp: the report designer's application object. It holds the
// program-wide settings every other part reads (units and their texts, the
// palette table, the program folder, remembered folders, page size, skin),
// starts the program in a fixed order, runs the commands that belong to no
// document, and undoes its start-up work at exit.
//
// One object exists while the program runs; theApp() returns it.
#pragma once

#include "app_signals.h"
#include "report_open_wait.h"
#include "skin/recent_file_list.h"
#include "skin/cmd_target.h"

#include "irimage/ir_analysis.h"
#include "skin/skin_colors.h"

#include "irimage/ir_analysis.h"

#include <QByteArray>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class LibraryPreload;
class Settings;
class IniDocument;
class IniFile;
}
class CMainFrame;
class CDI_RptTemplate;
class CAppEnvironment;
class CDI_RptView;
class CSplitFrame;
class DocumentEnvironment;
class DrawView;
class CDI_RptDoc;
class RecoveryCopies;
struct RecoveryCopyEntry;
class ReportOpenMarks;
class StartReportRead;

// Where start-up finds and keeps things; every empty field takes the
// program's normal place, so tests can run it in folders of their own.
struct StartupOptions {
    QString programFolder;     // the per-user program folder
    QString defaultDataFolder; // installed defaults seeded into it
    QString configFolder;      // folder of kestrelworksA/Pagewright.conf
    QString stateFolder;       // the per-user state folder (recovery copies, marks of open reports)
    // Where a recovery copy goes when neither the state folder nor the
    // report's own folder takes it (unset: RecoveryCopies::SpareFolders()).
    std::optional<QStringList> spareRecoveryFolders;
    QString executableFolder;  // override strings and Cardpull are looked for here
    QStringList arguments;     // command line, without the program name
    // Printable width and height of the default printer in millimetres;
    // nullopt when there is no printer; asked at start. Unset: the print
    // system is asked when printing or setting up the printer, and until
    // then the page is the paper of the user's locale (start-up does not
    // load the printing support for a page size).
    std::function<std::optional<QSizeF>()> printablePageMm;
    // By its SONAME: the unversioned name is a development file.
    QString cardpullLibrary = QStringLiteral("libcardpull.so.1");
    bool showMainFrame = true;
    // The program's own start: once the window has been painted, the
    // libraries the first print needs are opened beside it
    // (PrintingLibraries).
    bool preloadPrinting = false;
    // A report file at least this large is read on a thread of its own
    // while the window answers (smaller ones open at once).
    qint64 readAsideBytes = qint64(8) << 20;
};

class CDI_RptApp : public CCmdTarget {
public:
    // The edition that the settings belong to; other settings are wiped.
    static constexpr char kEdition[] = "Oct  8 2013";
    static constexpr int kMaxPaletteNames = 20;
    static constexpr int kStyleCount = 7;

    explicit CDI_RptApp(StartupOptions options = {});
    ~CDI_RptApp() override;
    CDI_RptApp(const CDI_RptApp&) = delete;
    CDI_RptApp& operator=(const CDI_RptApp&) = delete;

    // Start-up in order; false ends the program.
    bool InitInstance();
    // Undoes start-up; safe to call once after any InitInstance.
    int ExitInstance();

    bool OnCmdMsg(int id, CmdMode mode, CCmdUI* ui) override;

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnUnits();
    void OnBatch();
    // Batch generation over m_batchFiles into folder.
    void BatchReports(const QString& templatePath, const QString& folder);
    void BatchPictures(const QString& folder, bool colourBar, int palette);
    void OnAppAbout();
    void OnFilePrintSetup();

    // Palettes, object types (field.ini); false when no palette is set up.
    bool LoadFieldIni(const platform::IniDocument& doc);

    // The folder of the running program (the per-user program folder).
    QString GetAppDirectory() const { return m_programDir; }
    // The installed defaults the program folder is seeded from.
    QString GetDefaultDataDirectory() const { return m_defaultDataDir; }
    QString FieldIniPath() const;

    platform::Settings& GetSettings() const { return *m_settings; }
    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    CDI_RptTemplate* GetDocTemplate() const { return m_template.get(); }
    const StartupOptions& GetOptions() const { return m_options; }

    // Settings every part reads.
    int tempetype = 0;          // 0 Celsius, 1 Fahrenheit, 2 Kelvin
    int metertype = 0;          // 0 metre, 1 feet
    QString m_strTempUnit;      // "℃", "℉", " K"
    QString m_strLengthUnit;    // "m", "ft"
    QString m_templatePath;
    QString m_savePath;
    QString m_picPath;
    float m_pageWidth = 0;      // inches
    float m_pageHeight = 0;
    int m_pageKind = 0;
    int m_defaultFontId = 17;   // the user-interface font
    bool m_newShell = true;
    CAppSignals m_signals;
    // The skin: style number, presets, shades and images.
    skin::SkinState m_skin;
    bool m_languageLoaded = false; // the string override file was read
    QString m_startFile;        // a report the next new document opens
    // The data file of a command-line filling: infrared file paths (names)
    // and values, one per line, and the analyses carried between images.
    QStringList m_fieldNames;
    QStringList m_fieldValues;
    int m_fieldCount = 0;
    IRAnalysisArray m_analysisArray;
    QStringList m_objectTypes;
    CRecentFileList m_recentFiles; // the File menu's last reports, newest first
    QStringList m_paletteNames; // kMaxPaletteNames slots
    // The batch command: its kind (0 reports, 1 pictures), input files in
    // the order added, output folder; and the measurements of a batch
    // template, copied for each file.
    int m_batchType = 0;
    QStringList m_batchFiles;
    QString m_batchFolder;
    IRAnalysisArray m_irAnalyses;
    // Ends the report build running beside the window, if any (stop: before
    // its next page, else at its end), the report handed to its window:
    // what reads every report (a recovery copy, the session's end) calls it
    // first.
    std::function<void(bool stop)> m_endWorkAside;
    void EndWorkAside(bool stop);

    int GetPaletteCount() const { return m_paletteCount; }
    // Palette i (0-based): 256 x (blue, green, red, 0); null past the count.
    const std::uint8_t* GetPalette(int index) const;
    const QByteArray& GetPaletteTable() const { return m_palettes; }

    // Unit texts from the current units.
    void UpdateUnitTexts();
    // Page size from PrintablePageMm, or 8330 x 11790 / 1008 inches.
    void TakeDefaultPageSize();
    // The printable page in millimetres: the default printer's printable
    // area once the printer has been asked (nullopt without a printer),
    // before that the paper of the user's locale.
    std::optional<QSizeF> PrintablePageMm() const;
    // Asks the default printer (or StartupOptions::printablePageMm) for its
    // printable area, which PrintablePageMm gives from then on.
    void AskPrinter();
    // Opens a report (empty path: a new report) in a child frame of its own;
    // false when it did not open.
    bool OpenReport(const QString& path);
    // Opens several report files at once (a drop), each in a window of its
    // own, in order, each read on a thread of its own (OpensAside).
    void OpenReports(const QStringList& paths);
    // The reports open in the main frame's windows.
    std::vector<CDI_RptDoc*> OpenDocuments() const;
    // The program must end without asking (SIGTERM, SIGHUP, SIGINT): every
    // report with unsaved work is written to a recovery copy in the state
    // folder, never over its file; where that takes none, to a second place
    // (said on standard error, and at the next start), and only when no
    // place takes it is the loss written to standard error. Returns how many
    // were written.
    int WriteRecoveryCopies();
    // The desktop session is about to end and lets the program keep the
    // user's work. With interaction allowed every report with unsaved work
    // is offered for saving, as the exit command offers it; false when the
    // user cancelled (the session is then asked not to end). Without it
    // the recovery copies are written.
    bool CommitSessionData(bool interactionAllowed);
    // Offers the recovery copies left by an earlier run (those beside the
    // recent reports too): one in a question, several in one list. Restored,
    // a copy opens as an unsaved report named after its original;
    // discarded, it goes; one not answered for stays for the next start. A
    // copy that does not open is named by its report and offered for
    // discarding. Returns how many were restored.
    int OfferRecoveryCopies();
    RecoveryCopies& GetRecoveryCopies() const { return *m_recovery; }
    ReportOpenMarks& GetOpenMarks() const { return *m_openMarks; }
    // Puts path at the top of the recent-file list and stores the list.
    void AddToRecentFileList(const QString& path);
    // Opens entry index (0 newest) of the recent-file list; an entry that
    // does not open (the report said why) leaves the list.
    bool OpenRecentFile(int index);
    CAppEnvironment& GetDocumentEnvironment() const { return *m_docEnv; }
    // Loads Cardpull and calls fnMydll once; false when it was not there.
    bool CallCardpull();
    // Opens the report at path, loads the data file's infrared files into
    // its first infrared image object, saves it; false when the report did
    // not open, holds no infrared image or could not be saved.
    bool FillReportFromCommandLine(const QString& path);

    // Template conversion, with the wait cursor: mode 0 writes the layout
    // file beside the template (the template is read without a window and
    // closed unsaved); mode 1 opens a new report from the template and fills
    // it with the answers of the wizard file; mode 2 builds a new report
    // from the wizard's answers on the template (the empty NewTemp.rpt).
    // Both leave the report open, titled reportName, without a path (the
    // first save asks where) and modified until saved. Other modes only open
    // the template.
    void ConvertReportTemplate(const QString& templatePath, const QString& reportName, int mode);

private:
    // anew: from an empty layout, else over the keys the file holds.
    void WriteTemplateLayout(const QString& templatePath, bool anew = false);
    // The window of the report at path: open under that name or another
    // name of the same file, or restored from a recovery copy of that file
    // and not saved since; null when none.
    CSplitFrame* FrameShowing(const QString& path) const;
    // A report file to be read on a thread of its own: one large enough,
    // and any one of several opened at once (together) but the one read
    // since the start, whose read the open takes.
    bool OpensAside(const QString& path, bool together = false) const;
    // Opens the command line's arguments in order, each in a window of its
    // own: a report, a "template|data" filling, or (empty) a new report;
    // together: they are some of several named at once.
    void OpenCommandLine(const QStringList& arguments, bool together);
    // Gives an opened document a child frame of its own, in front.
    CSplitFrame* ShowDocument(std::unique_ptr<CDI_RptDoc> doc);
    // The same, made in steps (the frame made and attached, then shown with
    // the program's bars, then the page): the open of a large report runs
    // each in a turn of the event loop of its own.
    ReportWindowSteps ShowDocumentInSteps(std::unique_ptr<CDI_RptDoc> doc);
    // Restores a recovery copy as an unsaved report, which keeps the copy
    // until its work is saved, written into a newer copy or let go; false,
    // saying nothing, when it did not open.
    bool RestoreRecoveryCopy(const RecoveryCopyEntry& copy);
    // The list of several copies.
    int OfferRecoveryList(const std::vector<RecoveryCopyEntry>& copies);
    // Names the reports whose copies did not open and asks to discard them;
    // true when they were.
    bool AskDiscardDamaged(const std::vector<const RecoveryCopyEntry*>& damaged);
    // A new report read from a private copy of templatePath, in a window of
    // its own; null when it did not open.
    CSplitFrame* OpenNewFromTemplate(const QString& templatePath);
    // Makes the report of view's window beside the window (the wizard's
    // fill of a template, its new report): make works on a document of its
    // own that holds what the report held, in the environment and view it
    // is given, and tells progress the images it has loaded (of images in
    // all; false: stop before the next). The window answers meanwhile, its
    // input held but for the notice of a long making; the report takes what
    // was made once it ends, however it ends, as unsaved work.
    using ReportMaking = std::function<void(DrawView& view, DocumentEnvironment& env, IRAnalysisArray& scratch,
                                            const std::function<bool(int done)>& progress)>;
    void MakeReportAside(CDI_RptView& view, int images, const ReportMaking& make);

    void SetupCommands();
    // A command line "template|data": reads the data file, fills a copy of
    // the template and returns the copy's path (empty when nothing was
    // filled); file is cleared whenever the argument had that form.
    QString PrepareCommandLineFill(QString& file);
    // Starts reading the report the command line names (a regular file that
    // opens at once, no "template|data" argument) while the main window is
    // built; OpenReport takes it.
    void StartCommandLineRead();
    bool CheckEdition();

    StartupOptions m_options;
    QString m_programDir;
    QString m_defaultDataDir; // the installed defaults
    std::unique_ptr<platform::Settings> m_settings;
    std::unique_ptr<CDI_RptTemplate> m_template;
    std::unique_ptr<CAppEnvironment> m_docEnv;
    std::unique_ptr<RecoveryCopies> m_recovery;
    std::unique_ptr<ReportOpenMarks> m_openMarks;
    // The command line's report being read (after the document's
    // environment: gone, its thread ended, before it).
    std::unique_ptr<StartReportRead> m_startRead;
    std::unique_ptr<platform::LibraryPreload> m_printingPreload;
    // The reports being opened are some of several opened at once.
    bool m_opensTogether = false;
    CMainFrame* m_mainFrame = nullptr; // owned
    int m_paletteCount = 0;
    // The printer's answer once it has been asked.
    std::optional<std::optional<QSizeF>> m_printerPageMm;
    int m_untitledCount = 0;
    QByteArray m_palettes;
    bool m_started = false;
};

// The running application object; it must exist.
CDI_RptApp& theApp();
CDI_RptApp* theAppOrNull();
