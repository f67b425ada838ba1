// Pictures of at most 256 opaque colours (an infrared picture) printed into
// a PDF file exactly and cheaply. The PDF writer would spell out each pixel
// in red, green and blue and compress the three bytes; here each picture
// goes to the writer as a stand-in of a few pixels that names it, and once
// the writer has finished the file the stand-ins are replaced by the
// pictures as indexed images (one byte a pixel, the picture's own colour
// table), compressed on threads of their own while the pages are drawn.
// The replacement is an update appended to the file: no byte the writer
// wrote changes, each stand-in's object is given again, as its picture,
// after them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

class PdfPalettePictures {
public:
    PdfPalettePictures();
    // Waits for the pictures still being compressed.
    ~PdfPalettePictures();
    PdfPalettePictures(const PdfPalettePictures&) = delete;
    PdfPalettePictures& operator=(const PdfPalettePictures&) = delete;

    // Keeps a picture of at most 256 opaque colours (a palette picture, or
    // a 32-bit one that has no more), compressed, and gives its stand-in, to
    // be drawn where and as the picture would be; a null image for any
    // other picture, which goes to the device as it is. converted, when
    // given, is picture as ExactPalettePicture gives it, converted ahead.
    QImage Add(const QImage& picture, const QImage& converted = QImage());
    bool IsEmpty() const { return m_pictures.empty(); }

    // Puts the pictures in place of their stand-ins in the finished PDF file
    // at path. False when a stand-in is not found once, as drawn, or the
    // file cannot be read or written: the file is then left as the writer
    // wrote it, stand-ins and all, to be printed again without them.
    bool Finish(const QString& path);

private:
    // The file the compressed pictures wait in, not in memory, while the
    // pages are drawn; written by the threads that compress them.
    class SpillFile;
    // Where a picture's compressed rows were spilled, by the thread that
    // compressed them: at -1 when they could not be.
    struct Spilled {
        qint64 at = -1;
        qint64 length = 0;
    };

    struct Picture {
        int width = 0;
        int height = 0;
        std::size_t palette = 0; // into m_palettes
        // The rows, top first, compressed with a row predictor: in the
        // spill file at spilledAt, or here when it could not be written.
        QByteArray stream;
        qint64 spilledAt = -1;
        qint64 length = 0;
        // While it is being compressed: the stream when it was not spilled,
        // and where it was.
        std::shared_future<QByteArray> compressing;
        std::shared_ptr<Spilled> spilled;
    };

    QByteArray StandInBytes(std::uint64_t sequence) const;
    QByteArray Stream(const Picture& picture) const;
    // Takes the compressed streams of the pictures before upTo, in order,
    // waiting for those still being compressed.
    void KeepCompressed(std::size_t upTo);

    QByteArray m_key; // this job's stand-ins begin with these bytes
    std::shared_ptr<SpillFile> m_spill;
    std::vector<Picture> m_pictures;
    std::size_t m_compressed = 0;       // the pictures before it are compressed and kept
    std::vector<QByteArray> m_palettes; // 256 x red, green, blue; each once
};
