// The detail view of Qt's own file dialog, laid out for the programs'
// Chinese texts: Qt sizes the size, type and date columns for short English
// samples ("128.88 GB", "mp3Folder") and leaves the room beside them empty,
// so Chinese dates and type names were cut while a third of the list stayed
// blank. Here the name column takes the room the others leave, and they are
// as wide as what they show.
#pragma once

class QApplication;
class QFileDialog;

namespace skin {

// Lays out the detail view of one dialog (a dialog that uses no detail view
// of Qt's is left alone).
void FitFileDialogColumns(QFileDialog& dialog);

// Does the same for every file dialog the application shows from now on,
// those of QFileDialog's static functions among them, types their files
// by name (skin/file_type_names.h), adds to each the line about files
// it cannot list (skin/file_dialog_foreign_names.h) and makes its first
// frame lighter (skin/file_dialog_first_frame.h).
void FitEveryFileDialog(QApplication& app);

} // namespace skin
