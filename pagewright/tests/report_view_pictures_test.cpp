// The shown page's pictures are made aside: the page paints at once with
// the objects' frames, each picture is drawn as it comes, and the page then
// is the one a paint with the pictures made on the window's thread gives.
#include "test_path.h"
#include "view_test_support.h"

#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    // Work held back until the event loop's next turn: the first paint
    // cannot have any picture yet.
    view->SettlePictures();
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
    view->SettlePictures();
    changed->SetPalette(2);
    changed->DoCommand(kRerender, QString(), 0);
    Shot();
    ASSERT_TRUE(view->PicturesComing());
    changed->SetDisplayRange(high - (high - low) / 3, low);
    changed->DoCommand(kRerender, QString(), 0);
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
    for (const bool settled : {false, true}) {
        Show(8);
        if (settled)
            view->SettlePictures();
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

} // namespace
