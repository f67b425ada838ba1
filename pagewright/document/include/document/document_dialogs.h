// DocumentDialogs: the dialogs that this library's document and objects
// open (the report summary, the photo's picture and image-number choosers,
// the notice while a word-processor file is made, and how a modal dialog
// runs), made by the module that holds the windows (document_ui) and
// registered once at start-up through SetDocumentDialogs.
//
// Without them the library is headless: a command that needs a dialog acts
// as if it were cancelled, an export shows no notice, and
// DocumentEnvironment::RunDialog answers cancelled.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentEnvironment;
class QDialog;

namespace platform {
class CSummaryInfo;
}

struct DocumentDialogs {
    // What a dialog that edits a value in place did to it.
    enum class Edit { Cancelled, Unchanged, Changed };

    // Runs a modal dialog of the environment: true when it was accepted.
    std::function<bool(QDialog& dialog)> runDialog;
    // The report's summary sheet under title, run through env; the summary
    // takes what was entered when it was accepted.
    std::function<Edit(DocumentEnvironment& env, platform::CSummaryInfo& summary, const QString& title)> editSummary;
    // The picture chooser (with its preview) opening in folder, run through
    // env: the path chosen; nullopt when cancelled.
    std::function<std::optional<QString>(DocumentEnvironment& env, const QString& folder)> choosePicture;
    // The image-number chooser starting at number, run through env: the
    // number chosen; nullopt when cancelled.
    std::function<std::optional<int>(DocumentEnvironment& env, int number)> chooseImageNumber;
    // Shows the notice of a word-processor export (when there is a window
    // system); it stays until the returned token goes.
    std::function<std::shared_ptr<void>()> showWordWaitNotice;
};

// Replaces the registered dialogs (an empty member: none of that kind).
void SetDocumentDialogs(DocumentDialogs dialogs);
// The registered dialogs; every member empty until some are registered.
const DocumentDialogs& GetDocumentDialogs();
