// A file dialog's folder listed before the dialog shows. Made, shown and
// sent its folder's files in one turn of the event loop, a dialog over a
// camera card's folder held the window longer than a frame: its
// construction, its show, and every file the listing had delivered
// meanwhile (hundreds of rows put in order and laid out). Here, between
// the dialog's construction and its show, the event loop turns, user
// input held back, until the folder is listed and in order or a short
// while has passed: the construction, each batch of files and the show are
// turns apart. What the dialog shows once settled is unchanged; user input
// given meanwhile reaches the dialog once it shows, as it did before.
#pragma once

class QDialog;
class QFileDialog;

namespace skin {

// The longest the show waits for the listing (a slow card's folder): past
// it the dialog shows and the rest of the files arrive while it is shown.
inline constexpr int kFileDialogListingWaitMs = 100;

// Does so for dialog, made and not shown yet. A dialog already shown, or
// whose folder is not there, is left as it is; so is one whose folder was
// listed before (it waits mostWaitMs for nothing).
void ListFileDialogBeforeShow(QFileDialog& dialog, int mostWaitMs = kFileDialogListingWaitMs);

// dialog.exec(), a file dialog's folder listed before it shows.
int ExecFileDialog(QDialog& dialog);

} // namespace skin
