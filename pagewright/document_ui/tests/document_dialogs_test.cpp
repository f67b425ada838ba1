// The document's dialogs as the document opens them once they are
// registered: the summary sheet, the photo's picture and image-number
// choosers with their checks, and the export's notice.
#include "events_until.h"
#include "test_path.h"
#include "test_support.h"

#include "document/document_dialogs.h"
#include "document/draw_photo.h"
#include "document_ui/image_number_dlg.h"
#include "document_ui/summary_pages.h"
#include "document_ui/view_file_dlg.h"
#include "document_ui/word_wait_dlg.h"

#include "platform/summary_info.h"
#include "skin/message_box.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace rpt_test;

// The hook stands in for running the dialog: it types into the author field and answers true, as
// OK would. A second OK that types the same author must leave the document unmodified. A
// cancelling hook must change neither the flag nor the author.
TEST(DocumentDialogs, TheSummarySheetEditsTheReportAndOnlyAChangeMarksIt)
{
    RecordingEnvironment env;
    QString title;
    QString typed = QStringLiteral("Bo");
    env.dialogHook = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CSummarySheet&>(dialog);
        title = sheet.windowTitle();
        sheet.SummaryPage()->Edit(CSummPage::kAuthor)->setText(typed);
        return true;
    };
    CDI_RptDoc doc(&env);
    ASSERT_TRUE(doc.OnFileSummaryInfo());
    EXPECT_EQ(title, QStringLiteral("Analysis Objects Property"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetSummaryInfo().GetAuthor(), QStringLiteral("Bo"));
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnFileSummaryInfo()); // OK without a change
    EXPECT_FALSE(doc.IsModified());
    typed = QStringLiteral("Cy");
    env.dialogHook = [](QDialog&) { return false; };
    EXPECT_FALSE(doc.OnFileSummaryInfo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetSummaryInfo().GetAuthor(), QStringLiteral("Bo"));
}

// The registered chooser must open the dialog in the folder passed and return the file selected
// when the hook accepts; a cancel returns nullopt.
TEST(DocumentDialogs, ThePictureChooserOpensInTheFolderGivenAndAnswersTheFileChosen)
{
    QTemporaryDir dir;
    const QString file = WritePicture(dir.filePath(QStringLiteral("chosen.jpg")), 40, 30, "JPG");
    RecordingEnvironment env;
    QString title;
    QString folder;
    env.dialogHook = [&](QDialog& d) {
        auto& dlg = dynamic_cast<CViewFileDlg&>(d);
        title = dlg.windowTitle();
        folder = dlg.directory().absolutePath();
        dlg.selectFile(file);
        return true;
    };
    const auto& choose = GetDocumentDialogs().choosePicture;
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose(env, dir.path()), file);
    EXPECT_EQ(title, QStringLiteral("Picture select"));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    env.dialogHook = [](QDialog&) { return false; };
    EXPECT_EQ(choose(env, dir.path()), std::nullopt);
}

// The chooser must hand the current number to the dialog and return the number left in m_number on
// OK, or nullopt on cancel.
TEST(DocumentDialogs, TheImageNumberChooserOffersTheNumberAndAnswersTheOneTyped)
{
    RecordingEnvironment env;
    int offered = 0;
    env.dialogHook = [&](QDialog& d) {
        auto& dlg = dynamic_cast<CImageNumberDlg&>(d);
        offered = dlg.m_number;
        dlg.m_number = 12;
        return true;
    };
    const auto& choose = GetDocumentDialogs().chooseImageNumber;
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose(env, 3), 12);
    EXPECT_EQ(offered, 3);
    env.dialogHook = [](QDialog&) { return false; };
    EXPECT_EQ(choose(env, 3), std::nullopt);
}

namespace {

// Notes whether the wait notice is on screen while it exports.
class NoticeProbe : public CDrawObj {
public:
    using CDrawObj::CDrawObj;
    // Scans the top-level windows for a visible wait notice at the moment it is exported. The OR
    // keeps the flag set once it has been seen.
    void ExportToWord(CWordExport& exporter) override
    {
        (void)exporter;
        for (QWidget* w : QApplication::topLevelWidgets())
            noticeShown = noticeShown || (qobject_cast<CWordWaitDlg*>(w) != nullptr && w->isVisible());
    }
    bool noticeShown = false;
};

} // namespace

TEST(DocumentDialogs, TheNoticeShowsWhileTheObjectsExportAndThenCloses)
{
    QTemporaryDir dir;
    RecordingEnvironment env;
    CDI_RptDoc doc(&env);
    // AddNoUndo hands back the base pointer; the object placed is known to be a NoticeProbe, so
    // the cast back is exact. Page 0 puts it among the pages exported.
    auto* probe = static_cast<NoticeProbe*>(doc.AddNoUndo(std::make_unique<NoticeProbe>()));
    probe->page = 0;

    RecordingExport ex;
    // Exporting the pages directly must not raise the notice.
    doc.ExportPages(ex);
    EXPECT_FALSE(probe->noticeShown) << "only the menu command shows it";

    env.promptAnswer = dir.filePath(QStringLiteral("out.docx"));
    // The prompt answer is the target path. Through the menu command the notice is up during
    // export, no notice window is left afterwards, and the file exists.
    ASSERT_TRUE(doc.OnExportToWord());
    EXPECT_TRUE(probe->noticeShown);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CWordWaitDlg*>(w), nullptr);
    EXPECT_TRUE(QFileInfo(env.promptAnswer).isFile());
}

TEST(PictureDialog, PreviewShowsTheSizeDateAndTimeAndKeepsThemForNonPictures)
{
    QTemporaryDir dir;
    const QString file = WritePicture(dir.filePath(QStringLiteral("visible.bmp")), 640, 480, "BMP");
    const QDateTime when(QDate(2024, 5, 17), QTime(14, 3, 9));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QFileInfo info(file);
    // Expected value mirrors ReadFile: creation time where the file system keeps one, else the
    // modification time just set.
    const QDateTime shown = info.birthTime().isValid() ? info.birthTime() : when;

    CViewFileDlg dlg(true, QString(), QString(), QString::fromLatin1(CDrawPhoto::kPictureFilter));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Picture select"));
    EXPECT_EQ(dlg.nameFilters().front(),
              QStringLiteral("(*.bmp *.BMP *.gif *.GIF *.jpg *.JPG *.pcx *.PCX *.tga *.TGA *.tif *.TIF)"));
    // The ids used here name labels, so the cast to QLabel holds.
    const auto text = [&dlg](int id) { return static_cast<QLabel*>(dlg.GetDlgItem(id))->text(); };
    // The preview is read off the window's thread: shown when its read ends.
    const auto read = [&dlg] { ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !dlg.PreviewPending(); })); };
    ASSERT_NE(dlg.GetDlgItem(CViewFileDlg::kPlayVoice), nullptr);
    EXPECT_FALSE(dlg.GetDlgItem(CViewFileDlg::kPlayVoice)->isEnabled());

    dlg.setDirectory(dir.path());
    dlg.RefreshPreview(file);
    read();
    EXPECT_EQ(text(CViewFileDlg::kSize), QStringLiteral("640 * 480"));
    EXPECT_EQ(text(CViewFileDlg::kDate), shown.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(text(CViewFileDlg::kTime), shown.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(dlg.PreviewPicture().GetWidth(), 640);
    dlg.resize(900, 500);
    dlg.show();
    QApplication::processEvents();
    QDir().mkpath(suite::test::qTestPath(DOCUMENT_UI_TEST_ARTIFACTS));
    // Saves a picture of the dialog as a test artifact.
    dlg.grab().save(suite::test::qTestPath(DOCUMENT_UI_TEST_ARTIFACTS "/picture-dialog.png"));

    // A folder or a file that is no picture: everything stays.
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("text");
    other.close();
    // Neither a folder nor a readable text file replaces the previous picture or its size.
    for (const QString& path : {dir.path(), other.fileName()}) {
        dlg.RefreshPreview(path);
        read();
        EXPECT_EQ(dlg.PreviewPicture().GetWidth(), 640) << path.toStdString();
        EXPECT_EQ(text(CViewFileDlg::kSize), QStringLiteral("640 * 480"));
    }
    EXPECT_EQ(text(CViewFileDlg::kDate), shown.toString(QStringLiteral("yyyy-MM-dd")));
    // A recognised picture that does not load: no picture, the size kept.
    QFile broken(dir.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A bitmap header over garbage is a recognised type that fails to load, so the picture is
    // cleared while the size text stays.
    broken.write(QByteArray("BM") + QByteArray(60, '\x7f'));
    broken.close();
    dlg.RefreshPreview(broken.fileName());
    read();
    EXPECT_TRUE(dlg.PreviewPicture().IsEmpty());
    EXPECT_EQ(text(CViewFileDlg::kSize), QStringLiteral("640 * 480"));
    // A name typed into the file-name box is previewed too.
    auto* nameEdit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    // Resolved against the folder set earlier, so this previews the first bitmap again.
    nameEdit->setText(QStringLiteral("visible.bmp"));
    read();
    EXPECT_EQ(dlg.PreviewPicture().GetWidth(), 640);
    dlg.hide();
}

TEST(ImageNumberDialog, NumbersOutsideOneToAThousandAreRefused)
{
    std::vector<QString> shown;
    SetMessageBoxHook([&shown](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK_ANSWER;
    });
    struct Case {
        const char* typed;
        bool accepted;
        int number;
    };
    // Values 1 to 1000 are accepted, and spaces around the number are allowed. A refusal shows one
    // message, keeps the dialog open and leaves the offered 7.
    for (const Case c : {Case{"0", false, 7}, Case{"1001", false, 7}, Case{"abc", false, 7}, Case{"1", true, 1},
                         Case{"1000", true, 1000}, Case{" 42 ", true, 42}}) {
        CImageNumberDlg dlg;
        dlg.m_number = 7;
        dlg.show();
        auto* edit = dlg.GetDlgItemAs<QLineEdit>(CImageNumberDlg::kNumberEdit);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("7"));
        edit->setText(QString::fromLatin1(c.typed));
        shown.clear();
        dlg.ClickButton(CDialog::kIdOk);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.typed;
        EXPECT_EQ(shown.size(), c.accepted ? 0u : 1u) << c.typed;
        EXPECT_EQ(dlg.m_number, c.number);
        dlg.hide();
    }
    SetMessageBoxHook({});
}
