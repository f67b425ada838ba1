#include "document/exact_png.h"

#include "document/parallel_work.h"

#include "work_pool.h"

#include <QBuffer>

#include <array>
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// The colours of a picture met so far, each with its palette index: an open
// addressing table four times as large as the palette can grow.
class ColorIndex {
public:
    // The colour's index, added when new; -1 once the palette is full.
    int Find(QRgb color)
    {
        std::size_t slot = (color * 2654435761u) >> (32 - kBits);
        for (;;) {
            Slot& s = m_slots[slot];
            if (!s.used) {
                if (m_table.size() == 256)
                    return -1;
                s = Slot{color, int(m_table.size()), true};
                m_table.push_back(color);
                return s.index;
            }
            if (s.color == color)
                return s.index;
            slot = (slot + 1) & (kSlots - 1);
        }
    }

    const QList<QRgb>& Table() const { return m_table; }

private:
    static constexpr int kBits = 10;
    static constexpr std::size_t kSlots = std::size_t(1) << kBits;
    struct Slot {
        QRgb color = 0;
        int index = 0;
        bool used = false;
    };
    std::array<Slot, kSlots> m_slots{};
    QList<QRgb> m_table;
};

} // namespace

QImage ExactPalettePicture(const QImage& picture)
{
    if (picture.isNull() || picture.hasAlphaChannel())
        return {};
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture
                                                                : picture.convertToFormat(QImage::Format_RGB32);
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    if (rgb.isNull() || indexed.isNull())
        return {};
    const auto colors = std::make_unique<ColorIndex>();
    const int width = rgb.width();
    const int height = rgb.height();
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        QRgb last = 0;
        int lastIndex = -1;
        for (int x = 0; x < width; ++x) {
            const QRgb color = in[x] | 0xFF000000u;
            if (lastIndex < 0 || color != last) {
                lastIndex = colors->Find(color);
                if (lastIndex < 0)
                    return {};
                last = color;
            }
            out[x] = uchar(lastIndex);
        }
    }
    indexed.setColorTable(colors->Table());
    indexed.setDotsPerMeterX(picture.dotsPerMeterX());
    indexed.setDotsPerMeterY(picture.dotsPerMeterY());
    return indexed;
}

QByteArray ExactPng(const QImage& picture, int quality)
{
    if (picture.isNull())
        return {};
    const QImage palette = ExactPalettePicture(picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!(palette.isNull() ? picture : palette).save(&buffer, "PNG", quality))
        return {};
    return png;
}

std::shared_future<QByteArray> EncodeInBackground(std::function<QByteArray()> encode)
{
    // On a work thread, handed over through the standard library's locks,
    // which every checker of threads sees (Qt's pool hands work to its
    // threads under its own futex lock, out of the thread checker's sight
    // while Qt is not built with it).
    auto result = std::make_shared<std::promise<QByteArray>>();
    std::shared_future<QByteArray> encoded = result->get_future().share();
    auto run = [encode = std::move(encode), result]() mutable {
        QByteArray bytes;
        try {
            bytes = encode();
        } catch (const std::exception&) {
            bytes.clear(); // not encoded (out of memory): the caller sees it empty
        }
        // What the work holds (the picture) goes as soon as it is encoded,
        // not with the result, which may wait long for its reader.
        encode = nullptr;
        result->set_value(std::move(bytes));
    };
    // No thread to be had: encoded here.
    if (WorkPool::Shared().Hand(run, WorkThreads()) == nullptr)
        run();
    return encoded;
}
