/*
 * Turns BMP pictures into 256-entry palettes of blue, green, red and zero bytes. PaletteFromDib
 * decodes a picture already read. LoadPaletteBmp reads one named file under the program folder and
 * shows a message when it cannot. LoadPaletteTable takes the count and the file names from
 * field.ini, packs each palette into one table and collects the failures instead of showing them.
 * The one-folder LoadPaletteTable loads field.ini itself and hands on to the folder-list one.
 */
#include "palette_loader.h"

#include <algorithm>

#include <QFileInfo>

#include "skin/message_box.h"
#include "platform/program_folder.h"
#include "resource_ids.h"

#include "platform/bmp_file.h"
#include "platform/dib.h"
#include "platform/ini_file.h"


// Only a valid uncompressed DIB with a plain info header is taken, and nothing is written to
// destination before a path is chosen, so a false return leaves it as it was.
bool PaletteFromDib(const QByteArray& dib, std::uint8_t* destination)
{
    platform::DibInfoHeader h;
    if (platform::CheckDib(dib) != platform::DibCheck::Ok || !platform::GetDIBInfoHeader(dib, &h) ||
        h.biCompression != platform::kBiRgb || !platform::IsInfoHeader(dib))
        return false;
    const std::size_t bitsAt = platform::FindDIBBits(dib);
    const auto* bits = reinterpret_cast<const std::uint8_t*>(dib.constData()) + bitsAt;
    if (h.biBitCount == 8) {
        // Sample the first stored row evenly across its width.
        const QVector<QRgb> table = platform::CreateDIBPalette(dib);
        // 0.00390625 is 1/256, so entry k reads pixel k × width / 256. A width of 512 gives x =
        // 2k, and a width of 100 gives pixel 99 for entry 255. The clamp keeps x inside the row.
        const float scale = float(h.biWidth) * 0.00390625f;
        for (int k = 0; k < kPaletteEntries; ++k) {
            const int x = qBound(0, int(float(k) * scale), h.biWidth - 1);
            const int index = bits[x];
            // An index past the colour table gives black.
            const QRgb c = index < table.size() ? table[index] : qRgb(0, 0, 0);
            destination[4 * k] = std::uint8_t(qBlue(c));
            destination[4 * k + 1] = std::uint8_t(qGreen(c));
            destination[4 * k + 2] = std::uint8_t(qRed(c));
            destination[4 * k + 3] = 0;
        }
        return true;
    }
    // A 24-bit row already stores blue, green, red, so its first 256 pixels are copied byte for
    // byte; a narrower picture is refused.
    if (h.biBitCount == 24 && h.biWidth >= kPaletteEntries) {
        for (int k = 0; k < kPaletteEntries; ++k) {
            destination[4 * k] = bits[3 * k];
            destination[4 * k + 1] = bits[3 * k + 1];
            destination[4 * k + 2] = bits[3 * k + 2];
            destination[4 * k + 3] = 0;
        }
        return true;
    }
    return false;
}

PaletteLoad LoadPaletteBmp(int, std::uint8_t* destination, const QString& fileName, const QString& programDir)
{
    QByteArray dib;
    // An empty name counts as missing, as an unreadable file does.
    if (fileName.isEmpty() || !platform::ReadBmpFile(platform::ResolveProgramFile(programDir, fileName), &dib)) {
        AfxMessageBox(res::IDS_PALETTE_FILE_MISSING);
        return PaletteLoad::FileMissing;
    }
    return PaletteFromDib(dib, destination) ? PaletteLoad::Loaded : PaletteLoad::Unusable;
}

QByteArray LoadPaletteTable(const QString& programDir, const QString& keyPrefix, QStringList* missing)
{
    const platform::IniDocument ini = platform::IniFile(platform::ResolveProgramFile(programDir, QStringLiteral("field.ini"))).load();
    return LoadPaletteTable(ini, {programDir}, keyPrefix, missing);
}

QByteArray LoadPaletteTable(const platform::IniDocument& ini, const QStringList& folders, const QString& keyPrefix,
                            QStringList* missing)
{
    // A missing or negative count gives an empty table.
    const int n = std::clamp(ini.readInt(QStringLiteral("COMMON"), QStringLiteral("PalletteNum"), 0), 0, kMaxPalettes);
    // The table is zero-filled, so a palette that fails stays black.
    QByteArray table(qsizetype(n) * kPaletteBytes, '\0');
    for (int i = 1; i <= n; ++i) {
        const QString file = ini.readString(QStringLiteral("FILENAME"), keyPrefix + QString::number(i), {}, 20);
        // When no folder has the file, the first folder's path is kept, so the missing list names
        // where it was looked for first.
        QString path = platform::ResolveProgramFile(folders.value(0), file);
        for (const QString& folder : folders) {
            if (const QString there = platform::ResolveProgramFile(folder, file); QFileInfo::exists(there)) {
                path = there;
                break;
            }
        }
        QByteArray dib;
        auto* destination = reinterpret_cast<std::uint8_t*>(table.data()) + std::size_t(i - 1) * kPaletteBytes;
        if (file.isEmpty() || !platform::ReadBmpFile(path, &dib) || !PaletteFromDib(dib, destination)) {
            // A palette without a file name is named by its key.
            if (missing != nullptr)
                missing->append(file.isEmpty() ? QStringLiteral("[FILENAME] %1%2").arg(keyPrefix).arg(i) : path);
        }
    }
    return table;
}
