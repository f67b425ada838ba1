// Files Qt's file dialog cannot list: a name in bytes that are not UTF-8
// (GBK, as archives made on Windows unpack) is left out of the dialog's
// folder view, so the user would look for the file in vain. While the
// dialog shows a folder holding such files, a line below its list names
// them (as their GBK characters) and says how to rename them
// (platform/file_names.h). The folder is read off the window's thread: the
// line comes when the read is done.
#pragma once

#include <QString>

#include <functional>

class QFileDialog;

namespace skin {

// Adds the line to one dialog (once; it follows every folder the dialog
// enters). Its object name is "foreignNamesNote".
void NoteForeignFileNames(QFileDialog& dialog);

// Whether the line says the folder the dialog last entered (its read done).
bool ForeignFileNamesNoted(const QFileDialog& dialog);

// Tests: called on the reading thread before each folder is read (to hold
// or slow the read); empty for none.
void SetForeignNamesReadHook(std::function<void(const QString& folder)> hook);

} // namespace skin
