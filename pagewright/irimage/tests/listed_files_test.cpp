// A list of camera files holds what it shows of them (path, size, time) and
// reads a file when it is shown, measured or saved: what the report stores
// and what a measurement gives are those of a list that read every file at
// once, and a file that can no longer be read is named, never a crash.
#include "irimage/draw_ir.h"
#include "irimage/ir_image.h"

#include "test_support.h"

#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace irtest;

namespace {

struct ListReport {
    TextEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    DrawView view;
    CDrawIR* ir = nullptr;

    ListReport()
    {
        doc.SetView(&view);
        ir = static_cast<CDrawIR*>(doc.AddNoUndo(std::make_unique<CDrawIR>(&view, DocRect(0, 0, 4000, -3000))));
        ir->SetNumber(1);
        view.RebuildIRObjects();
    }
    ~ListReport() { doc.SetView(nullptr); }
};

// The entry a list that reads its file at once makes of path: the only
// entry of an image that loads just that file.
IRFileEntry ReadEntryOf(const QString& path)
{
    ListReport r;
    EXPECT_TRUE(r.ir->LoadIRFile(path)) << path.toStdString();
    return r.ir->Files().empty() ? IRFileEntry{} : r.ir->Files()[0];
}

std::array<int, 4> Positions(const IRAnalysisItem& item) { return {item.maxX, item.maxY, item.minX, item.minY}; }

const char* const kListed[] = {"k8.vni", "k11.vni", "seq_l2.vnv", "jpg_still.jpg", "jpg_seq.jpg", "k7.vni"};

} // namespace

TEST(ListedFiles, OnlyTheShownFileIsReadAndTheReportStoresEveryFileAsAReadListWould)
{
    QTemporaryDir dir;
    ListReport r;
    QStringList paths;
    for (const char* name : kListed)
        paths << CopyFixture(dir, name, QString::fromLatin1(name));
    ASSERT_TRUE(r.ir->LoadIRFile(CopyFixture(dir, "k4_320.vni", QStringLiteral("first.vni"))));
    ASSERT_EQ(r.ir->OpenFiles(paths, true), 1);
    ASSERT_EQ(r.ir->FileCount(), 7);

    // Held: the first file (read when it was shown) and the last (shown now).
    for (int i = 0; i < r.ir->FileCount(); ++i) {
        const IRFileEntry& e = r.ir->Files()[std::size_t(i)];
        const bool shown = i == 0 || i == r.ir->FileIndex();
        EXPECT_EQ(e.Unread(), !shown) << e.key.toStdString();
        if (!shown) {
            EXPECT_EQ(e.Length(), std::uint32_t(QFileInfo(e.path).size())) << e.key.toStdString();
        }
    }

    const QString report = dir.filePath(QStringLiteral("list.rpt"));
    ASSERT_TRUE(r.doc.OnSaveDocument(report));
    EXPECT_TRUE(r.ir->Files()[1].Unread()) << "saving keeps no bytes in the list";

    ListReport back;
    ASSERT_TRUE(back.doc.OnOpenDocument(report));
    const auto* image = static_cast<const CDrawIR*>(back.doc.GetObjects().at(0));
    ASSERT_EQ(image->FileCount(), 7);
    for (const IRFileEntry& e : image->Files()) {
        SCOPED_TRACE(e.key.toStdString());
        const IRFileEntry truth = ReadEntryOf(e.path);
        EXPECT_FALSE(e.Unread());
        EXPECT_EQ(e.bytes, truth.bytes);
        EXPECT_EQ(e.time, truth.time);
        EXPECT_EQ(e.emissivity, truth.emissivity);
        EXPECT_EQ(e.ambient, truth.ambient);
        EXPECT_EQ(e.distance, truth.distance);
        EXPECT_EQ(e.humidity, truth.humidity);
        EXPECT_EQ(e.reference, truth.reference);
        EXPECT_EQ(e.atmosphere, truth.atmosphere);
        EXPECT_EQ(e.atmosphereCopy, truth.atmosphereCopy);
    }
}

TEST(ListedFiles, AFileUnreadableAfterListingIsNamedWhenShownMeasuredOrSaved)
{
    QTemporaryDir dir;
    ListReport r;
    const QString gone = CopyFixture(dir, "k8.vni", QStringLiteral("gone.vni"));
    const QString cut = CopyFixture(dir, "k9.vni", QStringLiteral("cut.vni"));
    const QString last = CopyFixture(dir, "k4.vni", QStringLiteral("last.vni"));
    ASSERT_TRUE(r.ir->LoadIRFile(CopyFixture(dir, "k4_320.vni", QStringLiteral("first.vni"))));
    ASSERT_EQ(r.ir->OpenFiles({gone, cut, last}, true), 1);
    const QString report = dir.filePath(QStringLiteral("kept.rpt"));
    ASSERT_TRUE(r.doc.OnSaveDocument(report));
    const QByteArray saved = ReadAll(report);

    // After listing, one file goes and another is cut short.
    ASSERT_TRUE(QFile::remove(gone));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(600));
    file.close();

    for (int i : {1, 2}) {
        const QString path = r.ir->Files()[std::size_t(i)].path;
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(r.ir->LoadFileForMeasure(i));
        r.env.texts.clear();
        const QString shown = r.ir->m_strFileName;
        EXPECT_FALSE(r.ir->LoadFileAtIndex(i));
        ASSERT_EQ(r.env.texts.size(), 1);
        EXPECT_TRUE(r.env.texts[0].contains(QFileInfo(path).fileName()));
        EXPECT_EQ(r.ir->m_strFileName, shown) << "the shown image stays";
        EXPECT_TRUE(r.ir->HasImage());
        EXPECT_TRUE(r.ir->Files()[std::size_t(i)].Unread());
    }
    ASSERT_TRUE(r.ir->LoadFileAtIndex(3));

    // The report cannot store a file it cannot read: the save fails naming
    // it, and the report on disk stays as it was.
    r.env.texts.clear();
    EXPECT_FALSE(r.doc.OnSaveDocument(report));
    ASSERT_EQ(r.env.texts.size(), 1);
    EXPECT_TRUE(r.env.texts[0].contains(QStringLiteral("gone.vni")));
    EXPECT_EQ(ReadAll(report), saved);
}

// Point, line, rectangle and ellipse of an image whose shown file is the
// first and whose second entry is the file measured.
TEST(ListedFiles, MeasuringAListedFileGivesWhatMeasuringItsReadEntryGivesForEveryModelFamily)
{
    const char* const families[] = {"k2.vni",      "k3.vni",      "k4.vni",      "k4_320.vni",  "k5.vni",
                                    "k6.vni",      "k7.vni",      "k8.vni",      "k8_160.vni",  "k8_640.vni",
                                    "k9.vni",      "k10.vni",     "k11.vni",     "seq_l0.vnv",  "seq_l1.vnv",
                                    "seq_l2.vnv",  "seq_l3.vnv",  "jpg_still.jpg", "jpg_seq.jpg", "jpg_seq_l2.jpg"};
    QTemporaryDir dir;
    const QString first = CopyFixture(dir, "k4_320.vni", QStringLiteral("first.vni"));
    const QString last = CopyFixture(dir, "k4_320.vni", QStringLiteral("last.vni"));
    for (const char* family : families) {
        SCOPED_TRACE(family);
        ListReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(first));
        // The file measured is listed between two shown ones: unread.
        ASSERT_EQ(r.ir->OpenFiles({CopyFixture(dir, family, QString::fromLatin1(family)), last}, true), 1);
        ASSERT_TRUE(r.ir->Files()[1].Unread());
        r.ir->ClearAnalyses();
        r.ir->AddAnalysis(Shape(kAnalysisPoint, {160, 120, 160, 120}));
        r.ir->AddAnalysis(Shape(kAnalysisLine, {3, 7, 300, 230}));
        r.ir->AddAnalysis(Shape(kAnalysisRect, {20, 15, 170, 140}));
        r.ir->AddAnalysis(Shape(kAnalysisEllipse, {150, 100, 310, 235}));
        IRAnalysisItem ownScene = Shape(kAnalysisRect, {0, 0, 319, 239});
        ownScene.ownEmissivity = 1;
        ownScene.emissivity = 0.71f;
        r.ir->AddAnalysis(ownScene);
        r.ir->RecomputeAll();
        ASSERT_TRUE(r.ir->LoadFileForMeasure(1));
        EXPECT_TRUE(r.ir->Files()[1].Unread()) << "measuring keeps no bytes in the list";
        const std::vector<IRAnalysisItem> listed(r.ir->Analyses().begin(), r.ir->Analyses().end());
        const int width = r.ir->Image().Width();
        const int height = r.ir->Image().Height();

        // The truth for the rectangles: each pixel converted on its own,
        // visited column by column, the first extreme kept.
        for (std::size_t a : {std::size_t(2), std::size_t(4)}) {
            const IRAnalysisItem& item = listed[a];
            const IRShape& s = item.shape;
            float max = IRAnalysisItem::kNoMaximum, min = IRAnalysisItem::kNoMinimum;
            int maxX = 0, maxY = 0, minX = 0, minY = 0;
            double sum = 0;
            int count = 0;
            for (int x = s.left; x < s.right; ++x) {
                for (int y = s.top; y < s.bottom; ++y, ++count) {
                    float t = 0;
                    r.ir->Image().GetPointTemp(x, y, item.emissivity, item.distance, item.background, &t);
                    if (t > max)
                        max = t, maxX = x - s.left, maxY = y - s.top;
                    if (t < min)
                        min = t, minX = x - s.left, minY = y - s.top;
                    sum += t;
                }
            }
            EXPECT_EQ(item.maximum, max) << a << " on " << width << " x " << height;
            EXPECT_EQ(item.minimum, min) << a;
            EXPECT_EQ(item.average, count == 0 ? 0.0f : float(sum / count)) << a;
            EXPECT_EQ(Positions(item), (std::array<int, 4>{maxX, maxY, minX, minY})) << a;
        }

        // The same file read into its entry (by showing it) and measured
        // from there.
        ASSERT_TRUE(r.ir->LoadFileAtIndex(1));
        ASSERT_TRUE(r.ir->LoadFileAtIndex(2));
        ASSERT_FALSE(r.ir->Files()[1].Unread());
        ASSERT_TRUE(r.ir->LoadFileForMeasure(1));
        for (std::size_t a = 0; a < listed.size(); ++a) {
            const IRAnalysisItem& read = r.ir->Analyses()[a];
            SCOPED_TRACE(a);
            EXPECT_EQ(read.shape, listed[a].shape);
            EXPECT_EQ(read.maximum, listed[a].maximum);
            EXPECT_EQ(read.minimum, listed[a].minimum);
            EXPECT_EQ(read.average, listed[a].average);
            EXPECT_EQ(read.background, listed[a].background);
            EXPECT_EQ(Positions(read), Positions(listed[a]));
        }
    }
}
