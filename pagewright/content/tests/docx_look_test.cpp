// The .docx export shows what the page shows: fields and field cells give
// the text they show (nothing where they show none), text boxes keep the
// object's size in a word processor, and the charts' pictures keep their
// whole frame where LibreOffice draws them. The documents are read back
// with python-docx (docx_dump.py) and converted and drawn by LibreOffice
// (docx_render_check.py).
#include "chart_test_support.h"
#include "run_to_end.h"
#include "scratch_kept_on_failure.h"
#include "test_path.h"

#include "content/draw_field.h"
#include "content/draw_result_table.h"
#include "content/draw_table.h"
#include "content/draw_text.h"
#include "content/draw_time_profile.h"
#include "document/draw_photo.h"
#include "document/draw_poly.h"
#include "irimage/draw_3d_map.h"
#include "content/rtf_reader.h"
#include "document/docx_export.h"
#include "document/page_dc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>


using namespace chart_test;

namespace {

constexpr int kNoImage = 9;
constexpr int kFileName = 33202;

QString RunsText(const TextRunList& runs)
{
    QString text;
    for (const TextRun& run : runs.runs)
        text += run.text;
    return text;
}

// A script of the document tests over a file; its JSON, or 77 in skipped
// when the script says a tool is missing.
QJsonObject RunScript(const char* script, const QStringList& args, bool& skipped)
{
    suite::test::RunOptions options;
    options.timeoutMs = 180000;
    const suite::test::RunResult p = suite::test::RunProgram(
        QStringLiteral(CONTENT_PYTHON), QStringList{suite::test::qTestPath(CONTENT_DOCUMENT_SCRIPTS "/") + script} + args,
        options);
    skipped = p.exitCode == 77;
    if (p.exitCode != 0) {
        if (!skipped)
            ADD_FAILURE() << script << " (exit " << p.exitCode << "): " << p.err.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.out).object();
}

// The objects of the document's first page, as docx_dump.py reads them.
QJsonArray FirstPageObjects(const QJsonObject& dump)
{
    return dump[QStringLiteral("pages")].toArray().at(0).toObject()[QStringLiteral("objects")].toArray();
}

} // namespace

TEST(DocxLook, FieldsGiveTheTextTheyShowAndNothingWhereTheyShowNone)
{
    ChartReport r;
    // A table whose field cell holds a "-" of its own before its label,
    // of an image that is not there: the page shows "--".
    auto* table = r.Add(std::make_unique<CDrawTable>(&r.view, DocRect(1000, -1000, 4000, -1500), 2, 1));
    table->RecalcLayout();
    CDrawField* cell = table->MakeFieldCell(0, kNoImage, kFileName);
    ASSERT_NE(cell, nullptr);
    cell->textStore.Assign(object_test::Rtf("-"));
    // A field showing its label, and one whose store is empty: the page
    // shows nothing of it.
    auto* shown = r.Add(std::make_unique<CDrawField>(&r.view, DocRect(1000, -2000, 3000, -2500)));
    shown->SetBinding(kNoImage, 1, kFileName);
    shown->textStore.Assign(object_test::Rtf(""));
    auto* empty = r.Add(std::make_unique<CDrawField>(&r.view, DocRect(1000, -3000, 3000, -3500)));
    empty->SetBinding(kNoImage, 1, kFileName);
    ASSERT_EQ(empty->textStore.GetLength(), 0u);

    DrawOnce(*table);
    DrawOnce(*shown);
    DrawOnce(*empty);
    TextRunList drawn;
    ExtractRtfText(cell->DisplayStore(), drawn);
    ASSERT_EQ(RunsText(drawn).trimmed(), QStringLiteral("--")) << "the page shows the cell's text and its label";
    EXPECT_EQ(empty->DisplayStore().GetLength(), 0u) << "an empty field builds no display";

    QTemporaryDir dir;
    DocxExport exporter;
    r.doc.ExportPages(exporter);
    const QString path = dir.filePath(QStringLiteral("fields.docx"));
    ASSERT_TRUE(exporter.SaveAs(path));
    bool skipped = false;
    const QJsonObject dump = RunScript("docx_dump.py", {path, QStringLiteral("--python-docx")}, skipped);
    if (skipped)
        GTEST_SKIP() << "python-docx is not installed (package python3-docx)";
    const QJsonArray objects = FirstPageObjects(dump);
    QStringList texts;
    QString cellText;
    int frames = 0;
    for (const QJsonValue& v : objects) {
        const QJsonObject o = v.toObject();
        for (const QJsonValue& t : o[QStringLiteral("tables")].toArray()) {
            const QJsonObject first = t.toObject()[QStringLiteral("rows")]
                                          .toArray()[0]
                                          .toObject()[QStringLiteral("cells")]
                                          .toArray()[0]
                                          .toObject();
            for (const QJsonValue& p : first[QStringLiteral("paragraphs")].toArray()) {
                for (const QJsonValue& run : p.toObject()[QStringLiteral("runs")].toArray())
                    cellText += run.toObject()[QStringLiteral("text")].toString();
            }
        }
        if (!o[QStringLiteral("tables")].toArray().isEmpty())
            continue;
        if (o[QStringLiteral("paragraphs")].toArray().isEmpty()) {
            ++frames;
            continue;
        }
        QString text;
        for (const QJsonValue& p : o[QStringLiteral("paragraphs")].toArray()) {
            for (const QJsonValue& run : p.toObject()[QStringLiteral("runs")].toArray())
                text += run.toObject()[QStringLiteral("text")].toString();
        }
        texts << text;
    }
    EXPECT_EQ(cellText.trimmed(), QStringLiteral("--"));
    // One text box, the shown field's; none for the empty one, which keeps
    // only the frame the page draws for it.
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts[0].trimmed(), QStringLiteral("-"));
    EXPECT_EQ(frames, empty->penOn != 0 ? 1 : 0);
}

TEST(DocxLook, LibreOfficeShowsTextBoxesAtTheirSizeAndChartFramesWhole)
{
    ChartReport r;
    r.AddImage(1, "k4_320.vni", DocRect(600, -700, 3600, -2900));
    r.AddLine(1, {10, 40, 300, 60});
    r.AddArea(1, {20, 20, 200, 150});
    // A framed field 46 pixels high with one short line.
    const DocRect fieldRect(4000, -700, 6000, -700 - 483);
    auto* field = r.Add(std::make_unique<CDrawField>(&r.view, fieldRect));
    field->SetBinding(1, 1, kFileName);
    field->textStore.Assign(object_test::Rtf(""));
    field->penOn = 1;
    field->pen = LogPen{PS_SOLID, 1, 1, 0};
    const DocRect profileRect(600, -3200, 2752, -5720);
    const DocRect histogramRect(3000, -3203, 7011, -5557);
    CDrawProfile* profile = r.AddProfile(profileRect);
    CDrawHistogram* histogram = r.AddHistogram(histogramRect);
    histogram->m_bLineMode = 0;
    ASSERT_NE(profile->penOn, 0);
    ASSERT_NE(histogram->penOn, 0);

    QTemporaryDir dir;
    DocxExport exporter;
    r.doc.ExportPages(exporter);
    const QString path = dir.filePath(QStringLiteral("look.docx"));
    ASSERT_TRUE(exporter.SaveAs(path));

    // Bands in points, a point and a half either side of each line.
    const auto x = [](double units) { return DocxExport::kMarginPoints + DocxExport::LeftPoints(units); };
    const auto y = [](double units) { return DocxExport::kMarginPoints + DocxExport::TopPoints(units); };
    const auto band = [](double x0, double y0, double x1, double y1) {
        constexpr double d = 1.5;
        return QStringLiteral("%1,%2,%3,%4").arg(x0 - d).arg(y0 - d).arg(x1 + d).arg(y1 + d);
    };
    // Drawn at 96 dpi, as a screen shows the page.
    const suite::test::ScratchKeptOnFailure rendered("the rendered pages are in");
    ASSERT_TRUE(rendered.isValid());
    QStringList args{path, rendered.path(), QStringLiteral("--dpi=96")};
    // The field box's lower side, where the object ends.
    const DocRect f = fieldRect.Normalized();
    args << band(x(f.left) + 10, y(f.top), x(f.right) - 10, y(f.top));
    // Each chart's four sides: top, left, bottom, right (their middle parts).
    for (const DocRect& c : {profileRect.Normalized(), histogramRect.Normalized()}) {
        const double l = x(c.left), t = y(c.bottom), rr = x(c.right), b = y(c.top);
        args << band(l + 10, t, rr - 10, t) << band(l, t + 10, l, b - 10) << band(l + 10, b, rr - 10, b)
             << band(rr, t + 10, rr, b - 10);
    }
    bool skipped = false;
    const QJsonObject result = RunScript("docx_render_check.py", args, skipped);
    if (skipped)
        GTEST_SKIP() << "LibreOffice is not installed";
    // A check that failed has said why; the test ends with it.
    const QJsonArray dark =
        result[QStringLiteral("rendered")].toArray().at(0).toObject()[QStringLiteral("dark")].toArray();
    ASSERT_EQ(dark.size(), 9);
    EXPECT_GT(dark[0].toInt(), 100) << "the field's box ends where the object does";
    const char* const sides[] = {"top", "left", "bottom", "right"};
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(dark[i + 1].toInt(), 50) << (i < 4 ? "profile " : "histogram ") << sides[i % 4] << " side";
}

// The result table's divider and value column where the printed page has
// them, through LibreOffice: the divider's rule within half a point of the
// page's, and the values' text as far right of it as the page sets it (not
// on the rule), for pens of one and two pixels.
TEST(DocxLook, TheResultTablesDividerAndValuesSitWhereThePageHasThem)
{
    constexpr double kDpi = 288.0;
    constexpr double kPointsPerPixel = 72.0 / kDpi;
    constexpr double kNear = 0.5; // points: two pixels of the drawings
    for (const int penWidth : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "pen " << penWidth);
        ChartReport r;
        r.AddImage(1, "k4_320.vni", DocRect(600, -700, 3600, -2900));
        r.AddArea(1, {20, 20, 200, 150});
        auto* table = r.Add(std::make_unique<CDrawResultTable>(&r.view, DocRect(900, -3200, 4900, -3400)));
        table->SetFieldIds({kFileName, 33203, 33500, 33501});
        table->pen.widthX = table->pen.widthY = penWidth;
        // A face without serifs: a letter's stem is its left edge at any height.
        platform::CHARFORMAT font = table->Font();
        font.SetFaceName(QStringLiteral("Arial"));
        table->SetFont(font);

        // The page at 288 dpi, the table alone, laid out by a first draw.
        PageMapping mapping = PageMapping::ForZoom(kDpi / 96.0);
        mapping.windowOrigin = QPoint(0, int(DocxExport::kPageTopUnits));
        mapping.dotPixels = kDpi / 96.0;
        QImage page(2400, 1400, QImage::Format_RGB32);
        for (int pass = 0; pass < 2; ++pass) {
            page.fill(Qt::white);
            QPainter painter(&page);
            PageDC dc(painter, mapping, true);
            table->Draw(dc);
        }
        const DocRect n = table->position.Normalized();
        const auto pxX = [&](double x) { return int(std::lround(x * mapping.Scale())); };
        const auto pxY = [&](double y) { return int(std::lround((DocxExport::kPageTopUnits - y) * mapping.Scale())); };
        const int left = pxX(n.left), right = pxX(n.right), top = pxY(n.bottom), bottom = pxY(n.top);
        ASSERT_LT(bottom, page.height());
        const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        // The horizontal rules: rows dark across most of the table.
        std::vector<int> rules;
        for (int y = top - 4, last = -10; y <= bottom + 4; ++y) {
            int count = 0;
            for (int x = left; x <= right; ++x)
                count += dark(x, y) ? 1 : 0;
            if (count <= (right - left) * 6 / 10)
                continue;
            if (y > last + 1)
                rules.push_back(y);
            else
                rules.back() = y; // a rule's last row
            last = y;
        }
        ASSERT_GE(rules.size(), 4u) << "frame and rows";
        // The divider: the column darkest over the rows, inside the frame.
        int divider = -1, darkest = 0;
        for (int x = left + 8; x <= right - 8; ++x) {
            int count = 0;
            for (int y = rules[1] + 3; y < rules[2] - 6; ++y)
                count += dark(x, y) ? 1 : 0;
            if (count > darkest)
                darkest = count, divider = x;
        }
        ASSERT_GT(divider, left);
        int ruleEnd = divider;
        while (ruleEnd + 1 < right && dark(ruleEnd + 1, (rules[1] + rules[2]) / 2))
            ++ruleEnd;
        // The second row's value: its text's first column right of the rule.
        const int bandTop = rules[1] + (rules[2] - rules[1]) * 3 / 10;
        const int bandBottom = rules[1] + (rules[2] - rules[1]) * 7 / 10;
        int text = -1;
        for (int x = ruleEnd + 1; x < right && text < 0; ++x) {
            for (int y = bandTop; y <= bandBottom && text < 0; ++y)
                text = dark(x, y) ? x : -1;
        }
        ASSERT_GT(text, ruleEnd);
        const double pageDivider = divider * kPointsPerPixel, pageText = text * kPointsPerPixel;

        // The same table alone in a document, strips one pixel wide around
        // the divider and the value over the same bands.
        QTemporaryDir dir;
        DocxExport exporter;
        exporter.NewDocument(8330.0f / 1008.0f, 11790.0f / 1008.0f);
        table->ExportToWord(exporter);
        const QString path = dir.filePath(QStringLiteral("result.docx"));
        ASSERT_TRUE(exporter.SaveAs(path));
        const suite::test::ScratchKeptOnFailure rendered("the table's document and its pages are in");
        ASSERT_TRUE(rendered.isValid());
        const QString out = rendered.path();
        QFile::copy(path, out + QStringLiteral("/result.docx")); // to be looked at
        QStringList args{path, out, QStringLiteral("--dpi=288")};
        const int from = divider - 30, to = text + 30;
        for (int x = from; x < to; ++x)
            args << QStringLiteral("%1,%2,%3,%4").arg(x * kPointsPerPixel).arg((rules[1] + 3) * kPointsPerPixel)
                        .arg((x + 1) * kPointsPerPixel).arg((rules[2] - 6) * kPointsPerPixel);
        for (int x = from; x < to; ++x)
            args << QStringLiteral("%1,%2,%3,%4").arg(x * kPointsPerPixel).arg(bandTop * kPointsPerPixel)
                        .arg((x + 1) * kPointsPerPixel).arg(bandBottom * kPointsPerPixel);
        bool skipped = false;
        const QJsonObject result = RunScript("docx_render_check.py", args, skipped);
        if (skipped)
            GTEST_SKIP() << "LibreOffice is not installed";
        const QJsonArray counts = result[QStringLiteral("rendered")].toArray()[0].toObject()[QStringLiteral("dark")].toArray();
        const int strips = to - from;
        ASSERT_EQ(counts.size(), 2 * strips);
        int docxDivider = -1, docxDarkest = 0;
        for (int i = 0; i < strips; ++i) {
            if (counts[i].toInt() > docxDarkest)
                docxDarkest = counts[i].toInt(), docxDivider = i;
        }
        ASSERT_GE(docxDivider, 0) << "no divider in the document";
        int docxRuleEnd = docxDivider;
        while (docxRuleEnd + 1 < strips && counts[docxRuleEnd + 1].toInt() > docxDarkest / 2)
            ++docxRuleEnd;
        int docxText = -1;
        for (int i = docxRuleEnd + 1; i < strips && docxText < 0; ++i)
            docxText = counts[strips + i].toInt() > 0 ? i : -1;
        ASSERT_GE(docxText, 0) << "no value text in the document";
        const double inDocxDivider = (from + docxDivider) * kPointsPerPixel;
        const double inDocxText = (from + docxText) * kPointsPerPixel;
        EXPECT_NEAR(inDocxDivider, pageDivider, kNear) << "the divider's rule";
        EXPECT_NEAR(inDocxText - inDocxDivider, pageText - pageDivider, kNear)
            << "the value's distance from the rule: page " << pageText - pageDivider << " pt, document "
            << inDocxText - inDocxDivider << " pt";
        EXPECT_NEAR(inDocxText, pageText, kNear) << "the value's left edge";
    }
}

namespace {

// A page drawn at kMatchDpi and LibreOffice's rendering of its .docx, both
// gray, for the one-page comparison below.
constexpr double kMatchDpi = 300.0;
constexpr double kPixelsPerPoint = kMatchDpi / 72.0;

bool Ink(const QImage& image, int x, int y, int below = 128)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < below;
}

QString ClassName(const CDrawObj& obj)
{
    const std::string_view name = obj.GetRuntimeClass().archive.name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The middle of the rule (rows when horizontal, else columns) inked over
// most of [from, to] nearest `at` within `reach` pixels, in pixels; -1
// when there is none.
double RuleNear(const QImage& image, bool horizontal, int at, int from, int to, int reach)
{
    const auto inked = [&](int line) {
        int count = 0;
        for (int s = from; s <= to; ++s)
            count += horizontal ? Ink(image, s, line, 160) : Ink(image, line, s, 160);
        return count > (to - from + 1) * 6 / 10;
    };
    for (int d = 0; d <= reach; ++d) {
        for (const int line : {at - d, at + d}) {
            if (!inked(line))
                continue;
            int first = line, last = line;
            while (inked(first - 1))
                --first;
            while (inked(last + 1))
                ++last;
            return (first + last) / 2.0;
        }
    }
    return -1;
}

} // namespace

// One page holding an object of every kind (image, result table, table,
// field, text, rich text, line and time profile, histogram, 3D map, photo,
// shapes) drawn as printing draws it at 300 dpi, and its .docx drawn by
// LibreOffice at 300 dpi: every frame rule the page draws is there within
// half a point and over its whole length (a picture over a text box leaves
// the box's border showing where the page does), and every label and number
// inside the pictures (chart labels, "NO.9") is inked where the page inks
// it. A framed text box lies under the time profile.
TEST(DocxLook, EveryKindOfObjectOnOnePageKeepsItsFramesLabelsAndNumbers)
{
    ChartReport r;
    r.AddImage(9, "k4_320.vni", DocRect(600, -700, 3600, -2900));
    r.AddLine(1, {10, 40, 300, 60});
    r.AddArea(1, {20, 20, 200, 150});
    auto* result = r.Add(std::make_unique<CDrawResultTable>(&r.view, DocRect(3800, -700, 7700, -900)));
    result->SetFieldIds({kFileName, 33203, 33500});
    result->SetLinkedIRNumber(9);
    result->FitToRows();
    auto* grid = r.Add(std::make_unique<CDrawTable>(&r.view, DocRect(3800, -2000, 7700, -2900), 3, 2));
    grid->RecalcLayout();
    grid->SetCellText(&r.view, 0, 0, QStringLiteral("P1"), 1);
    grid->SetCellText(&r.view, 1, 1, QString::fromUtf8("左上"), 0);
    auto* field = r.Add(std::make_unique<CDrawField>(&r.view, DocRect(600, -3100, 2600, -3400)));
    field->SetBinding(9, 1, kFileName);
    field->penOn = 1;
    auto* text = r.Add(std::make_unique<CDrawText>(&r.view, DocRect(2800, -3100, 5200, -3600)));
    text->SetPlainText(&r.view, QString::fromUtf8("检测结论：设备温度正常"), 0, nullptr);
    text->penOn = 1;
    auto* rich = r.Add(std::make_unique<CDrawText>(&r.view, DocRect(5400, -3100, 7700, -3600)));
    rich->textStore.Assign(object_test::Rtf("{\\b Bold} and {\\cf0\\i italic} words"));
    r.AddProfile(DocRect(600, -3800, 4000, -6300))->SetLinkedIRNumber(9);
    r.AddHistogram(DocRect(4200, -3800, 7700, -6300))->SetLinkedIRNumber(9);
    // A framed text box, the time profile over its right part.
    auto* under = r.Add(std::make_unique<CDrawText>(&r.view, DocRect(600, -6500, 3200, -7300)));
    under->SetPlainText(&r.view, QStringLiteral("Under the chart"), 0, nullptr);
    under->penOn = 1;
    r.Add(std::make_unique<CDrawTimeProfile>(&r.view, DocRect(2200, -6800, 7700, -9400)))->SetLinkedIRNumber(9);
    r.Add(std::make_unique<CDraw3DMap>(&r.view, DocRect(600, -9600, 2600, -11000)));
    QTemporaryDir dir;
    const QString photoFile = dir.filePath(QStringLiteral("photo.bmp"));
    QImage photoPicture(64, 48, QImage::Format_RGB32);
    photoPicture.fill(QColor(0, 0, 160));
    ASSERT_TRUE(photoPicture.save(photoFile, "BMP"));
    auto* photo = r.Add(std::make_unique<CDrawPhoto>(&r.view, DocRect(2800, -9600, 4300, -11000)));
    ASSERT_TRUE(photo->LoadPicture(photoFile));
    for (int shape : {CDrawRect::rectangle, CDrawRect::ellipse, CDrawRect::line}) {
        auto* s = r.Add(std::make_unique<CDrawRect>(&r.view, DocRect(4500 + 1100 * shape, -9600,
                                                                     5400 + 1100 * shape, -10300)));
        s->shape = shape;
    }
    auto* poly = r.Add(std::make_unique<CDrawPoly>(&r.view, DocRect()));
    for (QPoint p : {QPoint(4500, -10500), QPoint(7700, -10500), QPoint(6100, -11000)})
        poly->AddPoint(p, nullptr);

    // The page as printing draws it, twice (the first draw lays it out).
    // 1008 units an inch onto 300 pixels exactly.
    PageMapping mapping = PageMapping::ForZoom(1.0, int(kMatchDpi));
    mapping.windowOrigin = QPoint(0, int(DocxExport::kPageTopUnits));
    mapping.viewportOrigin = QPointF(0, 0);
    mapping.dotPixels = kMatchDpi / 96.0;
    const QSize size(int(std::lround(8330.0 / 1008.0 * kMatchDpi)), int(std::lround(11790.0 / 1008.0 * kMatchDpi)));
    QImage page(size, QImage::Format_RGB32);
    for (int pass = 0; pass < 2; ++pass) {
        page.fill(Qt::white);
        QPainter painter(&page);
        PageDC dc(painter, mapping, true);
        for (CDrawObj* obj : r.doc.GetObjects())
            obj->Draw(dc);
    }
    const suite::test::ScratchKeptOnFailure scratch("the printed page, the document and its pages are in");
    ASSERT_TRUE(scratch.isValid());
    const QString out = scratch.path();
    page.save(out + QStringLiteral("/printed-page.png"));

    DocxExport exporter;
    r.doc.ExportPages(exporter);
    const QString path = dir.filePath(QStringLiteral("every.docx"));
    ASSERT_TRUE(exporter.SaveAs(path));
    QFile::copy(path, out + QStringLiteral("/every.docx"));
    r.doc.SaveToPath(out + QStringLiteral("/every.rpt")); // to be opened and looked at
    bool skipped = false;
    RunScript("docx_render_check.py", {path, out, QStringLiteral("--dpi=300")}, skipped);
    if (skipped)
        GTEST_SKIP() << "LibreOffice is not installed";
    const QStringList rendered = QDir(out).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    ASSERT_EQ(rendered.size(), 1) << "one page";
    const QImage office(QDir(out).filePath(rendered[0]));
    ASSERT_FALSE(office.isNull());
    ASSERT_LE(std::abs(office.width() - page.width()), 2);
    ASSERT_LE(std::abs(office.height() - page.height()), 2);

    const auto px = [&](double units) { return int(std::lround(units * mapping.Scale())); };
    const auto py = [&](double units) { return int(std::lround((DocxExport::kPageTopUnits - units) * mapping.Scale())); };
    const int reach = int(std::ceil(2 * kPixelsPerPoint)); // where a side's rule is looked for
    const double near = 0.5 * kPixelsPerPoint;
    int rulesChecked = 0;
    struct Placed {
        QString what;
        bool horizontal;
        double page, office; // pixels
    };
    std::vector<Placed> placed;
    for (CDrawObj* obj : r.doc.GetObjects()) {
        const auto* shape = dynamic_cast<CDrawRect*>(obj);
        if (obj->penOn == 0 || dynamic_cast<CDrawPoly*>(obj) != nullptr ||
            (shape != nullptr && shape->shape != CDrawRect::rectangle))
            continue;
        const DocRect n = obj->position.Normalized();
        const int left = px(n.left), right = px(n.right), top = py(n.bottom), bottom = py(n.top);
        const QString kind = ClassName(*obj);
        struct Side {
            const char* name;
            bool horizontal;
            int at, from, to;
        };
        const Side sides[] = {{"top", true, top, left + reach, right - reach},
                              {"bottom", true, bottom, left + reach, right - reach},
                              {"left", false, left, top + reach, bottom - reach},
                              {"right", false, right, top + reach, bottom - reach}};
        for (const Side& s : sides) {
            SCOPED_TRACE(kind.toStdString() + " " + s.name);
            const double onPage = RuleNear(page, s.horizontal, s.at, s.from, s.to, reach);
            if (onPage < 0)
                continue; // the page draws no rule there
            ++rulesChecked;
            const double inOffice = RuleNear(office, s.horizontal, int(std::lround(onPage)), s.from, s.to, reach);
            if (inOffice < 0) {
                ADD_FAILURE() << "no rule in the document near " << onPage / kPixelsPerPoint << " pt";
                continue;
            }
            placed.push_back({kind + QLatin1Char(' ') + QLatin1String(s.name), s.horizontal, onPage, inOffice});
            // Wherever the page inks the rule, the document does.
            int inked = 0, missing = 0;
            for (int t = s.from; t <= s.to; ++t) {
                const int pageLine = int(std::lround(onPage)), officeLine = int(std::lround(inOffice));
                const bool onPageInk = s.horizontal ? Ink(page, t, pageLine, 160) : Ink(page, pageLine, t, 160);
                if (!onPageInk)
                    continue;
                ++inked;
                bool found = false;
                for (int d = -1; d <= 1 && !found; ++d)
                    found = s.horizontal ? Ink(office, t, officeLine + d, 200) : Ink(office, officeLine + d, t, 200);
                missing += !found;
            }
            EXPECT_LE(missing, inked / 50) << missing << " of the rule's " << inked << " pixels are not drawn";
        }
    }
    EXPECT_GE(rulesChecked, 30) << "the frames of the page";
    // Each rule lies within half a point of the page's.
    for (const Placed& p : placed) {
        const double apart = (p.office - p.page) / kPixelsPerPoint;
        EXPECT_LE(std::abs(apart), 0.5) << p.what.toStdString() << ": page " << p.page / kPixelsPerPoint
                                        << " pt, document " << p.office / kPixelsPerPoint << " pt";
    }

    // Labels and numbers inside the pictures: each cell of 4 points the
    // page inks is inked in the document, within half a point around it.
    const int cell = int(4 * kPixelsPerPoint);
    int cellsChecked = 0;
    for (CDrawObj* obj : r.doc.GetObjects()) {
        if (dynamic_cast<CDrawCurveChart*>(obj) == nullptr && dynamic_cast<CDrawHistogram*>(obj) == nullptr &&
            dynamic_cast<CDraw3DMap*>(obj) == nullptr && dynamic_cast<CDrawIR*>(obj) == nullptr)
            continue;
        const DocRect n = obj->position.Normalized();
        const QString kind = ClassName(*obj);
        int unmatched = 0, cells = 0;
        for (int y = py(n.bottom) + reach; y + cell < py(n.top) - reach; y += cell)
            for (int x = px(n.left) + reach; x + cell < px(n.right) - reach; x += cell) {
                // Black ink: frames, labels and numbers (not the
                // picture's colours nor a chart's coloured cursor).
                int pageInk = 0;
                for (int j = 0; j < cell; ++j)
                    for (int i = 0; i < cell; ++i) {
                        const QRgb c = page.pixel(x + i, y + j);
                        pageInk += qMax(qMax(qRed(c), qGreen(c)), qBlue(c)) < 100;
                    }
                if (pageInk < cell)
                    continue;
                ++cells;
                int officeInk = 0;
                const int m = int(std::ceil(near));
                for (int j = -m; j < cell + m; ++j)
                    for (int i = -m; i < cell + m; ++i)
                        officeInk += Ink(office, x + i, y + j, 200);
                if (officeInk * 3 < pageInk && ++unmatched <= 5)
                    ADD_FAILURE() << kind.toStdString() << ": the page inks the cell at "
                                  << x / kPixelsPerPoint << ", " << y / kPixelsPerPoint << " pt (" << pageInk
                                  << " pixels), the document " << officeInk;
            }
        EXPECT_EQ(unmatched, 0) << kind.toStdString() << ": of " << cells << " inked cells";
        cellsChecked += cells;
    }
    EXPECT_GT(cellsChecked, 100);
}
