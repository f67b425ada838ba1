// Palettes from BMP files: 256 RGBQUAD entries (blue, green, red, 0) each,
// taken from the first stored row of an 8-bit or 24-bit picture.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {
class IniDocument;
}

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = kPaletteEntries * 4;
// The most palettes field.ini may name; a larger count is cut to it.
inline constexpr int kMaxPalettes = 1000;


enum class PaletteLoad {
    Loaded,
    FileMissing, // the message "palette file not found" was shown
    Unusable,    // not an 8-bit or a wide enough 24-bit picture; unchanged
};

// Fills destination (kPaletteBytes) from programDir/fileName. The index is
// not used.
PaletteLoad LoadPaletteBmp(int index, std::uint8_t* destination, const QString& fileName, const QString& programDir);

// The same from a packed DIB already read.
bool PaletteFromDib(const QByteArray& dib, std::uint8_t* destination);

// The palette table of a program folder's field.ini ([COMMON] PalletteNum,
// files under [FILENAME] keyPrefix1..n): count x kPaletteBytes, a palette
// whose file is missing or unusable left black and its path (its key
// "[FILENAME] <key>" when it names no file) added to missing. Empty when field.ini names no palette. No message is shown
// (tools).
QByteArray LoadPaletteTable(const QString& programDir, const QString& keyPrefix, QStringList* missing);

// The same from a field.ini already read, each file looked for in the
// first of folders that has it ([COMMON] PalletteNum cut to kMaxPalettes).
QByteArray LoadPaletteTable(const platform::IniDocument& ini, const QStringList& folders, const QString& keyPrefix,
                            QStringList* missing);
