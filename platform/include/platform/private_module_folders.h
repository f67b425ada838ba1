// The programs' private modules (the sound player, the 3D map's OpenGL
// window, the printing dialogs), loaded on first use so that a start loads
// none of the libraries behind them.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where the programs look for them: the program's own folder, then
// lib/kestrel-suite beside it (bin/../lib/kestrel-suite, in the build tree
// as installed). Empty before the application object exists.
QStringList PrivateModuleFolders();

// The module fileName in each of folders that holds it, in their order.
QStringList PrivateModulePaths(const QStringList& folders, const char* fileName);

// The entry point named entry of the module fileName in the first of
// folders holding a module that loads and has it; the module stays loaded
// until the process ends. Null when none does, with why in *failure (when
// given): the path and the loader's message of the last module that did not
// load, or empty when no folder holds the file.
QFunctionPointer ResolvePrivateModule(const QStringList& folders, const char* fileName, const char* entry,
                                      QString* failure = nullptr);

// What the user is told when the module fileName, described as what (e.g.
// "打印模块"), did not resolve: that it did not load, with failure (as
// ResolvePrivateModule gave it), or else that no folder of folders holds it.
QString PrivateModuleMissing(const QString& what, const char* fileName, const QStringList& folders,
                             const QString& failure);

} // namespace platform
