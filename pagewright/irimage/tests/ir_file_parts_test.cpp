// The parts of infrared files as scratch files, and the file dialog's
// preview panel.
#include "command_support.h"
#include "events_until.h"
#include "test_path.h"

#include "document_ui/view_file_dlg.h"
#include "file_open_watch.h"
#include "read_gate.h"
#include "irimage/ir_file_dlg.h"
#include "irimage/ir_file_parts.h"

#include "platform/dib_image.h"
#include "platform/recording_voice_player.h"
#include "skin/preview_reader.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QImage>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace irtest;

namespace {

QStringList FilesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Previews path and waits for its read.
template <class Dialog>
void PreviewAndWait(Dialog& dialog, const QStringList& selected)
{
    dialog.PreviewSelection(selected);
    ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !dialog.PreviewPending(); }));
}

} // namespace

TEST(IRFileParts, EachFileGivesItsPartsAndNothingElse)
{
    struct Case {
        QString path;
        bool sound, remark, jpg, bmp, startsIndex;
    };
    const Case cases[] = {
        // A still image with a PCM note and no photo or remark.
        {ExtractFixture("x_pcm.vni"), true, false, false, false, false},
        // An older camera's raw photo: stored bytes and a BMP.
        {Fixture("k4_full.vni"), true, false, true, true, false},
        // Model version 8 stores a JPEG photo: no BMP besides it.
        {ExtractFixture("x_photo_jpeg.vni"), false, false, true, false, false},
        // Sequences whose index thread must finish before the extracts answer.
        {ExtractFixture("x_seq_l1.vnv"), true, true, true, false, true},
        {ExtractFixture("x_seq_l2.vnv"), true, true, true, false, true},
        {ExtractFixture("x_jpg_seq.jpg"), true, true, true, false, true},
        // A fixed-frame sequence starts no index thread.
        {Fixture("seq_l0.vnv"), false, false, false, false, false},
    };
    CommandEnvironment env;
    const QStringList programBefore = FilesUnder(env.folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(StartsFrameIndex(c.path), c.startsIndex);
        IRScratchFiles files(env);
        ASSERT_TRUE(files.IsValid());
        EXPECT_TRUE(files.Folder().startsWith(env.scratch.path()));
        IRFileParts parts;
        ASSERT_TRUE(ExtractIRFileParts(env, c.path, files, parts));
        EXPECT_GT(parts.width, 0);
        EXPECT_TRUE(QFileInfo(files.IrBmp()).size() > 54);
        EXPECT_EQ(parts.hasSound, c.sound ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(files.Voice()), c.sound);
        EXPECT_EQ(parts.hasRemark, c.remark ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(files.Remark()), c.remark);
        EXPECT_EQ(QFileInfo::exists(files.PhotoJpg()), c.jpg);
        EXPECT_EQ(QFileInfo::exists(files.PhotoBmp()), c.bmp);
        EXPECT_EQ(parts.photoIsBmp, c.bmp ? 1 : 0);
        if (c.sound) {
            EXPECT_EQ(ReadAll(files.Voice()).left(4), QByteArray("RIFF"));
        }
    }
    // Nothing beside the program.
    EXPECT_EQ(FilesUnder(env.folder), programBefore);
}

TEST(IRFileParts, AFileThatDoesNotOpenGivesNothingAndLeavesNoStaleParts)
{
    CommandEnvironment env;
    IRScratchFiles files(env);
    IRFileParts parts;
    ASSERT_TRUE(ExtractIRFileParts(env, ExtractFixture("x_pcm.vni"), files, parts));
    ASSERT_TRUE(QFileInfo::exists(files.Voice()));
    const QString broken = env.scratch.filePath(QStringLiteral("broken.vni"));
    ASSERT_TRUE(WriteAll(broken, QByteArray("VN410K4 and nothing else")));
    EXPECT_FALSE(ExtractIRFileParts(env, broken, files, parts));
    EXPECT_EQ(parts.width, 0);
    EXPECT_EQ(parts.hasSound, 0);
    // The previous file's note is not offered for the broken one.
    EXPECT_FALSE(QFileInfo::exists(files.Voice()));
    EXPECT_FALSE(ExtractIRFileParts(env, env.scratch.filePath(QStringLiteral("missing.vni")), files, parts));
}

TEST(IRFileDialog, PreviewShowsOneFileOnceAndPlaysItsNote)
{
    CommandEnvironment env;
    platform::RecordingVoicePlayer player;
    CIRFileDlg dialog(env, true, QString(), QString(), QStringLiteral("PIC (*.VNI)|*.VNI||"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择红外热像文件"));
    EXPECT_FALSE(dialog.PlayEnabled());

    const QString sequence = ExtractFixture("x_seq_l1.vnv");
    PreviewAndWait(dialog, {sequence});
    EXPECT_EQ(dialog.ExtractionCount(), 1);
    EXPECT_TRUE(dialog.PlayEnabled());
    const QDateTime modified = QFileInfo(sequence).lastModified();
    EXPECT_EQ(dialog.FieldText(CIRFileDlg::kDate), modified.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(dialog.FieldText(CIRFileDlg::kTime), modified.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(dialog.FieldText(CIRFileDlg::kSize),
              QStringLiteral("%1 * %2").arg(dialog.Parts().width).arg(dialog.Parts().height));
    EXPECT_FALSE(dialog.FieldText(CIRFileDlg::kRemark).isEmpty());
    // The picture fills the preview's left half at least.
    const QImage preview = dialog.PreviewImage();
    EXPECT_NE(preview.pixel(preview.width() / 4, preview.height() / 2),
              preview.pixel(0, 0) == 0 ? 1u : preview.pixel(0, 0));

    dialog.OnPlayVoice();
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played.front().bytes, ReadAll(dialog.Scratch()->Voice()));
    EXPECT_TRUE(player.played.front().path.startsWith(env.scratch.path()));

    // The same file again is not extracted again.
    PreviewAndWait(dialog, {sequence});
    EXPECT_EQ(dialog.ExtractionCount(), 1);

    // Several files: no preview.
    PreviewAndWait(dialog, {sequence, ExtractFixture("x_pcm.vni")});
    EXPECT_FALSE(dialog.PlayEnabled());
    EXPECT_TRUE(dialog.FieldText(CIRFileDlg::kSize).isEmpty());
    EXPECT_EQ(dialog.ExtractionCount(), 1);

    // A still image without a remark: its remark field stays empty.
    PreviewAndWait(dialog, {Fixture("k4_full.vni")});
    EXPECT_EQ(dialog.ExtractionCount(), 2);
    EXPECT_TRUE(dialog.FieldText(CIRFileDlg::kRemark).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dialog.Scratch()->Remark()));

    dialog.resize(900, 700);
    const QString shots = suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/ir-file-dialog.png")));
}


// The preview reads a file's photo by its size first: a JPEG photo whose
// frame claims 65535 x 65535 pixels is refused (too large) and the image is
// shown without it.
TEST(IRFileDialog, PreviewRefusesAPhotoBeyondThePictureBound)
{
    CommandEnvironment env;
    CIRFileDlg dialog(env, true, QString(), QString(), QStringLiteral("PIC (*.VNI)|*.VNI||"));
    const struct {
        const char* file;
        int error;
    } cases[] = {{"x_photo_jpeg.vni", platform::CDibImage::kPicErrorNone},
                 {"x_photo_huge_frame.vni", platform::CDibImage::kPicErrorTooLarge}};
    for (const auto& c : cases) {
        PreviewAndWait(dialog, {ExtractFixture(c.file)});
        EXPECT_EQ(dialog.PhotoError(), c.error) << c.file;
        const QImage preview = dialog.PreviewImage();
        EXPECT_NE(preview.pixel(preview.width() / 4, preview.height() / 2), preview.pixel(0, 0)) << c.file;
    }
}

// A dialog for one file refuses several names typed in quotes: it says that
// one file is taken and stays open; one name (quoted or not) is accepted.
TEST(IRFileDialog, SeveralTypedNamesAreRefusedWhenOneFileIsTaken)
{
    CommandEnvironment env;
    QTemporaryDir folder;
    for (const char* name : {"A.VNI", "B.VNI"})
        ASSERT_TRUE(QFile::copy(Fixture("k4_full.vni"), folder.filePath(QLatin1String(name))));
    CIRFileDlg dialog(env, true, QString(), QString(), QStringLiteral("PIC (*.VNI)|*.VNI||"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(folder.path());
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    dialog.show();
    QApplication::processEvents();

    edit->setText(QStringLiteral("\"A.VNI\" \"B.VNI\""));
    EXPECT_EQ(dialog.TypedNameCount(), 2);
    dialog.accept();
    EXPECT_EQ(env.messageTexts, QStringList{QString::fromUtf8(CIRFileDlg::kOneFileOnly)});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    env.messageTexts.clear();
    edit->setText(QStringLiteral("\"B.VNI\""));
    EXPECT_EQ(dialog.TypedNameCount(), 1);
    dialog.accept();
    EXPECT_TRUE(env.messageTexts.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{folder.filePath(QStringLiteral("B.VNI"))});

    // The play bar's "+" (several files) takes them all.
    CIRFileDlg several(env, true, QString(), QString(), QStringLiteral("PIC (*.VNI)|*.VNI||"));
    several.setFileMode(QFileDialog::ExistingFiles);
    several.setDirectory(folder.path());
    several.show();
    QApplication::processEvents();
    several.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"A.VNI\" \"B.VNI\""));
    several.accept();
    EXPECT_TRUE(env.messageTexts.isEmpty());
    EXPECT_EQ(several.result(), QDialog::Accepted);
    EXPECT_EQ(several.selectedFiles().size(), 2);
}

// The designer's dialogs over camera files (Insert > 红外图像, the wizard's
// pictures, a photo or logo): listing a folder reads none of its files,
// wherever the camera's types are not installed, and the camera's files
// are typed by their extensions.
TEST(IRFileDialog, ListingAFolderReadsNoFile)
{
    CommandEnvironment env;
    QTemporaryDir folder;
    const QStringList names = {QStringLiteral("IR_0001.VNI"), QStringLiteral("IR_0002.vnv"),
                               QStringLiteral("IR_0003.JPG"), QStringLiteral("报表.rpt")};
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(ExtractFixture("x_seq_l1.vnv"), folder.filePath(name)));
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QFileDialog>()>>> dialogs = {
        {"infrared image",
         [&] { return std::make_unique<CIRFileDlg>(env, true, QString(), QString(), QStringLiteral("所有文件 (*)|*||")); }},
        {"picture", [] { return std::make_unique<CViewFileDlg>(true, QString(), QString(), QStringLiteral("*")); }},
    };
    for (const auto& [what, make] : dialogs) {
        SCOPED_TRACE(what);
        suite::test::FileOpenWatch watch(folder.path());
        ASSERT_TRUE(watch.isValid());
        const std::unique_ptr<QFileDialog> dialog = make();
        dialog->setDirectory(folder.path());
        dialog->show();
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(folder.path());
        QElapsedTimer waited;
        waited.start();
        while (model->rowCount(root) < int(names.size()) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(model->rowCount(root), int(names.size()));
        // Until the gatherer has given every entry its details.
        for (waited.start(); waited.elapsed() < 150;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QStringList types;
        for (int row = 0; row < model->rowCount(root); ++row)
            types << model->index(row, 2, root).data().toString();
        types.sort();
        EXPECT_EQ(types.count(QStringLiteral("红外图像文件")), 1) << types.join(u',').toStdString();
        EXPECT_EQ(types.count(QStringLiteral("红外图像序列")), 1) << types.join(u',').toStdString();
        EXPECT_EQ(types.count(QStringLiteral("红外报表文件")), 1) << types.join(u',').toStdString();
        EXPECT_EQ(watch.Opened(), QStringList()) << "a file was read to list it";
        dialog->hide();
    }
}

namespace {

// A previewing dialog as the test drives it: what it previews, whether a
// read is under way, and the size its panel shows.
struct PreviewingDialog {
    const char* what;
    std::function<std::unique_ptr<QFileDialog>(CommandEnvironment&)> make;
    std::function<void(QFileDialog&, const QString&)> preview;
    std::function<bool(QFileDialog&)> pending;
    std::function<QString(QFileDialog&)> size;
    // Two files of the dialog's kind with different sizes, made in folder,
    // and the size each shows.
    std::function<std::array<std::pair<QString, QString>, 2>(const QString& folder)> files;
};

std::vector<PreviewingDialog> PreviewingDialogs()
{
    const auto sizeText = [](QSize s) { return QStringLiteral("%1 * %2").arg(s.width()).arg(s.height()); };
    return {
        {"infrared image",
         [](CommandEnvironment& env) {
             return std::make_unique<CIRFileDlg>(env, true, QString(), QString(), QStringLiteral("PIC (*.VNI)|*.VNI||"));
         },
         [](QFileDialog& d, const QString& path) { static_cast<CIRFileDlg&>(d).PreviewSelection({path}); },
         [](QFileDialog& d) { return static_cast<CIRFileDlg&>(d).PreviewPending(); },
         [](QFileDialog& d) { return static_cast<CIRFileDlg&>(d).FieldText(CIRFileDlg::kSize); },
         [sizeText](const QString& folder) {
             std::array<std::pair<QString, QString>, 2> out;
             const char* names[] = {"k4_full.vni", "k4_320.vni"};
             for (int i = 0; i < 2; ++i) {
                 const QString source = Fixture(names[i]);
                 const QString path = folder + QLatin1Char('/') + QLatin1String(names[i]);
                 QFile::copy(source, path);
                 // The size the camera file's own picture has.
                 CommandEnvironment env;
                 IRScratchFiles files(env);
                 IRFileParts parts;
                 ExtractIRFileParts(env, path, files, parts);
                 out[std::size_t(i)] = {path, sizeText(QSize(parts.width, parts.height))};
             }
             return out;
         }},
        {"picture",
         [](CommandEnvironment&) { return std::make_unique<CViewFileDlg>(true, QString(), QString(), QStringLiteral("*")); },
         [](QFileDialog& d, const QString& path) { static_cast<CViewFileDlg&>(d).RefreshPreview(path); },
         [](QFileDialog& d) { return static_cast<CViewFileDlg&>(d).PreviewPending(); },
         [](QFileDialog& d) {
             auto* label = qobject_cast<QLabel*>(static_cast<CViewFileDlg&>(d).GetDlgItem(CViewFileDlg::kSize));
             return label != nullptr ? label->text() : QString();
         },
         [sizeText](const QString& folder) {
             std::array<std::pair<QString, QString>, 2> out;
             const QSize sizes[] = {QSize(40, 30), QSize(64, 48)};
             for (int i = 0; i < 2; ++i) {
                 QImage image(sizes[i], QImage::Format_RGB32);
                 image.fill(i == 0 ? Qt::red : Qt::blue);
                 const QString path = folder + QStringLiteral("/p%1.jpg").arg(i);
                 image.save(path, "JPG");
                 out[std::size_t(i)] = {path, sizeText(sizes[i])};
             }
             return out;
         }},
    };
}

} // namespace

// Every dialog that previews the file under the cursor reads it off the
// window's thread: while a slow card holds the read, the dialog has
// returned and has not opened the file itself; a file passed over before
// its read ended never shows, and the one still selected does.
TEST(PreviewDialogs, TheFileIsReadOffTheWindowsThreadAndOnlyTheOneStillSelectedShows)
{
    for (const PreviewingDialog& d : PreviewingDialogs()) {
        SCOPED_TRACE(d.what);
        CommandEnvironment env;
        QTemporaryDir folder;
        const auto files = d.files(folder.path());
        ASSERT_NE(files[0].second, files[1].second);
        const std::unique_ptr<QFileDialog> dialog = d.make(env);
        suite::test::ReadGate gate(skin::PreviewReader::SetReadHook);
        suite::test::FileOpenWatch watch(folder.path());
        ASSERT_TRUE(watch.isValid());

        // The first file: asked, and held on the reading thread.
        d.preview(*dialog, files[0].first);
        ASSERT_TRUE(gate.WaitEntered(1));
        EXPECT_TRUE(d.pending(*dialog));
        EXPECT_EQ(watch.Opened(), QStringList()) << "the dialog's thread read the file";
        // The user moves on to the second before the first is read.
        d.preview(*dialog, files[1].first);
        gate.ReleaseOne();
        ASSERT_TRUE(gate.WaitEntered(2));
        // The first's read has ended; what it would show has had its turn.
        QCoreApplication::processEvents();
        EXPECT_NE(d.size(*dialog), files[0].second);
        EXPECT_TRUE(d.pending(*dialog));
        gate.ReleaseOne();
        ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !d.pending(*dialog); }));
        EXPECT_EQ(d.size(*dialog), files[1].second);
    }
}
