/*
 * Turns a palette bitmap into 256 four-byte entries and keeps the loaded palettes in one flat
 * table. PaletteFromDib checks the header and finds the pixel data. For 8 bits it samples one row
 * through the colour table; for 24 bits it copies pixel triples. LoadPalette reads the file and
 * converts it into a local buffer, then copies that into its slot only when both steps succeed.
 */
#include "palette_table.h"

#include "platform/bmp_file.h"
#include "platform/dib.h"
#include "platform/program_folder.h"

#include <QVector>
#include <QRgb>

#include <cstring>

namespace heatshelf {

bool PaletteFromDib(const QByteArray& dib, std::uint8_t* entries)
{
    platform::DibInfoHeader h;
    if (dib.isEmpty() || !platform::IsInfoHeader(dib) || !platform::GetDIBInfoHeader(dib, &h) ||
        h.biCompression != platform::kBiRgb ||
        h.biWidth <= 0)
        return false;
    if (h.biBitCount != 8 && h.biBitCount != 24)
        return false;
    const std::size_t bitsAt = platform::FindDIBBits(dib);
    // Pixel data starting past the block's end leaves nothing to read.
    if (bitsAt > std::size_t(dib.size()))
        return false;
    const auto* bits = reinterpret_cast<const std::uint8_t*>(dib.constData()) + bitsAt;
    const std::size_t available = std::size_t(dib.size()) - bitsAt;
    std::memset(entries, 0, kPaletteBytes);
    if (h.biBitCount == 8) {
        // The colour table as far as the block holds it.
        const std::size_t tableAt = bitsAt - platform::PaletteSize(dib);
        const std::size_t tableCount = platform::PaletteSize(dib) / 4;
        const auto* table = reinterpret_cast<const std::uint8_t*>(dib.constData()) + tableAt;
        // Sampling step: a 100-pixel-wide bitmap gives 0.390625, so i = 0 reads column 0 into
        // entry 255 and i = 255 reads column 99 into entry 0.
        const float step = float(h.biWidth) * (1.0f / 256.0f);
        for (int i = 0; i < kPaletteEntries; ++i) {
            const std::size_t x = std::size_t(float(i) * step);
            if (x >= available || x >= std::size_t(h.biWidth))
                continue;
            const std::size_t index = bits[x];
            if (index >= tableCount)
                continue;
            std::uint8_t* e = entries + 4 * (kPaletteEntries - 1 - i);
            e[0] = table[4 * index];
            e[1] = table[4 * index + 1];
            e[2] = table[4 * index + 2];
            e[3] = 0;
        }
        return true;
    }
    for (int i = 0; i < kPaletteEntries && std::size_t(3 * i + 2) < available; ++i) {
        entries[4 * i] = bits[3 * i];
        entries[4 * i + 1] = bits[3 * i + 1];
        entries[4 * i + 2] = bits[3 * i + 2];
        entries[4 * i + 3] = 0;
    }
    return true;
}

bool PaletteTable::LoadPalette(int n, const QString& folder, QStringList* missing)
{
    if (n < 1 || n > kPaletteCount)
        return false;
    const QString path = platform::ResolveProgramFile(folder, QStringLiteral("nruler%1.bmp").arg(n));
    QByteArray dib;
    std::uint8_t entries[kPaletteBytes];
    // The palette is converted into a local buffer first, so a failed read or conversion leaves
    // the stored palette unchanged.
    if (!platform::ReadBmpFile(path, &dib) || !PaletteFromDib(dib, entries)) {
        if (missing != nullptr)
            missing->append(path);
        return false;
    }
    // Palette n fills the bytes from (n - 1) x 1024 onward; n = 3 writes bytes 2048 to 3071.
    std::memcpy(m_bytes.data() + (n - 1) * kPaletteBytes, entries, kPaletteBytes);
    return true;
}

} // namespace heatshelf
