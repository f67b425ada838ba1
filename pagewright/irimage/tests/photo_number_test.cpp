// A photo bound to an image by the image-number command takes the image's
// visible photo through a scratch file that does not stay.
#include "run_to_end.h"
#include "test_path.h"
#include "test_support.h"

#include "document/draw_photo.h"
#include "document/draw_view.h"
#include "document_ui/image_number_dlg.h"
#include "document/rpt_doc.h"


using namespace irtest;

namespace {

// Answers the image-number dialog with whatever `number` holds when a command opens it, and gives
// `scratch` as the temporary folder, so the test can see whether any file is left behind.
class NumberEnvironment : public TestEnvironment {
public:
    bool RunDialog(QDialog& dialog) override
    {
        // Any dialog other than the image-number one gets false and is left untouched.
        auto* numberDialog = dynamic_cast<CImageNumberDlg*>(&dialog);
        if (numberDialog == nullptr)
            return false;
        // Stands in for the user typing the number the test chose before the command.
        numberDialog->m_number = number;
        return true;
    }
    QString TemporaryFolder() const override { return scratch.path(); }
    int number = 1;
    QTemporaryDir scratch;
};

// An image file made by the fixture generator.
QString Generate(const QTemporaryDir& dir, const QString& name, const QStringList& options)
{
    // The generator runs as a separate process that must exit with 0; the path is returned either
    // way, so the LoadIRFile assertions below catch a file that was never made.
    const QString path = dir.filePath(name);
    EXPECT_EQ(suite::test::RunToEnd(QStringLiteral(IRIMAGE_TEST_PYTHON),
                                    QStringList{suite::test::qTestPath(IRIMAGE_TEST_SCRIPTS "/../../../tools/vnigen.py"),
                                                QStringLiteral("image")} +
                                        options + QStringList{QStringLiteral("-o"), path}),
              0);
    return path;
}

} // namespace

TEST(PhotoImageNumber, TheImagesVisiblePhotoIsLoadedAndNoFileStays)
{
    QTemporaryDir dir;
    const QString withPhoto = Generate(dir, QStringLiteral("photo.vni"),
                                       {QStringLiteral("--model"), QStringLiteral("VN410K4"), QStringLiteral("--width"),
                                        QStringLiteral("160"), QStringLiteral("--height"), QStringLiteral("120"),
                                        QStringLiteral("--photo")});
    const QString without = Generate(dir, QStringLiteral("plain.vni"),
                                     {QStringLiteral("--model"), QStringLiteral("VN410K4")});
    NumberEnvironment env;
    CDI_RptDoc doc(&env, &Registry());
    DrawView view;
    doc.SetView(&view);
    // Image 2 carries a 160x120 photo and image 3 has none, so the photo can be bound to each in
    // turn.
    auto* image = static_cast<CDrawIR*>(doc.AddNoUndo(std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000))));
    image->SetNumber(2);
    ASSERT_TRUE(image->LoadIRFile(withPhoto));
    auto* plain = static_cast<CDrawIR*>(doc.AddNoUndo(std::make_unique<CDrawIR>(&view, DocRect(100, -4000, 4000, -7000))));
    plain->SetNumber(3);
    ASSERT_TRUE(plain->LoadIRFile(without));
    view.RebuildIRObjects();
    auto* photo = static_cast<CDrawPhoto*>(doc.AddNoUndo(std::make_unique<CDrawPhoto>(&view, DocRect(5000, -3000, 6000, -2000))));
    view.Select(photo);

    env.number = 2;
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(photo->imageNumber, 2);
    ASSERT_TRUE(photo->HasPicture());
    EXPECT_EQ(photo->pictureWidth, 160);
    EXPECT_EQ(photo->pictureHeight, 120);
    // The photo keeps its height of 1000 and takes the picture's 160:120 shape, so its width is
    // 1000*160/120, about 1333, and the right edge moves from 6000 to 6333.
    EXPECT_EQ(photo->position, DocRect(5000, -3000, 6333, -2000));
    EXPECT_EQ(doc.GetUndoCount(), 1);
    // The scratch file that passed the photo across is gone once the command returns.
    EXPECT_TRUE(QDir(env.scratch.path()).entryList(QDir::Files).isEmpty());

    // An image without a photo writes nothing and leaves nothing.
    EXPECT_TRUE(plain->WriteVisiblePhoto(env.scratch.path()).isEmpty());
    EXPECT_TRUE(QDir(env.scratch.path()).entryList(QDir::Files).isEmpty());
    env.number = 3;
    // Rebinding to the photo-less image still changes the number and adds an undo step, while the
    // picture stays the one taken from image 2.
    photo->DoCommand(CDrawPhoto::kImageNumber, QString(), 0);
    EXPECT_EQ(photo->imageNumber, 3);
    EXPECT_EQ(photo->pictureWidth, 160);
    EXPECT_EQ(doc.GetUndoCount(), 2);
    // view is destroyed before doc, so the document's pointer to it is cleared first.
    doc.SetView(nullptr);
}
