// The shown page's pictures are made aside: the page paints at once with
// the objects' frames, each picture is drawn as it comes, and the page then
// is the one a paint with the pictures made on the window's thread gives.
#include "test_path.h"
#include "view_test_support.h"

#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "irimage/ir_image.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

// The image command that makes the picture again from the holder.
constexpr unsigned kRerender = 32864;

class ReportViewPicturesTest : public ::testing::Test {
protected:
    // A report of its own shown in a view of its own, with images pictures
    // side by side on the first page, each of another camera file.
    void Show(int images)
    {
        ASSERT_NE(f.app, nullptr);
        if (env == nullptr) {
            env = &f.Doc()->Environment();
            registry = &f.Doc()->Registry();
        }
        auto doc = std::make_unique<CDI_RptDoc>(env, registry);
        ASSERT_TRUE(doc->OnNewDocument());
        view = std::make_unique<CDI_RptView>(std::move(doc));
        view->resize(900, 1100);
        view->OnInitialUpdate();
        view->show();
        const char* const files[] = {"k4.vni", "k8.vni", "k4_320.vni", "k8_640.vni"};
        for (int i = 0; i < images; ++i) {
            const int left = 200 + (i % 2) * 4200, top = -300 - (i / 2) * 3300;
            auto obj = std::make_unique<CDrawIR>(view.get(), DocRect(left, top, left + 4000, top - 3000));
            auto* ir = static_cast<CDrawIR*>(view->GetDocument()->AddNoUndo(std::move(obj)));
            const QString path = folder.filePath(QStringLiteral("IR%1.VNI").arg(++fileNumber));
            ASSERT_TRUE(QFile::copy(suite::test::qTestPath(PAGEWRIGHT_IR_FIXTURES "/") + QLatin1String(files[i % 4]),
                                    path));
            ASSERT_EQ(ir->OpenFiles({path}, true), 1);
            images_.push_back(ir);
        }
    }
    // Runs the events (the paints asked for among them) until every
    // picture asked for is drawn.
    void WaitForPictures()
    {
        QCoreApplication::processEvents();
        const QDeadlineTimer limit(30000);
        while (view->PicturesComing() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(view->PicturesComing());
        QCoreApplication::processEvents();
    }
    QImage Shot() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The page with every picture made again on the window's thread, as
    // the view drew them before they were made aside.
    QImage ShotMadeHere()
    {
        for (CDrawIR* ir : images_) {
            ir->DropDrawingPreparation();
            EXPECT_TRUE(ir->SavePictureAsBmp(folder.filePath(QStringLiteral("made.bmp"))));
        }
        return Shot();
    }
    // The colours inside the middle half of image i's picture.
    std::set<QRgb> PictureColours(const QImage& shot, CDrawIR* ir)
    {
        const DocRect r = ir->position.Normalized();
        const int h = r.Height();
        const DocRect middle(r.left + h / 3, r.bottom - h / 4, r.left + h, r.top + h / 4);
        const QPoint a = view->DocToClient(QPoint(middle.left, middle.bottom));
        const QPoint b = view->DocToClient(QPoint(middle.right, middle.top));
        const int shift = view->PixelShift();
        std::set<QRgb> colours;
        for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); y += 3) {
            for (int x = std::min(a.x(), b.x()) + shift; x <= std::max(a.x(), b.x()) + shift; x += 3) {
                if (shot.rect().contains(x, y))
                    colours.insert(shot.pixel(x, y));
            }
        }
        return colours;
    }

    ViewFixture f;
    DocumentEnvironment* env = nullptr;
    const DrawClassRegistry* registry = nullptr;
    QTemporaryDir folder;
    std::unique_ptr<CDI_RptView> view;
    std::vector<CDrawIR*> images_;
    int fileNumber = 0;
};

TEST_F(ReportViewPicturesTest, PagePaintsFramesAtOnceThenEqualsPicturesMadeOnTheWindowsThread)
{
    Show(4);
    // The work a paint asks for begins once it is over: the first paint
    // cannot have any picture yet.
    const QImage first = Shot();
    ASSERT_TRUE(view->PicturesComing());
    for (CDrawIR* ir : images_) {
        const std::set<QRgb> inside = PictureColours(first, ir);
        EXPECT_EQ(inside, std::set<QRgb>{qRgb(255, 255, 255)}) << "no picture, nothing else, while it comes";
    }
    WaitForPictures();
    const QImage arrived = Shot();
    for (CDrawIR* ir : images_)
        EXPECT_GT(PictureColours(arrived, ir).size(), 4u) << "the picture is drawn once in";
    const QImage reference = ShotMadeHere();
    EXPECT_FALSE(view->PicturesComing()) << "pictures made here ask for nothing aside";
    EXPECT_TRUE(arrived == reference) << "the page as it is with the pictures made on the window's thread";
}

TEST_F(ReportViewPicturesTest, PictureChangedWhileItsMakingIsPendingShowsTheChange)
{
    Show(2);
    WaitForPictures();
    const QImage before = Shot();
    CDrawIR* changed = images_[0];
    const float high = changed->DisplayHigh(), low = changed->DisplayLow();
    // Changed while its making is asked for and not begun: twice, the
    // second change once its first picture is asked for.
    view->HoldBackPictures(true);
    changed->SetPalette(2);
    changed->DoCommand(kRerender, QString(), 0);
    Shot();
    ASSERT_TRUE(view->PicturesComing());
    changed->SetDisplayRange(high - (high - low) / 3, low);
    changed->DoCommand(kRerender, QString(), 0);
    view->HoldBackPictures(false);
    WaitForPictures();
    const QImage firstChange = Shot();
    EXPECT_NE(PictureColours(firstChange, changed), PictureColours(before, changed));
    EXPECT_TRUE(firstChange == ShotMadeHere()) << "both changes are shown";
    // The range dialog's change while its picture may be under way.
    view->Select(changed);
    changed->DropDrawingPreparation();
    Shot();
    view->OnScaleRangeChanged(int((high - (high - low) / 4) * 10), int(low * 10));
    WaitForPictures();
    const QImage secondChange = Shot();
    EXPECT_NE(PictureColours(secondChange, changed), PictureColours(firstChange, changed));
    EXPECT_TRUE(secondChange == ShotMadeHere()) << "the range dialog's change is shown";
}

TEST_F(ReportViewPicturesTest, ClosingTheReportOrDeletingImagesWhileTheirPicturesAreMadeLosesNothing)
{
    // Closed with its pictures' making under way, and with it not begun.
    for (const bool begun : {true, false}) {
        Show(8);
        if (!begun)
            view->HoldBackPictures(true);
        Shot();
        EXPECT_TRUE(view->PicturesComing());
        view.reset();
        images_.clear();
        // The news of pictures made for the closed report find nothing.
        QCoreApplication::processEvents();
    }
    // Images deleted while their pictures are made.
    Show(8);
    Shot();
    for (std::size_t i = 0; i < images_.size(); i += 2)
        view->Select(images_[i], i != 0);
    view->OnEditClear();
    WaitForPictures();
    const QImage shown = Shot();
    for (std::size_t i = 1; i < images_.size(); i += 2)
        EXPECT_GT(PictureColours(shown, images_[i]).size(), 4u) << "the images kept have their pictures";
}

// A profile and a histogram measure the image with their line's and area's
// own emissivity and distance (here, as they do, straight from the image's
// holder) while the image's picture is made beside the window with the
// image's: each reads its own scene, and the page, once the picture is in,
// is the one a paint with it made on the window's thread gives.
TEST_F(ReportViewPicturesTest, ChartsMeasuringWhileThePictureIsMadeReadTheirOwnScene)
{
    Show(1);
    CDrawIR* ir = images_[0];
    ir->SetIRNumber(1);
    WaitForPictures(); // the image learns its scale when drawn
    const DocRect r = ir->position.Normalized();
    ir->AddLineAnalysis(DocRect(r.left + 300, r.bottom - 1500, r.left + 2500, r.bottom - 1500));
    ir->AddAreaAnalysis(DocRect(r.left + 300, r.bottom - 300, r.left + 1500, r.bottom - 1300));
    IRAnalysisArray analyses = ir->Analyses();
    ASSERT_EQ(analyses.GetSize(), 2u);
    for (std::size_t i = 0; i < analyses.GetSize(); ++i) {
        analyses.GetAt(i)->emissivity = 0.55f;
        analyses.GetAt(i)->distance = 9.0f;
    }
    ir->SetAnalyses(analyses);
    CDI_RptDoc* doc = view->GetDocument();
    auto* profile = static_cast<CDrawProfile*>(
        doc->AddNoUndo(std::make_unique<CDrawProfile>(view.get(), DocRect(200, -3500, 3200, -5400))));
    profile->SetLinkedIRNumber(1);
    auto* histogram = static_cast<CDrawHistogram*>(
        doc->AddNoUndo(std::make_unique<CDrawHistogram>(view.get(), DocRect(3500, -3500, 6500, -5400))));
    histogram->SetLinkedIRNumber(1);
    // What the line and the area read, the window alone at work.
    const IRAnalysisItem line = *analyses.GetAt(0), area = *analyses.GetAt(1);
    const auto measure = [&] {
        std::vector<float> values(CIrImage::kLinePointCapacity);
        int count = int(values.size());
        EXPECT_EQ(ir->Image().LineProfile(line.shape.left, line.shape.top, line.shape.right, line.shape.bottom,
                                          line.emissivity, line.distance, line.background, values.data(), &count),
                  1);
        values.resize(std::size_t(std::max(count, 0)));
        std::vector<float> inside(CIrImage::kLinePointCapacity);
        count = int(inside.size());
        EXPECT_EQ(ir->Image().GetRectTemps(area.shape.left, area.shape.top, area.shape.right, area.shape.bottom,
                                           area.emissivity, area.distance, area.background, inside.data(), &count),
                  1);
        inside.resize(std::size_t(std::max(count, 0)));
        values.insert(values.end(), inside.begin(), inside.end());
        return values;
    };
    const float high = ir->DisplayHigh(), low = ir->DisplayLow();
    struct Change {
        float high, low;
        int palette;
    };
    const Change changes[] = {{high, low + (high - low) / 3, 1}, {high - (high - low) / 4, low, 2}, {high, low, 0}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.palette);
        ir->SetPalette(change.palette);
        ir->SetDisplayRange(change.high, change.low);
        ir->DoCommand(kRerender, QString(), 0);
        const std::vector<float> alone = measure();
        ASSERT_GT(alone.size(), 10u);
        Shot(); // asks for the picture
        ASSERT_TRUE(view->PicturesComing());
        int measured = 0;
        const QDeadlineTimer limit(30000);
        while (view->PicturesComing() && !limit.hasExpired()) {
            EXPECT_EQ(measure(), alone) << "measured while the picture is made";
            ++measured;
            QCoreApplication::processEvents();
        }
        EXPECT_GT(measured, 0);
        WaitForPictures();
        const QImage arrived = Shot();
        const QImage reference = ShotMadeHere();
        EXPECT_TRUE(arrived == reference) << "the picture of the image's own scene";
    }
}

} // namespace
