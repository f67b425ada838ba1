// Files Qt's file dialog cannot list: a name in bytes that are not UTF-8
// (GBK, as archives made on Windows unpack) is left out of the dialog's
// folder view, so the user would look for the file in vain. While the
// dialog shows a folder holding such files, a line below its list names
// them (as their GBK characters) and says how to rename them
// (platform/file_names.h).
#pragma once

class QFileDialog;

namespace skin {

// Adds the line to one dialog (once; it follows every folder the dialog
// enters). Its object name is "foreignNamesNote".
void NoteForeignFileNames(QFileDialog& dialog);

} // namespace skin
