// Every file dialog of the report designer lists the files of its kind.
#include "answer_when_shown.h"
#include "test_support.h"
#include "view_test_support.h"

#include "app_environment.h"
#include "batch_dialogs.h"
#include "resource_ids.h"
#include "rpt_template.h"
#include "wizard_dialogs.h"

#include "document/draw_photo.h"
#include "document/rpt_doc.h"
#include "document_ui/view_file_dlg.h"
#include "irimage/ir_file_dlg.h"
#include "irimage/ir_file_prompt.h"
#include "skin/file_filters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// The files a file dialog shows in folder under the filter it was given.
QStringList Listed(const QString& folder, const QString& filter)
{
    QFileDialog dialog;
    // The dialog is switched to Qt's own widget dialog so that it has a QFileSystemModel child to
    // read. Without that child, the result is the single entry "no model", which never equals an
    // expected list.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return {QStringLiteral("no model")};
    // The spy is attached before the directory is set, so the directoryLoaded signal for the
    // folder is caught even if it comes at once.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setNameFilter(filter);
    dialog.setDirectory(folder);
    // The canonical path resolves links in the temporary folder's path, so the signal paths and
    // the model index are matched against the same form.
    const QString path = QDir(folder).canonicalPath();
    // The loop waits up to 100 rounds of 100 ms, about ten seconds, for a load signal that names
    // this folder; signals for any other folder are skipped. If none arrives, the rows are read
    // anyway.
    for (int tries = 0; tries < 100; ++tries) {
        bool done = false;
        for (const QList<QVariant>& signal : loaded)
            done = done || QDir(signal.front().toString()).canonicalPath() == path;
        if (done)
            break;
        loaded.wait(100);
    }
    QApplication::processEvents();
    QStringList names;
    const QModelIndex root = model->index(path);
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex item = model->index(row, 0, root);
        // Files outside the name filter are either hidden or left disabled, depending on the
        // model's name-filter setting. Counting only enabled non-folder rows gives the matching
        // files in both cases.
        if (!model->isDir(item) && (model->flags(item) & Qt::ItemIsEnabled))
            names << model->fileName(item);
    }
    // Sorting puts the names in code-point order, upper case before lower, which is the order the
    // expected lists are written in, for example "TEMPLATE.RPM" before "report.rpt".
    names.sort();
    return names;
}

// The type column of each file a shown dialog lists in folder.
std::map<QString, QString> TypesListed(QFileDialog& dialog, const QString& folder, int files)
{
    // Each name in column 0 is mapped to the type text in column 2.
    std::map<QString, QString> types;
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return types;
    dialog.setDirectory(folder);
    const QModelIndex root = model->index(QDir(folder).canonicalPath());
    (void)QTest::qWaitFor([&] { return model->rowCount(root) == files; }, 10000);
    // Until the gatherer has given every entry its details.
    QTest::qWait(150);
    for (int row = 0; row < model->rowCount(root); ++row)
        types[model->index(row, 0, root).data().toString()] = model->index(row, 2, root).data().toString();
    return types;
}

} // namespace

TEST(FileDialogs, EachDialogsFirstFilterListsTheFilesOfItsKind)
{
    EnsureQApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files are created empty; only their names matter to a name filter. The upper and lower
    // case extensions test how each filter treats case.
    for (const char* name : {"IR0001.VNI", "IR0002.JPG", "PHOTO.BMP", "TEMPLATE.RPM", "data.xlsx", "notes.txt",
                             "photo.jpg", "report.docx", "report.rpt", "seq.VNV", "voice.wav"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const CDI_RptTemplate reports(res::IDR_REPORTTYPE);
    const CViewFileDlg photoDialog(true, QString(), QString(), QString::fromLatin1(CDrawPhoto::kPictureFilter));
    const CViewFileDlg wizardPictures(true, QString(), QString(), QString::fromLatin1(kWizardPictureFilter));
    const QStringList pictures{"IR0002.JPG", "PHOTO.BMP", "photo.jpg"};
    const QStringList camera{"IR0001.VNI", "IR0002.JPG", "photo.jpg", "seq.VNV"};
    struct Case {
        const char* dialog;
        QString filter; // the first entry the dialog offers
        QStringList expected;
    };
    // Each case takes the first filter its dialog offers. If the list is empty, value(0) gives an
    // empty filter.
    const Case cases[] = {
        {"open and save report", skin::FileDialogFilters(reports.GetDocString(CDI_RptTemplate::filterName)).value(0),
         {"TEMPLATE.RPM", "report.rpt"}},
        {"batch template", skin::FileDialogFilters(QString::fromLatin1(kTemplateFilter)).value(0), {"TEMPLATE.RPM"}},
        {"photo and logo", photoDialog.nameFilters().value(0), pictures},
        {"wizard picture", wizardPictures.nameFilters().value(0), pictures},
        {"infrared image and wizard", skin::FileDialogFilters(QString::fromLatin1(kIRFileFilter)).value(0), camera},
        {"batch files", skin::FileDialogFilters(QString::fromLatin1(kBatchFileFilter)).value(0), camera},
        {"word export", skin::FileDialogFilters(QString::fromLatin1(CDI_RptDoc::kWordFileFilter)).value(0),
         {"report.docx"}},
        {"spreadsheet export", skin::FileDialogFilters(QString::fromLatin1(kExcelFileFilter)).value(0),
         {"data.xlsx"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listed(dir.path(), c.filter), c.expected) << c.dialog << ": " << c.filter.toStdString();
}

// The save prompt (save as, save as template, the Word export) is the
// save-file dialog of the system's language, titled "另存为", with the
// proposed name filled in.
TEST(FileDialogs, TheSavePromptIsTitledSaveAs)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    CAppEnvironment env(*f.app);
    // Both values of replace must bring up the same titled dialog with the name proposed.
    for (const bool replace : {true, false}) {
        QString title;
        QString typed;
        const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            typed = dialog.selectedFiles().value(0);
            // Rejecting the dialog makes PromptSaveFileName return an empty name, which the next
            // check expects.
            dialog.reject();
        });
        EXPECT_TRUE(env.PromptSaveFileName(f.box.Path(QStringLiteral("报表.rpt")), replace).isEmpty());
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(title, QStringLiteral("另存为"));
        // Only the file name is compared, so the folder form the dialog reports does not matter.
        EXPECT_EQ(QFileInfo(typed).fileName(), QStringLiteral("报表.rpt"));
    }
}

// The open and save dialogs name a report's and a template's type as the
// report filter does (the MIME database knows neither: a report was
// "未知", a template another program's package).
TEST(FileDialogs, TheReportDialogsNameTheReportTypeAsTheFilterDoes)
{
    ViewFixture f;
    ASSERT_NE(f.app, nullptr);
    CAppEnvironment env(*f.app);
    const QString folder = f.box.Path(QStringLiteral("报表"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names{QStringLiteral("报表.rpt"), QStringLiteral("TEMPLATE.RPM"), QStringLiteral("IR0001.VNI")};
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const CDI_RptTemplate reports(res::IDR_REPORTTYPE);
    const QString filterName = reports.GetDocString(CDI_RptTemplate::filterName);
    // The type name is the filter text before the first " (". If there is no " (", indexOf gives
    // -1 and left(-1) keeps the whole text.
    const QString reportType = filterName.left(filterName.indexOf(QLatin1String(" (")));
    ASSERT_FALSE(reportType.isEmpty());
    const std::map<QString, QString> expected{
        {names[0], reportType}, {names[1], reportType}, {names[2], QStringLiteral("红外图像文件")}};
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"open", [&] { f.app->OnFileOpen(); }},
        {"save", [&] { (void)env.PromptSaveFileName(QDir(folder).filePath(names[0]), true); }},
    };
    for (const auto& [what, show] : dialogs) {
        SCOPED_TRACE(what);
        std::map<QString, QString> types;
        const suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
            // With "*", all three files are listed whichever filter the dialog opened with, so the
            // infrared file's type can be read as well.
            dialog.setNameFilter(QStringLiteral("*"));
            // The wait is for exactly three rows, one for each file written above.
            types = TypesListed(dialog, folder, int(names.size()));
            dialog.reject();
        });
        // show() returns once the handler has read the types and rejected the dialog. answered()
        // confirms the dialog really appeared.
        show();
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(types, expected);
    }
}
