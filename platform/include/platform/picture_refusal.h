// Why a picture file chosen by the user was not taken, in one Chinese
// sentence naming the file: the file system's reason (as for camera files),
// a file of no kind the picture object reads, a kind it recognises but does
// not read, a damaged picture, or one too large.
#pragma once

#include <QString>

namespace platform {

class CDibImage;

// The sentence for the failed load of path into picture (its status after
// CDibImage::Load returned false).
QString PictureRefusalText(const CDibImage& picture, const QString& path);

} // namespace platform
