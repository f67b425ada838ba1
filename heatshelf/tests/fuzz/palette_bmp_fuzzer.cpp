// Fuzz target: a palette file of the browser's program folder
// ("nruler1.bmp"), read as the browser loads its palettes. The input is the
// file's bytes. Whatever they hold, the palette loads exactly when the file
// reads as a bitmap whose palette can be taken, and a file that does not
// leaves the palette as it was and is named as missing.
#include "fuzz_scratch.h"
#include "palette_table.h"

#include "platform/bmp_file.h"

#include <QByteArray>
#include <QDir>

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
    std::uint8_t direct[heatshelf::kPaletteBytes];
    const bool usable = read && heatshelf::PaletteFromDib(dib, direct);

    heatshelf::PaletteTable table;
    // Palette 0 as a previous load left it, to see that a failed load keeps it.
    heatshelf::PaletteTable before;
    QStringList missing;
    const bool loaded = table.LoadPalette(1, Scratch().path(), &missing);
    Check(loaded == usable);
    Check(missing.isEmpty() == loaded);
    if (loaded)
        Check(std::memcmp(table.Palette(0), direct, heatshelf::kPaletteBytes) == 0);
    else
        Check(table.Bytes() == before.Bytes());
    // Every entry's fourth byte is 0, as a colour table's RGBQUAD keeps it.
    for (int i = 0; loaded && i < heatshelf::kPaletteEntries; ++i)
        Check(table.Palette(0)[4 * i + 3] == 0);
    return 0;
}
