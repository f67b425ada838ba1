// The icons and texts a file dialog shows first, made before the first
// dialog is. The first icon the programs take from their icon theme reads
// the theme's index files (breeze's and hicolor's, some 75 KB of settings),
// and the first picture of one loads the vector image reader: made by the
// first dialog's construction, they took half the turn that made it. Its
// first paint then read again each icon it draws at another size (the side
// bar's places) or disabled (back, forward), and made the glyphs of its
// texts, in one turn. Here they are made soon after start-up, one or two in
// each turn of the event loop, and Qt's icon, picture and glyph caches keep
// them for every dialog of the program.
#pragma once

namespace skin {

// After the main window's first paint, the time for its first steps (a
// report's pictures, a folder's files) to be under way.
inline constexpr int kFileDialogIconsDelayMs = 250;

// Starts making them delayMs from now, on the calling (the window's)
// thread; once a program (a second call does nothing).
void PrepareFileDialogIcons(int delayMs = kFileDialogIconsDelayMs);

// Whether every one is made.
bool FileDialogIconsPrepared();

} // namespace skin
