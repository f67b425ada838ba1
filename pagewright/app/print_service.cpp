// The print service loaded from its module when a command first needs it:
// Qt's printing support stays out of the program's start.
#include "print_service.h"

#include "platform/library_preload.h"
#include "platform/private_module_folders.h"
#include "platform/save_file.h"
#include "skin/message_box.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace {

// Guards the four values below; PrintService, PrintingLibraries and UsePrintService each hold it
// while they read or change them.
std::mutex g_printMutex;
MakePrintService g_linkedPrint = nullptr;
// Made by the first PrintService call after UsePrintService, and dropped by UsePrintService so
// that the next call makes one from the new maker.
std::unique_ptr<CPrintService> g_linkedService;
// Kept for the program's life once made; a failed load leaves it null, so the next call looks for
// the module again.
std::unique_ptr<CPrintService> g_moduleService;

} // namespace

CPrintService* PrintService(QString* error)
{
    const std::lock_guard lock(g_printMutex);
    // A linked maker comes before the module: while one is set, the module is not looked for, and
    // a module service already made stays but is not returned.
    if (g_linkedPrint != nullptr) {
        if (g_linkedService == nullptr) {
            g_linkedService.reset(g_linkedPrint());
            // Each service gets the same check, so the print dialogs of both Print and Preview
            // consult PrintFileAllowed.
            g_linkedService->SetFileCheck(PrintFileAllowed);
        }
        return g_linkedService.get();
    }
    if (g_moduleService == nullptr) {
        const QStringList folders = platform::PrivateModuleFolders();
        QString failure;
        const auto make = reinterpret_cast<MakePrintService>(
            platform::ResolvePrivateModule(folders, kPrintModuleName, kPrintModuleEntry, &failure));
        if (make != nullptr) {
            g_moduleService.reset(make());
            g_moduleService->SetFileCheck(PrintFileAllowed);
        } else if (error != nullptr)
            *error = platform::PrivateModuleMissing(QStringLiteral("打印模块"), kPrintModuleName, folders, failure);
    }
    return g_moduleService.get();
}

QStringList PrintingLibraries()
{
    QStringList paths;
    bool linked = false;
    {
        const std::lock_guard lock(g_printMutex);
        linked = g_linkedPrint != nullptr;
    }
    if (!linked)
        paths = platform::PrivateModulePaths(platform::PrivateModuleFolders(), kPrintModuleName).mid(0, 1);
    return paths + platform::PrinterPluginPaths();
}

void UsePrintService(MakePrintService make)
{
    const std::lock_guard lock(g_printMutex);
    g_linkedPrint = make;
    g_linkedService.reset();
}

bool PrintFileAllowed(const QString& path)
{
    const QString refusal = platform::OutputFileRefusal(path);
    if (refusal.isEmpty())
        return true;
    // The refusal is shown here, so a dialog calling the check needs only its bool to stay open.
    AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
