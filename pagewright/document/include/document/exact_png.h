// PNG files that show a picture exactly, in the smallest of the forms that
// do: a picture of at most 256 colours as an 8-bit palette picture, any
// other as it is. Encoding may run on threads of its own.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <future>

// The picture's pixels as a palette picture (Format_Indexed8) whose table
// holds each colour once, in the order first met; a null image when the
// picture has more than 256 colours, has an alpha channel, or is null.
QImage ExactPalettePicture(const QImage& picture);

// The PNG file of picture: the palette form when there is one, else the
// picture as it is; zlib's effort from quality (0-100, as QImageWriter takes
// it). Empty when the picture is null or was not written.
QByteArray ExactPng(const QImage& picture, int quality);

// Runs encode on a work thread (parallel_work.h; here when no thread can be
// had); its result, once ready, through the future (empty when encode
// threw). encode, with all it holds, is destroyed as soon as it has run; it
// runs even when nobody waits for its result any more.
std::shared_future<QByteArray> EncodeInBackground(std::function<QByteArray()> encode);
