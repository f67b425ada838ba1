// Byte arrays laid out for huge pages: what they hold, where they lie, and
// that they live and die as any QByteArray (a wrong free, a write past the
// storage or a leak is an AddressSanitizer error here).
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/huge_page_bytes.h"
#include "platform/storage.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr qsizetype kMiB = qsizetype(1) << 20;

// The flags of the mapping holding address, from /proc/self/smaps ("hg":
// advised for huge pages); empty when it is not found.
std::string MappingFlagsAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return {};
}

bool SystemHasHugePages() { return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")); }

char Pattern(qsizetype i) { return char((i * 131) >> 3); }

// Sizes around the huge page's size: ordinary arrays below it (a camera
// file holds no more than its size), a whole page from there, and a whole
// page plus ordinary ones.
TEST(HugePageBytes, HoldWhatIsWrittenShareDetachAndFree)
{
    struct Case {
        qsizetype size;
        bool onHugePage;
    };
    const Case cases[] = {
        {0, false},
        {1, false},
        {70000, false},
        {kMiB, false},
        {3 * kMiB / 2 - 64, false},
        {3 * kMiB / 2, false},
        {1850000, false}, // a 640 x 480 camera file
        {2 * kMiB - 17, true}, // header, bytes and terminator fill the page
        {2 * kMiB, true},
        {2 * kMiB + 4096, true}, // a whole page and a little more
        {9 * kMiB / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray bytes = NewBytesForFilling(c.size);
        ASSERT_EQ(bytes.size(), c.size);
        ASSERT_GE(bytes.capacity(), c.size);
        if (c.size == 0)
            continue;
        char* data = bytes.data();
        for (qsizetype i = 0; i < c.size; ++i)
            data[i] = Pattern(i);
        EXPECT_EQ(bytes.constData()[c.size], '\0') << "terminated as every QByteArray";
        const auto offset = reinterpret_cast<std::uintptr_t>(bytes.constData()) % kHugePageSize;
        if (c.onHugePage) {
            EXPECT_LT(offset, 64u) << "the characters start just behind a 2 MiB boundary";
            if (SystemHasHugePages()) {
                EXPECT_NE(MappingFlagsAt(bytes.constData()).find(" hg "), std::string::npos)
                    << "advised for huge pages";
            }
        }

        // Shared by a copy, detached by a write to it, grown and freed.
        QByteArray copy = bytes;
        EXPECT_EQ(copy.constData(), bytes.constData());
        copy[0] = char(~copy[0]);
        EXPECT_NE(copy.constData(), bytes.constData());
        EXPECT_EQ(bytes[0], Pattern(0));
        EXPECT_EQ(copy.mid(1), bytes.mid(1));
        bytes.append("end");
        ASSERT_EQ(bytes.size(), c.size + 3);
        EXPECT_EQ(bytes.back(), 'd');
        for (qsizetype i = 0; i < c.size; ++i) {
            if (bytes[i] != Pattern(i)) {
                ADD_FAILURE() << "byte " << i << " changed when the array grew";
                break;
            }
        }
        bytes.resize(1);
        bytes.squeeze();
        EXPECT_EQ(bytes, QByteArray(1, Pattern(0)));
    }
}

// Camera files read from a report one after another share regions on huge
// pages, each holding exactly its size: what is written is what each holds,
// they lie one after another, and they live, detach and die as any array,
// in any order, the arena gone first or last.
TEST(HugePageBytes, AnArenaPlacesBlocksOneAfterAnother)
{
    for (const bool arenaFirst : {true, false}) {
        SCOPED_TRACE(arenaFirst);
        auto arena = std::make_unique<HugePageArena>();
        std::vector<QByteArray> blocks;
        for (int b = 0; b < 20; ++b) { // more than a region holds
            QByteArray bytes = arena->NewBytesForFilling(1850000 + b);
            ASSERT_EQ(bytes.size(), 1850000 + b);
            char* data = const_cast<char*>(bytes.constData()); // filled as the reader does
            for (qsizetype i = 0; i < bytes.size(); ++i)
                data[i] = Pattern(i + b);
            EXPECT_EQ(bytes.constData()[bytes.size()], '\0') << "terminated as every QByteArray";
            blocks.push_back(bytes);
        }
        const auto gap = blocks[1].constData() - (blocks[0].constData() + blocks[0].size());
        EXPECT_GE(gap, 1);
        EXPECT_LE(gap, 64) << "the next block starts right behind the first";
        if (SystemHasHugePages()) {
            EXPECT_NE(MappingFlagsAt(blocks[0].constData()).find(" hg "), std::string::npos) << "advised";
        }
        // Small blocks are ordinary arrays.
        EXPECT_EQ(arena->NewBytesForFilling(1000).capacity(), 1000);
        if (arenaFirst)
            arena.reset();
        // A write detaches one block; the others keep what they hold.
        QByteArray changed = blocks[3];
        changed[0] = char(~changed[0]);
        changed.append("end");
        EXPECT_NE(changed.constData(), blocks[3].constData());
        for (int b : {0, 5, 19, 3, 1, 18}) {
            const QByteArray& bytes = blocks[std::size_t(b)];
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                if (bytes[i] != Pattern(i + b)) {
                    ADD_FAILURE() << "block " << b << " byte " << i << " changed";
                    break;
                }
            }
            blocks[std::size_t(b)] = QByteArray();
        }
        // The last one standing may grow where its region has room.
        QByteArray last = blocks[7];
        blocks.clear();
        last.append("end");
        EXPECT_EQ(last.right(3), QByteArray("end"));
        EXPECT_EQ(last[0], Pattern(7));
    }
}

// A camera file's copy read from a report's stream lands in such an arena:
// read whole, the next one right behind it, and refused when the stream is
// cut short inside it.
TEST(HugePageBytes, ABlockReadFromAStreamIsTheBlockWritten)
{
    QByteArray file(1850000, Qt::Uninitialized);
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = Pattern(i);
    ArchiveWriter w;
    w.writeU32(7);
    w.writeBytes(file);
    w.writeBytes(file);
    w.writeU16(0x1234);
    const QByteArray archive = w.takeData();
    const ArchiveClassRegistry registry{};

    MemoryStorage storage;
    auto whole = storage.createStream(QStringLiteral("Whole"));
    ASSERT_TRUE(whole->write(archive) && whole->seek(0));
    QByteArray read, again;
    {
        ArchiveReader r(*whole, registry);
        EXPECT_EQ(r.readU32(), 7u);
        read = r.readBytes(std::size_t(file.size()));
        again = r.readBytes(std::size_t(file.size()));
        EXPECT_EQ(r.readU16(), 0x1234);
        EXPECT_TRUE(r.atEnd());
    }
    EXPECT_EQ(read, file);
    EXPECT_EQ(again, file);
    EXPECT_LE(again.constData() - read.constData(), file.size() + 64) << "held in no more than its size";

    auto cut = storage.createStream(QStringLiteral("Cut"));
    ASSERT_TRUE(cut->write(archive.left(4 + file.size() / 2)) && cut->seek(0));
    ArchiveReader c(*cut, registry);
    c.readU32();
    EXPECT_THROW(c.readBytes(std::size_t(file.size())), ArchiveError);
}

} // namespace
} // namespace platform
