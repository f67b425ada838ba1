// The first frame of a file dialog, made lighter and split over two turns
// of the event loop. A fresh dialog's first paint filled a new window's
// memory, each of its pages touched for the first time (on a virtual
// machine some tens of microseconds a page: most of that paint), and
// painted every one of its widgets once; in the same turn the folder's
// first files arrived and the list was laid out and painted again. Over a
// camera card's folder that one turn held the window longer than a frame.
// Here
// - the window's memory is made as the dialog shows and its pages touched
//   on a thread of their own while the window system maps the window, as
//   for every window (skin/window_first_paint.h);
// - the dialog's lists (the files, the places beside them) show their empty
//   background in the first frame and paint their rows in the turn after
//   it, as when a folder's files arrive a moment after the dialog shows.
#pragma once

class QFileDialog;

namespace skin {

// Does so for dialog's show: called as it is shown (FitEveryFileDialog
// does, for every dialog of the program). The lists paint in the turn
// after the window's first frame, or after a short while when the window
// system shows no frame.
void LightenFileDialogFirstFrame(QFileDialog& dialog);

} // namespace skin
