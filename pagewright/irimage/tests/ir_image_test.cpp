// The image holder over real camera files.
#include "irimage/ir_image.h"
#include "test_path.h"

#include "irimage/temperature_text.h"
#include "test_support.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/file_names.h"

#include "foreign_names_cleanup.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace irtest;

// The kind comes from the last ending only, in any letter case: .vni gives 0, .vnv gives 1 and
// .jpg gives 2. Any other ending, a bare "JPG" with no dot, an empty path, and "/d/b.jpg.vni"
// (whose last ending is .vni) all give 0, so kind 0 covers both .vni and every unrecognised
// ending.
TEST(IrImageHolder, FileKindFromTheExtension)
{
    struct Case {
        const char* path;
        int kind;
    };
    const Case cases[] = {{"a.VNI", 0}, {"a.vnv", 1}, {"a.VnV", 1}, {"x.jpg", 2}, {".JPG", 2}, {"x.bmp", 0},
                          {"JPG", 0},   {"", 0},      {"pg", 0},    {"/d/b.jpg.vni", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CIrImage::FileKindOfPath(QString::fromLatin1(c.path)), c.kind) << c.path;

    TestEnvironment env;
    QTemporaryDir dir;
    CIrImage holder(&env);
    EXPECT_EQ(holder.Open(Fixture("jpg_still.jpg"), nullptr), 1) << "a container opens as kind 2";
    // The bytes are a 320-wide camera file under a .bmp name, and they still open with that width:
    // a kind-0 path is read by its content, not by its name.
    EXPECT_EQ(holder.Open(CopyFixture(dir, "k4_320.vni", QStringLiteral("still.bmp")), nullptr), 1)
        << "any other ending is tried as a still image";
    EXPECT_EQ(holder.Width(), 320);
}

// Camera files named in GBK bytes (as archives made on Windows unpack), or
// in a folder so named, open as the same files under UTF-8 names do.
TEST(IrImageHolder, FilesNamedInGbkBytesOpen)
{
    TestEnvironment env;
    QTemporaryDir dir;
    // It is declared after dir, so it is destroyed first and runs while the folder still exists.
    const suite::test::ForeignNamesCleanup cleanup(dir.path());
    const QByteArray folder = QFile::encodeName(dir.path());
    // mkdir with a raw byte path puts exactly these bytes on disk; a QString path would be
    // re-encoded by Qt.
    ASSERT_EQ(::mkdir((folder + "/\xcf\xd6\xb3\xa1").constData(), 0700), 0); // 现场
    struct Case {
        const char* fixture;
        QByteArray name; // below the folder, by its bytes
    };
    const Case cases[] = {{"k4_320.vni", "\xc8\xc8\xcf\xf1.vni"},   // 热像.vni
                          {"jpg_still.jpg", "\xc8\xc8\xcf\xf1.jpg"}, // 热像.jpg
                          {"k8_640.vni", "\xcf\xd6\xb3\xa1/IR0001.VNI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The full path is kept as bytes, so the folder and file parts reach the system unchanged.
        const QByteArray bytes = folder + '/' + c.name;
        const QString copy = CopyFixture(dir, c.fixture, QStringLiteral("copy"));
        // A raw rename moves the copy under the GBK name; copying through QFile could not make a
        // name that is not valid in the local encoding.
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), bytes.constData()), 0);
        // This is the QString the program itself would get for such a name, and Open must map it
        // back to the same bytes on disk.
        const QString path = platform::DecodeFileName(bytes);
        CIrImage holder(&env);
        EXPECT_EQ(holder.Open(path, nullptr), 1);
        CIrImage same(&env);
        ASSERT_EQ(same.Open(Fixture(c.fixture), nullptr), 1);
        EXPECT_EQ(holder.Width(), same.Width());
        // Equal copies show that the GBK-named file and the fixture were read byte for byte the
        // same.
        EXPECT_EQ(holder.FileCopy(), same.FileCopy());
        CIrImage listed(&env);
        // The listed-file path of loading must resolve the same decoded name.
        EXPECT_EQ(listed.LoadListedFile(path, nullptr), 1);
    }
    ::unlink((folder + "/\xcf\xd6\xb3\xa1/IR0001.VNI").constData());
}

TEST(IrImageHolder, OpenFillsTheHolderAndAFailureLeavesItEmpty)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k8_640.vni"), nullptr), 1);
    // The first handle is kept so that, after later opens, it can be checked as freed.
    const IfrHandle first = holder.Handle();
    EXPECT_EQ(holder.Width(), 640);
    EXPECT_EQ(holder.FrameHeight(), 480);
    EXPECT_EQ(holder.FileCopy(), ReadAll(Fixture("k8_640.vni")));
    EXPECT_EQ(holder.PhotoWidth() % 4, 0);
    EXPECT_FALSE(holder.DeviceModel().isEmpty());

    struct Case {
        QString path;
        const char* what;
    };
    const Case failures[] = {{Fixture("bad_model.vni"), "refused by the library"},
                             {Fixture("missing.vni"), "no such file"},
                             {QStringLiteral("x"), "a path shorter than 4 characters"},
                             {suite::test::qTestPath(IRIMAGE_TEST_FIXTURES), "a folder"}};
    // Each failure starts from a freshly opened file, so there is always a live handle whose
    // freeing can be watched.
    for (const Case& c : failures) {
        ASSERT_EQ(holder.Open(Fixture("k4_320.vni"), nullptr), 1);
        const IfrHandle previous = holder.Handle();
        EXPECT_EQ(holder.Open(c.path, nullptr), -1) << c.what;
        EXPECT_FALSE(holder.IsOpen()) << c.what;
        // A length of 0 from the old handle is what the test takes as its having been freed.
        EXPECT_EQ(IFR_GetFileLen(previous), 0) << c.what << ": the previous handle is freed";
    }
    // The very first handle was freed when the first loop pass reopened k4_320.
    EXPECT_EQ(IFR_GetFileLen(first), 0);
}

TEST(IrImageHolder, PaletteOutsideTheTableTakesTheFirstAndItsRuler)
{
    TestEnvironment env;
    QTemporaryDir dir;
    QByteArray bytes = ReadAll(Fixture("k4_320.vni"));
    // 12 lies past the palette table, so the holder falls back to palette 0 and reports that
    // choice to the environment through selectedPalettes.
    bytes[36] = 12; // palette id of the parameter block
    const QString path = dir.filePath(QStringLiteral("p12.VNI"));
    ASSERT_TRUE(WriteAll(path, bytes));
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(path, nullptr), 1);
    EXPECT_EQ(holder.PaletteIndex(), 0);
    ASSERT_FALSE(env.selectedPalettes.empty());
    EXPECT_EQ(env.selectedPalettes.back(), 0);
    EXPECT_EQ(QFileInfo(holder.ColorRulerPath(0)).fileName(), QStringLiteral("nruler1.bmp"))
        << "NRULER1.bmp found without regard to case";
    EXPECT_TRUE(QFileInfo::exists(holder.ColorRulerPath(0)));

    // 4 lies inside the table and is kept as the file gives it.
    bytes[36] = 4;
    ASSERT_TRUE(WriteAll(path, bytes));
    ASSERT_EQ(holder.Open(path, nullptr), 1);
    EXPECT_EQ(holder.PaletteIndex(), 4);
    int index = -1;
    // GetPalette returns 1 and writes the current index through its pointer.
    EXPECT_EQ(holder.GetPalette(&index), 1);
    EXPECT_EQ(index, 4);
}

TEST(IrImageHolder, RectangleAndCircleQueriesRefuseWithoutWriting)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k4_320.vni"), nullptr), 1);
    std::vector<float> out(200, -1.0f);
    int count = 99;
    // Corners (10, 10) and (10, 40) give a width of 0. The call returns 0 and leaves both count
    // and out untouched.
    EXPECT_EQ(holder.GetRectTemps(10, 10, 10, 40, 0.95f, 1.0f, 20, out.data(), &count), 0) << "area 0";
    EXPECT_EQ(count, 99);
    // count is the caller's capacity on entry. A 10 by 10 box needs 100 values and only 99 fit, so
    // the call is refused.
    EXPECT_EQ(holder.GetRectTemps(10, 10, 20, 20, 0.95f, 1.0f, 20, out.data(), &count), 0) << "100 > 99";
    EXPECT_EQ(count, 99);
    EXPECT_EQ(out[0], -1.0f);
    // The circle is refused at a capacity of 99 even though it yields fewer than 100 values below:
    // its capacity is checked against its bounding box of 100.
    EXPECT_EQ(holder.GetCircleTemps(10, 10, 20, 20, 0.95f, 1.0f, 20, out.data(), &count), 0);
    EXPECT_EQ(count, 99) << "the count is kept on refusal";

    count = 100;
    // The same 10 by 10 box given with its corners swapped is accepted, and count comes back as
    // the number of values written.
    ASSERT_EQ(holder.GetRectTemps(20, 20, 10, 10, 0.95f, 1.0f, 20, out.data(), &count), 1) << "corners in any order";
    EXPECT_EQ(count, 100);
    // Nothing is written past the count.
    EXPECT_EQ(out[100], -1.0f);
    float t = 0;
    holder.GetPointTemp(10, 11, 0.95f, 1.0f, 20, &t);
    // Values run x outer, y inner, so the index is (x - 10) * 10 + (y - 10). For (10, 11) that is
    // 1.
    EXPECT_EQ(out[1], t) << "column by column: the second value is (10, 11)";

    count = 100;
    ASSERT_EQ(holder.GetCircleTemps(10, 10, 20, 20, 0.95f, 1.0f, 20, out.data(), &count), 1);
    // A circle in a 10 by 10 box covers roughly pi times 5 squared, about 78 pixels.
    EXPECT_GT(count, 50);
    EXPECT_LT(count, 100);
    int lineCount = 3;
    // From (0, 0) to (10, 0) the walk needs 10 points, more than the 3 allowed.
    EXPECT_EQ(holder.LineProfile(0, 0, 10, 0, 0.95f, 1.0f, 20, out.data(), &lineCount), 0) << "10 points > 3";
    lineCount = 200;
    ASSERT_EQ(holder.LineProfile(0, 0, 10, 0, 0.95f, 1.0f, 20, out.data(), &lineCount), 1);
    EXPECT_EQ(lineCount, 10) << "the end point is not walked";
    EXPECT_EQ(holder.LineProfile(0, 0, 1000000, 0, 0.95f, 1.0f, 20, out.data(), &lineCount), 0)
        << "a line longer than the point buffer";
}

TEST(IrImageHolder, TemperaturesInTheDisplayUnit)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k8.vni"), nullptr), 1);
    float c = 0, k = 0, f = 0;
    holder.GetPointTemp(5, 6, 0.9f, 2.0f, 20, &c);
    env.SetTempUnit(kUnitKelvin);
    holder.GetPointTemp(5, 6, 0.9f, 2.0f, 20, &k);
    env.SetTempUnit(kUnitFahrenheit);
    holder.GetPointTemp(5, 6, 0.9f, 2.0f, 20, &f);
    // Kelvin adds 273.2, not 273.15. Both expected values are computed in double and then
    // narrowed, so they match the holder's float exactly.
    EXPECT_FLOAT_EQ(k, float(double(c) + 273.2));
    EXPECT_FLOAT_EQ(f, float(double(c) * 1.8 + 32.0));
    // The Celsius reading is a real temperature, not a sentinel value.
    EXPECT_GT(c, -100.0f);
}

TEST(IrImageHolder, MeasurementsOverNoPixelKeepTheStartingExtremes)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k4_320.vni"), nullptr), 1);
    IRAnalysisItem line;
    line.kind = kAnalysisLine;
    // A line of zero length walks no point, because its end point is not walked, so nothing is
    // measured.
    line.shape = {5, 5, 5, 5};
    // maxX is preset so the test can show that a measurement over no pixel leaves position fields
    // alone.
    line.maxX = 77;
    holder.MeasureLine(line);
    EXPECT_EQ(line.maximum, IRAnalysisItem::kNoMaximum);
    EXPECT_EQ(line.minimum, IRAnalysisItem::kNoMinimum);
    EXPECT_EQ(line.average, 0.0f);
    EXPECT_EQ(line.maxX, 77);
    EXPECT_FALSE(line.HasStatistics());

    IRAnalysisItem ellipse;
    ellipse.kind = kAnalysisEllipse;
    // The box spans 4,000,000,000 pixels each way, beyond the range of an int, and it must still
    // give no statistics rather than a value.
    ellipse.shape = {-2000000000, -2000000000, 2000000000, 2000000000}; // from a hostile report
    holder.MeasureArea(ellipse);
    EXPECT_EQ(ellipse.maximum, IRAnalysisItem::kNoMaximum);
    EXPECT_EQ(ellipse.average, 0.0f);

    // From (0, 10) to (20, 10) the walk covers x 0 to 19: 20 points, the end point excluded.
    line.shape = {0, 10, 20, 10};
    holder.MeasureLine(line);
    EXPECT_TRUE(line.HasStatistics());
    EXPECT_GE(line.maximum, line.average);
    EXPECT_LE(line.minimum, line.average);
    EXPECT_EQ(holder.LinePointCount(), 20);
    EXPECT_EQ(holder.LinePoints()[19].x, 19);
}

TEST(IrImageHolder, SetRangeTempsRunsTheHistogramOverTheCurrentFrame)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k4_320.vni"), nullptr), 1);
    float high = 0, low = 0;
    holder.GetRangeTemps(&high, &low, nullptr, nullptr);
    ASSERT_GT(high, low);
    const float mid = (high + low) / 2;
    // The upper half of the current range is set by temperatures, high to mid.
    holder.SetRangeTemps(high, mid);
    const IfrHandle h = holder.Handle();
    // The library's AGC status reads 0 once the range has been set this way.
    EXPECT_EQ(IFR_GetAGCStatus(h), 0);
    // The histogram bounds in the library are the gray levels the holder derived for the range.
    EXPECT_EQ(IFR_GetHistogramMaxGray(h), holder.RangeGrayHigh());
    EXPECT_EQ(IFR_GetHistogramMinGray(h), holder.RangeGrayLow());
    std::vector<int> afterSet(static_cast<std::size_t>(IFR_GetHistogramTblLength(h)));
    IFR_GetHistogramTblData(h, afterSet.data());
    // The library's own pass over the image's frame gives the same bins.
    ASSERT_EQ(IFR_Next(h), 0);
    std::vector<int> own(afterSet.size());
    IFR_GetHistogramTblData(h, own.data());
    EXPECT_EQ(afterSet, own);
    float limitHigh = 0, limitLow = 0, rangeHigh = 0, rangeLow = 0;
    holder.GetTempLimits(&limitHigh, &limitLow, &rangeHigh, &rangeLow);
    // The range limits come back through GetTempLimits: the low one close to mid, the overall high
    // limit unchanged.
    EXPECT_NEAR(rangeLow, mid, 0.5f);
    EXPECT_FLOAT_EQ(limitHigh, high);
}

namespace {

// A counter shared with the injected call below; the test resets it just before counting.
int g_histogramPasses = 0;

// Wraps the library's own histogram pass, so the holder behaves the same and each pass is counted.
void CountedHistogramPass(IfrHandle h, const unsigned short* frame)
{
    ++g_histogramPasses;
    IFR_DoHistogramProcess(h, frame);
}

} // namespace

TEST(IrImageHolder, RangeChangesAndPicturesMakeNoHistogramPassUntilTheHandleIsTaken)
{
    // Opening a report sets every image's range: no pass over any frame is
    // made for it, nor for drawing the picture, whose colours come from the
    // grays' temperatures.
    TestEnvironment env;
    // ExportedCalls gives the table of library entry points. The holder built with this table
    // calls the swapped-in histogram pass.
    thermcore::IfrCalls calls = thermcore::ExportedCalls();
    calls.DoHistogramProcess = &CountedHistogramPass;
    CIrImage holder(&env, calls);
    ASSERT_EQ(holder.Open(Fixture("k8_640.vni"), nullptr), 1);
    float high = 0, low = 0;
    holder.GetRangeTemps(&high, &low, nullptr, nullptr);
    // Reset after Open, so passes made while opening are not counted.
    g_histogramPasses = 0;
    holder.SetRangeTemps(high, (high + low) / 2);
    holder.RestoreRange(high, low, holder.RangeGrayHigh(), holder.RangeGrayLow());
    holder.SetRangeTemps(high, low);
    // A buffer of exactly the DIB file size for this image, as the capacity OutputDIB needs.
    QByteArray dib(ThermcoreDibFileSize(holder.Width(), holder.Height()), '\0');
    int size = 0;
    ASSERT_EQ(holder.OutputDIB(reinterpret_cast<unsigned char*>(dib.data()), int(dib.size()), &size, 0), 0);
    // Neither three range changes nor drawing the picture made a pass: the pass is only recorded
    // as pending.
    EXPECT_EQ(g_histogramPasses, 0);
    // Whoever takes the handle finds the last range's pass made, once.
    (void)holder.Handle();
    (void)holder.Handle();
    // The first Handle call makes the pending pass and clears it, so the second call makes none.
    EXPECT_EQ(g_histogramPasses, 1);
    // A pass still waiting is dropped with the handle.
    holder.SetRangeTemps(high, low);
    // Close drops the pass that SetRangeTemps left pending, so the Handle call after it makes
    // none.
    holder.Close();
    (void)holder.Handle();
    EXPECT_EQ(g_histogramPasses, 1);
}

namespace {

// Counts of calls to the injected close and free, read after the holder's scope ends.
int g_closes = 0;
int g_frees = 0;

int CountedClose(IfrHandle h)
{
    ++g_closes;
    return IFR_CloseFile(h);
}

// Counts each free and then frees through the library as usual.
void CountedFree(IfrHandle h)
{
    ++g_frees;
    IFR_Free(h);
}

} // namespace

// A holder that ends (its report closed, its image deleted) frees its
// library object without closing its file first: the close would copy a
// frame read in place in the report's bytes for reads that never come
// (each image of a closed report copied 600 KB). A holder that goes on
// (another file opened) closes the one before, as it always has.
TEST(IrImageHolder, AHolderThatEndsFreesItsObjectWithoutAClosesCopy)
{
    TestEnvironment env;
    thermcore::IfrCalls calls = thermcore::ExportedCalls();
    // Both close and free are swapped, so the order of teardown can be counted.
    calls.CloseFile = &CountedClose;
    calls.Free = &CountedFree;
    QFile file(Fixture("k8_640.vni"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Both counters are reset before any holder exists.
    g_closes = g_frees = 0;
    {
        CIrImage holder(&env, calls);
        holder.AdoptCopy(bytes); // as a report's image is read
        ASSERT_TRUE(holder.IsOpen());
        holder.AdoptCopy(bytes); // another file: the one before is closed
        // Adopting a second copy closes the first file and frees its object, once each.
        EXPECT_EQ(g_closes, 1);
        EXPECT_EQ(g_frees, 1);
        ASSERT_TRUE(holder.IsOpen());
    }
    // After the scope only frees rose: the destructor freed without closing.
    EXPECT_EQ(g_closes, 1) << "the holder's end closed its file first";
    EXPECT_EQ(g_frees, 2);
}

TEST(IrImageHolder, RecordRoundTripsAndAnEmptyRecordLoadsEmpty)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k8.vni"), nullptr), 1);
    // All four outputs may be null. The range is read before Serialize, and the round trip below
    // compares RangeGrayHigh.
    holder.GetRangeTemps(nullptr, nullptr, nullptr, nullptr);
    platform::ArchiveWriter w;
    holder.Serialize(w);
    // The record is the file copy plus 26 bytes of other fields.
    EXPECT_EQ(w.data().size(), 26 + holder.FileLength());

    // An empty registry is enough, since the record names no class.
    platform::ArchiveClassRegistry registry;
    CIrImage back(&env);
    platform::ArchiveReader r(w.data(), registry);
    back.Serialize(r);
    // atEnd shows the reader consumed exactly the bytes that Serialize wrote.
    EXPECT_TRUE(r.atEnd());
    ASSERT_TRUE(back.IsOpen());
    EXPECT_EQ(back.FileCopy(), holder.FileCopy());
    EXPECT_EQ(back.Width(), holder.Width());
    EXPECT_EQ(back.RangeGrayHigh(), holder.RangeGrayHigh());
    EXPECT_EQ(back.ModelVersion(), holder.ModelVersion());

    const QByteArray empty(4, '\0');
    platform::ArchiveReader e(empty, registry);
    back.Serialize(e);
    EXPECT_FALSE(back.IsOpen());
    EXPECT_TRUE(back.FileCopy().isEmpty());

    // Stored bytes the library refuses: the holder is empty, the copy kept.
    QByteArray refused = w.data();
    // Offset 26 is the first byte of the stored file, since the fields before it take 26 bytes;
    // changing it makes the library refuse the file.
    refused[26] = 'X';
    platform::ArchiveReader bad(refused, registry);
    back.Serialize(bad);
    EXPECT_FALSE(back.IsOpen());
    // The refused bytes are still kept: FileLength equals the original's.
    EXPECT_EQ(back.FileLength(), holder.FileLength());

    // Records cut at 3 bytes, at 10, and one byte short of the end each throw ArchiveError rather
    // than loading partly.
    for (qsizetype cut : {qsizetype(3), qsizetype(10), w.data().size() - 1}) {
        const QByteArray part = w.data().left(cut);
        platform::ArchiveReader shortRecord(part, registry);
        EXPECT_THROW(back.Serialize(shortRecord), platform::ArchiveError) << cut;
    }
}

TEST(IrImageHolder, BitmapOutputIsAPackedDib)
{
    TestEnvironment env;
    QTemporaryDir dir;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k4_320.vni"), nullptr), 1);
    const int capacity = ThermcoreDibFileSize(320, 240);
    QByteArray block(capacity, '\0');
    int size = 0;
    // OutputDIB returns 0 on success, unlike Open's 1.
    ASSERT_EQ(holder.OutputDIB(reinterpret_cast<unsigned char*>(block.data()), capacity, &size, 3), 0);
    EXPECT_EQ(size, capacity) << "the size counts the file header";
    // 0x28 is 40, the size field that opens a BITMAPINFOHEADER: the block has no 14-byte file
    // header of its own, yet the size reported counts one.
    EXPECT_EQ(block[0], '\x28') << "an information header at the start";
    // SaveImageBmp returns 1 and writes the file header followed by the same DIB, so the file is
    // exactly capacity bytes long.
    EXPECT_EQ(holder.SaveImageBmp(dir.filePath(QStringLiteral("out.bmp")), 3), 1);
    const QByteArray bmp = ReadAll(dir.filePath(QStringLiteral("out.bmp")));
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp.size(), capacity);
    // A path whose folder does not exist gives -2.
    EXPECT_EQ(holder.SaveImageBmp(dir.filePath(QStringLiteral("no/such/folder/out.bmp")), 3), -2);
}

TEST(IrImageHolder, ThePictureIsMadeWithTheImagesSceneWhateverWasMeasuredLast)
{
    // Read-outs measure with a scene of their own (another emissivity and
    // distance); the picture, mapped by temperature, is the one the freshly
    // opened file gives, byte for byte.
    TestEnvironment env;
    for (const char* name : {"k4_320.vni", "k8_640.vni", "k9.vni", "k11.vni"}) {
        CIrImage holder(&env);
        ASSERT_EQ(holder.Open(Fixture(name), nullptr), 1) << name;
        const int capacity = ThermcoreDibFileSize(holder.Width(), holder.Height());
        // Each call renders a new picture into a new block, so the results can be compared.
        const auto picture = [&] {
            QByteArray block(capacity, '\0');
            int size = 0;
            EXPECT_EQ(holder.OutputDIB(reinterpret_cast<unsigned char*>(block.data()), capacity, &size, 3), 0)
                << name;
            return block;
        };
        const QByteArray fresh = picture();
        float t = 0;
        // Emissivity 0.5 and distance 30 differ from the file's own scene.
        holder.GetPointTemp(10, 10, 0.5f, 30.0f, 20, &t);
        EXPECT_EQ(picture(), fresh) << name << ", after a point read-out";
        std::vector<float> area(16);
        int count = static_cast<int>(area.size());
        // An area read-out with yet another scene must also leave the picture unchanged.
        holder.GetRectTemps(0, 0, 4, 4, 0.62f, 12.0f, 20, area.data(), &count);
        EXPECT_EQ(picture(), fresh) << name << ", after an area read-out";
    }
}

TEST(IrImageHolder, AreasGiveThePointTemperaturesOfEveryModel)
{
    // Areas are converted through the library's gray table; every camera
    // model must give exactly the point values, border rows included.
    TestEnvironment env;
    for (const char* name : {"k4.vni", "k8.vni", "k11.vni", "k2.vni", "k3.vni"}) {
        CIrImage holder(&env);
        ASSERT_EQ(holder.Open(Fixture(name), nullptr), 1) << name;
        const int w = holder.Width(), h = holder.Height();
        // One extra column and row on each side puts a border of pixels outside the image.
        std::vector<float> area(std::size_t(w + 2) * std::size_t(h + 2));
        int count = static_cast<int>(area.size());
        // Corners -1 and w + 1 give w + 2 columns and h + 2 rows, all of which are written.
        ASSERT_EQ(holder.GetRectTemps(-1, -1, w + 1, h + 1, 0.93f, 3.0f, 20, area.data(), &count), 1) << name;
        ASSERT_EQ(count, (w + 2) * (h + 2));
        int i = 0;
        // x outer, y inner, in the same order as the rectangle's output.
        for (int x = -1; x < w + 1; ++x) {
            for (int y = -1; y < h + 1; ++y, ++i) {
                float t = 0;
                holder.GetPointTemp(x, y, 0.93f, 3.0f, 20, &t);
                // Equality is exact, not approximate, including outside the image.
                ASSERT_EQ(area[std::size_t(i)], t) << name << " at " << x << ", " << y;
            }
        }
    }
}

TEST(IrImageHolder, ABufferTheLibraryRefusesLeavesTheHolderEmpty)
{
    TestEnvironment env;
    CIrImage holder(&env);
    ASSERT_EQ(holder.Open(Fixture("k4.vni"), nullptr), 1);
    const IfrHandle previous = holder.Handle();
    IRFileEntry entry;
    // 500 bytes that are not a camera file.
    entry.bytes = QByteArray(500, 'x');
    EXPECT_EQ(holder.LoadBuffer(entry, nullptr), -1);
    EXPECT_FALSE(holder.IsOpen());
    // The refused load has still freed the handle of the file opened before it.
    EXPECT_EQ(IFR_GetFileLen(previous), 0);
    EXPECT_EQ(holder.LoadBuffer(IRFileEntry{}, nullptr), -1) << "no bytes";

    entry.bytes = ReadAll(Fixture("k8.vni"));
    ASSERT_EQ(holder.LoadBuffer(entry, nullptr), 1);
    // Equal data pointers show the holder shares the entry's bytes rather than copying them.
    EXPECT_EQ(holder.FileCopy().constData(), entry.bytes.constData()) << "a still image's bytes are shared";
    // 40 lies outside the table: SetPalette returns 0 and the index becomes 0.
    EXPECT_EQ(holder.SetPalette(40), 0);
    EXPECT_EQ(holder.PaletteIndex(), 0) << "an index outside the table";
}

// A camera file whose temperature model runs past its end (Thermcore's
// fixtures k4_line_oversize, k4_photo_oversize) is damaged: it does not
// open. One already stored in a report (its bytes) never shows Thermcore's
// bad-handle value as a temperature, in any unit.
TEST(IrImageHolder, AFileWithoutTemperaturesIsDamagedAndShowsNoBadHandleValue)
{
    TestEnvironment env;
    CIrImage holder(&env);
    for (const char* name : {"k4_line_oversize.vni", "k4_photo_oversize.vni"}) {
        SCOPED_TRACE(name);
        // The oversize fixtures are refused by Open, and the holder stays empty.
        EXPECT_EQ(holder.Open(Fixture(name), nullptr), -1);
        EXPECT_FALSE(holder.IsOpen());
    }

    IRFileEntry entry;
    entry.bytes = ReadAll(Fixture("k4_line_oversize.vni"));
    // LoadBuffer accepts the same bytes that Open refused.
    ASSERT_EQ(holder.LoadBuffer(entry, nullptr), 1) << "a report's stored copy still shows its picture";
    for (int unit : {kUnitCelsius, kUnitFahrenheit, kUnitKelvin}) {
        SCOPED_TRACE(unit);
        env.SetTempUnit(unit);
        float t = 0;
        holder.GetPointTemp(10, 10, 0.95f, 1.0f, 20, &t);
        // Converting to another unit must not turn the bad-handle value into a plausible
        // temperature.
        EXPECT_FALSE(thermcore::IsTemperature(t)) << t;
        EXPECT_EQ(FormatTempLabel(t, 120.0f, -20.0f), NoTemperatureText());
    }
    env.SetTempUnit(kUnitCelsius);
    // -1000 is refused even inside bounds of plus and minus 2000, while -273.0 is shown. The label
    // rejects values by more than the given bounds alone.
    EXPECT_EQ(FormatTempLabel(-1000.0f, 2000.0f, -2000.0f), NoTemperatureText());
    EXPECT_EQ(FormatTempLabel(-273.0f, 2000.0f, -2000.0f), QStringLiteral("-273.0"));
}
