// A page of text boxes and fields bound to an infrared image drawn into a
// PNG (test-artifacts/pagewright_content/text-objects.png) for a look, with
// the checks that hold whatever the image's texts are.
#include "object_test_support.h"
#include "test_path.h"

#include "document/page_dc.h"

#include <QDir>
#include <QImage>
#include <QPainter>

using namespace object_test;

TEST(TextObjectShots, TextBoxesAndFieldsOfAnImage)
{
    Report r;
    // Image number 1, to which the fields below bind by number.
    CDrawIR* image = r.AddImage(1, DocRect(100, -100, 4100, -3100));
    // A folder whose path holds Chinese, a backslash and braces.
    QTemporaryDir dir;
    // The name mixes Chinese, braces and a backslash, characters RTF treats specially, and the
    // path field checked below must show them all.
    const QString folder = dir.filePath(QStringLiteral("报表{a}\\b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/k4_320.vni");
    ASSERT_TRUE(QFile::copy(suite::test::qTestPath(CONTENT_IR_FIXTURES "/k4_320.vni"), file));
    ASSERT_TRUE(image->LoadIRFile(file));
    IRAnalysisItem spot;
    spot.kind = kAnalysisPoint;
    spot.number = 1;
    // A point analysis numbered 1, so the fields bound to analysis 1 have a value after
    // RecomputeAll.
    spot.shape = {160, 120, 0, 0};
    spot.emissivity = 0.95f;
    spot.distance = 1.0f;
    image->AddAnalysis(spot);
    image->RecomputeAll();
    CDrawText* title = r.AddText(DocRect(4300, -100, 7800, -700));
    title->textStore.Assign(Rtf("\\qc\\b\\fs32 \\'ba\\'ec\\'cd\\'e2\\'b1\\'a8\\'b1\\'ed"));
    title->penOn = 0;
    CDrawText* coloured = r.AddText(DocRect(4300, -800, 7800, -1600));
    coloured->textStore.Assign(
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl ;\\red200\\green0\\blue0;}\\pard\\qr\\f0\\fs21\\cf1 \\'ce\\'c2\\'b6\\'c8 right\\par}");
    coloured->brush.color = 0xE0FFFF;
    // There are ten ids, and the last, -1, is expected to show the "-" label.
    const int ids[] = {33200, 33202, 33203, 33300, 33400, 33500, 33603, 33703, 33800, -1};
    std::vector<CDrawField*> fields;
    for (int i = 0; i < 10; ++i) {
        // Two columns 1800 apart and rows 450 apart: for i = 3 this gives column 1, row 1, that is
        // DocRect(6100, -2250, 7800, -2600).
        DocRect rect(4300 + (i % 2) * 1800, -1800 - (i / 2) * 450, 6000 + (i % 2) * 1800, -2150 - (i / 2) * 450);
        if (ids[i] == 33203) // the long path: a box of its own
            rect = DocRect(100, -3300, 4100, -4400);
        CDrawField* field = r.AddField(1, 1, ids[i], rect);
        // The store holds only a format (\fs18), and the field's text is built when it is drawn.
        field->textStore.Assign(Rtf("\\fs18"));
        fields.push_back(field);
    }
    // Bound to image 7, which the report does not hold, so its label is "-".
    CDrawField* orphan = r.AddField(7, 1, 33200, DocRect(4300, -4200, 7800, -4550));
    orphan->textStore.Assign(Rtf("\\fs18"));

    QImage page(880, 560, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PageDC dc(painter, PageMapping::ForZoom(1.0));
        // Drawing is what builds each field's display text, which the GetLength check below
        // depends on.
        for (CDrawObj* obj : r.doc.GetObjects())
            obj->Draw(dc);
    }
    QDir().mkpath(suite::test::qTestPath(CONTENT_ARTIFACTS));
    page.save(suite::test::qTestPath(CONTENT_ARTIFACTS "/text-objects.png"));
    EXPECT_EQ(orphan->Label(), QStringLiteral("-"));
    EXPECT_TRUE(fields[2]->Label().contains(QStringLiteral("报表{a}\\b"))) << fields[2]->Label().toStdString();
    EXPECT_TRUE(fields[5]->Label().front().isDigit()) << fields[5]->Label().toStdString();
    EXPECT_EQ(fields.back()->Label(), QStringLiteral("-"));
    for (CDrawField* field : fields) {
        EXPECT_FALSE(field->Label().isEmpty()) << field->FieldId();
        EXPECT_GT(field->DisplayStore().GetLength(), 0u) << "the display text is built when drawn";
        EXPECT_FALSE(field->textStore.ToByteArray().contains(field->Label().toUtf8()) && field->Label().size() > 3)
            << "the store keeps the format only";
    }
}
