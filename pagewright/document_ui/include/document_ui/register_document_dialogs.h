// Registers this module's dialogs as the report document's (DocumentDialogs):
// the summary sheet, the photo's picture and image-number choosers, the
// word-processor export's notice, and exec() as the way a modal dialog of
// the default environment runs. The program and the test programs that
// show windows call it once, after the QApplication is made.
#pragma once

void RegisterDocumentDialogs();
