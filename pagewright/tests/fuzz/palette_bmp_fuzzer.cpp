// Fuzz target: a palette file the report designer's field.ini names,
// read as the designer loads its palette table. The input is the file's
// bytes. Whatever they hold, the table has room for every palette named,
// the palette is taken exactly when the file reads as a bitmap it can be
// taken from, and a file it cannot be taken from is named as missing.
#include "fuzz_scratch.h"
#include "palette_loader.h"

#include "platform/bmp_file.h"
#include "platform/ini_document.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

using fuzz::Check;
using fuzz::Scratch;
using fuzz::WriteScratchFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratchFile(QStringLiteral("nruler1.bmp"), data, size);
    QByteArray dib;
    const bool read = platform::ReadBmpFile(path, &dib);
    std::uint8_t direct[kPaletteBytes];
    const bool usable = read && PaletteFromDib(dib, direct);

    // Two palettes, the second a file that is not there.
    const platform::IniDocument ini(
        QByteArray("[COMMON]\r\nPalletteNum=2\r\n[FILENAME]\r\nPallette1=nruler1.bmp\r\nPallette2=none.bmp\r\n"));
    QStringList missing;
    const QByteArray table = LoadPaletteTable(ini, {Scratch().path()}, QStringLiteral("Pallette"), &missing);
    Check(table.size() == 2 * kPaletteBytes);
    Check(missing.size() == (usable ? 1 : 2));
    if (usable)
        Check(std::memcmp(table.constData(), direct, kPaletteBytes) == 0);
    return 0;
}
