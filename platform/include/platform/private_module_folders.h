// Where the programs look for their private modules (the sound player, the
// 3D map's OpenGL window), loaded on first use: the program's own folder,
// then lib/kestrel-suite beside it (bin/../lib/kestrel-suite, in the build
// tree as installed). Empty before the application object exists.
#pragma once

#include <QStringList>

namespace platform {

QStringList PrivateModuleFolders();

} // namespace platform
