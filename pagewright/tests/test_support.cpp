/*
 * Lets tests start the report application in a sandbox of folders without real dialogs, and builds
 * the files those tests feed it. StartupSandbox swaps the message-box hook for one that records
 * each request and answers from the sandbox's own fields. It also stubs the wizard runner so a new
 * report is accepted at once. Its destructor clears both hooks, so it must outlive any application
 * it starts. Options fills every folder from the sandbox, and Start runs InitInstance. The free
 * functions write text lists, one-row bitmaps and simulated file drops.
 */
#include "test_support.h"
#include "test_application.h"

#include "main_frame.h"
#include "recovery_copies.h"
#include "resource_ids.h"
#include "skin/dialog_base.h"
#include "wizard_dialogs.h"

#include "content/text_format_ops.h"
#include "document/document_environment.h"
#include "document/draw_obj.h"
#include "document/rpt_doc.h"
#include "document_ui/register_document_dialogs.h"

#include "platform/codepage.h"
#include "platform/dib.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

// Fontconfig keeps its caches for the life of the process and leaves them
// to the operating system at exit; the leak checker is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

void EnsureQApplication()
{
    // Static, so the name outlives this call.
    static char name[] = "pagewright_tests";
    suite::test::EnsureApplication<QApplication>(name);
    RegisterDocumentDialogs();
}

namespace {
// Namespace-scope constant, so DeleteApplicationAfterTests runs once during static initialization;
// the pointer is kept only to force that call.
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
} // namespace

StartupSandbox::StartupSandbox()
{
    EnsureQApplication();
    SetMessageBoxHook([this](const MessageBoxRequest& request) {
        messages.push_back(request);
        // Only the ask-to-save prompt gets the configurable saveAnswer; every other message is
        // acknowledged with OK, and all are recorded for Shown.
        return request.stringId == doc_string::kAskToSave ? saveAnswer : IDOK_ANSWER;
    });
    // The template chooser of a new report answers "empty report" at once.
    SetWizardDialogRunner([](CDialog&) { return CDialog::kIdOk; });
}

StartupSandbox::~StartupSandbox()
{
    // Both lambdas capture this, so clearing them stops later code from touching a destroyed
    // sandbox.
    SetMessageBoxHook({});
    SetWizardDialogRunner({});
}

int StartupSandbox::Shown(int stringId) const
{
    // Counts recorded requests with that string id, giving 0 if it was never shown.
    return int(std::count_if(messages.begin(), messages.end(),
                             [stringId](const MessageBoxRequest& m) { return m.stringId == stringId; }));
}

bool StartupSandbox::KeepRecoveryCopy(CDI_RptDoc& doc)
{
    RecoveryCopies copies(StateFolder(), QStringList{SpareFolder()});
    // If writing the copy fails, the constructor's hook stays in place.
    if (!copies.Write(doc))
        return false;
    // Replaces the constructor's hook: the recovery prompt is answered yes, ask-to-save no and
    // anything else OK, so saveAnswer is no longer consulted.
    SetMessageBoxHook([this](const MessageBoxRequest& request) {
        messages.push_back(request);
        return request.stringId == res::IDS_RECOVER_REPORT  ? IDYES_ANSWER
               : request.stringId == doc_string::kAskToSave ? IDNO_ANSWER
                                                            : IDOK_ANSWER;
    });
    return true;
}

StartupOptions StartupSandbox::Options() const
{
    StartupOptions o;
    o.programFolder = ProgramFolder();
    o.configFolder = ConfigFolder();
    o.stateFolder = StateFolder();
    o.spareRecoveryFolders = QStringList{SpareFolder()};
    o.defaultDataFolder = DefaultsFolder();
    o.executableFolder = m_root.filePath(QStringLiteral("bin"));
    // The printable page size is always reported unknown, no cardpull library is named, and the
    // main frame stays hidden.
    o.printablePageMm = [] { return std::nullopt; };
    o.cardpullLibrary.clear();
    o.showMainFrame = false;
    return o;
}

std::unique_ptr<CDI_RptApp> StartupSandbox::Start(StartupOptions options)
{
    auto app = std::make_unique<CDI_RptApp>(std::move(options));
    // A failed InitInstance destroys the application and yields null.
    if (!app->InitInstance())
        return nullptr;
    return app;
}

void StartupSandbox::WriteProgramFile(const QString& name, const QByteArray& bytes) const
{
    // Failures are silent: if the folder or file cannot be made, or the write falls short, nothing
    // reports it.
    QDir().mkpath(ProgramFolder());
    QFile f(ProgramFolder() + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

bool DropFiles(CMainFrame& frame, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    QMimeData files;
    files.setUrls(urls);
    // Both events use the centre of the MDI client's geometry.
    const QPoint at = frame.GetMdiClient()->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &drop);
    // Succeeds only when the frame accepted both the enter and the drop.
    return enter.isAccepted() && drop.isAccepted();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Parent folders are created first and an existing file is truncated; a short write returns
    // false.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray FieldIni(std::initializer_list<const char*> lines)
{
    QByteArray out;
    for (const char* line : lines)
        out += platform::toGbk(QString::fromUtf8(line)) + "\r\n";
    return out;
}

QByteArray PaletteBmp24(const std::vector<QRgb>& row)
{
    // One pixel tall, as wide as row; three colours give a 3x1 image saved as a 24-bit DIB.
    QImage img(int(row.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(row.size()); ++x)
        img.setPixel(x, 0, row[std::size_t(x)]);
    return platform::SaveDIB(platform::BitmapToDIB(img, 24));
}

QByteArray PaletteBmp8(const std::vector<QRgb>& table, const std::vector<int>& row)
{
    QImage img(int(row.size()), 1, QImage::Format_Indexed8);
    // Entries of row are indices into table.
    img.setColorTable(QVector<QRgb>(table.begin(), table.end()));
    for (int x = 0; x < int(row.size()); ++x)
        img.setPixel(x, 0, uint(row[std::size_t(x)]));
    return platform::SaveDIB(platform::BitmapToDIB(img, 8));
}

QString PlainTextOf(const CDrawObj* obj)
{
    if (obj == nullptr)
        return QStringLiteral("<none>");
    // An empty store gives an empty string without calling StorePlainText.
    return obj->textStore.GetLength() > 0 ? rich_text::StorePlainText(obj->textStore) : QString();
}
