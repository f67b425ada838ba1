// One QApplication for the whole test run (widgets, fonts, image plugins),
// with the document's dialogs registered as the program registers them;
// shared by the report designer's library test programs that show windows.
#include "../../document/tests/qt_app_environment.h"

#include "document_ui/register_document_dialogs.h"

#include <QApplication>

namespace {

const auto* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<QApplication>(&RegisterDocumentDialogs));

} // namespace
