// The image object: construction, the file list and its loads, dependents,
// unit changes and the change counter.
#include "irimage/draw_ir.h"
#include "test_path.h"

#include "irimage/ir_dependent.h"
#include "irimage/scale_range_dlg.h"
#include "irimage/temperature_text.h"
#include "test_support.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include "platform/dib.h"

#include <QImage>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace irtest;

namespace {

// A field bound to an image number.
class BoundField : public CDrawObj, public IRImageDependent {
public:
    // Records the image number the field answers to; IsBoundToImage below compares against it.
    explicit BoundField(int number) : m_number(number) {}
    // Each change notification from an image only bumps the counter, so a test can tell whether
    // this field was told of a load or a palette change.
    void OnIRImageChanged(CDrawIR&) override { ++changes; }
    // A field is bound only to the one image whose number equals the number it was built with.
    bool IsBoundToImage(int number) const override { return number == m_number; }
    int changes = 0;

private:
    int m_number;
};

// An image listing the 320-wide k4_320 (shown) and the 160-wide k8_160.
CDrawIR* ShowTwoWidths(ReportWithView& r)
{
    // LoadIRFileEx builds its file list from these paths, so both files become entries of the one
    // image object.
    r.env.dataFiles = {Fixture("k4_320.vni"), Fixture("k8_160.vni")};
    CDrawIR* ir = r.AddImage();
    // The tests using this helper expect k4_320 at entry 0 and k8_160 at entry 1.
    ir->SetSortMode(kOrderNameAdded);
    // Loading through the list shows the 320-wide file first. The analyses the tests place later
    // are in its pixels.
    EXPECT_TRUE(ir->LoadIRFileEx(Fixture("k4_320.vni")));
    return ir;
}

} // namespace

// An image made through the report gets the values below, while a bare default-constructed CDrawIR
// keeps humidity and isotherms at zero, so both paths are checked.
TEST(DrawIrObject, DefaultsOfBothConstructors)
{
    ReportWithView r;
    CDrawIR* ir = r.AddImage();
    EXPECT_FLOAT_EQ(ir->m_fEmissivity, 0.9f);
    EXPECT_FLOAT_EQ(ir->m_fDistance, 10.0f);
    EXPECT_FLOAT_EQ(ir->m_fAmbient, 20.0f);
    EXPECT_FLOAT_EQ(ir->m_fBackground, 20.0f);
    EXPECT_FLOAT_EQ(ir->m_fReference, 20.0f);
    // Humidity is kept as a fraction: 0.8 here, which the parameter text shows as 80%.
    EXPECT_FLOAT_EQ(ir->m_fHumidity, 0.8f) << "a fraction of 1";
    EXPECT_FLOAT_EQ(ir->m_fTransmittance, 1.0f);
    EXPECT_EQ(ir->m_bShowBar, 1u);
    EXPECT_EQ(ir->m_bShowMarks, 1u);
    EXPECT_EQ(ir->SortMode(), 2);
    EXPECT_EQ(ir->GetFillColor(), 0xFFFFFFu);
    EXPECT_EQ(ir->m_isotherms[1].color, 0x0097FFu);
    EXPECT_EQ(ir->m_isotherms[9].enabled, 0u);
    EXPECT_FALSE(ir->HasImage());

    // The plain constructor fills none of the report defaults that AddImage gives.
    CDrawIR bare;
    EXPECT_FLOAT_EQ(bare.m_fHumidity, 0.0f);
    EXPECT_EQ(bare.m_isotherms[0].enabled, 0u);
    EXPECT_EQ(bare.m_isotherms[0].color, 0u);
}

TEST(DrawIrObject, DestroyingTheObjectClosesItsHandle)
{
    auto ir = std::make_unique<CDrawIR>();
    ASSERT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
    // The handle is copied out before the object goes, so it can still be queried after
    // destruction.
    const IfrHandle h = ir->Image().Handle();
    EXPECT_GT(IFR_GetFileLen(h), 0);
    ir.reset();
    // After the object is destroyed, the library reports zero length for the same handle.
    EXPECT_EQ(IFR_GetFileLen(h), 0);
}

TEST(DrawIrFileList, LoadIRFileShowsTheFileAndAFailedCandidateChangesNothing)
{
    ReportWithView r;
    CDrawIR* ir = r.AddImage();
    const QString path = Fixture("k4_320.vni");
    // A plain LoadIRFile of one path leaves a one-entry list whose key is the bare file name. It
    // also records the path in picPaths.
    ASSERT_TRUE(ir->LoadIRFile(path));
    ASSERT_TRUE(ir->HasImage());
    // The kept bitmap is the library's DIB file size less 14 bytes, matching the trim in holderDib
    // of the next test.
    EXPECT_EQ(ir->Dib().size(), ThermcoreDibFileSize(320, 240) - 14);
    EXPECT_EQ(r.env.picPaths, QStringList{path});
    ASSERT_EQ(ir->FileCount(), 1);
    const IRFileEntry& e = ir->Files()[0];
    EXPECT_EQ(e.key, QStringLiteral("k4_320.vni"));
    EXPECT_EQ(e.bytes, ReadAll(path));
    EXPECT_EQ(ir->m_strFileName, QStringLiteral("k4_320.vni"));
    EXPECT_EQ(ir->m_strFolder, suite::test::qTestPath(IRIMAGE_TEST_FIXTURES "/"));
    // The parameter words as the file stores them.
    const auto word = [&](int at) { return std::uint8_t(e.bytes[at]) | std::uint8_t(e.bytes[at + 1]) << 8; };
    // word reads two bytes little-endian, so these compare the entry's parameters with the raw
    // 16-bit values at those offsets of the file.
    EXPECT_EQ(e.emissivity, word(340));
    EXPECT_EQ(e.humidity, word(46));
    // The file's ambient value is stored in hundredths. A stored 2500 gives a reference of 25.0.
    EXPECT_FLOAT_EQ(ir->m_fReference, float(e.ambient * 0.01));
    EXPECT_FLOAT_EQ(ir->m_fTransmittance,
                    AtmosphericTransmittance(ir->m_fBackground, ir->m_fHumidity * 100, ir->m_fDistance));
    EXPECT_GT(ir->DisplayHigh(), ir->DisplayLow());
    EXPECT_FALSE(ir->m_strInfo[0].isEmpty());

    // A measured rectangle is kept so the test can prove that the shown image still measures the
    // same after the failed loads.
    ir->AddAnalysis(Shape(kAnalysisRect, {10, 10, 30, 30}));
    ir->ComputeAnalysis(0);
    const IRAnalysisItem before = ir->Analyses()[0];
    ASSERT_TRUE(before.HasStatistics());
    // A damaged file and a missing file both return false. Neither adds an entry, adds a picture
    // path or replaces the shown image.
    EXPECT_FALSE(ir->LoadIRFile(Fixture("bad_model.vni")));
    EXPECT_FALSE(ir->LoadIRFile(Fixture("no-such.vni")));
    EXPECT_EQ(ir->FileCount(), 1);
    EXPECT_EQ(r.env.picPaths.size(), 1);
    ir->ComputeAnalysis(0);
    EXPECT_EQ(ir->Analyses()[0].maximum, before.maximum) << "the shown image stays measurable";
    EXPECT_EQ(ir->Analyses()[0].average, before.average);
}

// The shown bitmap is the holder's, each render written over the storage
// of the last when nothing else holds it; a copy held elsewhere keeps the
// pixels it had.
TEST(DrawIrFileList, EachRenderShowsTheHoldersBitmapInPlace)
{
    CDrawIR ir;
    ASSERT_TRUE(ir.LoadIRFile(Fixture("k8_640.vni")));
    // holderDib asks the library image for its current DIB in a buffer sized for 640x480 and trims
    // it as the object does. Each render of the object must then equal it byte for byte.
    const auto holderDib = [&ir] {
        const int capacity = ThermcoreDibFileSize(640, 480);
        QByteArray block(capacity, '\0');
        int size = 0;
        EXPECT_EQ(ir.Image().OutputDIB(reinterpret_cast<unsigned char*>(block.data()), capacity, &size, 3), 0);
        block.resize(size - 14);
        return block;
    };
    const float high = ir.DisplayHigh(), low = ir.DisplayLow();
    // narrowTo centres a band on the middle of the original display range. With part 0.2, high
    // becomes low + 70% of the span and low becomes low + 30%. Re-applying the current palette
    // makes the object render again.
    const auto narrowTo = [&](float part) {
        ir.Image().SetRangeTemps(low + (high - low) * (0.5f + part), low + (high - low) * (0.5f - part));
        ir.SetPalette(ir.Image().PaletteIndex());
    };
    ASSERT_EQ(ir.Dib().size(), ThermcoreDibFileSize(640, 480) - 14);
    EXPECT_EQ(ir.Dib(), holderDib());

    // The first render is copied out before any change so a later render can be told apart from
    // it.
    const QByteArray first = holderDib();
    const char* storage = ir.Dib().constData();
    narrowTo(0.2f);
    // Same data pointer: the new render was written into the storage of the last, not into a new
    // block.
    EXPECT_EQ(ir.Dib().constData(), storage);
    EXPECT_NE(ir.Dib(), first);
    EXPECT_EQ(ir.Dib(), holderDib());
    narrowTo(0.1f);
    EXPECT_EQ(ir.Dib().constData(), storage);
    EXPECT_EQ(ir.Dib(), holderDib());

    // A QByteArray copy shares the storage implicitly. While it is held, the next render cannot
    // write in place without changing this copy.
    const QByteArray held = ir.Dib();
    const QByteArray heldPixels(held.constData(), held.size());
    narrowTo(0.3f);
    // The copy still has its old pixels, and the object shows new ones: the render detached rather
    // than writing over the shared block.
    EXPECT_EQ(held, heldPixels);
    EXPECT_NE(ir.Dib(), held);
    EXPECT_EQ(ir.Dib(), holderDib());
}

TEST(DrawIrFileList, ThePictureSpansThePaletteOverTheDisplayRange)
{
    // The rendered picture of a file and of a narrowed display range, left
    // in the build tree to look at.
    CDrawIR ir;
    ASSERT_TRUE(ir.LoadIRFile(Fixture("k8_640.vni")));
    const QImage full = platform::DibToImage(ir.Dib());
    ASSERT_EQ(full.size(), QSize(640, 480));
    // Every fourth pixel in both directions gives 160x120 = 19200 samples. More than 50 distinct
    // colours means the palette spans the picture rather than a few bands.
    QSet<QRgb> colours;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4)
            colours.insert(full.pixel(x, y));
    EXPECT_GT(colours.size(), 50) << "the display range spans the image's temperatures";

    const float high = ir.DisplayHigh(), low = ir.DisplayLow();
    // The band kept is 45%..55% of the opened range, so most pixels saturate at one end of the
    // palette.
    ir.Image().SetRangeTemps(low + (high - low) * 0.55f, low + (high - low) * 0.45f);
    ir.SetPalette(ir.Image().PaletteIndex());
    const QImage narrow = platform::DibToImage(ir.Dib());
    // More than 1000 of the 19200 samples must differ from the full-range picture.
    int changed = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4)
            changed += narrow.pixel(x, y) != full.pixel(x, y);
    EXPECT_GT(changed, 1000) << "a narrower range changes the picture";
    // The two renders are saved under the artifacts path only for inspection. Nothing is asserted
    // on the files.
    QDir().mkpath(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS));
    full.save(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/k8_640-full.png"));
    narrow.save(suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/k8_640-narrow.png"));
}

// Files whose row 0 begins with five pixels far from the scene (every
// read-out takes them from the sixth): the colour bar found at opening and
// the automatic range end at the hottest and the coldest point read-out of
// the picture, not at the outliers the library's histogram counts.
TEST(DrawIrFileList, TheRangeFoundAtOpeningIsThatOfThePointReadOuts)
{
    for (const char* fixture : {"k9_row0.vni", "k11_row0.vni"}) {
        SCOPED_TRACE(fixture);
        CDrawIR ir;
        ASSERT_TRUE(ir.LoadIRFile(Fixture(fixture)));
        CIrImage& image = ir.Image();
        // Every pixel is read out with the object's own emissivity, distance and background,
        // giving the extremes the display range is expected to equal.
        float hottest = -1e9f, coldest = 1e9f;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                float t = 0;
                image.GetPointTemp(x, y, ir.m_fEmissivity, ir.m_fDistance, ir.m_fBackground, &t);
                hottest = std::max(hottest, t);
                coldest = std::min(coldest, t);
            }
        // The outliers lie far beyond the scene as the library's histogram
        // of the file sees it.
        int first = 0, last = 0;
        // A second handle is opened straight through the library, apart from the object. IFR_Next
        // must run before the histogram is read. The handle is closed and freed after.
        const IfrHandle h = IFR_LoadFile(nullptr, QFile::encodeName(Fixture(fixture)).constData(), 0, &first, &last);
        ASSERT_NE(h, nullptr);
        IFR_Next(h);
        // Both histogram ends must lie more than 20 degrees beyond the read-out extremes, so the
        // check below can tell the two ranges apart.
        EXPECT_GT(IFR_GrayToTemp(h, IFR_GetHistogramMaxGray(h)), hottest + 20);
        EXPECT_LT(IFR_GrayToTemp(h, IFR_GetHistogramMinGray(h)), coldest - 20);
        IFR_CloseFile(h);
        IFR_Free(h);

        EXPECT_FLOAT_EQ(ir.DisplayHigh(), hottest);
        EXPECT_FLOAT_EQ(ir.DisplayLow(), coldest);
        // tenths truncates toward zero to one decimal: 36.78 gives 36.7 and -3.47 gives -3.4. This
        // is the precision the dialog's auto range is expected to hold.
        const auto tenths = [](float t) { return float(std::trunc(double(t) * 10.0) / 10.0); };
        // The dialog gets the histogram ends as its limits and the display range as both the
        // current and the original range. The auto-range button must then pick the read-out
        // extremes, not the histogram ends.
        CScaleRangeDlg range(nullptr, 0, ir.HistogramHigh(), ir.HistogramLow());
        range.SetRange(ir.DisplayHigh(), ir.DisplayLow(), ir.DisplayHigh(), ir.DisplayLow());
        range.GetDlgItemAs<QPushButton>(CScaleRangeDlg::kAutoRange)->click();
        EXPECT_FLOAT_EQ(range.Upper(), tenths(hottest)) << "自动调整范围";
        EXPECT_FLOAT_EQ(range.Lower(), tenths(coldest)) << "自动调整范围";
    }
}

TEST(DrawIrFileList, RectangleStatistics)
{
    CDrawIR ir;
    ASSERT_TRUE(ir.LoadIRFile(Fixture("k4_320.vni")));
    // The expected value is read with emissivity 0.95, distance 1.0 and background 20. The
    // analyses below are expected to match it exactly.
    float pixel = 0;
    ir.Image().GetPointTemp(10, 10, 0.95f, 1.0f, 20, &pixel);
    // A right/bottom of 11 against 10 makes a one-pixel rectangle, so its maximum, minimum and
    // average all equal that pixel.
    ir.AddAnalysis(Shape(kAnalysisRect, {10, 10, 11, 11}));
    ir.AddAnalysis(Shape(kAnalysisRect, {0, 0, 320, 240})); // the whole image
    // 330 exceeds the 320-pixel width. This rectangle gets no statistics and an average of 0,
    // while the exact 320x240 one is measured.
    ir.AddAnalysis(Shape(kAnalysisRect, {0, 0, 330, 240})); // larger than the image
    ir.AddAnalysis(Shape(kAnalysisPoint, {10, 10, 0, 0}));
    // Kind 77 is not a known kind. Its maximum is set to 1.5 by hand so the test can show that
    // RecomputeAll leaves it alone.
    ir.AddAnalysis(Shape(77, {0, 0, 5, 5}));
    ir.ModifyAnalysis(4, [](IRAnalysisItem& a) { a.maximum = 1.5f; });
    ir.RecomputeAll();
    const IRAnalysisItem& one = ir.Analyses()[0];
    EXPECT_EQ(one.maximum, pixel);
    EXPECT_EQ(one.minimum, pixel);
    EXPECT_EQ(one.average, pixel);
    // The pixel lies at (10,10), yet its positions read 0, as they are counted within the
    // rectangle.
    EXPECT_EQ(one.maxX, 0);
    EXPECT_EQ(one.minY, 0);
    EXPECT_TRUE(ir.Analyses()[1].HasStatistics()) << "room for the whole image";
    EXPECT_GE(ir.Analyses()[1].maximum, ir.Analyses()[1].average);
    EXPECT_FALSE(ir.Analyses()[2].HasStatistics());
    EXPECT_EQ(ir.Analyses()[2].average, 0.0f);
    EXPECT_EQ(ir.Analyses()[3].maximum, pixel);
    EXPECT_EQ(ir.Analyses()[4].maximum, 1.5f) << "an unknown kind is skipped";

    // Equal values: the first in column order wins.
    IRAnalysisItem flat = Shape(kAnalysisRect, {0, 0, 4, 1});
    // The one-row strip {0,0,4,1} is measured directly, without adding it to the list.
    ir.MeasureAnalysis(flat);
    float t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    ir.Image().GetPointTemp(0, 0, 0.95f, 1.0f, 20, &t0);
    ir.Image().GetPointTemp(1, 0, 0.95f, 1.0f, 20, &t1);
    ir.Image().GetPointTemp(2, 0, 0.95f, 1.0f, 20, &t2);
    ir.Image().GetPointTemp(3, 0, 0.95f, 1.0f, 20, &t3);
    const float values[] = {t0, t1, t2, t3};
    // A strict greater-than keeps the earliest index among equal values, which is the column the
    // statistics must report.
    int firstMax = 0;
    for (int i = 1; i < 4; ++i)
        if (values[i] > values[firstMax])
            firstMax = i;
    EXPECT_EQ(flat.maxX, firstMax);
}

TEST(DrawIrFileList, ANarrowerFileRescalesAndThePaletteAndRangeStayWithTheirFiles)
{
    ReportWithView r;
    CDrawIR* ir = ShowTwoWidths(r);
    ASSERT_EQ(ir->FileCount(), 2);
    ASSERT_EQ(ir->FileIndex(), 0);
    ir->AddAnalysis(Shape(kAnalysisRect, {40, 20, 81, 60}));
    ir->ComputeAnalysis(0);

    // Both fixtures open on palette 3, so a change to 6 on one file can be told from the other
    // file's own palette.
    ASSERT_EQ(ir->Image().PaletteIndex(), 3) << "the palette of the fixtures";
    // Setting the palette also writes it into byte 36 of the shown entry's stored bytes, which is
    // how the palette follows the file.
    ir->SetPalette(6);
    EXPECT_EQ(ir->Files()[0].bytes[36], 6) << "the file remembers its palette";
    // The second file is half as wide, so each coordinate is scaled by 160/320 = 0.5 and
    // truncated: 40→20, 20→10, 81→40 (from 40.5), 60→30.
    ASSERT_TRUE(ir->LoadFileAtIndex(1));
    EXPECT_EQ(ir->ImageWidth(), 160);
    const IRShape s = ir->Analyses()[0].shape;
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.top, 10);
    EXPECT_EQ(s.right, 40) << "truncated: 81 * 0.5";
    EXPECT_EQ(s.bottom, 30);
    EXPECT_TRUE(ir->Analyses()[0].HasStatistics());
    // The 160-wide file shows its own palette 3, not the 6 set on the other file.
    EXPECT_EQ(ir->Image().PaletteIndex(), 3);

    ASSERT_TRUE(ir->LoadFileAtIndex(0));
    EXPECT_EQ(ir->Image().PaletteIndex(), 6) << "the palette survives stepping away and back";
    EXPECT_EQ(ir->ImageWidth(), 320);
    EXPECT_EQ(ir->Analyses()[0].shape.left, 40);
    // Back on the wide file, the shape returns to the pixels it was drawn on. Scaling 40 back up
    // would give 80, not 81.
    EXPECT_EQ(ir->Analyses()[0].shape.right, 81) << "back on its own pixels, not 40 * 2";

    // The display range remembered per entry.
    const float upper = ir->Files()[0].rangeUpper;
    // Each entry keeps its own display range. Returning to entry 0 restores that upper end as
    // DisplayHigh.
    EXPECT_NE(upper, 0.0f);
    EXPECT_FLOAT_EQ(ir->DisplayHigh(), upper);
    // Switching entries records the shown file's path again, so the last picture path is the one
    // now on screen.
    EXPECT_EQ(r.env.picPaths.last(), Fixture("k4_320.vni"));
}

// An analysis moved or added on a narrower file goes to a wider one from
// there; one only carried through keeps the pixels it was placed on.
TEST(DrawIrFileList, AnAnalysisChangedOnAnotherFileIsPlacedThereAnew)
{
    ReportWithView r;
    CDrawIR* ir = ShowTwoWidths(r);
    ASSERT_EQ(ir->FileCount(), 2);
    // On the 160-wide file this point becomes 101*0.5 = 50.5 → 50 and 77*0.5 = 38.5 → 38.
    ir->AddAnalysis(Shape(kAnalysisPoint, {101, 77, 101, 77}));
    ir->AddAnalysis(Shape(kAnalysisLine, {33, 41, 211, 157}));
    ir->RecomputeAll();

    ASSERT_TRUE(ir->LoadFileAtIndex(1));
    EXPECT_EQ(ir->Analyses()[0].shape, (IRShape{50, 38, 50, 38}));
    // A shape moved on the narrow file is scaled up by 320/160 = 2 when the wide file is shown:
    // {11,13,71,29} becomes {22,26,142,58}.
    ir->ModifyAnalysis(1, [](IRAnalysisItem& a) { a.shape = {11, 13, 71, 29}; }); // moved on the narrow file
    // A rectangle added on the narrow file is scaled the same way: {21,23,61,59} becomes
    // {42,46,122,118}.
    ir->AddAnalysis(Shape(kAnalysisRect, {21, 23, 61, 59}));
    ir->ModifyAnalysis(2, [](IRAnalysisItem& a) { a.number = 1; });
    ASSERT_TRUE(ir->LoadFileAtIndex(0));
    // The point was only carried through, so it returns to {101,77} and not to the doubled
    // {100,76}.
    EXPECT_EQ(ir->Analyses()[0].shape, (IRShape{101, 77, 101, 77}));
    EXPECT_EQ(ir->Analyses()[1].shape, (IRShape{22, 26, 142, 58}));
    EXPECT_EQ(ir->Analyses()[2].shape, (IRShape{42, 46, 122, 118}));
    // From there on each keeps its new place through further steps.
    ASSERT_TRUE(ir->LoadFileAtIndex(1));
    ASSERT_TRUE(ir->LoadFileAtIndex(0));
    EXPECT_EQ(ir->Analyses()[1].shape, (IRShape{22, 26, 142, 58}));
    EXPECT_EQ(ir->Analyses()[2].shape, (IRShape{42, 46, 122, 118}));
    // Deleted and drawn again: the new records are placed on their own.
    ir->ClearAnalyses();
    ir->AddAnalysis(Shape(kAnalysisPoint, {101, 77, 101, 77}));
    ASSERT_TRUE(ir->LoadFileAtIndex(1));
    ASSERT_TRUE(ir->LoadFileAtIndex(0));
    EXPECT_EQ(ir->Analyses()[0].shape, (IRShape{101, 77, 101, 77}));
}

TEST(DrawIrFileList, NaturalOrderAndUniqueComboKeys)
{
    QTemporaryDir dir;
    ReportWithView r;
    r.env.withCombo = true;
    // Two files share the name x.VNI from different folders, to show duplicate keys in the list
    // and how the combo tells them apart.
    r.env.dataFiles = {CopyFixture(dir, "k4.vni", QStringLiteral("img10.VNI")),
                       CopyFixture(dir, "k5.vni", QStringLiteral("img9.VNI")),
                       CopyFixture(dir, "k6.vni", QStringLiteral("IMG2.VNI")),
                       CopyFixture(dir, "k7.vni", QStringLiteral("a/x.VNI")),
                       CopyFixture(dir, "k8.vni", QStringLiteral("b/x.VNI"))};
    CDrawIR* ir = r.AddImage();
    // Natural order ignores case and compares digit runs as numbers: IMG2, img9, img10 rather than
    // img10 before img9.
    ir->SetSortMode(kOrderNameNatural);
    ASSERT_TRUE(ir->LoadIRFileEx(r.env.dataFiles[1]));
    QStringList keys;
    for (const IRFileEntry& e : ir->Files())
        keys << e.key;
    // The list keeps both x.VNI keys as they are. Only the combo text is made unique.
    EXPECT_EQ(keys, (QStringList{"IMG2.VNI", "img9.VNI", "img10.VNI", "x.VNI", "x.VNI"}));
    // img9 was asked for and sorts second, so the shown entry is 1.
    EXPECT_EQ(ir->FileIndex(), 1) << "the entry of the path asked for";
    ir->RefreshFileCombo();
    // The second duplicate is shown with a 1 appended, so each combo item is distinct.
    EXPECT_EQ(r.env.combo.items, (QStringList{"IMG2.VNI", "img9.VNI", "img10.VNI", "x.VNI", "x.VNI1"}));
    EXPECT_EQ(r.env.combo.selected, 1);
    EXPECT_EQ(r.env.combo.fileName, QStringLiteral("img9.VNI"));
    // A selection made in the combo is taken back into the object by ReadComboSelection.
    r.env.combo.selected = 4;
    ir->ReadComboSelection();
    EXPECT_EQ(ir->FileIndex(), 4);

    // Mode 2 after mode 0: names again, the order kept.
    ir->SetSortMode(kOrderNameAdded);
    // Rebuilding the list under the other mode keeps the order the natural sort left.
    ir->BuildFileList();
    QStringList after;
    for (const IRFileEntry& e : ir->Files())
        after << e.key;
    EXPECT_EQ(after, (QStringList{"IMG2.VNI", "img9.VNI", "img10.VNI", "x.VNI", "x.VNI"}));
    // A damaged file is listed as any other and named when it is to be
    // shown; the shown image stays. A file that is not there ends the list
    // part way, showing nothing.
    r.env.dataFiles.insert(2, Fixture("bad_model.vni"));
    // The damaged file is inserted as the third path. The list then has 6 entries: the five
    // fixtures plus bad_model.vni.
    ASSERT_TRUE(ir->LoadIRFileEx(r.env.dataFiles[0]));
    EXPECT_EQ(ir->FileCount(), 6);
    const int damaged = int(std::find_if(ir->Files().begin(), ir->Files().end(),
                                         [](const IRFileEntry& e) { return e.key == "bad_model.vni"; }) -
                            ir->Files().begin());
    const QString shown = ir->m_strFileName;
    r.env.messages.clear();
    // Showing the damaged entry fails with one message, leaving the previous file name and image
    // in place.
    EXPECT_FALSE(ir->LoadFileAtIndex(damaged));
    EXPECT_EQ(r.env.messages.size(), 1u);
    EXPECT_EQ(ir->m_strFileName, shown);
    EXPECT_TRUE(ir->HasImage());
    // gone.VNI is now the third path and does not exist. Listing stops there with only the two
    // paths before it, and the load reports failure.
    r.env.dataFiles.insert(2, dir.filePath(QStringLiteral("gone.VNI")));
    EXPECT_FALSE(ir->LoadIRFileEx(r.env.dataFiles[0]));
    EXPECT_EQ(ir->FileCount(), 2);
}

TEST(DrawIrFileList, AListOf600FilesIsOrderedToo)
{
    // Beyond the loaders' 600 files nothing is added; at 600 the list is
    // still put in order.
    QTemporaryDir dir;
    ReportWithView r;
    const QString source = Fixture("k2.vni");
    // Paths are added from f601 down to f0, 602 in all. Only the first 600 (f601..f2) get in; f1
    // and f0 are left out.
    for (int i = 601; i >= 0; --i) {
        const QString path = dir.filePath(QStringLiteral("f%1.VNI").arg(i));
        ASSERT_TRUE(QFile::link(source, path));
        r.env.dataFiles << path;
    }
    CDrawIR* ir = r.AddImage();
    ir->SetSortMode(kOrderNameNatural);
    // The 600 entries are sorted naturally, so f2 comes first and f601 last, although f601 was
    // added first.
    ASSERT_TRUE(ir->LoadIRFileEx(r.env.dataFiles[0]));
    ASSERT_EQ(ir->FileCount(), kMaxLoadedFiles);
    EXPECT_EQ(ir->Files()[0].key, QStringLiteral("f2.VNI"));
    EXPECT_EQ(ir->Files()[599].key, QStringLiteral("f601.VNI"));
}

TEST(DrawIrDependents, TheListNeverHoldsADeadObject)
{
    ReportWithView r;
    // Both fields are added to the document before the image. Only the one numbered 2 must be
    // collected when image 2 is made.
    auto* bound = static_cast<BoundField*>(r.doc.AddNoUndo(std::make_unique<BoundField>(2)));
    auto* other = static_cast<BoundField*>(r.doc.AddNoUndo(std::make_unique<BoundField>(3)));
    CDrawIR* ir = r.AddImage(2);
    ASSERT_EQ(ir->Dependents().size(), 1u) << "collected by number when the image is made";
    EXPECT_EQ(ir->Dependents()[0], bound);
    ASSERT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
    // Loading a file notifies the bound field and leaves the field numbered 3 untouched.
    EXPECT_GT(bound->changes, 0);
    EXPECT_EQ(other->changes, 0);

    // other is added by hand, then removed from the document and told to remove itself. The
    // image's list must drop it, back to one entry.
    ir->AddDependent(other);
    r.doc.Remove(other);
    other->Remove();
    ASSERT_EQ(ir->Dependents().size(), 1u) << "a removed field leaves the list";
    // The palette change notifies dependents after the removal. Only the live bound field may be
    // reached.
    ir->SetPalette(2);

    r.doc.Remove(ir);
    ir->Remove();
    // Removing the image also clears it from each dependent's image list.
    EXPECT_TRUE(bound->Images().empty()) << "a removed image leaves its dependents";
}

TEST(DrawIrUnits, AUnitChangeRecomputesEveryImageOfEveryDocument)
{
    TestEnvironment env;
    // Both documents share one environment. Setting its unit must reach the images of each.
    CDI_RptDoc first(&env, &Registry());
    CDI_RptDoc second(&env, &Registry());
    CDrawIR* images[2];
    CDI_RptDoc* docs[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        images[i] = static_cast<CDrawIR*>(docs[i]->AddNoUndo(std::make_unique<CDrawIR>()));
        ASSERT_TRUE(images[i]->LoadIRFile(Fixture("k8.vni")));
        images[i]->AddAnalysis(Shape(kAnalysisPoint, {5, 5, 0, 0}));
        images[i]->ComputeAnalysis(0);
    }
    const float celsius = images[1]->Analyses()[0].maximum;
    // The Celsius value was read before the switch. Each image's analysis must now hold its
    // converted value.
    env.SetTempUnit(kUnitFahrenheit);
    for (CDrawIR* ir : images)
        EXPECT_FLOAT_EQ(ir->Analyses()[0].maximum, CelsiusToUnit(celsius, kUnitFahrenheit));
    TestEnvironment otherProgram;
    // A unit change in a separate environment must leave the first environment's images as they
    // were.
    otherProgram.SetTempUnit(kUnitKelvin);
    EXPECT_FLOAT_EQ(images[0]->Analyses()[0].maximum, CelsiusToUnit(celsius, kUnitFahrenheit))
        << "images of another environment are not touched";
}

TEST(DrawIrChanges, EveryChangeCountsButAChartsCollection)
{
    ReportWithView r;
    r.env.dataFiles = {Fixture("k4_320.vni"), Fixture("k4.vni")};
    CDrawIR* ir = r.AddImage();
    ASSERT_TRUE(ir->LoadIRFileEx(Fixture("k4_320.vni")));
    ir->AddAnalysis(Shape(kAnalysisLine, {0, 0, 30, 20}));
    // RecomputeAll on a new line analysis raises the change counter.
    std::uint64_t count = ir->ChangeCount();
    ir->RecomputeAll();
    EXPECT_GT(ir->ChangeCount(), count);

    count = ir->ChangeCount();
    // m_bChanged is cleared so the test can see that the loads below still set it, even though
    // they leave the counter alone.
    ir->m_bChanged = 0;
    ASSERT_TRUE(ir->LoadFileForMeasure(1));
    ASSERT_TRUE(ir->LoadFileForMeasure(0));
    // Loads for measuring and a final load with false passed are the steps a chart's collection
    // takes. None of them bumps the counter.
    ASSERT_TRUE(ir->LoadFileAtIndex(ir->FileIndex(), false));
    EXPECT_EQ(ir->ChangeCount(), count) << "a chart's collection and its final load";
    EXPECT_EQ(ir->m_bChanged, 1);
    ASSERT_TRUE(ir->LoadFileAtIndex(1));
    // An ordinary switch to another entry and a palette change each raise the counter.
    EXPECT_GT(ir->ChangeCount(), count);
    count = ir->ChangeCount();
    ir->SetPalette(1);
    EXPECT_GT(ir->ChangeCount(), count);
}
