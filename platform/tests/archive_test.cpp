/*
 * Tests the binary archive format end to end. Scalar, count and string encodings are checked
 * against exact little-endian bytes, and objects are checked to be framed either by a new-class
 * record or by a back-reference index. The reader must refuse malformed, truncated or too deeply
 * nested input with a specific error code. One registry of test classes, built once, lets every
 * reader create objects by class name, and a TestDocument handed to a reader records the order in
 * which objects finish loading. Writers are also run with a chunked sink, and readers over a
 * storage stream are compared with readers over the same bytes in memory.
 */
#include "platform/archive.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "test_support.h"

namespace platform {
namespace {

using test::hex;

// Attached to a reader so a test can see which objects were loaded and in what order; the test
// classes' load methods append to it through noteLoaded.
struct TestDocument : ArchiveDocument {
    std::vector<const ArchiveObject*> loaded;
};

void noteLoaded(ArchiveReader& ar, const ArchiveObject* object)
{
    // Appends only when documentAs gives a non-null TestDocument, so the same classes also load in
    // readers built without a document.
    if (auto* doc = ar.documentAs<TestDocument>())
        doc->loaded.push_back(object);
}

class TestRect : public ArchiveObject {
public:
    // Registered as "CDrawRect" with schema 0; the name is what a new-class record carries and
    // what the reader looks up, and the payload is one little-endian 32-bit value.
    static const ArchiveClass kClass;
    std::int32_t value = 0;

    const ArchiveClass& archiveClass() const override { return kClass; }
    void store(ArchiveWriter& ar) const override { ar.writeI32(value); }
    void load(ArchiveReader& ar) override
    {
        value = ar.readI32();
        // Noted after the payload is read, so the document lists objects in the order their loads
        // complete.
        noteLoaded(ar, this);
    }
};
const ArchiveClass TestRect::kClass{"CDrawRect", 0, &createArchiveObject<TestRect>};

class TestText : public ArchiveObject {
public:
    static const ArchiveClass kClass;
    QString text;

    const ArchiveClass& archiveClass() const override { return kClass; }
    void store(ArchiveWriter& ar) const override { ar.writeString(text); }
    void load(ArchiveReader& ar) override
    {
        text = ar.readString();
        noteLoaded(ar, this);
    }
};
const ArchiveClass TestText::kClass{"CDrawText", 0, &createArchiveObject<TestText>};

class TestEmpty : public ArchiveObject {
public:
    static const ArchiveClass kClass;
    const ArchiveClass& archiveClass() const override { return kClass; }
    void store(ArchiveWriter&) const override {}
    void load(ArchiveReader&) override {}
};
// "A" and "B" have one-letter names so the new-class records in the index test stay short: B's
// record is ffff, schema 0000, length 0100, then the single byte.
const ArchiveClass TestEmpty::kClass{"A", 0, &createArchiveObject<TestEmpty>};

// Derives from TestEmpty but reports its own class, giving the registry a second class that
// readOwnedObject<TestOther> must tell apart from A.
class TestOther : public TestEmpty {
public:
    static const ArchiveClass kClass;
    const ArchiveClass& archiveClass() const override { return kClass; }
};
const ArchiveClass TestOther::kClass{"B", 0, &createArchiveObject<TestOther>};

// An object that owns another object of its class (or none).
class TestNode : public ArchiveObject {
public:
    static const ArchiveClass kClass;
    std::unique_ptr<TestNode> child;

    const ArchiveClass& archiveClass() const override { return kClass; }
    void store(ArchiveWriter& ar) const override { ar.writeObject(child.get()); }
    // Each child is read as an owned object from inside its parent's load, so a chain of nodes
    // nests reader calls one level per node; BoundsTheNestingOfObjects relies on this.
    void load(ArchiveReader& ar) override { child = ar.readOwnedObject<TestNode>(); }
};
const ArchiveClass TestNode::kClass{"CNode", 0, &createArchiveObject<TestNode>};

const ArchiveClassRegistry& registry()
{
    // Built once on first use and handed to every reader in the file; a class left out of it makes
    // its records fail as BadClass, as the "unknown class" case shows.
    static const ArchiveClassRegistry r{&TestRect::kClass, &TestText::kClass, &TestEmpty::kClass,
                                        &TestOther::kClass, &TestNode::kClass};
    return r;
}

TEST(Archive, WritesScalarsLittleEndian)
{
    ArchiveWriter w;
    w.writeU8(0x12);
    w.writeU16(0x3456);
    w.writeU32(0x789ABCDE);
    w.writeI32(-2);
    w.writeU64(0x0102030405060708ULL);
    w.writeF32(1.5f);
    w.writeF64(-2.0);
    // Every value is stored little-endian: 0x3456 becomes 56 34, -2 becomes fe ff ff ff, 1.5f
    // (0x3FC00000) becomes 00 00 c0 3f and -2.0 (0xC000000000000000) ends in c0.
    EXPECT_EQ(w.data(), hex("12" "5634" "debc9a78" "feffffff" "0807060504030201" "0000c03f" "00000000000000c0"));

    // Reading back in the same order must consume exactly the written bytes, which atEnd confirms.
    ArchiveReader r(w.data(), registry());
    EXPECT_EQ(r.readU8(), 0x12);
    EXPECT_EQ(r.readU16(), 0x3456);
    EXPECT_EQ(r.readU32(), 0x789ABCDEu);
    EXPECT_EQ(r.readI32(), -2);
    EXPECT_EQ(r.readU64(), 0x0102030405060708ULL);
    EXPECT_EQ(r.readF32(), 1.5f);
    EXPECT_EQ(r.readF64(), -2.0);
    EXPECT_TRUE(r.atEnd());
}

// Writes a little of everything: scalars, strings, objects and a large
// block of bytes between small ones.
void writeMixed(ArchiveWriter& w)
{
    // The 3000-byte block is larger than most chunk sizes tried below, and its 5-byte slice
    // smaller than all but the 1-byte one, so pieces break both inside and around values.
    const QByteArray block = test::pattern(3000, 7);
    TestRect rect;
    rect.value = 42;
    TestText text;
    text.text = QStringLiteral("sink");
    for (int i = 0; i < 3; ++i) {
        w.writeU16(std::uint16_t(i));
        w.writeString(QStringLiteral("pass %1").arg(i));
        w.writeObject(&rect);
        w.writeObject(&text);
        w.writeBytes(block);
        w.writeU8(0xEE);
        w.writeBytes(block.left(5));
    }
}

TEST(Archive, ASinkReceivesTheBytesWrittenIntoMemoryInOrder)
{
    ArchiveWriter whole;
    writeMixed(whole);
    // Chunks smaller than a value, than a block, and larger than all.
    for (const qsizetype chunk : {qsizetype{1}, qsizetype{7}, qsizetype{1000}, qsizetype{4096}, qsizetype{1} << 20}) {
        ArchiveWriter w;
        QByteArray received;
        int pieces = 0;
        // The sink accepts every piece and counts the calls; the chunk size is the second argument
        // to setSink.
        w.setSink([&](QByteArrayView bytes) {
            received.append(bytes);
            ++pieces;
            return true;
        }, chunk);
        writeMixed(w);
        EXPECT_EQ(w.size(), std::uint64_t(whole.data().size())) << chunk;
        // With a sink set, the writer holds only an unsent tail, below the larger of the chunk and
        // the block, while size() still counts every byte written.
        EXPECT_LT(w.data().size(), std::max<qsizetype>(chunk, 3000)) << "only the tail is held, chunk " << chunk;
        ASSERT_TRUE(w.finish()) << chunk;
        // finish hands over the held rest, leaving data() empty.
        EXPECT_TRUE(w.data().isEmpty()) << chunk;
        EXPECT_EQ(received, whole.data()) << chunk;
        // The mixed data is over 9000 bytes, so any chunk below 4096 must give more than one
        // piece; for the larger chunks one piece is enough.
        EXPECT_GT(pieces, chunk < 4096 ? 1 : 0) << chunk;
    }
}

TEST(Archive, ASinkThatFailsIsNotCalledAgainAndTheFinishSaysSo)
{
    ArchiveWriter w;
    int calls = 0;
    // The sink succeeds on its first call and fails on its second (calls becomes 2, and 2 < 2 is
    // false); the count staying at 2 shows the writer stops calling it after the failure.
    w.setSink([&](QByteArrayView) { return ++calls < 2; }, 16);
    writeMixed(w);
    EXPECT_FALSE(w.finish());
    EXPECT_EQ(calls, 2);
    EXPECT_GT(w.size(), 9000u) << "the writing itself goes on";
}

TEST(Archive, WritesCountsInTheShortOrLongForm)
{
    // Counts below 0xFFFF take two bytes; 0xFFFF itself is the escape, so it and anything larger
    // take ffff followed by 32 bits, e.g. 0x12345 becomes ffff 45 23 01 00.
    const struct {
        std::uint32_t count;
        const char* bytes;
    } cases[] = {
        {0, "0000"},
        {1, "0100"},
        {0xFFFE, "feff"},
        {0xFFFF, "ffffffff0000"},
        {0x12345, "ffff45230100"},
        {0xFFFFFFFF, "ffffffffffff"},
    };
    for (const auto& c : cases) {
        ArchiveWriter w;
        w.writeCount(c.count);
        EXPECT_EQ(w.data(), hex(c.bytes)) << c.count;
        ArchiveReader r(w.data(), registry());
        EXPECT_EQ(r.readCount(0), c.count);
    }
}

TEST(Archive, WritesStringsWithTheirLengthPrefix)
{
    // Lengths below 255 take one byte; 255 escapes to 16 bits, and 0xFFFF there escapes again to
    // 32. 65534 (0xFFFE) cannot use the 16-bit form because ff fe ff marks UTF-16 text, so it
    // becomes ff ffff feff0000; 70000 (0x11170) becomes ff ffff 70110100.
    const struct {
        qsizetype length;
        const char* prefix;
    } cases[] = {
        {0, "00"}, {1, "01"}, {254, "fe"}, {255, "ffff00"}, {65533, "fffdff"}, {65534, "fffffffeff0000"},
        {70000, "ffffff70110100"},
    };
    for (const auto& c : cases) {
        const QByteArray text(c.length, 'x');
        ArchiveWriter w;
        w.writeStringBytes(text);
        EXPECT_EQ(w.data(), hex(c.prefix) + text) << c.length;
        ArchiveReader r(w.data(), registry());
        EXPECT_EQ(r.readStringBytes(), text) << c.length;
        EXPECT_TRUE(r.atEnd());
    }

    ArchiveWriter w;
    // Text is written as narrow bytes, not UTF-16: the two characters come out as four bytes after
    // a one-byte length of 4, and readString turns them back into the same text.
    w.writeString(QStringLiteral("中文"));
    EXPECT_EQ(w.data(), hex("04d6d0cec4"));
    ArchiveReader r(w.data(), registry());
    EXPECT_EQ(r.readString(), QStringLiteral("中文"));
}

TEST(Archive, ReadsUtf16Strings)
{
    // 0xFF 0xFFFE marks UTF-16 text; the length starts over in characters.
    const QByteArray shortForm = hex("fffeff" "02" "4100" "2d4e");
    // readString decodes the two UTF-16 units, while readStringBytes gives the same text as narrow
    // bytes: 'A' and then two bytes for the second character.
    EXPECT_EQ(ArchiveReader(shortForm, registry()).readString(), QStringLiteral("A中"));
    EXPECT_EQ(ArchiveReader(shortForm, registry()).readStringBytes(), hex("41d6d0"));

    // After the marker the character count escapes too: ff, then 0x0100, so 256 UTF-16 units
    // follow.
    QByteArray longForm = hex("fffeff" "ff" "0001");
    for (int i = 0; i < 256; ++i)
        longForm += hex("4200");
    EXPECT_EQ(ArchiveReader(longForm, registry()).readString(), QString(256, QLatin1Char('B')));
}

TEST(Archive, FramesObjectsByClassNameThenClassIndex)
{
    TestRect first;
    first.value = 1;
    TestRect second;
    second.value = 2;
    TestText text;
    text.text = QStringLiteral("hi");
    const std::vector<const ArchiveObject*> list{&first, &second, &text};

    ArchiveWriter w;
    w.writeObjectList(list);
    w.writeObject(&second); // a back reference
    w.writeObject(nullptr);
    // Trace: count 3; the first rect opens a new-class record (ffff, schema 0, name length 9,
    // name), which takes index 1, and the object takes 2. The second rect names its class as
    // 0x8001, index 1 with the top bit set, and takes 3. The text's class takes 4 and its object
    // 5, with payload length 2 and "hi". Then 0x0003 refers back to object 3, and 0x0000 is null.
    EXPECT_EQ(w.data(), hex("0300"
                            "ffff" "0000" "0900") + "CDrawRect" + hex("01000000"     // class 1, object 2
                                                                      "0180" "02000000" // object 3
                                                                      "ffff" "0000" "0900") +
                            "CDrawText" + hex("02") + "hi" +                               // class 4, object 5
                            hex("0300"                                                     // object 3 again
                                "0000"));

    TestDocument doc;
    ArchiveReader r(w.data(), registry(), &doc);
    const std::uint32_t count = r.readCount(2);
    ASSERT_EQ(count, 3u);
    auto a = r.readOwnedObject<TestRect>();
    auto b = r.readOwnedObject<TestRect>();
    auto t = r.readOwnedObject<TestText>();
    ASSERT_TRUE(a && b && t);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(t->text, QStringLiteral("hi"));
    // A back reference returns the object the reader already made, not a new one, and ownership
    // stays with b.
    EXPECT_EQ(r.readObject(), b.get());
    EXPECT_EQ(r.readObject(), nullptr);
    EXPECT_TRUE(r.atEnd());
    // load ran once per object, in stream order; the back reference does not load anything again.
    EXPECT_EQ(doc.loaded, (std::vector<const ArchiveObject*>{a.get(), b.get(), t.get()}));
}

TEST(Archive, EmptyListHasNoClassRecord)
{
    ArchiveWriter w;
    // Zero objects write only the count, so no class record is introduced.
    w.writeObjectList(std::vector<const ArchiveObject*>{});
    EXPECT_EQ(w.data(), hex("0000"));
    ArchiveReader r(w.data(), registry());
    EXPECT_TRUE(r.readObjectList<TestRect>().empty());

    // Lists of owning pointers are written the same way.
    std::vector<std::unique_ptr<TestRect>> owned;
    owned.push_back(std::make_unique<TestRect>());
    ArchiveWriter fromOwned;
    // The unique_ptr overload must frame objects exactly as the raw-pointer one does.
    fromOwned.writeObjectList(owned);
    ArchiveWriter fromRaw;
    fromRaw.writeObjectList(std::vector<const ArchiveObject*>{owned[0].get()});
    EXPECT_EQ(fromOwned.data(), fromRaw.data());
}

TEST(Archive, UsesTheLongFormFromIndex0x7FFF)
{
    // Class "A" takes index 1, its objects 2 .. 0x7FFE; class "B" then takes
    // 0x7FFF and its first object 0x8000.
    std::vector<TestEmpty> as(0x7FFE - 1);
    TestOther b1;
    TestOther b2;
    ArchiveWriter w;
    for (const TestEmpty& a : as)
        w.writeObject(&a);
    const qsizetype tail = w.data().size();
    w.writeObject(&b1);
    w.writeObject(&b2);
    w.writeObject(&b1);
    w.writeObject(&as.back());
    // B's class takes 0x7FFF, which is the short form's escape, so later references to class
    // 0x7FFF and to object 0x8000 are written ff7f followed by 32 bits. The class reference
    // carries its top bit set (0x80007FFF), while object 0x7FFE still fits in two bytes.
    EXPECT_EQ(w.data().mid(tail), hex("ffff" "0000" "0100") + "B" +                // new class 0x7FFF, object 0x8000
                                      hex("ff7f" "ff7f0080"                          // class 0x7FFF, object 0x8001
                                          "ff7f" "00800000"                          // object 0x8000
                                          "fe7f"));                                  // object 0x7FFE

    ArchiveReader r(w.data(), registry());
    std::vector<std::unique_ptr<TestEmpty>> read;
    // Reading the A objects first makes the reader hand out the same indices, so the later
    // references resolve.
    for (std::size_t i = 0; i < as.size(); ++i)
        read.push_back(r.readOwnedObject<TestEmpty>());
    auto rb1 = r.readOwnedObject<TestOther>();
    auto rb2 = r.readOwnedObject<TestOther>();
    ASSERT_TRUE(rb1 && rb2);
    EXPECT_EQ(r.readObject(), rb1.get());
    EXPECT_EQ(r.readObject(), read.back().get());
    EXPECT_TRUE(r.atEnd());
}

// Which reader call each malformed case is fed to.
enum class ReadOp { Object, RectList, String, OwnedRectTwice };

TEST(Archive, RefusesMalformedArchives)
{
    // A valid rect record, class and payload; it starts several cases so that the fault lies only
    // in what follows it.
    const QByteArray rect = hex("ffff" "0000" "0900") + "CDrawRect" + hex("01000000");
    // In the cases below, a name length of 0x40 (64) is over the 63 allowed; 0x0580 names class 5
    // and 0x0500 object 5 before anything was read. Counts of 0x10000 or 0x14 rect records cannot
    // fit in the bytes left, and ff 1000 promises 16 string bytes where three follow.
    const struct {
        const char* name;
        QByteArray bytes;
        ReadOp op;
        ArchiveErrorCode code;
    } cases[] = {
        {"unknown class", hex("ffff" "0000" "0400") + "CFoo", ReadOp::Object, ArchiveErrorCode::BadClass},
        {"other schema", hex("ffff" "0100" "0900") + "CDrawRect" + hex("01000000"), ReadOp::Object,
         ArchiveErrorCode::BadSchema},
        {"name too long", hex("ffff" "0000" "4000") + QByteArray(64, 'C'), ReadOp::Object, ArchiveErrorCode::BadClass},
        {"empty name", hex("ffff" "0000" "0000"), ReadOp::Object, ArchiveErrorCode::BadClass},
        {"class not read", hex("0580"), ReadOp::Object, ArchiveErrorCode::BadIndex},
        {"class index 0", hex("0080"), ReadOp::Object, ArchiveErrorCode::BadIndex},
        {"object not read", hex("0500"), ReadOp::Object, ArchiveErrorCode::BadIndex},
        {"big class not read", hex("ff7f" "05000080"), ReadOp::Object, ArchiveErrorCode::BadIndex},
        {"big object not read", hex("ff7f" "05000000"), ReadOp::Object, ArchiveErrorCode::BadIndex},
        {"class index names an object", hex("0200") + rect + hex("0280"), ReadOp::RectList,
         ArchiveErrorCode::BadIndex},
        {"object index names a class", hex("0200") + rect + hex("0100"), ReadOp::RectList, ArchiveErrorCode::BadIndex},
        {"count beyond the data", hex("ffff" "00000100") + rect, ReadOp::RectList, ArchiveErrorCode::BadCount},
        {"short count beyond the data", hex("1400") + rect, ReadOp::RectList, ArchiveErrorCode::BadCount},
        {"string beyond the data", hex("ff1000") + "abc", ReadOp::String, ArchiveErrorCode::BadCount},
        {"utf-16 beyond the data", hex("fffeff" "03" "4100"), ReadOp::String, ArchiveErrorCode::BadCount},
        {"long string beyond the data", hex("ffffff" "ffffffff") + "abc", ReadOp::String, ArchiveErrorCode::BadCount},
        {"object of another class", hex("0100" "ffff" "0000" "0900") + "CDrawText" + hex("00"), ReadOp::RectList,
         ArchiveErrorCode::BadClass},
        {"owned object referenced twice", rect + hex("0200"), ReadOp::OwnedRectTwice, ArchiveErrorCode::BadIndex},
        {"record cut short", hex("ffff" "0000" "0900") + "CDrawRect" + hex("0100"), ReadOp::Object,
         ArchiveErrorCode::EndOfData},
    };
    for (const auto& c : cases) {
        ArchiveReader r(c.bytes, registry());
        try {
            switch (c.op) {
            case ReadOp::Object:
                r.readObject();
                break;
            case ReadOp::RectList:
                r.readObjectList<TestRect>();
                break;
            case ReadOp::String:
                r.readString();
                break;
            case ReadOp::OwnedRectTwice: {
                // first stays alive, so the rect is still owned when the second call meets 0x0002,
                // a back reference to it.
                const auto first = r.readOwnedObject<TestRect>();
                r.readOwnedObject<TestRect>();
                break;
            }
            }
            // Reached only when the reader accepted the bytes without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ArchiveError& e) {
            // The code must match, not just the exception type, so a case failing for another
            // reason is reported with its text.
            EXPECT_EQ(e.code(), c.code) << c.name << ": " << e.what();
        }
    }
}

// An archive with every kind of field, and the routine that reads it back.
QByteArray goldenArchive()
{
    TestRect r1;
    r1.value = 7;
    TestRect r2;
    r2.value = -7;
    TestText t;
    t.text = QStringLiteral("温度 300");
    ArchiveWriter w;
    w.writeU32(3);
    w.writeF32(6.0f);
    w.writeI32(-105);
    w.writeObjectList(std::vector<const ArchiveObject*>{&r1, &t, &r2});
    w.writeObject(&t);
    w.writeObject(nullptr);
    // A count of 1 followed by 41 raw bytes, read back as readCount(41) and then readBytes(41 *
    // pages).
    w.writeCount(1);
    w.writeBytes(QByteArray(41, 'p'));
    // 300 bytes is past 254, so the string takes the 16-bit length form.
    w.writeStringBytes(QByteArray(300, 'l'));
    w.writeF64(0.25);
    return w.takeData();
}

void readGoldenArchive(QByteArrayView data)
{
    TestDocument doc;
    ArchiveReader r(data, registry(), &doc);
    EXPECT_EQ(r.readU32(), 3u);
    EXPECT_EQ(r.readF32(), 6.0f);
    EXPECT_EQ(r.readI32(), -105);
    // readObjectList<ArchiveObject> takes every registered class, so the rects and the text come
    // back in one list.
    const std::vector<std::unique_ptr<ArchiveObject>> objects = r.readObjectList<ArchiveObject>();
    ASSERT_EQ(objects.size(), 3u);
    // The back reference to t resolves to the list's second element.
    EXPECT_EQ(r.readObject(), objects[1].get());
    EXPECT_EQ(r.readObject(), nullptr);
    const std::uint32_t pages = r.readCount(41);
    EXPECT_EQ(r.readBytes(41 * pages), QByteArray(41, 'p'));
    EXPECT_EQ(r.readStringBytes(), QByteArray(300, 'l'));
    EXPECT_EQ(r.readF64(), 0.25);
    EXPECT_TRUE(r.atEnd());
}

TEST(Archive, EveryTruncationFailsCleanly)
{
    const QByteArray golden = goldenArchive();
    // The whole archive must read cleanly first, so any failure below comes from the truncation
    // alone.
    readGoldenArchive(golden);
    // Every length from 0 to one byte short of the whole is tried, and each must end in an
    // ArchiveError.
    for (qsizetype length = 0; length < golden.size(); ++length) {
        // A buffer of exactly length bytes, so that any read past it is caught.
        const std::vector<char> cut(golden.begin(), golden.begin() + length);
        EXPECT_THROW(readGoldenArchive(QByteArrayView(cut.data(), length)), ArchiveError) << length;
    }
}

TEST(Archive, BoundsTheNestingOfObjects)
{
    // Builds a chain of depth nodes, root included, and returns its archive; each store writes its
    // child, so the records nest depth deep.
    auto chain = [](int depth) {
        auto root = std::make_unique<TestNode>();
        TestNode* node = root.get();
        for (int i = 1; i < depth; ++i) {
            node->child = std::make_unique<TestNode>();
            node = node->child.get();
        }
        ArchiveWriter w;
        w.writeObject(root.get());
        return w.takeData();
    };
    // kMaxDepth nodes still read, while one more must fail as TooDeep.
    const QByteArray fine = chain(ArchiveReader::kMaxDepth);
    ArchiveReader ok(fine, registry());
    EXPECT_NE(ok.readOwnedObject<TestNode>(), nullptr);

    const QByteArray deep = chain(ArchiveReader::kMaxDepth + 1);
    ArchiveReader bad(deep, registry());
    try {
        bad.readObject();
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.code(), ArchiveErrorCode::TooDeep);
    }
}

TEST(Archive, RegistryRefusesClassesTheArchiveCannotHold)
{
    // A name over 63 characters, schema 0xFFFF and a name already registered are each refused with
    // invalid_argument, and find matches names case-sensitively.
    static const ArchiveClass longName{"ThisClassNameIsLongerThanSixtyThreeCharactersWhichTheArchiveRefuses",
                                       0, &createArchiveObject<TestEmpty>};
    static const ArchiveClass badSchema{"Schema", 0xFFFF, &createArchiveObject<TestEmpty>};
    static const ArchiveClass sameName{"CDrawRect", 0, &createArchiveObject<TestEmpty>};
    ArchiveClassRegistry r{&TestRect::kClass};
    EXPECT_THROW(r.add(longName), std::invalid_argument);
    EXPECT_THROW(r.add(badSchema), std::invalid_argument);
    EXPECT_THROW(r.add(sameName), std::invalid_argument);
    EXPECT_EQ(r.find("CDrawRect"), &TestRect::kClass);
    EXPECT_EQ(r.find("cdrawrect"), nullptr);
}

TEST(Archive, EveryErrorCodeHasItsText)
{
    // Each listed code must have a text other than "unknown archive error"; a code added to
    // ArchiveErrorCode belongs in this list too.
    for (ArchiveErrorCode code :
         {ArchiveErrorCode::EndOfData, ArchiveErrorCode::BadCount, ArchiveErrorCode::BadClass,
          ArchiveErrorCode::BadSchema, ArchiveErrorCode::BadIndex, ArchiveErrorCode::TooManyObjects,
          ArchiveErrorCode::TooDeep})
        EXPECT_STRNE(archiveErrorText(code), "unknown archive error");
}


// Bytes longer than a stream reader's window, no two neighbours alike.
QByteArray LongerThanTheWindow()
{
    // 200 KB plus 7 bytes. Byte i is i*7 + i/251 mod 256, so neighbours differ by 7, or by 8 where
    // i/251 steps up, and never repeat.
    QByteArray big(200 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    return big;
}

// Runs read over a reader of bytes in memory, then over a reader of a
// stream holding them.
void ReadInMemoryAndFromStream(const QByteArray& bytes, const std::function<void(ArchiveReader&)>& read)
{
    ArchiveReader fromMemory(bytes, registry());
    read(fromMemory);
    MemoryStorage storage;
    const auto stream = storage.createStream(QStringLiteral("Contents"));
    // The stream is rewound after writing so the reader starts at its first byte; remaining must
    // then report the whole length.
    ASSERT_TRUE(stream != nullptr && stream->write(bytes) && stream->seek(0));
    ArchiveReader fromStream(*stream, registry());
    EXPECT_EQ(fromStream.remaining(), std::size_t(bytes.size()));
    read(fromStream);
}

// A reader on a stream reads what a reader on the same bytes in memory
// reads, through records that straddle its window and blocks longer than
// it, and fails the same way where the stream is cut short.
TEST(Archive, StreamReaderReadsWhatTheMemoryReaderReads)
{
    const QByteArray big = LongerThanTheWindow();
    // differsAtEnd matches big in all but its last byte, so refusing it needs a comparison that
    // runs to the very end.
    QByteArray differsAtEnd = big;
    differsAtEnd[differsAtEnd.size() - 1] = char(~differsAtEnd.back());
    TestText t;
    t.text = QStringLiteral("温度 300");
    ArchiveWriter w;
    w.writeBytes(QByteArray(65530, 'a')); // the next records straddle the first window's end
    w.writeU32(0xA1B2C3D4);
    w.writeObject(&t);
    w.writeStringBytes(QByteArray(70000, 's')); // a string longer than the window
    w.writeBytes(big);
    w.writeBytes(big);
    w.writeF64(0.25);
    const QByteArray golden = w.takeData();

    const auto readAll = [&](ArchiveReader& r) {
        EXPECT_EQ(r.readBytes(65530), QByteArray(65530, 'a'));
        EXPECT_EQ(r.readU32(), 0xA1B2C3D4u);
        const auto text = r.readOwnedObject<TestText>();
        EXPECT_TRUE(text && text->text == t.text);
        EXPECT_EQ(r.readStringBytes(), QByteArray(70000, 's'));
        // Kept to check that the refused skip below consumes nothing.
        const std::size_t at = r.position();
        EXPECT_FALSE(r.skipBytesEqualTo(differsAtEnd));
        EXPECT_EQ(r.position(), at) << "a refused skip stays where it was";
        // The skip consumes the run only when the next bytes equal it; the second copy of big is
        // then read normally.
        EXPECT_TRUE(r.skipBytesEqualTo(big));
        EXPECT_EQ(r.readBytes(std::size_t(big.size())), big);
        EXPECT_EQ(r.readF64(), 0.25);
        EXPECT_TRUE(r.atEnd());
        // Past the end a read throws rather than returning zero.
        EXPECT_THROW(r.readU8(), ArchiveError);
    };
    ReadInMemoryAndFromStream(golden, readAll);

    // Cut short inside the first big block: the same error as in memory.
    MemoryStorage storage;
    // Dropping the final double (8 bytes), the whole second block and 92 more bytes puts the cut
    // inside the first big block.
    const QByteArray cut = golden.left(golden.size() - big.size() - 100);
    auto cutStream = storage.createStream(QStringLiteral("Cut"));
    ASSERT_TRUE(cutStream->write(cut) && cutStream->seek(0));
    ArchiveReader r(*cutStream, registry());
    r.readBytes(65530);
    r.readU32();
    r.readOwnedObject<TestText>();
    r.readStringBytes();
    // A skip that runs out of data answers false rather than throwing, and the read that follows
    // fails with EndOfData.
    EXPECT_FALSE(r.skipBytesEqualTo(big));
    try {
        r.readBytes(std::size_t(big.size()));
        ADD_FAILURE() << "read past the end";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.code(), ArchiveErrorCode::EndOfData);
    }
}

// A run is skipped when it equals one read before, found in the archive
// itself: in memory and from a stream alike, for runs longer than a window
// and ones differing only in their last byte.
TEST(Archive, ARunEqualToAnEarlierOneIsSkipped)
{
    const QByteArray big = LongerThanTheWindow();
    QByteArray differsAtEnd = big;
    differsAtEnd[differsAtEnd.size() - 1] = char(~differsAtEnd.back());
    ArchiveWriter w;
    w.writeU32(7);
    w.writeBytes(big);          // at 4
    w.writeBytes(differsAtEnd); // refused, then read
    w.writeBytes(big);          // skipped
    w.writeU16(0x1234);
    const QByteArray golden = w.takeData();
    // The first run starts right after the 4-byte value.
    const std::size_t first = 4;
    const std::size_t size = std::size_t(big.size());

    const auto readAll = [&](ArchiveReader& r) {
        EXPECT_EQ(r.readU32(), 7u);
        // At position 4 the run [4, 4 + size) has not been read yet, so it cannot serve for
        // comparison.
        EXPECT_FALSE(r.skipBytesEqualToEarlier(first, size)) << "the run is not wholly before the position";
        EXPECT_EQ(r.readBytes(size), big);
        const std::size_t at = r.position();
        EXPECT_FALSE(r.skipBytesEqualToEarlier(first, size)) << "differs in its last byte";
        EXPECT_EQ(r.position(), at) << "a refused skip stays where it was";
        EXPECT_FALSE(r.skipBytesEqualToEarlier(first, size + 1)) << "longer than the bytes read before";
        EXPECT_EQ(r.readBytes(size), differsAtEnd);
        EXPECT_FALSE(r.skipBytesEqualToEarlier(first, 3 * size)) << "past the end";
        EXPECT_TRUE(r.skipBytesEqualToEarlier(first, size));
        EXPECT_EQ(r.readU16(), 0x1234);
        EXPECT_TRUE(r.atEnd());
        // An empty run is accepted even at the end.
        EXPECT_TRUE(r.skipBytesEqualToEarlier(first, 0));
    };
    ReadInMemoryAndFromStream(golden, readAll);
}

} // namespace
} // namespace platform
