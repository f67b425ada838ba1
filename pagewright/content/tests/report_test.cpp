// Reports holding text and field objects: an untouched report re-saves byte
// for byte, after drawing too, and the dump tool prints their fields.
#include "object_test_support.h"
#include "run_to_end.h"
#include "test_path.h"

#include "document/page_dc.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

using namespace object_test;

namespace {

// A report with a text in the original editor's shape (with its trailing
// NUL) and a field.
QByteArray MakeReport()
{
    // Builds one text object and one field and returns the document's stored bytes.
    Report r;
    CDrawText* text = r.AddText(DocRect(500, -500, 2500, -1200));
    QByteArray rtf = Rtf("\\'ba\\'ec\\'cd\\'e2 {\\b bold}");
    // The trailing NUL is kept in the stored text, so a byte-for-byte round trip must preserve it
    // too.
    rtf.append('\0');
    text->textStore.Assign(rtf);
    // Image 2, analysis 3, field 33603; the dump test reads these three values back.
    CDrawField* field = r.AddField(2, 3, 33603, DocRect(500, -1500, 2500, -1900));
    field->textStore.Assign(Rtf("\\qc"));
    return r.doc.StoreContents();
}

} // namespace

TEST(TextReport, AnUntouchedReportReSavesByteForByteAfterDrawing)
{
    const QByteArray stored = MakeReport();
    Report r;
    QString error;
    ASSERT_TRUE(r.doc.LoadContents(stored, &error)) << error.toStdString();
    // The image objects are rebuilt, then every object is drawn, to show that neither step changes
    // what is saved.
    r.view.RebuildIRObjects();
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    PageDC dc(painter, PageMapping::ForZoom(1.0));
    for (CDrawObj* obj : r.doc.GetObjects())
        obj->Draw(dc);
    painter.end();
    // Comparing hex strings makes a failure print the differing bytes.
    EXPECT_EQ(r.doc.StoreContents().toHex(), stored.toHex());
    const auto* field = dynamic_cast<const CDrawField*>(r.doc.GetObjects().back());
    ASSERT_NE(field, nullptr);
    // The report holds no image 2, so the field draws its label as "-".
    EXPECT_EQ(field->Label(), QStringLiteral("-")) << "no image 2 on the page";
}

TEST(TextReport, TheDumpToolPrintsTextAndFieldFields)
{
    QTemporaryDir dir;
    Report r;
    ASSERT_TRUE(r.doc.LoadContents(MakeReport()));
    const QString path = dir.filePath(QStringLiteral("texts.rpt"));
    ASSERT_TRUE(r.doc.SaveToPath(path));
    // The dump tool runs as a separate program on the saved file and prints JSON on its output.
    const suite::test::RunResult dump = suite::test::RunProgram(suite::test::qTestPath(CONTENT_RPTDUMP), {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(dump.out).object()[QStringLiteral("objects")].toArray();
    ASSERT_EQ(objects.size(), 2);
    const QJsonObject text = objects[0].toObject();
    EXPECT_EQ(text[QStringLiteral("class")].toString(), QStringLiteral("CDrawText"));
    // The dump prints the text as plain characters, without its bold formatting.
    EXPECT_EQ(text[QStringLiteral("text")].toString(), QStringLiteral("红外 bold"));
    const QJsonObject field = objects[1].toObject();
    EXPECT_EQ(field[QStringLiteral("class")].toString(), QStringLiteral("CDrawField"));
    // These three values match the arguments given to AddField in MakeReport.
    EXPECT_EQ(field[QStringLiteral("imageNumber")].toInt(), 2);
    EXPECT_EQ(field[QStringLiteral("analysisNumber")].toInt(), 3);
    EXPECT_EQ(field[QStringLiteral("fieldId")].toInt(), 33603);
}
