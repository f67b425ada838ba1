// The word-processor export: the .docx writer read back with Python's
// zipfile and ElementTree (tests/docx_dump.py), and the report's export flow.
#include "run_to_end.h"
#include "scratch_kept_on_failure.h"
#include "test_path.h"
#include "test_support.h"

#include "document/docx_export.h"
#include "document/page_dc.h"
#include "document/draw_photo.h"

#include "platform/dialog_folder.h"
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>
#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace rpt_test;

namespace {

// The document as docx_dump.py reads it; null when the script failed.
QJsonObject Dump(const QString& path, bool pythonDocx = false)
{
    QStringList args{suite::test::qTestPath(DOCUMENT_TEST_SCRIPTS "/docx_dump.py"), path};
    if (pythonDocx)
        args << QStringLiteral("--python-docx");
    const suite::test::RunResult p = suite::test::RunProgram(QStringLiteral(DOCUMENT_TEST_PYTHON), args);
    if (p.exitCode != 0) {
        ADD_FAILURE() << "docx_dump.py: " << p.err.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.out).object();
}

// A page check through LibreOffice (docx_render_check.py and its kin):
// exit code 77 when LibreOffice is missing.
suite::test::RunResult RenderCheck(const QStringList& args)
{
    suite::test::RunOptions options;
    options.timeoutMs = 180000;
    return suite::test::RunProgram(QStringLiteral(DOCUMENT_TEST_PYTHON), args, options);
}

QJsonObject Saved(DocxExport& exporter, const QTemporaryDir& dir, bool pythonDocx = false)
{
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    EXPECT_TRUE(exporter.SaveAs(path));
    return Dump(path, pythonDocx);
}

QJsonArray Objects(const QJsonObject& doc, int page)
{
    return doc[QStringLiteral("pages")].toArray()[page].toObject()[QStringLiteral("objects")].toArray();
}

QJsonObject FirstRun(const QJsonObject& paragraph) { return paragraph[QStringLiteral("runs")].toArray()[0].toObject(); }

TextRun MakeRun(const char* font, int halfPoints, const QString& text)
{
    TextRun r;
    r.fontName = QString::fromUtf8(font);
    r.size = std::uint16_t(halfPoints);
    r.text = text;
    return r;
}

constexpr double kPt = 0.01; // points compared to a hundredth

// Where the page has a point of the report, in points from the margin
// corner (50 points in): 72 points an inch of 1008 units, the page's upper
// left corner at (0, -105).
double PageX(double x) { return x * 72.0 / 1008.0 - 50.0; }
double PageY(double y) { return (-105.0 - y) * 72.0 / 1008.0 - 50.0; }
// A length of report units in points.
double Points(double units) { return units * 72.0 / 1008.0; }

} // namespace

TEST(DocxExport, PagesAndShapesArePlacedWhereThePageHasThem)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8330.0f / 1008.0f, 11790.0f / 1008.0f);
    ex.InsertPageBreak(1);
    ex.InsertPageBreak(2);
    ex.GoToPage(0);
    ex.ExportRectangle(600, -650, 1008, 1008, 1.0f, RGB(0x12, 0x34, 0x56));
    ex.GoToPage(2);
    // A line drawn right to left and upwards on the page.
    ex.ExportLine(QPointF(1608, -1658), QPointF(600, -650), 1.0f, 0);
    CWordExport::ArrowHeads heads;
    heads.endStyle = heads.endLength = heads.endWidth = 2;
    ex.ExportArrow(QPointF(600, -650), QPointF(1608, -650), 1.0f, RGB(255, 0, 0), heads);
    ex.GoToPage(1);
    CWordExport::ArrowHeads both{2, 2, 2, 2, 2, 2};
    ex.ExportArrow(QPointF(600, -650), QPointF(600, -1658), 2.0f, 0, both);
    // Numbers no file can hold stay a valid document.
    ex.ExportRectangle(std::nanf(""), 1e30f, -INFINITY, 5, 1.0f, 0);
    const QJsonObject doc = Saved(ex, dir, true);
    ASSERT_FALSE(doc.isEmpty());

    EXPECT_NEAR(doc["page"].toArray()[0].toDouble(), 8330.0 / 1008.0 * 72.0, 0.05);
    EXPECT_NEAR(doc["page"].toArray()[1].toDouble(), 11790.0 / 1008.0 * 72.0, 0.05);
    EXPECT_EQ(doc["margins"].toArray(), (QJsonArray{50.0, 50.0, 50.0, 50.0}));
    const QJsonArray pages = doc["pages"].toArray();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages[0].toObject()["breakBefore"].toBool());
    EXPECT_TRUE(pages[1].toObject()["breakBefore"].toBool());
    EXPECT_TRUE(pages[2].toObject()["breakBefore"].toBool());

    const QJsonObject rect = Objects(doc, 0)[0].toObject();
    EXPECT_EQ(rect["relativeFrom"].toArray(), (QJsonArray{"margin", "margin"}));
    EXPECT_EQ(rect["geometry"].toString(), "rect");
    EXPECT_NEAR(rect["left"].toDouble(), PageX(600), kPt);
    EXPECT_NEAR(rect["top"].toDouble(), PageY(-650), kPt);
    EXPECT_NEAR(rect["width"].toDouble(), 72.0, kPt); // an inch
    EXPECT_NEAR(rect["height"].toDouble(), 72.0, kPt);
    EXPECT_EQ(rect["line"].toObject()["color"].toString(), "123456");
    EXPECT_NEAR(rect["line"].toObject()["weight"].toDouble(), 1.0, kPt);
    EXPECT_TRUE(rect["fill"].isNull()); // transparent

    const QJsonArray third = Objects(doc, 2);
    ASSERT_EQ(third.size(), 2);
    const QJsonObject line = third[0].toObject();
    EXPECT_EQ(line["geometry"].toString(), "line");
    EXPECT_NEAR(line["left"].toDouble(), PageX(600), kPt);
    EXPECT_NEAR(line["top"].toDouble(), PageY(-650), kPt);
    EXPECT_NEAR(line["width"].toDouble(), 72.0, kPt);
    EXPECT_NEAR(line["height"].toDouble(), 72.0, kPt);
    EXPECT_TRUE(line["flipH"].toBool());
    EXPECT_TRUE(line["flipV"].toBool());
    EXPECT_TRUE(line["line"].toObject()["ends"].toObject().isEmpty());
    const QJsonObject arrow = third[1].toObject();
    EXPECT_EQ(arrow["line"].toObject()["ends"].toObject(),
              (QJsonObject{{"tailEnd", QJsonArray{"triangle", "med", "med"}}}));
    EXPECT_EQ(arrow["line"].toObject()["color"].toString(), "FF0000");
    EXPECT_GT(arrow["z"].toInt(), line["z"].toInt()); // later objects lie above

    const QJsonArray second = Objects(doc, 1);
    ASSERT_EQ(second.size(), 2);
    const QJsonObject ends = second[0].toObject()["line"].toObject()["ends"].toObject();
    EXPECT_EQ(ends["headEnd"].toArray(), (QJsonArray{"triangle", "med", "med"}));
    EXPECT_EQ(ends["tailEnd"].toArray(), (QJsonArray{"triangle", "med", "med"}));
    EXPECT_NEAR(second[0].toObject()["line"].toObject()["weight"].toDouble(), 2.0, kPt);
}

TEST(DocxExport, TextBoxesCarryRunsWithFontsSizesColoursAndAlignment)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);

    TextRunList runs;
    runs.alignment = 1;
    TextRun first = MakeRun("宋体", 21, QString::fromUtf8("温度") + QChar(0x2028) + QStringLiteral("<&>"));
    first.autoColor = false;
    first.color = RGB(255, 0, 0);
    first.bold = true;
    runs.runs.push_back(first);
    TextRun second = MakeRun("Arial", 24, QChar(0x0B) + QStringLiteral("second"));
    second.italic = true;
    second.underline = true;
    runs.runs.push_back(second);
    runs.runs.push_back(MakeRun("Arial", 24, QString(QChar(0x0B)))); // a lone mark after a run: left out
    CWordExport::TextBox box;
    box.fill = true;
    box.fillColor = RGB(0, 255, 0);
    box.left = 600;
    box.top = -1658; // the lower edge
    box.width = 2016;
    box.height = 1008;
    box.border = true;
    box.penWidth = 2;
    box.penColor = RGB(0, 0, 255);
    ex.ExportText(box, runs);

    TextRunList lone;
    lone.alignment = 2;
    lone.runs.push_back(MakeRun("Arial", 20, QString(QChar(0x0B)))); // first run: kept
    CWordExport::TextBox plainBox;
    plainBox.left = 600;
    plainBox.top = -1650;
    plainBox.width = plainBox.height = 1000;
    ex.ExportText(plainBox, lone);

    TextRunList none; // a label without runs is written in the font passed
    CWordExport::TextBox labelBox = plainBox;
    labelBox.text = QStringLiteral("NO.1");
    labelBox.fontName = QStringLiteral("Arial");
    labelBox.fontSize = 9;
    ex.ExportText(labelBox, none);

    const QJsonArray objects = Objects(Saved(ex, dir, true), 0);
    ASSERT_EQ(objects.size(), 3);
    const QJsonObject placed = objects[0].toObject();
    EXPECT_TRUE(placed["textbox"].toBool());
    EXPECT_EQ(placed["insets"].toArray(), (QJsonArray{"0", "0", "0", "0"}));
    EXPECT_FALSE(placed["grows"].toBool()); // the box keeps the object's size
    // Placed by its upper edge.
    EXPECT_NEAR(placed["left"].toDouble(), PageX(600), kPt);
    EXPECT_NEAR(placed["top"].toDouble(), PageY(-650), kPt);
    EXPECT_NEAR(placed["height"].toDouble(), 72.0, kPt);
    EXPECT_EQ(placed["fill"].toString(), "00FF00");
    EXPECT_EQ(placed["line"].toObject()["color"].toString(), "0000FF");
    EXPECT_NEAR(placed["line"].toObject()["weight"].toDouble(), 1.5, kPt); // two pixels, 2/96 inch
    const QJsonObject para = placed["paragraphs"].toArray()[0].toObject();
    EXPECT_EQ(para["jc"].toString(), "center");
    const QJsonArray r = para["runs"].toArray();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].toObject(), (QJsonObject{{"font", QString::fromUtf8("宋体")}, {"eastAsia", QString::fromUtf8("宋体")},
                                            {"sz", 21}, {"color", "FF0000"}, {"b", true}, {"i", false},
                                            {"u", false}, {"text", QString::fromUtf8("温度\n<&>")}}));
    EXPECT_EQ(r[1].toObject(), (QJsonObject{{"font", "Arial"}, {"eastAsia", "Arial"}, {"sz", 24}, {"color", "auto"},
                                            {"b", false}, {"i", true}, {"u", true}, {"text", "\nsecond"}}));

    const QJsonObject plain = objects[1].toObject();
    EXPECT_TRUE(plain["fill"].isNull());
    EXPECT_TRUE(plain["line"].isNull());
    const QJsonObject lonePara = plain["paragraphs"].toArray()[0].toObject();
    EXPECT_EQ(lonePara["jc"].toString(), "right");
    EXPECT_EQ(lonePara["runs"].toArray().size(), 1);

    const QJsonObject label = FirstRun(objects[2].toObject()["paragraphs"].toArray()[0].toObject());
    EXPECT_EQ(label["text"].toString(), "NO.1");
    EXPECT_EQ(label["sz"].toInt(), 18);
    EXPECT_EQ(objects[2].toObject()["paragraphs"].toArray()[0].toObject()["jc"].toString(), "left");
}

// The heights in points of the lines of a text as the page lays it out: the
// runs (face, half-points, text; U+2028 breaks a line) on the page's 96-dpi
// device.
std::vector<double> PageLines(const std::vector<TextRun>& runs)
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(int(std::lround(96 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(96 / 0.0254)));
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    QTextCursor cursor(&doc);
    for (const TextRun& run : runs) {
        QTextCharFormat format;
        format.setFontFamilies({run.fontName});
        format.setFontPointSize(run.size / 2.0);
        cursor.insertText(run.text, format);
    }
    doc.setTextWidth(10000);
    std::vector<double> heights;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            // An empty last line after a break shows nothing.
            const QTextLine line = block.layout()->lineAt(i);
            if (line.textLength() > 0 || block.next().isValid() || i + 1 < block.layout()->lineCount())
                heights.push_back(line.height() * 0.75);
        }
    }
    return heights;
}

// Every line of a text keeps the page's pitch where the page gives its lines
// one (the reader's faces for Latin letters and Chinese then sit on the
// page's lines); a text whose lines the page sets at different heights keeps
// the word processor's own pitch for each.
TEST(DocxExport, TextLinesAreAsHighAsThePageLaysThemOut)
{
    const QChar br(0x2028);
    const std::vector<std::vector<TextRun>> texts{
        {MakeRun("Arial", 21, QStringLiteral("P2 23.5") + br + QStringLiteral("Second line"))},
        {MakeRun("Arial", 30, QStringLiteral("P2 23.5") + br + QStringLiteral("Second line") + br)},
        {MakeRun("Arial", 21, QStringLiteral("P2 23.5") + br), MakeRun("Arial", 21, QString::fromUtf8("需复查"))},
        {MakeRun("Arial", 40, QStringLiteral("Title") + br), MakeRun("Arial", 20, QStringLiteral("body"))},
    };
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    CWordExport::TextBox box;
    box.left = 600;
    box.top = -1658;
    box.width = 3000;
    box.height = 1008;
    for (const auto& runs : texts) {
        TextRunList list;
        list.runs = runs;
        ex.ExportText(box, list);
    }
    const QJsonArray objects = Objects(Saved(ex, dir, true), 0);
    ASSERT_EQ(objects.size(), int(texts.size()));
    int exact = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i + 1));
        const QJsonValue line = objects[int(i)].toObject()["paragraphs"].toArray()[0].toObject()["line"];
        std::vector<double> page = PageLines(texts[i]);
        ASSERT_GE(page.size(), 2u);
        if (std::all_of(page.begin(), page.end(), [&](double h) { return h == page.front(); })) {
            EXPECT_NEAR(line.toDouble(), page.front(), 0.01);
            ++exact;
        } else {
            EXPECT_TRUE(line.isNull()) << line.toDouble();
        }
    }
    EXPECT_GE(exact, 2) << "the Latin texts of one size";
    EXPECT_TRUE(objects[3].toObject()["paragraphs"].toArray()[0].toObject()["line"].isNull()) << "sizes differ";
}

TEST(DocxExport, TablesTakeRowHeightsColumnWidthsBordersAndCellRuns)
{
    // Border widths in eighths of a point by pen width: a pen of n pixels is
    // n / 96 inch wide on the page, at least one pixel, at most 12 points.
    const std::vector<std::pair<int, int>> widths{{1, 6}, {2, 12}, {3, 18}, {4, 24}, {10, 60},
                                                  {16, 96}, {17, 96}, {0, 6}, {-3, 6}};
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    const int grid = ex.AddTable(2, 3, 600, -650, 3000, 1500, {1008, 500}, {1000, 1000, 1008}, true,
                                 RGB(0x11, 0x22, 0x33), 2);
    EXPECT_EQ(grid, 1);
    TextRunList cell;
    cell.alignment = 2;
    cell.runs.push_back(MakeRun("Arial", 20, QStringLiteral("a")));
    cell.runs.push_back(MakeRun("System", 20, QChar(0x0B) + QStringLiteral("b")));
    ex.ExportTable(grid, 1, 1, 3, true, RGB(0xAA, 0xBB, 0xCC), cell);
    TextRunList system;
    system.runs.push_back(MakeRun("System", 20, QStringLiteral("c"))); // no earlier face: kept
    ex.ExportTable(grid, 2, 3, 3, false, 0, system);
    ex.ExportTable(grid, 3, 1, 3, false, 0, system); // no such cell
    ex.ExportTable(7, 1, 1, 3, false, 0, system);    // no such table
    for (const auto& [pen, eighths] : widths) {
        (void)eighths;
        ex.AddTable(1, 1, 600, -650, 100, 100, {100}, {100}, true, 0, pen);
    }
    ex.AddTable(1, 1, 600, -650, 100, 100, {100}, {100}, false, 0, 4);
    EXPECT_EQ(ex.AddTable(0, 3, 600, -650, 100, 100, {}, {}, true, 0, 1), 0);

    const QJsonArray objects = Objects(Saved(ex, dir, true), 0);
    ASSERT_EQ(objects.size(), int(widths.size()) + 2);
    const QJsonObject box = objects[0].toObject();
    EXPECT_TRUE(box["line"].isNull());
    const QJsonObject table = box["tables"].toArray()[0].toObject();
    // The frame inside the object's edges, the cells inside its inset (the
    // pen's 2 x 10.5 units): the outer columns and rows take it. The indent
    // gives back the cells' left margin, by which a word processor sets the
    // table out to the left, and half the frame's rule (1.5 pt), which it
    // centres on the table's sides; the last row ends a rule higher, as the
    // word processor draws the lower rule below it.
    constexpr double kRule = 1.5;
    EXPECT_NEAR(table["indent"].toDouble(), Points(20) + kRule / 2, 0.05);
    const QJsonArray cols = table["columns"].toArray();
    ASSERT_EQ(cols.size(), 3);
    EXPECT_NEAR(cols[0].toDouble(), Points(1000 + 21) - kRule / 2, 0.05);
    EXPECT_NEAR(cols[1].toDouble(), Points(1000), 0.05);
    EXPECT_NEAR(cols[2].toDouble(), Points(1008 + 21) - kRule / 2, 0.05);
    const QJsonArray rows = table["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NEAR(rows[0].toObject()["height"].toDouble(), Points(1008 + 21), 0.05);
    EXPECT_NEAR(rows[1].toObject()["height"].toDouble(), Points(500 + 21) - kRule, 0.05);
    EXPECT_EQ(rows[0].toObject()["rule"].toString(), "exact");
    // The frame in the table's pen, the lines between the cells in the
    // cells' thin light grey outline.
    EXPECT_EQ(table["borders"].toObject()["top"].toObject(),
              (QJsonObject{{"val", "single"}, {"sz", "12"}, {"color", "112233"}}));
    EXPECT_EQ(table["borders"].toObject()["insideV"].toObject(),
              (QJsonObject{{"val", "single"}, {"sz", "6"}, {"color", "C0C0C0"}}));

    const QJsonObject c11 = rows[0].toObject()["cells"].toArray()[0].toObject();
    EXPECT_EQ(c11["fill"].toString(), "AABBCC");
    const QJsonObject p11 = c11["paragraphs"].toArray()[0].toObject();
    EXPECT_EQ(p11["jc"].toString(), "right");
    const QJsonArray r11 = p11["runs"].toArray();
    ASSERT_EQ(r11.size(), 2);
    EXPECT_EQ(r11[1].toObject()["font"].toString(), "Arial"); // "System" takes the earlier face
    EXPECT_EQ(r11[1].toObject()["text"].toString(), "\nb");
    const QJsonObject c23 = rows[1].toObject()["cells"].toArray()[2].toObject();
    EXPECT_TRUE(c23["fill"].isNull());
    EXPECT_EQ(FirstRun(c23["paragraphs"].toArray()[0].toObject())["font"].toString(), "System");
    EXPECT_TRUE(rows[1].toObject()["cells"].toArray()[0].toObject()["paragraphs"].toArray()[0].toObject()["runs"]
                    .toArray()
                    .isEmpty());

    for (std::size_t i = 0; i < widths.size(); ++i) {
        const QJsonObject borders =
            objects[int(i) + 1].toObject()["tables"].toArray()[0].toObject()["borders"].toObject();
        EXPECT_EQ(borders["top"].toObject()["sz"].toString().toInt(), widths[i].second) << "pen " << widths[i].first;
        EXPECT_EQ(DocxExport::BorderEighths(widths[i].first), widths[i].second);
    }
    const QJsonObject off = objects[int(widths.size()) + 1].toObject()["tables"].toArray()[0].toObject()["borders"]
                                .toObject();
    // Without the table's pen the cells' outline is all there is, on paper too.
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        EXPECT_EQ(off[side].toObject(), (QJsonObject{{"val", "single"}, {"sz", "6"}, {"color", "C0C0C0"}})) << side;
}

// Result tables: rows split at the double backslash, heading rows (a "/"
// after both parts) in bold, field rows with their "/" kept,
// the object's fill in every cell, laid out as the page draws them (row
// height, the frame's inset above the first row and below the last, the
// label column up to the divider, the value column the rest, rules of the
// pen's width), and a box that grows when the word processor lays the rows
// out taller.
TEST(DocxExport, ResultTableRowsSplitAtTheDoubleBackslash)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    const int t = ex.ExportResultTable(4, 600, -650, 3000, 800, 1200, 1800, 238.0f, true, RGB(1, 2, 3), 3);
    CWordExport::CellFormat format{QStringLiteral("Arial"), 180, false, false, true, true, RGB(255, 255, 0)};
    const QString rows =
        QString::fromUtf8("图像信息/\\\\数值/\\\\发射率\\\\0.95\\\\距离 1/2\\\\1/2 m\\\\存储位置\\\\/data/图像/\\\\");
    ex.FillResultTableCells(t, 4, format, rows);
    const int empty = ex.ExportResultTable(0, 600, -650, 3000, 800, 1200, 1800, 164.0f, false, 0, 1);
    ex.FillResultTableCells(empty, 0, format, {});
    ex.FillResultTableCells(t + 5, 4, format, rows); // no such table

    const QJsonArray objects = Objects(Saved(ex, dir, true), 0);
    ASSERT_EQ(objects.size(), 2);
    const QJsonObject table = objects[0].toObject()["tables"].toArray()[0].toObject();
    const QJsonArray cols = table["columns"].toArray();
    // A pen of 3 pixels: an inset of 31 units, 3/96 inch (2.25 pt) rules;
    // the divider where the page draws it, the label's width and the pen's
    // 3 units in; the table's sides in by half a rule, which a word
    // processor centres on them while the page draws them inside.
    constexpr double kHalfRule = 2.25 / 2;
    EXPECT_NEAR(cols[0].toDouble(), Points(3 + 1200) - kHalfRule, 0.05);
    EXPECT_NEAR(cols[1].toDouble(), Points(3000 - 3 - 1200) - kHalfRule, 0.05);
    EXPECT_NEAR(table["indent"].toDouble(), Points(20) + kHalfRule, 0.05);
    EXPECT_EQ(table["borders"].toObject()["top"].toObject()["sz"].toString(), "18");
    EXPECT_EQ(table["borders"].toObject()["insideH"].toObject()["sz"].toString(), "18");
    const QJsonArray r = table["rows"].toArray();
    ASSERT_EQ(r.size(), 4);
    // The first and last rows half a rule higher: the page centres its
    // rules on the rows' edges, a word processor draws them from the edge.
    EXPECT_NEAR(r[0].toObject()["height"].toDouble(), Points(238 + 31 / 2.0), 0.05);
    EXPECT_NEAR(r[1].toObject()["height"].toDouble(), Points(238), 0.05);
    EXPECT_NEAR(r[3].toObject()["height"].toDouble(), Points(238 + 31 / 2.0), 0.05);
    const auto text = [&](int row, int col) {
        return FirstRun(r[row].toObject()["cells"].toArray()[col].toObject()["paragraphs"].toArray()[0].toObject());
    };
    EXPECT_EQ(text(0, 0)["text"].toString(), QString::fromUtf8("图像信息"));
    EXPECT_EQ(text(0, 1)["text"].toString(), QString::fromUtf8("数值")); // as the report shows it
    EXPECT_EQ(text(1, 0)["text"].toString(), QString::fromUtf8("发射率"));
    EXPECT_EQ(text(1, 1)["text"].toString(), "0.95");
    EXPECT_EQ(text(2, 0)["text"].toString(), QString::fromUtf8("距离 1/2"));
    EXPECT_EQ(text(2, 1)["text"].toString(), "1/2 m");
    EXPECT_EQ(text(3, 1)["text"].toString(), QString::fromUtf8("/data/图像/")); // a folder is no heading
    EXPECT_FALSE(text(3, 1)["b"].toBool());
    EXPECT_FALSE(text(2, 0)["b"].toBool());
    EXPECT_EQ(text(1, 0)["font"].toString(), "Arial");
    EXPECT_EQ(text(1, 0)["sz"].toInt(), 18);
    EXPECT_FALSE(text(1, 0)["b"].toBool());
    EXPECT_TRUE(text(0, 0)["b"].toBool()); // the heading row
    EXPECT_TRUE(text(0, 1)["b"].toBool());
    EXPECT_TRUE(text(1, 0)["u"].toBool());
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(r[row].toObject()["cells"].toArray()[col].toObject()["fill"].toString(), "FFFF00") << row;
    }
    EXPECT_TRUE(objects[0].toObject()["grows"].toBool());
    EXPECT_NEAR(table["cellMargins"].toObject()["left"].toDouble(), Points(20), 0.05);
    EXPECT_NEAR(table["cellMargins"].toObject()["right"].toDouble(), Points(20), 0.05);
    EXPECT_FALSE(text(1, 0)["i"].toBool());
    // Zero rows still make one (empty) row.
    const QJsonArray emptyRows = objects[1].toObject()["tables"].toArray()[0].toObject()["rows"].toArray();
    ASSERT_EQ(emptyRows.size(), 1);
    EXPECT_EQ(emptyRows[0].toObject()["cells"].toArray()[0].toObject()["fill"].toString(), "FFFF00"); // filled too
}

TEST(DocxExport, PicturesArePngFilesInTextBoxes)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ex.ExportImage(1608, -1658, 2016, 1512, picture, false);
    ex.ExportImage(600, -650, 1000, 1000, picture, true);
    ex.ExportImage(600, -650, 1000, 1000, QImage(), false); // nothing to show: an empty box
    const QJsonObject doc = Saved(ex, dir, true);
    const QJsonArray objects = Objects(doc, 0);
    ASSERT_EQ(objects.size(), 3);
    const QJsonObject first = objects[0].toObject();
    EXPECT_TRUE(first["line"].isNull());
    EXPECT_NEAR(first["left"].toDouble(), PageX(1608), kPt);
    EXPECT_NEAR(first["top"].toDouble(), PageY(-1658), kPt);
    EXPECT_NEAR(first["height"].toDouble(), Points(1512), kPt);
    EXPECT_EQ(first["pictures"].toArray()[0].toObject()["png"].toBool(), true);
    EXPECT_FALSE(first["grows"].toBool()); // a picture keeps its size
    EXPECT_FALSE(objects[1].toObject()["line"].isNull());
    EXPECT_TRUE(objects[2].toObject()["pictures"].toArray().isEmpty());
    EXPECT_TRUE(doc["contentTypes"].toString().contains("image/png"));
}

// Pictures go into the package as PNG files that decode to exactly their
// pixels, each in its place in the document's order however their encoding
// runs: one of at most 256 colours as a palette picture (PNG colour type 3),
// one of more colours in full colour.
TEST(DocxExport, PicturesAreStoredExactlyInTheirSmallestFormAndInOrder)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    const auto picture = [](int width, int height, int colours) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int k = (x + y * width) % colours;
                image.setPixel(x, y, qRgb(k & 0xFF, (k * 7) >> 8 & 0xFF, 255 - (k & 0xFF)));
            }
        return image;
    };
    struct Case {
        QImage image;
        bool palette;
    };
    std::vector<Case> cases;
    cases.push_back({picture(320, 240, 256), true});
    cases.push_back({picture(320, 240, 257), false});
    cases.push_back({picture(7, 5, 1), true});
    cases.push_back({picture(101, 77, 200).convertToFormat(QImage::Format_RGB888), true});
    for (int i = 0; i < 12; ++i)
        cases.push_back({picture(20 + i, 10 + i, 2 + i * 20), true});
    for (const Case& c : cases)
        ex.ExportImage(600, -650, 4000, 3000, c.image, false);
    const QString path = dir.filePath(QStringLiteral("pictures.docx"));
    ASSERT_TRUE(ex.SaveAs(path));
    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    ASSERT_EQ(suite::test::RunToEnd(QStringLiteral(DOCUMENT_TEST_PYTHON),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])"),
                                     path, unpacked}),
              0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        QFile file(QStringLiteral("%1/word/media/image%2.png").arg(unpacked).arg(i + 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        ASSERT_GT(png.size(), 26);
        EXPECT_EQ(png[25] == 3, cases[i].palette) << "PNG colour type " << int(png[25]);
        const QImage read = QImage::fromData(png, "PNG");
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), cases[i].image.convertToFormat(QImage::Format_RGB32));
    }
}

// The export keeps the PNG file of a picture, not the picture: once it is
// encoded no copy of the caller's picture is left (a report's pictures
// would otherwise all stay in memory until the package is written).
TEST(DocxExport, APictureIsLetGoOnceItIsEncoded)
{
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    std::vector<QImage> pictures;
    for (const QSize size : {QSize(640, 480), QSize(609, 457)}) { // stored as it is; scaled to its box
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        pictures.push_back(picture);
        ex.ExportImage(600, -650, 6400, 4800, picture, false);
    }
    ASSERT_FALSE(ex.PackageBytes().isEmpty()); // waits for every encoding
    for (const QImage& picture : pictures)
        EXPECT_TRUE(picture.isDetached()) << picture.width() << " x " << picture.height() << " is still shared";
}

// A result table of 14 rows laid out by LibreOffice taller than
// its row height was measured for: its box grows, so every row, the last
// one too, is in the PDF's text on the one page, and no label wraps.
TEST(DocxExport, ALongResultTableIsNotCutWhenLaidOutTaller)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8330.0f / 1008.0f, 11790.0f / 1008.0f);
    const int t = ex.ExportResultTable(14, 600, -650, 3000, 14 * 100, 1300, 1700, 100.0f, true, 0, 1);
    CWordExport::CellFormat format{QStringLiteral("Arial"), 180, false, false, false, true, RGB(255, 255, 0)};
    QString text = QString::fromUtf8("图像信息/\\\\数值/\\\\");
    QStringList labels;
    for (int i = 1; i < 14; ++i) {
        labels << QStringLiteral("区域%1平均温度").arg(i, 2, 10, QLatin1Char('0'));
        text += labels.last() + QStringLiteral("\\\\%1.5\\\\").arg(20 + i);
    }
    ex.FillResultTableCells(t, 14, format, text);
    const QString path = dir.filePath(QStringLiteral("long.docx"));
    ASSERT_TRUE(ex.SaveAs(path));
    const suite::test::ScratchKeptOnFailure rendered("the rendered pages are in");
    ASSERT_TRUE(rendered.isValid());
    const suite::test::RunResult check = RenderCheck(
        {suite::test::qTestPath(DOCUMENT_TEST_SCRIPTS "/docx_render_check.py"), path,
         rendered.path()});
    if (check.exitCode == 77)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.out).object();
    EXPECT_EQ(result["pages"].toInt(), 1);
    // Each row whole on one line of the page, its label and its value
    // (pdftotext spaces the digits off the Chinese): "区域01平均温度21.5",
    // not a line that merely holds "21.5".
    QStringList lines = result["text"].toString().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.remove(QLatin1Char(' '));
    for (int i = 0; i < labels.size(); ++i) {
        const QString row = labels[i] + QStringLiteral("%1.5").arg(21 + i);
        EXPECT_TRUE(lines.contains(row)) << row.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    }
}

// A bold Chinese heading is bold where a reader draws it: LibreOffice
// renders the same Chinese line in the same face and size with clearly more
// ink in bold than in regular, in a Chinese face and in a Latin one (the
// result table's headings are Arial), whose Chinese the reader takes from a
// Chinese face (one without a bold face of its own shows both alike).
// A long result table with rules two pixels wide, through LibreOffice: its
// rows keep the page's height, so the table ends where the page's does (its
// frame's inset above the first row and below the last, 18 rows as high as
// their line and half a rule) within half a millimetre.
TEST(DocxExport, ALongResultTableEndsWhereThePageEndsIt)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8330.0f / 1008.0f, 11790.0f / 1008.0f);
    constexpr int kRows = 18;
    const double line = PageLines({MakeRun("Times New Roman", 19, QString::fromUtf8("平均温度1"))}).front();
    const float kRowHeight = float((line + 0.75) * 1008.0 / 72.0);
    const float inset = float(ScaledPenWidth(2));
    const float height = 2 * inset + kRows * kRowHeight;
    const int t = ex.ExportResultTable(kRows, 600, -650, 3000, height, 1300, 1700, kRowHeight, true, 0, 2);
    CWordExport::CellFormat format{QStringLiteral("Times New Roman"), 190, false, false, false, true,
                                   RGB(255, 255, 0)};
    QString text;
    for (int i = 0; i < kRows; ++i)
        text += QString::fromUtf8("平均温度%1\\\\%2.5℃\\\\").arg(i + 1).arg(20 + i);
    ex.FillResultTableCells(t, kRows, format, text);
    const QString path = dir.filePath(QStringLiteral("rows.docx"));
    ASSERT_TRUE(ex.SaveAs(path));
    const suite::test::ScratchKeptOnFailure rendered("the rendered pages are in");
    ASSERT_TRUE(rendered.isValid());
    const suite::test::RunResult check = RenderCheck(
        {suite::test::qTestPath(DOCUMENT_TEST_SCRIPTS "/docx_render_check.py"), path,
         rendered.path(), QStringLiteral("--dpi=288")});
    if (check.exitCode == 77)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.out).object();
    const QJsonArray ink = result["rendered"].toArray()[0].toObject()["ink"].toArray();
    ASSERT_EQ(ink.size(), 4);
    const double halfMillimetre = 72.0 / 25.4 * 0.5;
    EXPECT_NEAR(ink[1].toDouble(), 50 + PageY(-650), halfMillimetre) << "the upper edge";
    EXPECT_NEAR(ink[3].toDouble(), 50 + PageY(-650 - height), halfMillimetre) << "the lower edge";
}

TEST(DocxExport, BoldChineseHeadingsAreBoldInLibreOffice)
{
    QTemporaryDir dir;
    DocxExport ex;
    ex.NewDocument(8.0f, 11.0f);
    const QString heading = QString::fromUtf8("红外热像检测报告");
    const char* const faces[] = {"宋体", "Arial"};
    constexpr int kStep = 1500; // units between the boxes' upper edges
    for (int i = 0; i < 4; ++i) {
        TextRunList runs;
        TextRun run = MakeRun(faces[i / 2], 44, heading);
        run.bold = i % 2 == 0;
        runs.runs.push_back(run);
        CWordExport::TextBox box;
        box.left = 600;
        box.top = -1658 - kStep * i; // the lower edge
        box.width = 4032;
        box.height = 1008;
        ex.ExportText(box, runs);
    }
    const QString path = dir.filePath(QStringLiteral("bold.docx"));
    ASSERT_TRUE(ex.SaveAs(path));
    // The boxes' bands in points from the page's corner, 1008 units a box.
    const double left = PageX(600) + DocxExport::kMarginPoints;
    const double top = PageY(-650) + DocxExport::kMarginPoints;
    const double box = Points(1008);
    const double step = Points(kStep);
    const suite::test::ScratchKeptOnFailure rendered("the rendered pages are in");
    ASSERT_TRUE(rendered.isValid());
    QStringList args{suite::test::qTestPath(DOCUMENT_TEST_SCRIPTS "/docx_render_check.py"), path,
                     rendered.path()};
    for (int i = 0; i < 4; ++i)
        args << QStringLiteral("%1,%2,%3,%4").arg(left).arg(top + step * i).arg(left + Points(4032)).arg(top + step * i + box);
    const suite::test::RunResult check = RenderCheck(args);
    if (check.exitCode == 77)
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.out).object();
    QStringList lines = result["text"].toString().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.remove(QLatin1Char(' '));
    EXPECT_EQ(lines.filter(heading).size(), 4);
    const QJsonArray dark = result["rendered"].toArray()[0].toObject()["dark"].toArray();
    ASSERT_EQ(dark.size(), 4);
    QStringList fonts;
    for (const QJsonValue& f : result["fonts"].toArray())
        fonts << f.toString();
    for (int face = 0; face < 2; ++face) {
        SCOPED_TRACE(faces[face]);
        const int bold = dark[2 * face].toInt();
        const int regular = dark[2 * face + 1].toInt();
        EXPECT_GT(regular, 500);
        EXPECT_GT(bold, regular * 5 / 4) << "bold " << bold << ", regular " << regular << "; fonts "
                                         << fonts.join(QStringLiteral(", ")).toStdString();
    }
}

// ---- the report's export

TEST(ReportExport, PagesInOrderAndEveryObjectOnItsPage)
{
    CDI_RptDoc doc;
    BuildSampleReport(doc); // page 0: six objects, page 1: a rectangle
    doc.InsertPage(0, QStringLiteral("Third"));
    doc.SetCurPage(2);
    AddShape(doc, nullptr, CDrawRect::arrow, DocRect(600, -650, 1600, -650))->arrowStyle = 3;
    AddShape(doc, nullptr, CDrawRect::line, DocRect(600, -650, 1600, -1650))->page = 7; // past the last page
    RecordingExport ex;
    doc.ExportPages(ex);
    const QStringList expected{
        QStringLiteral("new %1x%2").arg(8330.0f / 1008.0f).arg(11790.0f / 1008.0f),
        "break 1", "break 2",
        "page 0", "rect 1005.25,-1005.25 2989.5x1989.5 0.75 0", // the outline's middle, half its rule in
        "page 0", // round rectangle: not exported
        "page 0", // ellipse
        "page 0", "line 4500,-3500 7500,-5500 1.5 255", // a pen of two pixels
        "page 0", // polygon
        "page 1", "rect 505.25,-505.25 1489.5x1489.5 0.75 0",
        "page 0", "arrow 1000,-6500 4000,-6500 0.75 0 111 222", // arrows at the tail of the list
        "page 2", "arrow 600,-650 1600,-650 0.75 0 222 222"};
    EXPECT_EQ(ex.calls, expected);
}

// The rectangle, line and arrow draw their lines as wide as the page does:
// each shape drawn alone at 384 dpi, the width of its left (or only) line
// measured across it, against the weight the export gives the word
// processor.
TEST(ReportExport, ShapeLinesAreAsWideAsThePageDrawsThem)
{
    constexpr double kZoom = 4.0;
    constexpr double kPointsPerPixel = 72.0 / (96.0 * kZoom);
    for (int shape : {CDrawRect::rectangle, CDrawRect::line, CDrawRect::arrow}) {
        for (int pen : {1, 2, 4}) {
            SCOPED_TRACE("shape " + std::to_string(shape) + ", pen " + std::to_string(pen));
            CDI_RptDoc doc;
            // The line upright, the rectangle's left side too.
            const DocRect where = shape == CDrawRect::rectangle ? DocRect(1000, -1000, 3000, -2000)
                                                                 : DocRect(1000, -1000, 1000, -2000);
            CDrawRect* obj = AddShape(doc, nullptr, shape, where);
            obj->pen.widthX = obj->pen.widthY = pen;
            PageMapping mapping = PageMapping::ForZoom(kZoom);
            mapping.windowOrigin = QPoint(0, -105);
            QImage image(int(3500 * mapping.Scale()), int(2500 * mapping.Scale()), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                PageDC dc(painter, mapping, true);
                obj->Draw(dc);
            }
            // Across the middle of the left line: its dark pixels.
            const int y = int(mapping.ToDevice(1000, -1500).y());
            int dark = 0;
            for (int x = 0; x < image.width() / 2; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            ASSERT_GT(dark, 0) << "the page draws the line";
            RecordingExport ex;
            obj->ExportToWord(ex);
            ASSERT_EQ(ex.calls.size(), 1);
            const double weight = ex.calls[0].split(QLatin1Char(' '))[3].toDouble();
            EXPECT_NEAR(weight, dark * kPointsPerPixel, 1.5 * kPointsPerPixel) << ex.calls[0].toStdString();
        }
    }
}

TEST(ReportExport, AsksForTheFileWritesItWholeAndOffersToOpenIt)
{
    QTemporaryDir dir;
    RecordingEnvironment env;
    CDI_RptDoc doc(&env);
    BuildSampleReport(doc);

    // Cancelled: nothing written, nothing asked.
    EXPECT_FALSE(doc.OnCommand(CDI_RptDoc::ID_EXPORT_WORD) && !env.messages.empty());
    // Proposed in the documents folder (nothing remembered), not in the
    // folder the program happens to run in.
    EXPECT_EQ(env.prompted,
              QStringList{platform::DocumentsFolder(platform::FolderUse::Write) + QStringLiteral("/report.docx")});
    EXPECT_TRUE(env.promptedFilters[0].contains("*.docx"));
    EXPECT_TRUE(env.messages.empty());

    // An existing file is replaced; Yes opens the result.
    const QString target = dir.filePath(QStringLiteral("out.docx"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    env.promptAnswer = target;
    env.answer = DocumentEnvironment::kAnswerYes;
    EXPECT_TRUE(doc.OnExportToWord());
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].stringId, doc_string::kExportedOpenIt);
    EXPECT_EQ(env.messages[0].type & 0xF, DocumentEnvironment::kYesNo);
    EXPECT_EQ(env.openedFiles, QStringList{target});
    const QJsonObject written = Dump(target);
    EXPECT_EQ(written["pages"].toArray().size(), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.docx"}); // no scratch file left

    // No: not opened. The export proposes the folder it last wrote to.
    env.messages.clear();
    env.prompted.clear();
    env.answer = DocumentEnvironment::kAnswerNo;
    EXPECT_TRUE(doc.OnExportToWord());
    EXPECT_EQ(env.openedFiles.size(), 1);
    EXPECT_EQ(env.prompted, QStringList{dir.filePath(QStringLiteral("report.docx"))});

    // A target that cannot be replaced: 61502, and what was there stays.
    // A folder under the name, or no folder to hold it, is said before any
    // work (the notice of the export never shows): the document could only
    // fail at its end, after minutes for a large report.
    int notices = 0;
    DocumentDialogs counting = GetDocumentDialogs();
    counting.showWordWaitNotice = [&notices] {
        ++notices;
        return std::shared_ptr<void>();
    };
    const ScopedDocumentDialogs countingNotices(std::move(counting));
    for (const QString& bad : {dir.path(), dir.filePath(QStringLiteral("missing/out.docx"))}) {
        SCOPED_TRACE(bad.toStdString());
        env.messages.clear();
        env.promptAnswer = bad;
        EXPECT_FALSE(doc.OnExportToWord());
        ASSERT_EQ(env.messages.size(), 1u);
        EXPECT_EQ(env.messages[0].stringId, doc_string::kTargetInUse);
        EXPECT_EQ(notices, 0);
    }
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.docx"});
    EXPECT_EQ(env.savePath, dir.path()) << "a failed export is not remembered";
    // A folder named in the camera's code page (not UTF-8) holds the file.
    const QByteArray gbkFolder = QFile::encodeName(dir.path()) + "/\xb1\xa8\xb8\xe6";
    ASSERT_EQ(::mkdir(gbkFolder.constData(), 0700), 0);
    env.messages.clear();
    env.promptAnswer = platform::DecodeFileName(gbkFolder + "/out.docx");
    EXPECT_TRUE(doc.OnExportToWord());
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].stringId, doc_string::kExportedOpenIt);
    struct stat madeThere {};
    EXPECT_EQ(::stat((gbkFolder + "/out.docx").constData(), &madeThere), 0);
    ASSERT_EQ(::unlink((gbkFolder + "/out.docx").constData()), 0);
    ASSERT_EQ(::rmdir(gbkFolder.constData()), 0);

    // A document that cannot be written whole (the disk fills in the
    // middle) keeps the file there byte for byte; a pipe under the name
    // stays a pipe and is never waited on. Nothing is left beside them.
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes(target);
    const QString pipe = dir.filePath(QStringLiteral("pipe.docx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "pipe");
        env.messages.clear();
        env.promptAnswer = full ? target : pipe;
        struct rlimit limits {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limits), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (full) {
            struct rlimit small = limits;
            small.rlim_cur = 1024; // the document does not fit
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const bool exported = doc.OnExportToWord();
        ::setrlimit(RLIMIT_FSIZE, &limits);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(exported);
        ASSERT_EQ(env.messages.size(), 1u);
        if (!full) { // the reason, not a file in use
            EXPECT_TRUE(env.messages[0].text.contains(QStringLiteral("不是普通文件"))) << env.messages[0].text.toStdString();
        }
    }
    EXPECT_EQ(bytes(target), before);
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"out.docx", "pipe.docx"}));
}

TEST(ReportExport, PhotosAndLogosExportTheirPictures)
{
    QTemporaryDir dir;
    RecordingEnvironment env;
    CDI_RptDoc doc(&env);
    const QString file = dir.filePath(QStringLiteral("photo.bmp"));
    QImage source(64, 48, QImage::Format_RGB32);
    source.fill(Qt::blue);
    ASSERT_TRUE(source.save(file, "BMP"));
    auto* photo = static_cast<CDrawPhoto*>(
        doc.AddNoUndo(std::make_unique<CDrawPhoto>(nullptr, DocRect(1000, -3000, 3000, -1000))));
    photo->page = 0;
    ASSERT_TRUE(photo->LoadPicture(file));
    auto* logo =
        static_cast<CDrawLogo*>(doc.AddNoUndo(std::make_unique<CDrawLogo>(nullptr, DocRect(4000, -1000, 5008, -2008))));
    logo->page = 0;

    RecordingExport ex;
    doc.ExportPages(ex);
    ASSERT_EQ(ex.pictures.size(), 2u);
    const DocRect p = photo->position.Normalized();
    EXPECT_EQ(ex.calls[2], QStringLiteral("image %1,%2 %3x%4 %5x%6 0")
                               .arg(p.left).arg(p.bottom).arg(p.Width()).arg(p.Height())
                               .arg(ex.pictures[0].width()).arg(ex.pictures[0].height()));
    EXPECT_EQ(ex.pictures[0], photo->ExportPicture());
    EXPECT_EQ(ex.calls[4], QStringLiteral("image 4000,-1000 1008x1008 96x96 0"));
    EXPECT_EQ(ex.pictures[1], logo->ExportPicture());

    // The menu command writes the same.
    env.promptAnswer = dir.filePath(QStringLiteral("out.docx"));
    ASSERT_TRUE(doc.OnExportToWord());
    const QJsonArray objects = Objects(Dump(env.promptAnswer), 0);
    // The photo, its "NO.1" beside it as the page shows it, the logo.
    ASSERT_EQ(objects.size(), 3);
    EXPECT_TRUE(objects[0].toObject()["pictures"].toArray()[0].toObject()["png"].toBool());
    EXPECT_EQ(FirstRun(objects[1].toObject()["paragraphs"].toArray()[0].toObject())["text"].toString(), "NO.1");
    EXPECT_TRUE(objects[2].toObject()["pictures"].toArray()[0].toObject()["png"].toBool());
}
