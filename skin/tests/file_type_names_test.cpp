// The file dialogs type files by their names and read none of them while
// they list a folder: the camera's files and the reports and templates
// (whose types no MIME database here knows, or knows as another program's
// package), a file without an extension, each with bytes that
// would make the MIME database's reading name another type. For a dialog
// the programs make, for one the static functions would make (a file
// already selected), and for a plain dialog shown after FitEveryFileDialog.
#include "test_support.h"

#include "answer_when_shown.h"

#include "file_open_watch.h"
#include "skin/file_dialog_columns.h"
#include "skin/file_type_names.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Bytes by which a reading MIME database would type each file wrongly.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray kPdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");

struct TypedFolder {
    QTemporaryDir dir;
    TypedFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("巡检"));
        const std::map<QString, QByteArray> files = {
            {QStringLiteral("IR_0001.VNI"), kPng}, {QStringLiteral("ir_0002.vni"), kPdf},
            {QStringLiteral("IR_0003.VNV"), kPng}, {QStringLiteral("IR_0004.JPG"), kPdf},
            {QStringLiteral("报表.rpt"), kPdf},      {QStringLiteral("CARD0005"), kPdf},
            {QStringLiteral("模板.RPM"), kPng},
        };
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes + QByteArray(4000, '\0'));
        }
    }
};

// The type column of each entry once the folder is listed.
std::map<QString, QString> TypesListed(QFileDialog& dialog, const QString& folder)
{
    std::map<QString, QString> types;
    auto* model = dialog.findChild<QFileSystemModel*>();
    EXPECT_NE(model, nullptr);
    if (model == nullptr)
        return types;
    const QModelIndex root = model->index(folder);
    (void)QTest::qWaitFor([&] { return model->rowCount(root) == 8; }, 10000);
    // Until the gatherer has given every entry its details.
    QTest::qWait(150);
    QApplication::processEvents();
    for (int row = 0; row < model->rowCount(root); ++row)
        types[model->index(row, 0, root).data().toString()] = model->index(row, 2, root).data().toString();
    return types;
}

QString Comment(const char* mimeName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(QLatin1String(mimeName));
    return type.comment().isEmpty() ? type.name() : type.comment();
}

} // namespace

class FileDialogTypes : public ::testing::Test {
protected:
    ChineseFileDialogs dialogs;
};

TEST_F(FileDialogTypes, DialogsTypeByNameAndReadNoFile)
{
    const std::map<QString, QString> expected = {
        {QStringLiteral("IR_0001.VNI"), QStringLiteral("红外图像文件")},
        {QStringLiteral("ir_0002.vni"), QStringLiteral("红外图像文件")},
        {QStringLiteral("IR_0003.VNV"), QStringLiteral("红外图像序列")},
        {QStringLiteral("IR_0004.JPG"), Comment("image/jpeg")},
        {QStringLiteral("报表.rpt"), QStringLiteral("红外报表文件")},
        {QStringLiteral("模板.RPM"), QStringLiteral("红外报表文件")},
        {QStringLiteral("CARD0005"), Comment("application/octet-stream")},
        {QStringLiteral("巡检"), QStringLiteral("文件夹")},
    };
    // How each kind of dialog is opened; it lists the folder and is looked at.
    using Look = std::function<void(QFileDialog&)>;
    const std::vector<std::pair<const char*, std::function<void(const QString&, const Look&)>>> dialogs = {
        {"made by a program",
         [](const QString& folder, const Look& look) {
             QFileDialog dialog(nullptr, QString(), folder);
             skin::NameFileTypesByName(dialog);
             dialog.setOption(QFileDialog::DontUseNativeDialog, true);
             dialog.show();
             look(dialog);
         }},
        {"a static function's, a file selected",
         [](const QString& folder, const Look& look) {
             suite::test::AnswerWhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
                 look(dialog);
                 dialog.reject();
             });
             skin::GetOpenFileName(nullptr, QString(), QDir(folder).filePath(QStringLiteral("报表.rpt")), QString(),
                                   QFileDialog::DontUseNativeDialog);
             EXPECT_TRUE(answer.answered());
         }},
        {"a plain one, shown",
         [](const QString& folder, const Look& look) {
             QFileDialog dialog(nullptr, QString(), folder);
             dialog.setOption(QFileDialog::DontUseNativeDialog, true);
             dialog.show();
             look(dialog);
         }},
    };
    for (const auto& [what, open] : dialogs) {
        SCOPED_TRACE(what);
        TypedFolder f;
        suite::test::FileOpenWatch watch(f.dir.path());
        ASSERT_TRUE(watch.isValid());
        std::map<QString, QString> types;
        open(f.dir.path(), [&](QFileDialog& dialog) { types = TypesListed(dialog, f.dir.path()); });
        EXPECT_EQ(types, expected);
        EXPECT_EQ(watch.Opened(), QStringList()) << "a file was read to type it";
    }
    // The watch sees a read.
    TypedFolder f;
    suite::test::FileOpenWatch watch(f.dir.path());
    QFile read(f.dir.filePath(QStringLiteral("CARD0005")));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    (void)read.read(16);
    EXPECT_EQ(watch.Opened(), QStringList{QStringLiteral("CARD0005")});
}
