/*
 * Tests the compound-file container. Trees of streams and child storages built in MemoryStorage
 * are saved, then read back by this library's reader and checked with olefile and the gsf tool,
 * and files made by gsf are read in turn. Saving must give byte-identical files whether a stream's
 * bytes were copied, adopted or produced in pieces during the write, and a failed save must leave
 * an existing file and its directory as they were. Opening must refuse missing, foreign, cut and
 * damaged files without crashing, and MemoryStorage's naming rules are checked on their own.
 */
#include "platform/compound_file.h"
#include "platform/storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "test_support.h"

namespace platform {
namespace {

using test::pattern;

// Gives an empty array when the file cannot be opened, so comparing against a missing file fails
// the check without stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs end only this helper, not the test that calls it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct StreamSpec {
    const char* path; // "Storage/Stream" or "Stream"
    qsizetype size;
    // Seed passed to pattern, so the bytes of each spec can be regenerated for comparison.
    int seed;
};

// One small stream, one of 5 KB (past the small-block limit), a stream in a
// child storage, an empty one, and one over 8 MB, whose allocation table
// needs the extended sector table.
const StreamSpec kStreams[] = {
    {"Contents", 100, 1},
    {"Five", 5000, 2},
    {"Item 1/data", 700, 3},
    {"Empty", 0, 0},
    {"Large", 9 * 1024 * 1024 + 123, 4},
};

void fill(MemoryStorage& root)
{
    for (const StreamSpec& s : kStreams) {
        const QStringList parts = QString::fromLatin1(s.path).split(QLatin1Char('/'));
        if (parts.size() == 1) {
            ASSERT_TRUE(root.writeStream(parts[0], pattern(s.size, s.seed)));
        } else {
            // The child storage is opened if an earlier spec made it and created otherwise; "Item
            // 1" is the only one used here.
            std::unique_ptr<Storage> sub = root.openStorage(parts[0]);
            if (!sub)
                sub = root.createStorage(parts[0]);
            ASSERT_TRUE(sub && sub->writeStream(parts[1], pattern(s.size, s.seed)));
        }
    }
}

TEST(CompoundFile, IndependentReadersReadWhatWeWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.rpt"));
    MemoryStorage root;
    fill(root);
    QString error;
    ASSERT_TRUE(saveCompoundFile(root, path, &error)) << error.toStdString();

    // The header counts the sectors of the extended sector table (offset 0x48).
    const QByteArray header = fileBytes(path).left(0x4C);
    ASSERT_EQ(header.size(), 0x4C);
    // The low byte of that little-endian count must be nonzero, which the 9 MB stream's large
    // allocation table calls for.
    EXPECT_GT(static_cast<unsigned char>(header[0x48]), 0);

    // Our own reader.
    std::unique_ptr<Storage> file = openCompoundFile(path, &error);
    ASSERT_NE(file, nullptr) << error.toStdString();
    for (const StreamSpec& s : kStreams) {
        const QStringList parts = QString::fromLatin1(s.path).split(QLatin1Char('/'));
        std::unique_ptr<Storage> sub = parts.size() == 1 ? nullptr : file->openStorage(parts[0]);
        // For a nested spec, sub owns the child storage and must outlive the reference where.
        Storage& where = parts.size() == 1 ? *file : *sub;
        QByteArray bytes;
        // 1 << 30 is the largest size this read accepts, far above the 9 MB stream.
        ASSERT_TRUE(where.readStream(parts.last(), bytes, 1 << 30)) << s.path;
        EXPECT_EQ(bytes, pattern(s.size, s.seed)) << s.path;
    }

    // olefile.
    std::vector<std::string> args{test::python(), test::scriptPath("ole_check.py"), "streams", path.toStdString()};
    for (const StreamSpec& s : kStreams)
        args.push_back(std::string(s.path) + "=" + std::to_string(s.size) + ":" + std::to_string(s.seed));
    const test::ProgramResult check = test::runProgram(args);
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // gsf list.
    const test::ProgramResult list = test::runProgram({test::gsf(), "list", path.toStdString()});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    // The listing must name every stream and the child storage.
    for (const char* name : {"Contents", "Five", "Item 1", "data", "Empty", "Large"})
        EXPECT_NE(list.output.find(name), std::string::npos) << name << "\n" << list.output;
}

TEST(CompoundFile, ReadsAFileWrittenByGsf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("small.txt")), "hello");
    writeFile(dir.filePath(QStringLiteral("big.bin")), pattern(5000, 9));
    const QString path = dir.filePath(QStringLiteral("gsf.ole"));
    const test::ProgramResult made =
        test::runProgram({test::gsf(), "createole", path.toStdString(),
                          dir.filePath(QStringLiteral("small.txt")).toStdString(),
                          dir.filePath(QStringLiteral("big.bin")).toStdString()});
    ASSERT_EQ(made.exitCode, 0) << made.output;

    QString error;
    std::unique_ptr<Storage> file = openCompoundFile(path, &error);
    ASSERT_NE(file, nullptr) << error.toStdString();
    std::vector<StorageEntry> entries = file->entries();
    // Only the two files gsf was given appear at the root.
    ASSERT_EQ(entries.size(), 2u);
    QByteArray bytes;
    ASSERT_TRUE(file->readStream(QStringLiteral("SMALL.TXT"), bytes, 1 << 20)); // names ignore case
    EXPECT_EQ(bytes, QByteArray("hello"));
    ASSERT_TRUE(file->readStream(QStringLiteral("big.bin"), bytes, 1 << 20));
    EXPECT_EQ(bytes, pattern(5000, 9));
    // 4999 is one byte below the stream's 5000, so the read is refused.
    EXPECT_FALSE(file->readStream(QStringLiteral("big.bin"), bytes, 4999)); // longer than allowed
    EXPECT_EQ(file->openStorage(QStringLiteral("big.bin")), nullptr);
    EXPECT_EQ(file->createStream(QStringLiteral("new")), nullptr); // read-only

    // Reading in pieces and seeking.
    std::unique_ptr<Stream> s = file->openStream(QStringLiteral("big.bin"));
    ASSERT_NE(s, nullptr);
    char piece[10];
    ASSERT_TRUE(s->seek(4995));
    // From 4995 only 5 of the 10 requested bytes remain.
    EXPECT_EQ(s->read(piece, sizeof piece), 5u);
    EXPECT_EQ(QByteArray(piece, 5), pattern(5000, 9).mid(4995));
    // A position past the 5000-byte end cannot be sought.
    EXPECT_FALSE(s->seek(5001));
}

// A storage whose one stream fails half-way through reading.
class FailingStorage : public Storage {
public:
    class Failing : public Stream {
    public:
        // The stream claims 10000 bytes, but read yields 'f' bytes only up to 4096 and then 0, so
        // a saver reading it comes up 5904 bytes short.
        std::uint64_t size() const override { return 10000; }
        std::uint64_t position() const override { return m_pos; }
        bool seek(std::uint64_t pos) override
        {
            m_pos = pos;
            return true;
        }
        std::uint64_t read(void* data, std::uint64_t n) override
        {
            if (m_pos >= 4096)
                return 0;
            const std::uint64_t k = n < 4096 - m_pos ? n : 4096 - m_pos;
            std::memset(data, 'f', k);
            m_pos += k;
            return k;
        }
        bool write(const void*, std::uint64_t) override { return false; }

    private:
        std::uint64_t m_pos = 0;
    };

    bool isReadOnly() const override { return true; }
    // The one entry's size matches what Failing reports, whatever name openStream is given.
    std::vector<StorageEntry> entries() const override { return {{QStringLiteral("Contents"), false, 10000}}; }
    std::unique_ptr<Stream> openStream(const QString&) override { return std::make_unique<Failing>(); }
    std::unique_ptr<Storage> openStorage(const QString&) override { return nullptr; }
    std::unique_ptr<Stream> createStream(const QString&) override { return nullptr; }
    std::unique_ptr<Storage> createStorage(const QString&) override { return nullptr; }
};

TEST(CompoundFile, AStreamAdoptedFromMemoryIsSavedAsACopiedOne)
{
    // The same streams written into one tree and adopted into another give
    // the same file, byte for byte; the adopted bytes are shared, not copied.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MemoryStorage copied;
    fill(copied);
    MemoryStorage adopted;
    // held keeps each pattern alive; its buffers are what the adopted streams point at.
    std::vector<QByteArray> held;
    for (const StreamSpec& s : kStreams) {
        const QStringList parts = QString::fromLatin1(s.path).split(QLatin1Char('/'));
        held.push_back(pattern(s.size, s.seed));
        if (parts.size() == 1) {
            ASSERT_TRUE(adopted.adoptStream(parts[0], held.back()));
            const std::unique_ptr<Stream> stream = adopted.openStream(parts[0]);
            ASSERT_NE(stream, nullptr);
            ASSERT_NE(stream->heldBytes(), nullptr);
            // heldBytes must point at the very buffer given to adoptStream, showing the bytes were
            // shared rather than copied.
            EXPECT_EQ(stream->heldBytes()->constData(), held.back().constData()) << s.path;
        } else {
            std::unique_ptr<Storage> sub = adopted.openStorage(parts[0]);
            if (!sub)
                sub = adopted.createStorage(parts[0]);
            // The nested stream is written normally; only the root-level streams are adopted.
            ASSERT_TRUE(sub != nullptr && sub->writeStream(parts[1], held.back()));
        }
    }
    // Adoption keeps the same name rules as creation, so a slash is refused.
    EXPECT_FALSE(adopted.adoptStream(QStringLiteral("a/b"), "bad name"));
    const QString one = dir.filePath(QStringLiteral("copied.rpt"));
    const QString two = dir.filePath(QStringLiteral("adopted.rpt"));
    ASSERT_TRUE(saveCompoundFile(copied, one));
    ASSERT_TRUE(saveCompoundFile(adopted, two));
    EXPECT_EQ(fileBytes(two), fileBytes(one));
}

TEST(CompoundFile, AStreamedStreamIsSavedAsAHeldOne)
{
    // A first stream handed over in pieces while the file is written gives
    // the file written with the same bytes held in memory: below the
    // small-block limit, past it, and past the long allocation table.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        qsizetype size;
        qsizetype piece;
    };
    // Pieces that do not divide the size leave a short last piece, e.g. 100 bytes in sevens ends
    // with 2, and the sizes cover below the small-block limit, past it and past the long
    // allocation table.
    for (const Case c : {Case{100, 7}, Case{5000, 4095}, Case{5000, 1}, Case{9 * 1024 * 1024 + 123, 1 << 20},
                         Case{9 * 1024 * 1024 + 123, 300000}}) {
        const QByteArray bytes = pattern(c.size, 5);
        MemoryStorage held;
        ASSERT_TRUE(held.adoptStream(QStringLiteral("Contents"), bytes));
        // Both trees hold the same summary stream, so the only difference is how Contents gets
        // into the file.
        ASSERT_TRUE(held.writeStream(summaryInformationStreamName(), pattern(400, 6)));
        MemoryStorage rest;
        ASSERT_TRUE(rest.writeStream(summaryInformationStreamName(), pattern(400, 6)));
        // The producer stops at the first write that returns false; its own true says every byte
        // was handed over.
        const StreamedStream contents{QStringLiteral("Contents"), [&](const StreamedStream::Write& write, QString*) {
            for (qsizetype at = 0; at < bytes.size(); at += c.piece) {
                if (!write(QByteArrayView(bytes).sliced(at, std::min(c.piece, bytes.size() - at))))
                    return false;
            }
            return true;
        }};
        const QString one = dir.filePath(QStringLiteral("held.rpt"));
        const QString two = dir.filePath(QStringLiteral("streamed.rpt"));
        ASSERT_TRUE(saveCompoundFile(held, one));
        // The streamed Contents is passed apart from rest, and the file must match the held one
        // byte for byte.
        ASSERT_TRUE(saveCompoundFile(rest, {contents}, two)) << c.size;
        EXPECT_EQ(fileBytes(two), fileBytes(one)) << c.size << " in pieces of " << c.piece;
    }
}

TEST(CompoundFile, FailedSaveLeavesTheOldFileUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.rpt"));
    MemoryStorage old;
    ASSERT_TRUE(old.writeStream(QStringLiteral("Contents"), "old report"));
    ASSERT_TRUE(saveCompoundFile(old, path));
    const QByteArray before = fileBytes(path);

    FailingStorage failing;
    QString error;
    // Failing's short read makes the save fail; the old file must keep its bytes and no temporary
    // file may stay in the directory, hidden ones included.
    EXPECT_FALSE(saveCompoundFile(failing, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.rpt")});

    // A path inside a missing directory also fails and gives a message.
    EXPECT_FALSE(saveCompoundFile(old, dir.filePath(QStringLiteral("missing/report.rpt")), &error));
    EXPECT_FALSE(error.isEmpty());

    // A streamed stream that cannot be made, after a good part of the file
    // was written, or whose name is refused.
    const QByteArray big = pattern(3 << 20, 8);
    struct Case {
        const char* name;
        bool succeeds;    // what the producer answers after writing
        const char* said; // its reason
        const char* want; // the error the save gives
    };
    // A non-empty reason from the producer becomes the error as it stands, an empty one gives a
    // generic message, and a refused name fails even though the producer succeeds.
    for (const Case c : {Case{"Contents", false, "too many objects", "too many objects"},
                         Case{"Contents", false, "", "cannot make the stream \"Contents\""},
                         Case{"a/b", true, "", "cannot create the entry \"a/b\""}}) {
        MemoryStorage rest;
        const StreamedStream stream{QString::fromLatin1(c.name), [&](const StreamedStream::Write& write, QString* reason) {
            write(big);
            *reason = QString::fromLatin1(c.said);
            return c.succeeds;
        }};
        EXPECT_FALSE(saveCompoundFile(rest, {stream}, path, &error)) << c.want;
        EXPECT_EQ(error, QString::fromLatin1(c.want));
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.rpt")});
    }
}

TEST(CompoundFile, RefusesFilesThatAreNoCompoundFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_EQ(openCompoundFile(dir.filePath(QStringLiteral("none.rpt")), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    const QString text = dir.filePath(QStringLiteral("text.rpt"));
    writeFile(text, QByteArray(2048, 'x'));
    EXPECT_EQ(openCompoundFile(text, &error), nullptr);

    // A cut compound file either fails to open or fails to give its stream;
    // it never crashes or gives wrong bytes.
    MemoryStorage root;
    ASSERT_TRUE(root.writeStream(QStringLiteral("Contents"), pattern(20000, 5)));
    ASSERT_TRUE(root.writeStream(QStringLiteral("Small"), pattern(300, 6)));
    const QString whole = dir.filePath(QStringLiteral("whole.rpt"));
    ASSERT_TRUE(saveCompoundFile(root, whole));
    const QByteArray bytes = fileBytes(whole);
    // Cuts at the start, inside the 512-byte header, at 1024, in the middle and near the end.
    for (qsizetype cut : {qsizetype{0}, qsizetype{100}, qsizetype{512}, qsizetype{1024}, bytes.size() / 2,
                          bytes.size() - 512, bytes.size() - 1}) {
        const QString path = dir.filePath(QStringLiteral("cut.rpt"));
        QFile::remove(path);
        writeFile(path, bytes.left(cut));
        std::unique_ptr<Storage> file = openCompoundFile(path, &error);
        // Refusing to open is an accepted outcome; what matters is that an opened file never gives
        // wrong Contents.
        if (!file)
            continue;
        QByteArray read;
        if (file->readStream(QStringLiteral("Contents"), read, 1 << 20)) {
            EXPECT_EQ(read, pattern(20000, 5)) << cut;
        }
    }
}

// The root entry of a file saved here, with its left or right sibling made
// to name another entry: such a root, which no compound file has, is
// refused as damaged (the container library would read the entries it names
// and keep them allocated for good; the leak checker would say so).
TEST(CompoundFile, RefusesARootEntryWithSiblings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MemoryStorage root;
    ASSERT_TRUE(root.writeStream(QStringLiteral("Contents"), pattern(100, 1)));
    ASSERT_TRUE(root.writeStream(QStringLiteral("Other"), pattern(100, 2)));
    const QString whole = dir.filePath(QStringLiteral("whole.rpt"));
    ASSERT_TRUE(saveCompoundFile(root, whole));
    const QByteArray bytes = fileBytes(whole);
    ASSERT_GE(bytes.size(), 1024);
    const auto le32 = [&bytes](qsizetype at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
               quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
    };
    // Header byte 0x1E holds the sector size as a power of two and the 32-bit value at 0x30 the
    // first directory sector; the header takes max(512, sector size), so with 512-byte sectors
    // sector n starts at 512 + n*512. The root is the directory's first entry.
    const int shift = quint8(bytes[0x1E]);
    const qsizetype rootEntry = std::max<qsizetype>(512, qsizetype(1) << shift) + (qsizetype(le32(0x30)) << shift);
    ASSERT_LE(rootEntry + 128, bytes.size());
    // Entry type 5 marks the root storage, confirming the offset before patching.
    ASSERT_EQ(quint8(bytes[rootEntry + 0x42]), 5) << "the root entry";
    struct Case {
        const char* name;
        qsizetype field; // -1: as saved
        quint32 entry;
        bool opens;
    };
    // 0x44 and 0x48 hold the left and right sibling ids; naming entry 1, entry 2 or one far past
    // the directory must each be refused as Damaged.
    const Case cases[] = {
        {"as saved", -1, 0, true},
        {"a left sibling", 0x44, 1, false},
        {"a right sibling", 0x48, 2, false},
        {"a sibling past the directory", 0x48, 0x7FFFFFF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray patched = bytes;
        if (c.field >= 0) {
            // Writes the sibling id little-endian over the field's four bytes.
            for (int i = 0; i < 4; ++i)
                patched[rootEntry + c.field + i] = char(c.entry >> (8 * i));
        }
        const QString path = dir.filePath(QStringLiteral("patched.rpt"));
        QFile::remove(path);
        writeFile(path, patched);
        QString error;
        OpenRefusal why = OpenRefusal::None;
        std::unique_ptr<Storage> file = openCompoundFile(path, &error, &why);
        EXPECT_EQ(file != nullptr, c.opens) << error.toStdString();
        if (!c.opens) {
            EXPECT_EQ(why, OpenRefusal::Damaged);
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(MemoryStorage, NamesFollowTheContainersRules)
{
    MemoryStorage root;
    // An empty name and a 32-character name are refused; 31 characters is accepted.
    EXPECT_EQ(root.createStream(QString()), nullptr);
    EXPECT_EQ(root.createStream(QString(32, QLatin1Char('n'))), nullptr);
    EXPECT_NE(root.createStream(QString(31, QLatin1Char('n'))), nullptr);
    // Slash, backslash, colon and exclamation mark are each refused inside a name.
    for (const char* bad : {"a/b", "a\\b", "a:b", "a!b"})
        EXPECT_EQ(root.createStream(QString::fromLatin1(bad)), nullptr) << bad;
    EXPECT_NE(root.createStream(summaryInformationStreamName()), nullptr);

    // Create replaces; open ignores case; a stream is no storage.
    ASSERT_TRUE(root.writeStream(QStringLiteral("Contents"), "first"));
    // A name differing only in case replaces the stream, so entries count three: the 31-character
    // stream, the summary stream and Contents.
    ASSERT_TRUE(root.writeStream(QStringLiteral("CONTENTS"), "2nd"));
    QByteArray bytes;
    ASSERT_TRUE(root.readStream(QStringLiteral("contents"), bytes, 100));
    EXPECT_EQ(bytes, QByteArray("2nd"));
    EXPECT_EQ(root.openStorage(QStringLiteral("Contents")), nullptr);
    EXPECT_EQ(root.entries().size(), 3u);

    // Writes at a position grow the stream.
    std::unique_ptr<Stream> s = root.openStream(QStringLiteral("Contents"));
    // Seeking to 3, the end of "2nd", and writing two bytes extends the stream to five.
    ASSERT_TRUE(s->seek(3));
    ASSERT_TRUE(s->write(QByteArrayView("!!")));
    ASSERT_TRUE(root.readStream(QStringLiteral("Contents"), bytes, 100));
    EXPECT_EQ(bytes, QByteArray("2nd!!"));
}

} // namespace
} // namespace platform
