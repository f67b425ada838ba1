// The time-profile chart: its curves over a file list or over chosen images,
// the refresh rule, records of three report formats, drawing rules, the
// cursor and the image list's flags.
#include "chart_test_support.h"
#include "test_path.h"

#include "content/draw_time_profile.h"
#include "irimage/temperature_text.h"
#include "platform/archive_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

using namespace chart_test;
using object_test::ReadFile;
using object_test::RecordOf;

namespace {

QString Fixture(const char* name) {
    return suite::test::qTestPath(CONTENT_IR_FIXTURES "/") + QString::fromLatin1(name);
}

IRAnalysisItem Point(int number, int x, int y) { return Analysis(1, number, "点", {x, y, x, y}); }

struct TimeReport : ChartReport {
    CDrawTimeProfile* AddTimeProfile(const DocRect& rect = DocRect(500, -4000, 6000, -7000))
    {
        return Add(std::make_unique<CDrawTimeProfile>(&view, rect));
    }
    // An image showing path with a one-file list and no analyses.
    CDrawIR* AddImageOf(const QString& path, int number, const DocRect& rect = DocRect(500, -500, 4500, -3500))
    {
        auto image = std::make_unique<CDrawIR>(&view, rect);
        image->SetNumber(number);
        ir = Add(std::move(image));
        view.RebuildIRObjects();
        EXPECT_TRUE(ir->LoadIRFile(path));
        ir->ClearAnalyses();
        return ir;
    }
    // An image whose list is the time folder's files, with one spot.
    CDrawIR* AddFolderImage()
    {
        const QStringList files = TimeFolderFiles();
        CDrawIR* image = AddImageOf(files[0], 1);
        image->OpenFiles(files.mid(1), true);
        image->AddAnalysis(Point(1, 30, 30));
        image->RecomputeAll();
        return image;
    }
};

const IRAnalysisItem* Find(const CDrawIR& ir, int kind, int number)
{
    for (std::size_t i = 0; i < ir.Analyses().GetSize(); ++i) {
        if (ir.Analyses()[i].kind == kind && ir.Analyses()[i].number == number)
            return &ir.Analyses()[i];
    }
    return nullptr;
}

} // namespace

TEST(TimeProfile, CurvesComeInPointLineAreaOrderUpToTwentyAndTakeRecordsOfTheirOwnKind)
{
    struct Case {
        const char* what;
        std::vector<IRAnalysisItem> analyses;
        QStringList names;
    };
    const std::vector<Case> cases{
        {"two lines and a point",
         {Analysis(2, 1, "线01", {10, 10, 200, 10}), Point(1, 50, 50), Analysis(2, 2, "线02", {10, 100, 200, 150})},
         {"01点", "01线最高", "01线最低", "01线平均", "01线温差", "02线最高", "02线最低", "02线平均", "02线温差"}},
        {"three points and five lines: the fifth line gives its maximum only",
         {Point(1, 5, 5), Point(2, 6, 6), Point(3, 7, 7), Analysis(2, 1, "l", {1, 1, 50, 1}),
          Analysis(2, 2, "l", {1, 2, 50, 2}), Analysis(2, 3, "l", {1, 3, 50, 3}), Analysis(2, 4, "l", {1, 4, 50, 4}),
          Analysis(2, 5, "l", {1, 5, 50, 5}), Analysis(3, 1, "a", {1, 1, 50, 50})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeReport r;
        r.AddImageOf(Fixture("k4_320.vni"), 1);
        for (const IRAnalysisItem& item : c.analyses)
            r.ir->AddAnalysis(item);
        r.ir->RecomputeAll();
        CDrawTimeProfile* tp = r.AddTimeProfile();
        tp->CollectCurves();
        if (!c.names.isEmpty()) {
            ASSERT_EQ(tp->m_nCurveCount, c.names.size());
            for (int i = 0; i < int(c.names.size()); ++i)
                EXPECT_EQ(tp->m_strCurveName[std::size_t(i)], c.names[i]) << i;
            EXPECT_EQ(tp->m_strCurveName[9], QStringLiteral("(无)"));
        } else {
            ASSERT_EQ(tp->m_nCurveCount, 20);
            EXPECT_EQ(tp->m_strCurveName[2], QStringLiteral("03点"));
            EXPECT_EQ(tp->m_strCurveName[18], QStringLiteral("04线温差"));
            EXPECT_EQ(tp->m_strCurveName[19], QStringLiteral("05线最高"));
            EXPECT_EQ(tp->Source(19).statistic, 0);
        }
        // One file: one sample per curve, each the statistic of the record
        // as measured at that file.
        r.ir->LoadFileForMeasure(0);
        for (int i = 0; i < tp->m_nCurveCount; ++i) {
            const CDrawTimeProfile::CurveSource& s = tp->Source(i);
            const IRAnalysisItem* item = Find(*r.ir, s.kind, s.number);
            ASSERT_NE(item, nullptr);
            const float expected = s.statistic == 0   ? item->maximum
                                   : s.statistic == 1 ? item->minimum
                                   : s.statistic == 2 ? item->average
                                                      : item->maximum - item->minimum;
            ASSERT_EQ(tp->Samples(i).size(), 1u);
            EXPECT_FLOAT_EQ(tp->Samples(i)[0], expected) << i;
        }
    }

    // An ellipse feeds the area curves of its number, never a point curve
    // of the same number.
    TimeReport r;
    CDrawIR* a = r.AddImageOf(Fixture("k4_320.vni"), 1);
    r.AddImageOf(Fixture("k4_320.vni"), 2);
    r.ir = a;
    a->AddAnalysis(Point(3, 20, 20));
    a->AddAnalysis(Analysis(4, 3, "椭圆03", {40, 40, 120, 120}));
    a->RecomputeAll();
    // Image 2 has the ellipse but not the point.
    CDrawIR* b = dynamic_cast<CDrawIR*>(r.view.FindIRObject(2));
    b->AddAnalysis(Analysis(4, 3, "椭圆03", {10, 10, 200, 200}));
    b->RecomputeAll();
    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->m_bMultiObject = 1;
    tp->m_bTarget[0] = 1;
    tp->m_bTarget[1] = 1;
    tp->CollectCurves();
    ASSERT_EQ(tp->m_nCurveCount, 5);
    EXPECT_EQ(tp->m_strCurveName[0], QStringLiteral("03点"));
    EXPECT_EQ(tp->m_strCurveName[1], QStringLiteral("03区最高"));
    EXPECT_FLOAT_EQ(tp->Samples(0)[0], Find(*a, 1, 3)->maximum);
    EXPECT_EQ(tp->Samples(0)[1], 0.0f); // no point 3 on image 2
    EXPECT_FLOAT_EQ(tp->Samples(1)[1], Find(*b, 4, 3)->maximum);
    EXPECT_FLOAT_EQ(tp->Samples(4)[1], Find(*b, 4, 3)->maximum - Find(*b, 4, 3)->minimum);
}

TEST(TimeProfile, MultiObjectModeCountsTheFlagsItFindsAndStopsAtTheHundredthImage)
{
    TimeReport r;
    CDrawIR* first = r.AddImageOf(Fixture("k4_320.vni"), 1);
    first->AddAnalysis(Point(1, 30, 30));
    first->RecomputeAll();
    // Images without pictures up to 101 in all.
    for (int n = 2; n <= 101; ++n) {
        auto image = std::make_unique<CDrawIR>(&r.view, DocRect(0, 0, 100, -100));
        image->SetNumber(n);
        r.Add(std::move(image));
    }
    r.view.RebuildIRObjects();
    ASSERT_EQ(r.view.GetIRObjects().size(), 101u);
    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->m_bMultiObject = 1;
    tp->m_nSelectedCount = 3; // stale: the flags decide
    tp->m_bTarget.fill(1);
    tp->CollectCurves();
    EXPECT_EQ(tp->TimePoints(), 100);
    ASSERT_EQ(tp->Samples(0).size(), 100u);
    EXPECT_FLOAT_EQ(tp->Samples(0)[0], first->Analyses()[0].maximum);
    EXPECT_TRUE(std::isnan(tp->Samples(0)[99])) << "an image without a picture has no value";

    // A forged count far above the flags sizes nothing by it.
    tp->m_bTarget.fill(0);
    tp->m_bTarget[0] = 1;
    tp->m_nSelectedCount = 1000000;
    tp->CollectCurves();
    EXPECT_EQ(tp->TimePoints(), 1);
    EXPECT_EQ(tp->Samples(0).size(), 1u);
}

TEST(TimeProfile, AFolderOfFilesGivesOneSamplePerFileAndTheShownImageComesBack)
{
    const QStringList files = TimeFolderFiles();
    ASSERT_EQ(files.size(), 5);
    TimeReport r;
    CDrawIR* ir = r.AddImageOf(files[0], 1);
    ASSERT_EQ(ir->OpenFiles(files.mid(1), true), 1);
    ASSERT_EQ(ir->FileCount(), 5);
    ir->LoadFileAtIndex(2);
    ir->AddAnalysis(Analysis(3, 1, "区域01", {20, 20, 200, 150}));
    ir->RecomputeAll();
    const float shownMax = ir->Analyses()[0].maximum;
    const QByteArray shownDib = ir->Dib();

    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->CollectCurves();
    ASSERT_EQ(tp->m_nCurveCount, 4);
    ASSERT_EQ(tp->Samples(0).size(), 5u);
    EXPECT_FLOAT_EQ(tp->Samples(0)[2], shownMax);
    // The files' temperatures differ.
    const auto [lo, hi] = std::minmax_element(tp->Samples(0).begin(), tp->Samples(0).end());
    EXPECT_GT(*hi - *lo, 1.0f);
    // The report shows the third file again, with its measurements.
    EXPECT_EQ(ir->FileIndex(), 2);
    EXPECT_FLOAT_EQ(ir->Analyses()[0].maximum, shownMax);
    EXPECT_EQ(ir->Dib(), shownDib);
    EXPECT_EQ(tp->m_curves[0].maximum, *hi);
    EXPECT_EQ(tp->m_curves[0].minimum, *lo);
    // Hidden curves keep 0 and 0.
    EXPECT_EQ(tp->m_curves[1].maximum, 0.0f);
}

TEST(TimeProfile, AListedFileThatCanNoLongerBeReadIsNamedOnceAndLeavesAGap)
{
    QTemporaryDir dir;
    QStringList files;
    for (const QString& file : TimeFolderFiles()) {
        files << dir.filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(file, files.back()));
    }
    TimeReport r;
    CDrawIR* ir = r.AddImageOf(files[0], 1);
    ASSERT_EQ(ir->OpenFiles(files.mid(1), true), 1);
    ir->LoadFileAtIndex(0);
    ir->AddAnalysis(Analysis(3, 1, "区域01", {20, 20, 200, 150}));
    ir->RecomputeAll();
    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->CollectCurves();
    const std::vector<float> before = tp->Samples(0);
    ASSERT_NE(before[3], 0.0f);

    // The fourth file goes after it was listed.
    ASSERT_TRUE(QFile::remove(files[3]));
    r.env.messages.clear();
    tp->CollectCurves();
    EXPECT_TRUE(r.env.messages.isEmpty()) << "named once the collection's paint is over";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(r.env.messages.size(), 1);
    EXPECT_TRUE(r.env.messages[0].contains(QFileInfo(files[3]).fileName()));
    ASSERT_EQ(tp->Samples(0).size(), before.size());
    for (std::size_t t = 0; t < before.size(); ++t) {
        if (t == 3)
            EXPECT_TRUE(std::isnan(tp->Samples(0)[t])) << "no temperature for a file that cannot be read";
        else
            EXPECT_EQ(tp->Samples(0)[t], before[t]) << t;
    }
    EXPECT_EQ(ir->FileIndex(), 0);

    // Collected again, it is not named again; nor by a chart that has gone.
    tp->CollectCurves();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r.env.messages.size(), 1);
    auto other = std::make_unique<CDrawTimeProfile>(&r.view, DocRect(500, -4000, 6000, -7000));
    other->SetDocument(&r.doc);
    other->CollectCurves();
    other.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r.env.messages.size(), 1);
}

// A small area drawn on a 640 x 480 picture shrinks to no pixel on a
// 16 x 12 one of the same list: there it has no statistics.
TEST(TimeProfile, AnAreaThatCoversNoPixelOfAFileLeavesAGapNotItsEmptyValues)
{
    TimeReport r;
    CDrawIR* ir = r.AddImageOf(Fixture("k8_640.vni"), 1);
    ASSERT_EQ(ir->OpenFiles({Fixture("k8.vni"), Fixture("k4_320.vni"), Fixture("k8.vni")}, true), 1);
    ASSERT_EQ(ir->FileCount(), 4);
    const int wide = 0;
    ir->LoadFileAtIndex(wide);
    ir->AddAnalysis(Analysis(3, 1, "区域01", {300, 200, 310, 210}));
    ir->RecomputeAll();

    // What the area reads with each file shown.
    struct Truth {
        bool measured;
        float values[4];
    };
    std::vector<Truth> truth;
    for (int t = 0; t < ir->FileCount(); ++t) {
        ir->LoadFileAtIndex(t);
        const IRAnalysisItem& a = ir->Analyses()[0];
        truth.push_back({a.HasStatistics(), {a.maximum, a.minimum, a.average, a.maximum - a.minimum}});
    }
    ir->LoadFileAtIndex(wide);
    ASSERT_TRUE(truth[0].measured);
    ASSERT_FALSE(truth[1].measured);
    ASSERT_TRUE(truth[2].measured);

    CDrawTimeProfile* tp = r.AddTimeProfile();
    for (int c = 0; c < 4; ++c)
        tp->m_curves[std::size_t(c)].shown = 1;
    tp->m_nScaleMode = 1;
    tp->CollectCurves();
    tp->ComputeAutoRange();
    ASSERT_EQ(tp->m_nCurveCount, 4);
    float low = truth[std::size_t(wide)].values[1];
    float high = low;
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(tp->Samples(c).size(), truth.size());
        float curveLow = INFINITY;
        float curveHigh = -INFINITY;
        for (std::size_t t = 0; t < truth.size(); ++t) {
            const float sample = tp->Samples(c)[t];
            if (!truth[t].measured) {
                EXPECT_TRUE(std::isnan(sample)) << "curve " << c << " file " << t << ": " << sample;
                continue;
            }
            EXPECT_EQ(sample, truth[t].values[c]) << "curve " << c << " file " << t;
            curveLow = std::min(curveLow, sample);
            curveHigh = std::max(curveHigh, sample);
        }
        EXPECT_EQ(tp->m_curves[std::size_t(c)].minimum, curveLow) << c;
        EXPECT_EQ(tp->m_curves[std::size_t(c)].maximum, curveHigh) << c;
        low = std::min(low, curveLow);
        high = std::max(high, curveHigh);
    }
    // The automatic scale spans the values read, not the empty -2000 / 5000.
    EXPECT_EQ(tp->m_nAutoMin, int(low));
    EXPECT_EQ(tp->m_nAutoMax, int(high) + 1);

    // The result table: the extremes of the values read; "-" at a gap.
    const float labelHigh = tp->m_curves[0].labelHigh;
    const float labelLow = tp->m_curves[0].labelLow;
    const int gap = int(std::find_if(truth.begin(), truth.end(), [](const Truth& t) { return !t.measured; }) -
                        truth.begin());
    const int n = int(truth.size());
    for (const auto& [index, expected] :
         {std::pair{gap, QStringLiteral("-")},
          std::pair{wide, FormatTempLabel(truth[std::size_t(wide)].values[0], labelHigh, labelLow)}}) {
        tp->m_fCurveCursor[0] = (float(index) + 0.5f) / float(n);
        const std::vector<chart::TableRow> rows = tp->ResultRows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0][1], FormatTempLabel(tp->m_curves[0].maximum, labelHigh, labelLow));
        EXPECT_EQ(rows[0][2], FormatTempLabel(tp->m_curves[0].minimum, labelHigh, labelLow));
        EXPECT_EQ(rows[0][3], expected) << "cursor on file " << index;
    }
}

// Images chosen as the time points: one without a picture has no value,
// one without the measurement keeps 0, one whose area covers no pixel of
// its picture has no value.
TEST(TimeProfile, ChosenImagesWithoutAPictureOrPixelsLeaveGapsAndOnesWithoutTheMeasurementZero)
{
    TimeReport r;
    CDrawIR* shown = r.AddImageOf(Fixture("k8_640.vni"), 1);
    shown->AddAnalysis(Analysis(3, 1, "区域01", {300, 200, 310, 210}));
    shown->RecomputeAll();
    // Another image flipped from its 640 x 480 file to a 16 x 12 one.
    CDrawIR* small = r.AddImageOf(Fixture("k8_640.vni"), 2, DocRect(5000, -500, 9000, -3500));
    ASSERT_EQ(small->OpenFiles({Fixture("k8.vni")}, true), 1);
    small->LoadFileAtIndex(0);
    small->AddAnalysis(Analysis(3, 1, "区域01", {300, 200, 310, 210}));
    small->RecomputeAll();
    ASSERT_TRUE(small->Analyses()[0].HasStatistics());
    small->LoadFileAtIndex(1);
    ASSERT_FALSE(small->Analyses()[0].HasStatistics());
    r.AddImageOf(Fixture("k4_320.vni"), 3, DocRect(500, -8000, 4500, -11000));
    auto empty = std::make_unique<CDrawIR>(&r.view, DocRect(5000, -8000, 9000, -11000));
    empty->SetNumber(4);
    r.Add(std::move(empty));
    r.view.RebuildIRObjects();
    ASSERT_EQ(r.view.GetIRObjects().size(), 4u);

    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->m_bMultiObject = 1;
    for (int t = 0; t < 4; ++t)
        tp->m_bTarget[std::size_t(t)] = 1;
    tp->CollectCurves();
    ASSERT_EQ(tp->Samples(0).size(), 4u);
    EXPECT_EQ(tp->Samples(0)[0], shown->Analyses()[0].maximum);
    EXPECT_TRUE(std::isnan(tp->Samples(0)[1])) << "area over no pixel: " << tp->Samples(0)[1];
    EXPECT_EQ(tp->Samples(0)[2], 0.0f) << "no such measurement";
    EXPECT_TRUE(std::isnan(tp->Samples(0)[3])) << "no picture: " << tp->Samples(0)[3];
}

TEST(TimeProfile, EveryChartOnAnImageCollectsAfterAChangeAndNoneWithoutOne)
{
    TimeReport r;
    CDrawIR* ir = r.AddImageOf(Fixture("k4_320.vni"), 1);
    ir->AddAnalysis(Point(1, 30, 30));
    ir->RecomputeAll();
    CDrawTimeProfile* a = r.AddTimeProfile();
    CDrawTimeProfile* b = r.AddTimeProfile(DocRect(500, -7500, 6000, -10500));
    EXPECT_TRUE(a->NeedsCollecting());
    DrawOnce(*a);
    DrawOnce(*b);
    EXPECT_FALSE(a->NeedsCollecting());
    EXPECT_FALSE(b->NeedsCollecting());
    EXPECT_EQ(ir->m_bChanged, 0);
    // Repaints without a change: the collections' own loads count nothing.
    DrawOnce(*a);
    DrawOnce(*b);
    EXPECT_FALSE(a->NeedsCollecting());
    EXPECT_FALSE(b->NeedsCollecting());

    // A change: the first chart's draw does not hide it from the second.
    ir->ModifyAnalysis(0, [](IRAnalysisItem& a) { a.shape = {60, 60, 60, 60}; });
    ir->RecomputeAll();
    ir->MarkChanged();
    EXPECT_TRUE(a->NeedsCollecting());
    EXPECT_TRUE(b->NeedsCollecting());
    DrawOnce(*a);
    EXPECT_FALSE(a->NeedsCollecting());
    EXPECT_TRUE(b->NeedsCollecting());
    DrawOnce(*b);
    // The sample is the point as measured at the file (the image keeps its
    // own values).
    ASSERT_TRUE(ir->LoadFileForMeasure(0));
    EXPECT_FLOAT_EQ(b->Samples(0)[0], ir->Analyses()[0].maximum);

    // A new link, and the settings sheet, collect again.
    a->SetLinkedIRNumber(2);
    EXPECT_TRUE(a->NeedsCollecting());
    DrawOnce(*a);
    EXPECT_EQ(a->m_strCurveName[0], QStringLiteral("(无)"));
    r.env.onDialog = [](QDialog&) { return false; };
    b->EditSettings();
    EXPECT_TRUE(b->NeedsCollecting());
}

TEST(TimeProfile, RecordsOfThreeFormatsLoadAndTheCurrentOneWritesBackAsRead)
{
    struct Case {
        const char* file;
        int curvesRead;
        bool flagsRead;
        int selected;
    };
    for (const Case& c : {Case{"tp40.bin", 10, false, 0}, Case{"tp50.bin", 20, true, 4}, Case{"tp60.bin", 20, true, 5}}) {
        SCOPED_TRACE(c.file);
        TimeReport r;
        QString error;
        ASSERT_TRUE(r.doc.LoadContents(
            ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/") + QLatin1String(c.file)), &error))
            << error.toStdString();
        ASSERT_EQ(r.doc.GetObjects().size(), 1u);
        auto* tp = dynamic_cast<CDrawTimeProfile*>(r.doc.GetObjects().front());
        ASSERT_NE(tp, nullptr);
        EXPECT_EQ(tp->m_nIRNumber, 2);
        EXPECT_EQ(tp->m_bGrid, 0);
        EXPECT_EQ(tp->m_bAxisTable, 1);
        EXPECT_EQ(tp->m_nAlignment, 1);
        EXPECT_EQ(tp->m_nScaleMode, 2);
        EXPECT_FLOAT_EQ(tp->m_fCustomMax, 80.5f);
        EXPECT_FLOAT_EQ(tp->m_fCustomMin, -5.5f);
        EXPECT_EQ(tp->m_clrDivider, 0xFF0000u);
        EXPECT_FLOAT_EQ(tp->m_fCursor, 0.25f);
        EXPECT_EQ(tp->m_clrText, 0x0000FFu);
        for (int i = 0; i < CDrawTimeProfile::kCurves; ++i) {
            const bool read = i < c.curvesRead;
            EXPECT_EQ(tp->m_clrCurve[std::size_t(i)], read ? 0x010101u * (i + 1) : CDrawTimeProfile::kDefaultColors[std::size_t(i)]) << i;
            EXPECT_EQ(tp->m_curves[std::size_t(i)].shown, read ? (i % 3 == 0 ? 1 : 0) : 0) << i;
            EXPECT_FLOAT_EQ(tp->m_fCurveCursor[std::size_t(i)], read ? 0.05f * (i + 1) : 0.5f) << i;
        }
        // Format 5.0 holds the first twenty flags only.
        EXPECT_EQ(tp->m_bTarget[7], c.flagsRead ? 1 : 0);
        EXPECT_EQ(tp->m_bTarget[19], c.flagsRead ? 1 : 0);
        EXPECT_EQ(tp->m_bTarget[99], std::string(c.file) == "tp60.bin" ? 1 : 0);
        EXPECT_EQ(tp->m_bMultiObject, c.flagsRead ? 1 : 0);
        EXPECT_EQ(tp->m_nSelectedCount, c.selected);
        EXPECT_EQ(tp->GetMaxSampleCount(), 0);
        if (std::string(c.file) == "tp60.bin") {
            EXPECT_EQ(RecordOf(*tp),
                      ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/tp60.record")));
        }
    }
}

TEST(TimeProfile, RptdumpPrintsTheSettings)
{
    TimeReport r;
    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->m_bTarget[4] = 1;
    tp->m_fCustomMax = 70.5f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("time.rpt"));
    ASSERT_TRUE(r.doc.SaveToPath(path));
    QProcess dump;
    dump.start(suite::test::qTestPath(CONTENT_RPTDUMP), {path});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(dump.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("CDrawTimeProfile"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"customMax\": 70.5"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"targets\": [\n"))) << out.toStdString();
}

TEST(TimeProfileDrawing, ScalesTakeTheFloorOfTheirBoundsAndAChartWithoutImageShowsFifteenToFortyFive)
{
    TimeReport r;
    CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(500, -4000, 1500, -4500));
    DrawOnce(*tp);
    // Grown to the least size, no image: the image scale 15..45.
    EXPECT_EQ(tp->position, DocRect(500, -5200, 2500, -4000));
    EXPECT_FALSE(r.doc.IsModified());
    EXPECT_EQ(tp->m_nImageMin, 15);
    EXPECT_EQ(tp->m_nImageMax, 45);
    EXPECT_EQ(tp->m_nAutoMin, 15);
    EXPECT_EQ(tp->m_nAutoMax, 46);
    EXPECT_EQ(tp->m_strCurveName[0], QStringLiteral("(无)"));

    // Negative samples: the automatic scale's lower bound is their floor.
    r.AddImageOf(Fixture("k4_320.vni"), 1);
    r.ir->AddAnalysis(Point(1, 30, 30));
    r.ir->RecomputeAll();
    tp->CollectCurves();
    tp->m_curves[0].maximum = 12.5f;
    tp->m_curves[0].minimum = -5.5f;
    tp->ComputeAutoRange();
    EXPECT_EQ(tp->m_nAutoMin, -6);
    EXPECT_EQ(tp->m_nAutoMax, 13);
    EXPECT_EQ(chart::CustomScale(-5.5f, 12.5f, 0), (chart::IntRange{-5, 13}));
}

// The automatic scale holds its samples, below zero too: every sample of a
// curve is painted inside the plot's frame, and the scale is the samples'
// floor to the floor of their maximum + 1.
TEST(TimeProfileDrawing, TheAutomaticScaleHoldsNegativeMixedAndPositiveSamples)
{
    TimeReport r;
    CDrawIR* ir = r.AddFolderImage();
    const int n = ir->FileCount();
    ASSERT_GE(n, 3);
    const double scale = PageMapping::ForZoom(1.0).Scale();
    struct Case {
        float low, high;
        int min, max; // the scale
    };
    const Case cases[] = {
        {-26.88f, -26.0f, -27, -25}, // a spot below zero: truncation lost the whole curve
        {-26.88f, -26.88f, -27, -26},
        {-40.2f, -0.3f, -41, 0},
        {-5.5f, 20.2f, -6, 21},
        {-0.4f, 0.3f, -1, 1},
        {12.5f, 30.0f, 12, 31},
        {20.2f, 20.2f, 20, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(500, -500, 8000, -5500));
        tp->penOn = 0;
        tp->m_bLegend = 0;
        DrawOnce(*tp); // collected: later draws keep the samples set here
        std::vector<float> samples;
        for (int i = 0; i < n; ++i)
            samples.push_back(i == n - 1 ? c.high : c.low + (c.high - c.low) * float(i) / float(n - 1));
        tp->SetCurve(0, tp->m_strCurveName[0], samples);
        tp->m_curves[0].minimum = c.low;
        tp->m_curves[0].maximum = c.high;
        const QImage image = DrawOnce(*tp);
        EXPECT_EQ(tp->m_nAutoMin, c.min);
        EXPECT_EQ(tp->m_nAutoMax, c.max);
        // Each sample's column holds the curve's red between the plot's
        // upper and lower sides.
        const DocRect chartRect = tp->position.Normalized();
        const DocRect plot = tp->m_rcPlot.Normalized();
        const auto pxX = [&](double x) { return 20 + int(std::lround((x - chartRect.left) * scale)); };
        const auto pxY = [&](double y) { return 20 + int(std::lround((chartRect.bottom - y) * scale)); };
        const int upper = pxY(plot.bottom) + 1;
        const int lower = pxY(plot.top) - 1;
        ASSERT_LT(lower, image.height());
        for (int i = 0; i < n; ++i) {
            const int x = pxX(plot.left + double(plot.Width()) * i / (n - 1));
            bool red = false;
            for (int dx = -2; dx <= 2 && !red; ++dx) {
                const int cx = std::clamp(x + dx, pxX(plot.left) + 1, pxX(plot.right) - 1);
                for (int y = upper; y <= lower && !red; ++y) {
                    const QRgb p = image.pixel(cx, y);
                    red = qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
                }
            }
            EXPECT_TRUE(red) << "sample " << i << " (" << samples[std::size_t(i)] << ") is not inside the plot";
        }
    }
}

TEST(TimeProfileDrawing, OneFileGivesAMarkAtTheLeftEdgeAndTheCursorPinsAtTheEnds)
{
    TimeReport r;
    r.AddImageOf(Fixture("k4_320.vni"), 1);
    r.ir->AddAnalysis(Point(1, 30, 30));
    r.ir->RecomputeAll();
    CDrawTimeProfile* tp = r.AddTimeProfile();
    const QImage image = DrawOnce(*tp);
    EXPECT_EQ(tp->TimePoints(), 1);
    EXPECT_EQ(tp->m_curves[0].plottedWidth, 0);
    EXPECT_EQ(tp->m_fCurveCursor[0], 0.0f);
    // The cursor shows "-" at a fraction of 0.
    ASSERT_EQ(tp->ResultRows().size(), 1u);
    EXPECT_EQ(tp->ResultRows()[0].last(), QStringLiteral("-"));

    const DocRect plot = tp->m_rcPlot;
    ASSERT_GT(plot.Width(), 0);
    tp->MoveHandleTo(CDrawTimeProfile::kCursorHandle, QPoint(plot.right + 500, 0), 0, &r.view);
    EXPECT_EQ(tp->m_fCursor, 1.0f);
    EXPECT_EQ(tp->m_rcCursorBar, DocRect(plot.right - 10, plot.top, plot.right + 10, plot.bottom));
    tp->MoveHandleTo(CDrawTimeProfile::kCursorHandle, QPoint(plot.left - 500, 0), 0, &r.view);
    EXPECT_EQ(tp->m_fCursor, 0.0f);
    EXPECT_EQ(tp->m_rcCursorBar, DocRect(plot.left - 10, plot.top, plot.left + 10, plot.bottom));
    // A plotted width of 0 leaves the curve's fraction alone.
    EXPECT_EQ(tp->m_fCurveCursor[0], 0.0f);
    tp->MoveHandleTo(CDrawTimeProfile::kCursorHandle, QPoint(plot.left + int(plot.Width() / 2), 0), 0, &r.view);
    EXPECT_NEAR(tp->m_fCursor, 0.5f, 0.001f);
    EXPECT_EQ(tp->HitTest(QPoint(tp->m_rcCursorBar.left + 5, (plot.top + plot.bottom) / 2), &r.view, false, 0),
              CDrawTimeProfile::kCursorHandle);
}

// Five time points 1000 units apart: a segment joins two neighbours that
// both have a value; a value alone between gaps shows as a short mark.
TEST(TimeProfileDrawing, AGapBreaksTheCurveAndALoneValueShowsAsAMark)
{
    const float N = chart::kNoSample;
    const struct {
        const char* name;
        std::array<float, 5> samples;
    } cases[] = {
        {"no gap", {20, 40, 60, 40, 20}},
        {"gap after the first", {20, N, 60, 40, 20}},
        {"every other", {N, 40, N, 40, N}},
        {"last missing", {20, 40, 60, 80, N}},
        {"all missing", {N, N, N, N, N}},
    };
    const DocRect plot(500, -3500, 4500, -500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(QSize(520, 420), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PageMapping mapping = PageMapping::ForZoom(1.0);
        PageDC dc(painter, mapping);
        float fraction = 0;
        int plotted = 0;
        std::array<chart::CurveSeries, 1> series{};
        series[0] = {c.samples.data(), 5, 0xFF0000, true, &fraction, &plotted};
        chart::CurveCursor cursor;
        cursor.fraction = 0;
        chart::CurvePlotOptions options;
        options.singleSampleMark = 40;
        chart::PlotCurves(dc, plot, 100, 0, series, cursor, options);
        painter.end();
        EXPECT_EQ(plotted, 4000) << "the time points keep their places";

        const auto xOf = [&](int t) { return mapping.ToDevice(plot.left + 1000 * t, 0).x(); };
        const double yTop = std::min(mapping.ToDevice(0, plot.top).y(), mapping.ToDevice(0, plot.bottom).y());
        const double yBottom = std::max(mapping.ToDevice(0, plot.top).y(), mapping.ToDevice(0, plot.bottom).y());
        const auto blueIn = [&](double x0, double x1) {
            for (int x = int(std::ceil(x0)); x <= int(std::floor(x1)); ++x) {
                for (int y = int(yTop); y <= int(yBottom); ++y) {
                    const QColor p = image.pixelColor(x, y);
                    if (p.blue() > 200 && p.red() < 100 && p.green() < 100)
                        return true;
                }
            }
            return false;
        };
        for (int t = 0; t < 4; ++t) {
            const bool joined = chart::HasValue(c.samples[std::size_t(t)]) && chart::HasValue(c.samples[std::size_t(t + 1)]);
            EXPECT_EQ(blueIn(xOf(t) + 6, xOf(t + 1) - 6), joined) << "between " << t << " and " << t + 1;
        }
        for (int t = 0; t < 5; ++t) {
            const bool value = chart::HasValue(c.samples[std::size_t(t)]);
            EXPECT_EQ(blueIn(xOf(t) - 2, xOf(t) + 2), value) << "at " << t;
        }
    }
}

TEST(TimeProfileDrawing, MarginsFollowTheTablesAndBothAlignmentsSpanTheWidth)
{
    TimeReport r;
    CDrawIR* ir = r.AddFolderImage();
    CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(0, 0, 8000, -5000));
    tp->penOn = 0;
    struct Case {
        int resultTable, axisTable, legend, alignment;
    };
    for (const Case& c : {Case{1, 0, 1, 0}, Case{0, 1, 1, 1}, Case{1, 1, 0, 0}, Case{0, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.resultTable << c.axisTable << c.legend << c.alignment);
        tp->m_bResultTable = c.resultTable;
        tp->m_bAxisTable = c.axisTable;
        tp->m_bLegend = c.legend;
        tp->m_nAlignment = c.alignment;
        DrawOnce(*tp);
        const DocRect plot = tp->m_rcPlot;
        const int lines = int(tp->AxisTableLines(8000).size());
        const int axisHeight = c.axisTable != 0 ? chart::TableHeight(lines, 760) + 50 : 0;
        const int resultHeight = c.resultTable != 0 ? chart::TableHeight(tp->m_nNamedCount + 1, 760) : 0;
        // Below the tables 50, or the object number's band.
        const int below = std::max(50, chart::ChartNumberBand(*tp));
        EXPECT_EQ(plot.top, -5000 + 100 + below + axisHeight + resultHeight);
        EXPECT_EQ(plot.bottom, -100);
        EXPECT_EQ(plot.left, 300);
        EXPECT_EQ(plot.right, 8000 - (c.legend != 0 ? 1100 : 100));
        EXPECT_EQ(tp->m_curves[0].plottedWidth, plot.Width());
    }
    EXPECT_GE(tp->AxisTableLines(8000).size(), 1);
    EXPECT_TRUE(tp->AxisTableLines(8000)[0].startsWith(QStringLiteral(" 0: "))) << tp->AxisTableLines(8000)[0].toStdString();

    // At the least size, with every table and many curves, the chart grows
    // downwards until its plot reads (500 units), and its legend keeps its
    // rows; without tables it keeps the least size.
    const DocRect least = DocRect(0, -6000, 2000, -7200).Normalized(); // bottom: the upper edge
    CDrawTimeProfile* bare = r.AddTimeProfile(least);
    bare->penOn = 0;
    bare->m_bResultTable = 0;
    bare->m_bAxisTable = 0;
    bare->m_bLegend = 0;
    DrawOnce(*bare);
    EXPECT_EQ(bare->position, least);
    EXPECT_GE(bare->m_rcPlot.Height(), 500);
    CDrawTimeProfile* small = r.AddTimeProfile(least);
    small->penOn = 0;
    small->m_bAxisTable = 1;
    small->m_bResultTable = 1;
    small->m_nIRNumber = 1;
    for (int i = 0; i < 20; ++i)
        small->m_curves[std::size_t(i)].shown = 1;
    ir->AddAnalysis(Analysis(2, 1, "线01", {10, 10, 200, 10}));
    ir->AddAnalysis(Analysis(2, 2, "线02", {10, 20, 200, 20}));
    ir->RecomputeAll();
    DrawOnce(*small);
    DrawOnce(*small);
    EXPECT_EQ(small->position.bottom, least.bottom) << "the upper edge stays";
    EXPECT_LT(small->position.top, least.top);
    EXPECT_GE(small->m_rcPlot.Height(), 500);
    EXPECT_EQ(small->m_rcPlot.bottom, small->position.bottom - 100);
}

// Dragged to its least size, with the axis caption table and the result
// table on, the chart keeps a plot that reads and a legend with every
// curve's row, as painted: the plot's frame at least 500 units high, each
// row's stroke in the legend's column (the chart's right 1000 units), inside
// the chart.
TEST(TimeProfileDrawing, DraggedToItsLeastSizeThePlotReadsAndTheLegendKeepsEveryRow)
{
    const QStringList files = TimeFolderFiles();
    TimeReport r;
    CDrawIR* ir = r.AddImageOf(files[0], 1);
    ir->OpenFiles(files.mid(1), true);
    for (int i = 1; i <= 3; ++i)
        ir->AddAnalysis(Point(i, 20 * i, 30));
    ir->AddAnalysis(Analysis(2, 1, "线01", {10, 10, 200, 10}));
    ir->AddAnalysis(Analysis(2, 2, "线02", {10, 20, 200, 20}));
    ir->RecomputeAll();
    const double scale = PageMapping::ForZoom(1.0).Scale();
    const auto px = [&](double units) { return int(std::lround(units * scale)); };
    struct Shown {
        QImage image;
        DocRect chart;
        int lowest = 0; // the chart's lower edge (pixels)
    };
    const auto leastOf = [&](int curves, bool tables) {
        CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(500, -500, 6500, -4500));
        tp->penOn = 0;
        tp->m_nIRNumber = 1;
        tp->m_bAxisTable = tables ? 1 : 0;
        tp->m_bResultTable = tables ? 1 : 0;
        tp->m_bLegend = 1;
        for (int i = 0; i < CDrawTimeProfile::kCurves; ++i) {
            tp->m_curves[std::size_t(i)].shown = i < curves ? 1 : 0;
            tp->m_clrCurve[std::size_t(i)] = 0x0000FF; // red
        }
        DrawOnce(*tp);
        // The middle handle of the lower edge dragged up to the upper edge.
        const DocRect before = tp->position.Normalized();
        const int lower = tp->GetHandle(2).y() == before.top ? 2 : 6;
        EXPECT_EQ(tp->GetHandle(lower).y(), before.top);
        tp->MoveHandleTo(lower, QPoint(3500, before.bottom), 0, &r.view);
        DrawOnce(*tp);
        Shown shown;
        shown.image = DrawOnce(*tp);
        shown.chart = tp->position.Normalized();
        shown.lowest = 20 + px(double(shown.chart.bottom) - shown.chart.top);
        EXPECT_EQ(shown.chart.bottom, -500) << "the upper edge stays";
        return shown;
    };
    // The plot's height: its frame's left side, 300 in from the chart's left.
    const auto plotHeight = [&](const Shown& s) {
        const int frameX = 20 + px(300);
        int longest = 0;
        for (int y = 20, run = 0; y <= s.lowest && y < s.image.height(); ++y) {
            run = qGray(s.image.pixel(frameX, y)) < 80 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    // Without tables the chart keeps the least size.
    EXPECT_EQ(leastOf(1, false).chart.Height(), CDrawTimeProfile::kMinHeight);

    for (const int curves : {1, 3, 11, 20}) {
        SCOPED_TRACE(testing::Message() << curves << " curves shown");
        const Shown s = leastOf(curves, true);
        ASSERT_LT(s.lowest, s.image.height());
        EXPECT_GE(plotHeight(s), px(500)) << "the plot's height in pixels";
        // The legend's strokes: rows of red in its column, one per curve.
        const int from = 20 + px(double(s.chart.Width()) - 1000);
        const int to = 20 + px(double(s.chart.Width()) - 100);
        int strokes = 0;
        bool inStroke = false;
        for (int y = 20; y < s.image.height(); ++y) {
            int red = 0;
            for (int x = from; x <= to; ++x) {
                const QRgb c = s.image.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80)
                    ++red;
            }
            if (red >= 5 && !inStroke) {
                ++strokes;
                EXPECT_LE(y, s.lowest) << "a stroke below the chart";
            }
            inStroke = red >= 5;
        }
        EXPECT_EQ(strokes, curves);
    }
}

// Dragged to its least size with the axis caption table on, the chart stops
// shrinking where the table still shows each file's name in the chart's
// font: the table's text, as painted, is as tall as a line of that font, and
// every file's name is whole in its lines (a long path keeps its end).
TEST(TimeProfileDrawing, AtItsLeastSizeTheAxisCaptionTableStaysReadable)
{
    const QStringList files = TimeFolderFiles();
    TimeReport r;
    r.AddFolderImage();
    const double scale = PageMapping::ForZoom(1.0).Scale();
    for (const int legend : {1, 0}) {
        SCOPED_TRACE(legend != 0 ? "with the legend" : "without the legend");
        CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(500, -500, 6500, -4500));
        tp->penOn = 0;
        tp->m_bAxisTable = 1;
        tp->m_bResultTable = 0;
        tp->m_bLegend = legend;
        DrawOnce(*tp);
        // The right edge dragged to the left edge, the lower one up to the top.
        const DocRect before = tp->position.Normalized();
        tp->MoveHandleTo(4, QPoint(before.left, before.bottom), 0, &r.view);
        tp->MoveHandleTo(tp->GetHandle(2).y() == before.top ? 2 : 6, QPoint(before.left, before.bottom), 0, &r.view);
        DrawOnce(*tp);
        const QImage image = DrawOnce(*tp);
        const DocRect chartRect = tp->position.Normalized();
        EXPECT_LT(chartRect.Width(), before.Width());
        EXPECT_GE(chartRect.Width(), CDrawTimeProfile::kMinWidth);

        const QStringList lines = tp->AxisTableLines(int(chartRect.Width()));
        const QString shown = lines.join(QString());
        for (const QString& file : files)
            EXPECT_TRUE(shown.contains(QFileInfo(file).fileName())) << file.toStdString();

        // The table under the time labels: its rows of text ink between its
        // frame's rules, the tallest as tall as the font's letters.
        const DocRect plot = tp->m_rcPlot.Normalized();
        const auto pxX = [&](double x) { return 20 + int(std::lround((x - chartRect.left) * scale)); };
        const auto pxY = [&](double y) { return 20 + int(std::lround((chartRect.bottom - y) * scale)); };
        const int left = pxX(plot.left) + 3, right = pxX(plot.right) - 3;
        int tallest = 0;
        for (int y = pxY(plot.top - 100) + 1, run = 0; y < pxY(chartRect.top) && y < image.height(); ++y) {
            int dark = 0;
            for (int x = left; x <= right; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            const bool text = dark > 0 && dark < (right - left) * 8 / 10;
            run = text ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        const int letters = int(chart::PointFontHeight(760) * scale * 0.6);
        EXPECT_GE(tallest, letters) << "the caption table's text, in pixels";
    }
}

TEST(TimeProfile, FlagsFollowAnInsertedAndADeletedImage)
{
    TimeReport r;
    CDrawTimeProfile* tp = r.AddTimeProfile();
    tp->m_bTarget[0] = 1;
    tp->m_bTarget[2] = 1;
    tp->m_bTarget[99] = 1;
    // The view's hook (registered with the charts): an image inserted at 1.
    r.view.ShiftImageList(1, 1);
    EXPECT_EQ(tp->m_bTarget[0], 1);
    EXPECT_EQ(tp->m_bTarget[1], 0);
    EXPECT_EQ(tp->m_bTarget[3], 1);
    EXPECT_EQ(tp->m_bTarget[99], 0); // pushed past the hundredth
    EXPECT_EQ(tp->m_nSelectedCount, 2);
    // The second image deleted: the later flags move down again.
    r.view.ShiftImageList(1, -1);
    EXPECT_EQ(tp->m_bTarget[2], 1);
    EXPECT_EQ(tp->m_bTarget[3], 0);
    r.view.ShiftImageList(0, -1);
    EXPECT_EQ(tp->m_bTarget[0], 0);
    EXPECT_EQ(tp->m_bTarget[1], 1);
    EXPECT_EQ(tp->m_nSelectedCount, 1);
    tp->ShiftTargets(100, 1); // past the flags: nothing
    EXPECT_EQ(tp->m_nSelectedCount, 1);
}

TEST(TimeProfile, CommandsPopupAndTheWordPictureLeaveTheImageFlagAlone)
{
    TimeReport r;
    r.AddImageOf(Fixture("k4_320.vni"), 1);
    r.ir->AddAnalysis(Point(1, 30, 30));
    r.ir->RecomputeAll();
    CDrawTimeProfile* tp = r.AddTimeProfile(DocRect(1008, -1008, 4032, -2520));
    EXPECT_EQ(tp->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("7"), 0x00FF00), 1);
    EXPECT_EQ(tp->m_clrText, 0x00FF00u);
    EXPECT_TRUE(r.doc.IsModified());
    EXPECT_EQ(tp->GetPopupMenuIndex(), 10);
    r.view.Select(tp);
    r.view.Select(r.ir, true);
    EXPECT_EQ(tp->GetPopupMenuIndex(), 0);
    // Cancelling the export's file dialog ends it.
    r.env.onDialog = [](QDialog&) { return false; };
    const int dialogs = r.env.dialogs;
    EXPECT_EQ(tp->DoCommand(CDrawTimeProfile::kExportCommand, QString(), 0), 1);
    EXPECT_EQ(r.env.dialogs, dialogs + 1);

    r.ir->m_bChanged = 1;
    DrawOnce(*tp);
    EXPECT_EQ(r.ir->m_bChanged, 0);
    r.ir->m_bChanged = 7;
    struct Exporter : CWordExport {
        void ExportImage(float l, float t, float w, float h, const QImage& picture, bool) override
        {
            box = {l, t, w, h};
            image = picture;
        }
        std::array<float, 4> box{};
        QImage image;
    } exporter;
    tp->ExportToWord(exporter);
    EXPECT_EQ(r.ir->m_bChanged, 7);
    EXPECT_EQ(exporter.image.size(), QSize(288, 144));
    EXPECT_EQ(exporter.box, (std::array<float, 4>{1008, -1008, 3024, 1512}));
}
