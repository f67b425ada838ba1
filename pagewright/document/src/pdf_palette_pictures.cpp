#include "document/pdf_palette_pictures.h"

#include "pdf_file_reader.h"

#include "document/exact_png.h"
#include "document/parallel_work.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr int kKeyBytes = 16;
constexpr int kSequenceBytes = 8;
// The stand-in's pixels hold the key and the sequence number, three bytes a
// pixel as the writer stores them.
constexpr int kStandInWidth = (kKeyBytes + kSequenceBytes) / 3;
// A stand-in's object, its stream included, is far shorter than this.
constexpr qsizetype kStandInWindow = 2048;
constexpr int kPaletteEntries = 256;
// Each row as the difference from the row above (the PNG "Up" filter, its
// filter byte in front), which a smooth picture turns into runs of zeros.
constexpr int kUpFilter = 2;
constexpr int kPngPredictor = 12;

// bytes as a zlib stream: runs of repeated bytes (what the row predictor
// leaves of a smooth picture) as zlib's run strategy finds them, at a fifth
// of its default effort's time and nearly its size.
QByteArray Deflated(QByteArrayView bytes)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return done ? out : QByteArray();
}

// The stand-in's bytes from its zlib stream; empty when they are not
// exactly length bytes.
QByteArray Inflated(QByteArrayView stream, qsizetype length)
{
    QByteArray out(length + 1, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const bool done = inflate(&z, Z_FINISH) == Z_STREAM_END;
    const qsizetype written = qsizetype(z.total_out);
    inflateEnd(&z);
    if (!done || written != length)
        return {};
    out.truncate(length);
    return out;
}

QByteArray Compressed(const QImage& picture)
{
    const int width = picture.width();
    const int height = picture.height();
    QByteArray rows(qsizetype(width + 1) * height, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(rows.data());
    for (int y = 0; y < height; ++y) {
        const uchar* line = picture.constScanLine(y);
        *out++ = kUpFilter;
        if (y == 0) {
            std::copy(line, line + width, out);
        } else {
            const uchar* above = picture.constScanLine(y - 1);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(line[x] - above[x]);
        }
        out += width;
    }
    return Deflated(rows);
}

QByteArray PaletteBytes(const QImage& picture)
{
    QByteArray palette(kPaletteEntries * 3, '\0');
    const QList<QRgb> table = picture.colorTable();
    for (int i = 0; i < std::min<int>(kPaletteEntries, int(table.size())); ++i) {
        palette[3 * i] = char(qRed(table[i]));
        palette[3 * i + 1] = char(qGreen(table[i]));
        palette[3 * i + 2] = char(qBlue(table[i]));
    }
    return palette;
}

// Writes pieces one after another, counting where each begins; the first
// failure sticks.
class UpdateWriter {
public:
    UpdateWriter(QFile& file, qint64 at) : m_file(file), m_at(at) {}
    qint64 At() const { return m_at; }
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    void Write(QByteArrayView bytes)
    {
        if (m_ok && m_file.write(bytes.data(), bytes.size()) != bytes.size())
            m_ok = false;
        m_at += bytes.size();
    }

private:
    QFile& m_file;
    qint64 m_at;
    bool m_ok = true;
};

} // namespace

class PdfPalettePictures::SpillFile {
public:
    // Appends bytes; where they begin, or -1 when they were not written.
    qint64 Keep(const QByteArray& bytes)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!m_failed && m_file == nullptr) {
            m_file = std::make_unique<QTemporaryFile>();
            m_failed = !m_file->open();
        }
        if (m_failed)
            return -1;
        const qint64 at = m_file->size();
        if (!m_file->seek(at) || m_file->write(bytes) != bytes.size())
            return -1;
        return at;
    }

    // The length bytes at at; empty when they cannot be read.
    QByteArray Read(qint64 at, qint64 length)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_file == nullptr || !m_file->seek(at))
            return {};
        QByteArray bytes = m_file->read(length);
        return bytes.size() == length ? bytes : QByteArray();
    }

private:
    std::mutex m_lock;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_failed = false;
};

PdfPalettePictures::PdfPalettePictures() : m_key(kKeyBytes, Qt::Uninitialized), m_spill(std::make_shared<SpillFile>())
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_key.data()), kKeyBytes / 4);
}

PdfPalettePictures::~PdfPalettePictures()
{
    for (Picture& picture : m_pictures) {
        if (picture.compressing.valid())
            picture.compressing.wait();
    }
}

namespace {

// The picture as a palette picture of opaque colours, when it is one or has
// at most 256 colours; else a null image.
QImage PalettePicture(const QImage& picture)
{
    if (picture.format() == QImage::Format_RGB32)
        return ExactPalettePicture(picture);
    if (picture.format() != QImage::Format_Indexed8 || picture.isNull() || picture.colorCount() == 0 ||
        picture.colorCount() > kPaletteEntries)
        return {};
    const QList<QRgb> table = picture.colorTable();
    return std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; }) ? picture : QImage();
}

} // namespace

QByteArray PdfPalettePictures::StandInBytes(std::uint64_t sequence) const
{
    QByteArray bytes = m_key;
    for (int i = kSequenceBytes - 1; i >= 0; --i)
        bytes.append(char((sequence >> (8 * i)) & 0xFF));
    return bytes;
}

QImage PdfPalettePictures::Add(const QImage& image, const QImage& converted)
{
    const QImage picture =
        !converted.isNull() && image.format() == QImage::Format_RGB32 ? converted : PalettePicture(image);
    if (picture.isNull())
        return {};
    QImage standIn(kStandInWidth, 1, QImage::Format_RGB32);
    if (standIn.isNull())
        return {};
    Picture kept;
    kept.width = picture.width();
    kept.height = picture.height();
    const QByteArray palette = PaletteBytes(picture);
    const auto known = std::find(m_palettes.begin(), m_palettes.end(), palette);
    kept.palette = std::size_t(known - m_palettes.begin());
    if (known == m_palettes.end())
        m_palettes.push_back(palette);
    const QByteArray bytes = StandInBytes(m_pictures.size());
    for (int x = 0; x < kStandInWidth; ++x)
        standIn.setPixel(x, 0, qRgb(uchar(bytes[3 * x]), uchar(bytes[3 * x + 1]), uchar(bytes[3 * x + 2])));
    // The picture is compressed, and its stream spilled, on a work thread
    // while the pages go on; as many at once as there are threads to work
    // on.
    const std::size_t threads = std::size_t(WorkThreads());
    if (threads > 1) {
        kept.spilled = std::make_shared<Spilled>();
        kept.compressing =
            EncodeInBackground([picture, spill = m_spill, spilled = kept.spilled]() -> QByteArray {
                QByteArray stream = Compressed(picture);
                if (stream.isEmpty())
                    return {};
                spilled->at = spill->Keep(stream);
                spilled->length = stream.size();
                return spilled->at < 0 ? stream : QByteArray();
            });
        m_pictures.push_back(std::move(kept));
        KeepCompressed(m_pictures.size() - std::min(m_pictures.size(), threads));
    } else {
        kept.stream = Compressed(picture);
        if (kept.stream.isEmpty())
            return {};
        kept.length = kept.stream.size();
        kept.spilledAt = m_spill->Keep(kept.stream);
        if (kept.spilledAt >= 0)
            kept.stream = QByteArray();
        m_pictures.push_back(std::move(kept));
    }
    return standIn;
}

void PdfPalettePictures::KeepCompressed(std::size_t upTo)
{
    for (; m_compressed < upTo; ++m_compressed) {
        Picture& picture = m_pictures[m_compressed];
        if (!picture.compressing.valid())
            continue;
        // A picture that could not be compressed (neither spilled nor
        // kept) fails the file (Finish), which is then written without
        // stand-ins.
        picture.stream = picture.compressing.get();
        picture.compressing = {};
        picture.spilledAt = picture.spilled->at;
        picture.length = picture.spilled->length;
        picture.spilled.reset();
    }
}

QByteArray PdfPalettePictures::Stream(const Picture& picture) const
{
    return picture.spilledAt < 0 ? picture.stream : m_spill->Read(picture.spilledAt, picture.length);
}

bool PdfPalettePictures::Finish(const QString& path)
{
    if (m_pictures.empty())
        return true;
    KeepCompressed(m_pictures.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    const qint64 size = file.size();
    // The object each stand-in was written as, and the trailer's entries
    // the update repeats.
    std::vector<int> objects(m_pictures.size(), 0);
    QByteArray trailer;
    PdfFileReader reader(file);
    if (!reader.ReadTable())
        return false;
    for (int n = 1; n < reader.ObjectCount(); ++n) {
        const std::optional<PdfFileReader::Object> object = reader.ReadObject(n, kStandInWindow);
        if (!object)
            continue;
        const PdfSyntax syntax(object->bytes);
        const PdfSyntax::Dictionary& d = object->dictionary;
        if (!syntax.IsName(PdfSyntax::Find(d, "Subtype"), "Image") ||
            PdfSyntax::IntegerEntry(d, "Width") != kStandInWidth || PdfSyntax::IntegerEntry(d, "Height") != 1 ||
            PdfSyntax::IntegerEntry(d, "BitsPerComponent") != 8 ||
            !syntax.IsName(PdfSyntax::Find(d, "ColorSpace"), "DeviceRGB") ||
            !syntax.IsName(PdfSyntax::Find(d, "Filter"), "FlateDecode"))
            continue;
        const std::optional<QByteArrayView> stream = reader.Stream(*object);
        if (!stream)
            continue;
        const QByteArray pixels = Inflated(*stream, kStandInWidth * 3);
        if (!pixels.startsWith(m_key))
            continue;
        std::uint64_t sequence = 0;
        for (int i = kKeyBytes; i < kKeyBytes + kSequenceBytes; ++i)
            sequence = (sequence << 8) | uchar(pixels[i]);
        // Each stand-in is written once, as drawn.
        if (sequence >= m_pictures.size() || objects[sequence] != 0)
            return false;
        objects[sequence] = n;
    }
    if (std::find(objects.begin(), objects.end(), 0) != objects.end())
        return false;
    const PdfSyntax trailerSyntax(reader.TrailerBytes());
    for (const auto& [key, value] : reader.Trailer()) {
        if (key != "Size")
            trailer += '/' + key + ' ' + trailerSyntax.Bytes(value).toByteArray() + '\n';
    }
    const qint64 table = reader.TableOffset();
    const int count = reader.ObjectCount();

    // The update: the palettes as new objects, each picture as its
    // stand-in's object, their table and the trailer.
    if (!file.seek(size))
        return false;
    UpdateWriter out(file, size);
    std::vector<std::pair<int, qint64>> entries;
    out.Write("\n");
    for (std::size_t p = 0; p < m_palettes.size(); ++p) {
        const int object = count + int(p);
        entries.emplace_back(object, out.At());
        out.Write(QByteArray::number(object) + " 0 obj\n[/Indexed /DeviceRGB " +
                  QByteArray::number(kPaletteEntries - 1) + " <" + m_palettes[p].toHex() + ">]\nendobj\n");
    }
    for (std::size_t k = 0; k < m_pictures.size() && out.Ok(); ++k) {
        const Picture& picture = m_pictures[k];
        const QByteArray stream = Stream(picture);
        if (stream.isEmpty()) {
            out.Fail();
            break;
        }
        entries.emplace_back(objects[k], out.At());
        const QByteArray columns = QByteArray::number(picture.width);
        out.Write(QByteArray::number(objects[k]) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " + columns +
                  "\n/Height " + QByteArray::number(picture.height) + "\n/BitsPerComponent 8\n/ColorSpace " +
                  QByteArray::number(count + int(picture.palette)) + " 0 R\n/Length " +
                  QByteArray::number(stream.size()) +
                  "\n/Filter /FlateDecode\n/DecodeParms << /Predictor " + QByteArray::number(kPngPredictor) +
                  " /Colors 1 /BitsPerComponent 8 /Columns " + columns + " >>\n>>\nstream\n");
        out.Write(stream);
        out.Write("\nendstream\nendobj\n");
    }
    std::sort(entries.begin(), entries.end());
    const qint64 tableAt = out.At();
    QByteArray xref = "xref\n";
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t run = i + 1;
        while (run < entries.size() && entries[run].first == entries[run - 1].first + 1)
            ++run;
        xref += QByteArray::number(entries[i].first) + ' ' + QByteArray::number(qint64(run - i)) + '\n';
        for (; i < run; ++i)
            xref += QByteArray::number(entries[i].second).rightJustified(10, '0') + " 00000 n \n";
    }
    out.Write(xref);
    out.Write("trailer\n<<\n/Size " + QByteArray::number(count + int(m_palettes.size())) + '\n' + trailer + "/Prev " +
              QByteArray::number(table) + "\n>>\nstartxref\n" + QByteArray::number(tableAt) + "\n%%EOF\n");
    if (!out.Ok() || !file.flush()) {
        file.resize(size);
        return false;
    }
    return true;
}
