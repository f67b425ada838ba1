// Toolbar strips (and the program's own icon at the sizes it is drawn)
// kept as raw pixel files in the per-user cache folder, so
// that a start renders no vector icon, reads no icon theme and decodes no
// image: a strip is read back
// when a file of its key exists, else rendered and stored. The key holds the
// program, the icon theme, the image size, the pixel ratio, the commands and
// the program's version (its version number and the modification time of
// its executable, so that a rebuilt or updated program renders afresh).
#pragma once

#include "skin/command_icons.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <functional>

namespace skin {

// The folder the strips are kept in: "toolbar-strips" in the application's
// cache location.
QString CommandStripCacheFolder();

// The cache file of a strip in folder.
QString CommandStripCacheFile(const QString& folder, SkinLook program, const std::vector<int>& commands,
                              QSize imageSize, qreal dpr);

// RenderCommandStrip through the cache in folder (empty: no cache). A file
// that does not read as a strip of the expected size is rendered again and
// replaced; a folder that cannot be written only costs the render.
QImage CachedCommandStrip(SkinLook program, const std::vector<int>& commands, QSize imageSize, qreal dpr,
                          const IconFallback& fallback = {}, const QString& folder = CommandStripCacheFolder());

// The icon make() gives, made when first needed, with its pixmaps in the
// normal mode kept in the cache folder as the strips are (key names the
// icon; the program's version is added): a start draws it at the sizes it
// shows without the decoder or renderer of its source. Each pixmap is read
// or drawn once and kept by the icon (and its copies): a window painting it
// again reads no file. Other modes, sizes
// above 1 device pixel per pixel and a folder that cannot be read or
// written draw from the made icon. The icon is never null: make() must
// give one.
QIcon CachedIcon(const QByteArray& key, std::function<QIcon()> make, const QString& folder = CommandStripCacheFolder());
// One of our own icons (OwnIcon) through the cache: the program's icon
// drawn without loading the vector renderer. Null when there is no such
// icon.
QIcon CachedOwnIcon(const QString& name, const QString& folder = CommandStripCacheFolder());

} // namespace skin
