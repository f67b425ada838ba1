// The field object: record, what it asks of its image, drawing without an
// image, dependents, its properties sheet, copies and export.
#include "object_test_support.h"
#include "test_path.h"

#include "content/field_prop.h"
#include "document/page_dc.h"
#include "document_ui/property_sheet.h"
#include "document/word_export.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

using namespace object_test;

namespace {

// The cast compares against the field's IRImageDependent base, the type the dependents list holds,
// so the address matches even if that base is not the first one in CDrawField.
bool IsRegisteredWith(const CDrawIR& image, const CDrawField* field)
{
    const auto& d = image.Dependents();
    return std::find(d.begin(), d.end(), static_cast<const IRImageDependent*>(field)) != d.end();
}

} // namespace

TEST(FieldObject, RecordEqualsTheGoldenBytesAndReadsBack)
{
    const QByteArray golden = ReadFile(suite::test::qTestPath(CONTENT_GOLDEN "/field.bin"));
    // Stops here if the golden file is missing, so the checks below never run on an empty record.
    ASSERT_FALSE(golden.isEmpty());
    platform::ArchiveReader reader(golden, Registry().ArchiveRegistry());
    CDrawField field;
    field.Serialize(reader);
    EXPECT_EQ(field.AnalysisNumber(), 3);
    EXPECT_EQ(field.ImageNumber(), 2);
    EXPECT_EQ(field.FieldId(), 33603);
    EXPECT_EQ(field.tableCell, 1u);
    EXPECT_EQ(field.penOn, 0);
    // Ties the stored text's length to the golden record's size, so a change in the size of the
    // fixed part of the record fails here as well as in the byte comparison below.
    EXPECT_EQ(field.textStore.GetLength(), std::uint64_t(golden.size() - 56 - 12 - 4));
    // Writing the field back must give the golden bytes exactly, so reading and writing
    // round-trip.
    EXPECT_EQ(RecordOf(field), golden);
    EXPECT_TRUE(field.Label().isEmpty()) << "the label is looked up at the first draw";
}

TEST(FieldObject, EachGroupAsksItsFormatterWithItsNumber)
{
    struct Case {
        int id;
        int analysis;
        FieldTextRequest expected;
    };
    // The expectations follow the hundreds of the id: 332xx and 333xx ask for Info, 334xx for
    // Param, both with 0. 335xx, 336xx and 337xx ask for Point, Line and Area with the analysis
    // number. 338xx asks for Isotherm with the analysis number minus one. 339xx, -1 and 0 give an
    // empty request.
    const Case cases[] = {
        {33200, 4, {FieldTextRequest::Info, 0}},
        {33309, 4, {FieldTextRequest::Info, 0}},
        {33406, 4, {FieldTextRequest::Param, 0}},
        {33500, 4, {FieldTextRequest::Point, 4}},
        {33611, 2, {FieldTextRequest::Line, 2}},
        {33714, 7, {FieldTextRequest::Area, 7}},
        {33801, 2, {FieldTextRequest::Isotherm, 1}}, // the second isotherm
        {33900, 1, {}},
        {-1, 1, {}},
        {0, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldTextRequestOf(c.id, c.analysis), c.expected) << c.id;
}

TEST(FieldObject, NoImageOrNoGroupShowsADash)
{
    Report r;
    // Image 5 does not exist, so GetFieldText gives the dash without any draw.
    CDrawField* noImage = r.AddField(5, 1, 33200);
    QString text;
    noImage->GetFieldText(text);
    EXPECT_EQ(text, QStringLiteral("-"));

    r.AddImage(1);
    // The image exists but id -1 belongs to no group; the label is only filled by a draw, hence
    // DrawOnce before the check.
    CDrawField* noField = r.AddField(1, 1, -1);
    DrawOnce(*noField);
    EXPECT_EQ(noField->Label(), QStringLiteral("-"));

    // A default-constructed field has no view, and it yields an empty string rather than the dash.
    CDrawField headless;
    headless.GetFieldText(text);
    EXPECT_TRUE(text.isEmpty()) << "a field without a view shows nothing";
}

TEST(FieldObject, ADestroyedFieldLeavesTheImagesDependents)
{
    Report r;
    CDrawIR* image = r.AddImage(1);
    CDrawField* field = r.AddField(1, 1, 33200);
    ASSERT_TRUE(IsRegisteredWith(*image, field));
    // The field is taken out of the document first, so that deleting it leaves nothing pointing at
    // it; only its destructor can then empty the image's list.
    r.doc.Remove(field);
    delete field;
    EXPECT_TRUE(image->Dependents().empty());

    // Without a view too.
    auto lone = std::make_unique<CDrawField>();
    // Registered by hand with no view or document, the field must still unregister when unique_ptr
    // destroys it.
    image->AddDependent(lone.get());
    lone.reset();
    EXPECT_TRUE(image->Dependents().empty());
}

TEST(FieldObject, PropertiesCancelKeepsTheBindingAndOkRebinds)
{
    Report r;
    CDrawIR* first = r.AddImage(1);
    CDrawIR* second = r.AddImage(2, DocRect(100, -3100, 4000, -6000));
    CDrawField* field = r.AddField(1, 1, 33500);
    // Returning false makes the environment reject the dialog, which is the Cancel path.
    r.env.onDialog = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("对象属性"));
        return false;
    };
    field->OnEditProperties();
    EXPECT_EQ(r.env.dialogs, 1);
    EXPECT_TRUE(IsRegisteredWith(*first, field)) << "Cancel leaves the field registered";
    EXPECT_EQ(field->FieldId(), 33500);

    // The first page of the sheet gets image 2 and object 3. On OK the field moves from the first
    // image's dependents to the second's and marks the document modified.
    r.env.onDialog = [](QDialog& dialog) {
        auto* page = static_cast<PropertySheet&>(dialog).GetPage(0);
        page->GetDlgItemAs<QLineEdit>(CFieldProp::kImageNumber)->setText(QStringLiteral("2"));
        page->GetDlgItemAs<QLineEdit>(CFieldProp::kObjectNumber)->setText(QStringLiteral("3"));
        return true;
    };
    field->OnEditProperties();
    EXPECT_EQ(field->ImageNumber(), 2);
    EXPECT_EQ(field->AnalysisNumber(), 3);
    EXPECT_FALSE(IsRegisteredWith(*first, field));
    EXPECT_TRUE(IsRegisteredWith(*second, field));
    EXPECT_TRUE(r.doc.IsModified());
}

TEST(FieldObject, CloneCopiesTheBindingButNotTheText)
{
    Report r;
    CDrawField* field = r.AddField(3, 2, 33601);
    field->textStore.Assign(Rtf("\\b x"));
    field->brush.color = 0x123456;
    // Clone with no view copies the binding and brush but starts with an empty text store.
    auto* copy = static_cast<CDrawField*>(field->Clone(nullptr));
    EXPECT_EQ(copy->ImageNumber(), 3);
    EXPECT_EQ(copy->AnalysisNumber(), 2);
    EXPECT_EQ(copy->FieldId(), 33601);
    EXPECT_EQ(copy->brush.color, 0x123456u);
    EXPECT_EQ(copy->textStore.GetLength(), 0u);
    // The fill colour is the brush colour inverted: 0x123456 ^ 0xFFFFFF gives 0xEDCBA9.
    EXPECT_EQ(copy->GetFillColor(), 0x123456u ^ 0xFFFFFFu);
    delete copy;
}

TEST(FieldObject, ExportsItsLabelEvenWhenNeverDrawn)
{
    Report r;
    // The stored RTF has no visible text, so the exported box must take its text from the label
    // and its font, Arial, from the stored format.
    CDrawField* field = r.AddField(9, 1, 33200); // no image 9: "-"
    field->textStore.Assign("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs24\\par}");
    RecordingExporter exporter;
    field->ExportToWord(exporter);
    ASSERT_EQ(exporter.boxes.size(), 1u);
    EXPECT_EQ(exporter.boxes[0].text, QStringLiteral("-"));
    EXPECT_EQ(exporter.boxes[0].fontName, QStringLiteral("Arial"));
    QString all;
    // The runs are joined so the dash is found however the export splits them.
    for (const TextRun& run : exporter.texts[0].runs)
        all += run.text;
    EXPECT_TRUE(all.contains(QLatin1Char('-'))) << all.toStdString();
}

// The export looks the label up afresh: the image may have changed since
// the field was last drawn (the export draws no page).
TEST(FieldObject, ExportsTheLabelOfNowNotOfItsLastDraw)
{
    Report r;
    CDrawIR* image = r.AddImage(2);
    CDrawField* field = r.AddField(2, 1, 33202); // the file name
    field->textStore.Assign("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\pard\\f0\\fs24\\par}");
    // This draw happens before any file is loaded, so the label it stores is the pre-load text.
    DrawOnce(*field);
    ASSERT_GT(field->DisplayStore().GetLength(), 0u);
    const QString drawn = field->Label();
    ASSERT_TRUE(image->LoadIRFile(suite::test::qTestPath(CONTENT_IR_FIXTURES "/k4_320.vni")));
    QString now;
    field->GetFieldText(now);
    ASSERT_EQ(now, QStringLiteral("k4_320.vni"));
    // Guards the test itself: if loading did not change the label, the export check below could
    // not tell old from new.
    ASSERT_NE(now, drawn);
    RecordingExporter exporter;
    field->ExportToWord(exporter);
    ASSERT_EQ(exporter.boxes.size(), 1u);
    EXPECT_EQ(exporter.boxes[0].text, now);
    QString all;
    for (const TextRun& run : exporter.texts[0].runs)
        all += run.text;
    EXPECT_TRUE(all.contains(now)) << all.toStdString();
}

TEST(FieldObject, HiddenEditingFormatsTheWholeFieldAndStoresOnlyTheFormat)
{
    Report r;
    r.AddImage(1);
    CDrawField* field = r.AddField(1, 1, 33200);
    // Selecting starts an editing session whose editor is never shown. A command sent to it
    // formats the whole field text.
    r.view.Select(field); // begin edit: the editor holds the default text, all selected
    EXPECT_FALSE(r.editor->IsVisible());
    r.editor->OnCommand(CTextEditView::kBold);
    // Format key "1" is expected to return 1.
    EXPECT_EQ(field->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("1"), 0), 1);
    const QByteArray stored = field->textStore.ToByteArray();
    EXPECT_TRUE(stored.contains("\\b")) << stored.constData();
    // Only the format reaches the store; the dash label the editor showed must not be saved.
    EXPECT_FALSE(stored.contains("-")) << "the label is never stored";
    field->EndEdit(&r.view);
    EXPECT_FALSE(field->IsEditing());
    // Key 17 inverts the text colour.
    r.view.Select(field);
    field->DoCommand(CDrawObj::kFormatCommand, QStringLiteral("17"), 0);
    // A white entry in the colour table shows the inversion was stored.
    EXPECT_TRUE(field->textStore.ToByteArray().contains("\\red255\\green255\\blue255"));
}
