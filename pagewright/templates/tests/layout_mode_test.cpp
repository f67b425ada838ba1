// Layout mode: a template's layout file written from the template read
// without a window, checked key by key, line by line, and by Python's own
// INI reader.
#include "conversion_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "content/draw_result_table.h"
#include "content/draw_table.h"
#include "platform/codepage.h"
#include "profile_text.h"
#include "run_to_end.h"

#include <map>

using namespace convtest;

namespace {

// The thirteen object sections every layout file holds. For an empty template they follow [System]
// in exactly this order.
const char* const kSections[] = {"DrawIR",    "DrawPhoto",       "DrawLogo",    "Draw3DMap",     "DrawPoly",
                                 "DrawField", "DrawTable",       "DrawResultTable", "DrawProfile", "DrawHistogram",
                                 "DrawTimeProfile", "DrawText", "DrawRect"};

// Latin-1 maps each byte to one character, so GBK text stays byte for byte and compares against
// fromLatin1(toGbk(...)). The final CRLF leaves an empty last element, which the expected lists
// end with.
QStringList Lines(const QString& path)
{
    return QString::fromLatin1(ReadFile(path)).split(QStringLiteral("\r\n"));
}

// The file through Python's configparser (GBK, no interpolation, keys as
// written): {section: {key: value}}.
QJsonObject PythonRead(const QString& path)
{
    // interpolation=None keeps '%' literal, optionxform=str keeps key case as written, and
    // ensure_ascii=False keeps Chinese values readable in the JSON.
    const char* script = "import configparser, json, sys\n"
                         "cp = configparser.ConfigParser(interpolation=None)\n"
                         "cp.optionxform = str\n"
                         "cp.read(sys.argv[1], encoding='gbk')\n"
                         "print(json.dumps({s: dict(cp[s]) for s in cp.sections()}, ensure_ascii=False))\n";
    // The file path reaches the script as sys.argv[1] after the -c code.
    const suite::test::RunResult py =
        suite::test::RunProgram(QStringLiteral(TEMPLATES_TEST_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
    // Output that is not a JSON object yields an empty object, so every later lookup returns an
    // empty string and fails its check.
    return QJsonDocument::fromJson(py.out).object();
}

TEST(LayoutMode, EmptyTemplateGivesThePageAndThirteenEmptySections)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    TemplateBuilder t;
    // Page size is in document units; the expected lines convert it with DeviceX/DeviceY, and
    // std::abs drops the sign whichever way an axis runs.
    const QSize page = t.doc.GetPageSize();
    const QString path = t.Save(conv.Path(QStringLiteral("empty.rpm")));
    const int windows = conv.WindowCount();
    // Mode 0 is layout mode: the .ini is written beside the .rpm with the same base name.
    conv.app->ConvertReportTemplate(path, QString(), 0);

    QStringList expected = {QStringLiteral("[System]"),
                            QStringLiteral("PageWidth=%1").arg(std::abs(DeviceX(page.width()))),
                            QStringLiteral("PageHeight=%1").arg(std::abs(DeviceY(page.height()))),
                            QStringLiteral("PageCount=1"), QStringLiteral("Updated=1")};
    // Each section is preceded by a blank line and holds only its zero count.
    for (const char* section : kSections)
        expected << QString() << QStringLiteral("[%1]").arg(QLatin1String(section)) << QStringLiteral("ObjCount=0");
    // The empty entry produced by the trailing CRLF.
    expected << QString();
    EXPECT_EQ(Lines(conv.Path(QStringLiteral("empty.ini"))), expected);
    // The template was closed again, unsaved, and no window opened.
    EXPECT_EQ(conv.WindowCount(), windows);
    // Layout mode shows no message for a template that opens.
    EXPECT_TRUE(conv.box.messages.empty());
}

// Two pages: a right-aligned text, an image (number 3), an ellipse, a photo
// of image 3, a polygon, a logo, a two-line text with GBK and a backslash,
// a field; every rectangle on exact device units.
QString RichTemplate(const Conversion& conv, TemplateBuilder& t)
{
    // Two pages, so PageCount=2 in [System].
    t.Pages(2);
    t.Text(DocRect(1040, -1040, 3140, -2090), QStringLiteral("标题"), 2);
    // Device units here come out at 100 per 1040 and 200 per 2090. So left 2090→200 and right
    // 1040→100 normalise to Left=100, Width=100; top -2090→200 and bottom -3140→300 give Top=200,
    // Height=100.
    t.Image(DocRect(2090, -2090, 1040, -3140), 3); // unnormalised: left > right
    auto* ellipse = t.Add(std::make_unique<CDrawRect>(&t.view, DocRect(1040, -1040, 2090, -2090)), 1);
    // The layout records this shape as OBJ1_Type=2 under DrawRect.
    ellipse->shape = CDrawRect::ellipse;
    t.Photo(DocRect(3140, -1040, 4190, -2090), 3, 1);
    t.Add(std::make_unique<CDrawPoly>(&t.view, DocRect(1040, -3140, 2090, -4190)), 1);
    t.Add(std::make_unique<CDrawLogo>(&t.view, DocRect(20, -20, 1040, -1040)));
    // The newline and backslash are written escaped as \n and \\, and LayoutFile::TextContent
    // restores them.
    t.Text(DocRect(1040, -4190, 5240, -5240), QStringLiteral("检测\n C:\\温度"), 0, 1);
    t.Add(std::make_unique<CDrawField>(&t.view, DocRect(1040, -5240, 2090, -6290)));
    return t.Save(conv.Path(QStringLiteral("rich.rpm")));
}

TEST(LayoutMode, EachObjectIsRecordedUnderItsKindInListOrder)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    TemplateBuilder t;
    const QString path = RichTemplate(conv, t);
    conv.app->ConvertReportTemplate(path, QString(), 0);
    const QString ini = conv.Path(QStringLiteral("rich.ini"));

    // Python's reader proves the file is plain INI that another parser accepts, not only the
    // program's own reader.
    const QJsonObject file = PythonRead(ini);
    // A missing section or key yields an empty string, so an absent key fails the comparison
    // rather than crashing.
    const auto value = [&](const char* section, const char* key) {
        return file[QLatin1String(section)].toObject()[QLatin1String(key)].toString();
    };
    EXPECT_EQ(value("System", "PageCount"), QStringLiteral("2"));
    EXPECT_EQ(value("System", "Updated"), QStringLiteral("1"));
    // The image counts under DrawIR and the ellipse under DrawRect. Sections not listed here must
    // report ObjCount=0.
    const std::map<std::string, int> counts = {{"DrawIR", 1},   {"DrawPhoto", 1}, {"DrawLogo", 1}, {"DrawPoly", 1},
                                               {"DrawField", 1}, {"DrawText", 2},  {"DrawRect", 1}};
    for (const char* section : kSections) {
        const auto it = counts.find(section);
        EXPECT_EQ(value(section, "ObjCount"), QString::number(it == counts.end() ? 0 : it->second)) << section;
    }
    // The image and the photo of it both carry image number 3.
    EXPECT_EQ(value("DrawIR", "OBJ1_IRNO"), QStringLiteral("3"));
    EXPECT_EQ(value("DrawPhoto", "OBJ1_IRNO"), QStringLiteral("3"));
    EXPECT_EQ(value("DrawText", "OBJ1_Content"), QStringLiteral("标题"));
    EXPECT_EQ(value("DrawText", "OBJ1_Align"), QStringLiteral("2"));
    EXPECT_EQ(value("DrawText", "OBJ2_Content"), QStringLiteral("检测\\n C:\\\\温度"));
    EXPECT_EQ(value("DrawText", "OBJ2_Align"), QStringLiteral("0"));
    EXPECT_EQ(value("DrawText", "OBJ2_InPage"), QStringLiteral("1"));
    EXPECT_EQ(value("DrawRect", "OBJ1_Type"), QStringLiteral("2"));
    // Rectangles in device units, normalised.
    EXPECT_EQ(value("DrawIR", "OBJ1_Left"), QStringLiteral("100"));
    // -2090 in document units becomes 200 in device units.
    EXPECT_EQ(value("DrawIR", "OBJ1_Top"), QStringLiteral("200"));
    EXPECT_EQ(value("DrawIR", "OBJ1_Width"), QStringLiteral("100"));
    EXPECT_EQ(value("DrawIR", "OBJ1_Height"), QStringLiteral("100"));
    EXPECT_EQ(value("DrawIR", "OBJ1_InPage"), QStringLiteral("0"));
    // Left 1040→100, right 3140→300, width 200.
    EXPECT_EQ(value("DrawText", "OBJ1_Width"), QStringLiteral("200"));
    EXPECT_EQ(value("DrawPhoto", "OBJ1_Left"), QStringLiteral("300"));
    EXPECT_EQ(value("DrawPhoto", "OBJ1_InPage"), QStringLiteral("1"));
    // Only one DrawRect object exists, so no second object's keys appear.
    EXPECT_FALSE(file[QStringLiteral("DrawRect")].toObject().contains(QStringLiteral("OBJ2_Type")));

    // Readers ask with other cases and trailing blanks, and get texts back
    // unescaped.
    const LayoutFile layout = LayoutFile::Load(ini);
    // Section and key are matched ignoring case and trailing blanks.
    EXPECT_EQ(layout.Document().readInt(u"drawtext", u"OBJ1_Align ", -1), 2);
    EXPECT_EQ(layout.TextContent(2), QStringLiteral("检测\n C:\\温度"));
    EXPECT_EQ(layout.ObjCount(kLayoutText), 2);

    // The writing order, line by line: the kinds' own keys, then the
    // rectangle, object by object; the sections in the order their kinds
    // first appear; the counts; Updated last in System.
    const QStringList lines = Lines(ini);
    // The first text's block: content is GBK bytes read back as Latin-1, then Align, then the
    // rectangle (-1040→Top=100).
    const QStringList text = {
        QStringLiteral("[DrawText]"), QString::fromLatin1("OBJ1_Content=" + platform::toGbk(QStringLiteral("标题"))),
        QStringLiteral("OBJ1_Align=2"),    QStringLiteral("OBJ1_Left=100"), QStringLiteral("OBJ1_Top=100"),
        QStringLiteral("OBJ1_Width=200"),  QStringLiteral("OBJ1_Height=100"), QStringLiteral("OBJ1_InPage=0")};
    // ASSERT stops the test before mid() runs from -1.
    const qsizetype at = lines.indexOf(text.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at, text.size()), text);
    // Section headers in file order.
    const QStringList headers = [&] {
        QStringList h;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1Char('[')))
                h << line;
        return h;
    }();
    // Used kinds come in the order their objects were added: text, image, ellipse, photo, polygon,
    // logo, field. The unused sections follow in kSections order.
    EXPECT_EQ(headers, (QStringList{"[System]", "[DrawText]", "[DrawIR]", "[DrawRect]", "[DrawPhoto]", "[DrawPoly]",
                                    "[DrawLogo]", "[DrawField]", "[Draw3DMap]", "[DrawTable]", "[DrawResultTable]",
                                    "[DrawProfile]", "[DrawHistogram]", "[DrawTimeProfile]"}));
    const qsizetype updated = lines.indexOf(QStringLiteral("Updated=1"));
    // PageCount immediately precedes Updated=1.
    EXPECT_EQ(lines.mid(updated - 1, 2), (QStringList{"PageCount=2", "Updated=1"}));
}

TEST(LayoutMode, TablesAndChartsOnlyUnderTheirOwnSectionsAndCellsInOrder)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    TemplateBuilder t;
    // Three columns by two rows, matching OBJ1_Row=2 and OBJ1_Col=3 below.
    auto* table = t.Add(std::make_unique<CDrawTable>(&t.view, DocRect(1040, -1040, 4190, -2090), 3, 2));
    table->RecalcLayout();
    // Row 0, column 1, align 2, read back later as CellContent/CellAlign(1, 0, 1).
    table->SetCellText(&t.view, 0, 1, QStringLiteral("设备"), 2);
    table->SetCellText(&t.view, 1, 2, QStringLiteral("a\\b"), 0);
    // The layout later reports this field cell at row 1, column 0 as "--".
    table->MakeFieldCell(3, 1, 33200);
    t.Add(std::make_unique<CDrawResultTable>(&t.view, DocRect(1040, -3140, 3140, -4190)));
    t.Add(std::make_unique<CDrawProfile>(&t.view, DocRect(1040, -4190, 4190, -6290)));
    t.Add(std::make_unique<CDrawHistogram>(&t.view, DocRect(1040, -6290, 4190, -8390)));
    // Added last but the only plain rectangle, so it is OBJ1 of DrawRect.
    t.Add(std::make_unique<CDrawRect>(&t.view, DocRect(1040, -8390, 2090, -9440)));
    const QString path = t.Save(conv.Path(QStringLiteral("tables.rpm")));
    conv.app->ConvertReportTemplate(path, QString(), 0);

    const QString ini = conv.Path(QStringLiteral("tables.ini"));
    const LayoutFile layout = LayoutFile::Load(ini);
    EXPECT_EQ(layout.ObjCount(kLayoutTable), 1);
    EXPECT_EQ(layout.ObjCount(kLayoutResultTable), 1);
    EXPECT_EQ(layout.ObjCount(kLayoutProfile), 1);
    EXPECT_EQ(layout.ObjCount(kLayoutHistogram), 1);
    EXPECT_EQ(layout.ObjCount(kLayoutRect), 1);
    // The plain rectangle is the first of its section.
    EXPECT_EQ(layout.Int(u"DrawRect", QStringLiteral("OBJ1_Top"), -1), DeviceY(-8390));

    QStringList expected = {QStringLiteral("[DrawTable]"), QStringLiteral("OBJ1_Row=2"), QStringLiteral("OBJ1_Col=3")};
    // Cells are written row by row, Content before Align. Expected values come from the table
    // itself, escaped and GBK-encoded as the writer does.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            QString text;
            int align = 0; // a field cell leaves it as it was
            table->GetCellText(&t.view, r, c, text, align);
            expected << QString::fromLatin1("OBJ1_%1_%2_Content=").arg(r).arg(c) +
                            QString::fromLatin1(platform::toGbk(EscapeProfileText(text)))
                     << QStringLiteral("OBJ1_%1_%2_Align=%3").arg(r).arg(c).arg(align);
        }
    }
    // Rectangle 1040..4190 gives Width=400-100=300. ObjCount follows the objects, then the blank
    // separator line.
    expected << QStringLiteral("OBJ1_Left=100") << QStringLiteral("OBJ1_Top=100") << QStringLiteral("OBJ1_Width=300")
             << QStringLiteral("OBJ1_Height=100") << QStringLiteral("OBJ1_InPage=0") << QStringLiteral("ObjCount=1")
             << QString();
    const QStringList lines = Lines(ini);
    const qsizetype at = lines.indexOf(expected.first());
    ASSERT_GE(at, 0);
    // Joining with '|' prints both sequences whole when they differ.
    EXPECT_EQ(lines.mid(at, expected.size()).join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(layout.CellContent(1, 0, 1), QStringLiteral("设备"));
    EXPECT_EQ(layout.CellAlign(1, 0, 1), 2);
    EXPECT_EQ(layout.CellContent(1, 1, 2), QStringLiteral("a\\b"));
    EXPECT_EQ(layout.CellContent(1, 1, 0), QStringLiteral("--")); // the field cell
    // Row 2 is beyond the table's two rows, so there is no value.
    EXPECT_FALSE(layout.CellContent(1, 2, 0));
}

TEST(LayoutMode, KeysOfAnEarlierLayoutStayWhileTheCountDrops)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    const QString path = conv.Path(QStringLiteral("two.rpm"));
    {
        TemplateBuilder t;
        t.Text(DocRect(1040, -1040, 3140, -2090), QStringLiteral("one"));
        t.Text(DocRect(1040, -2090, 3140, -3140), QStringLiteral("two"));
        t.Save(path);
    }
    // The first conversion writes OBJ1 and OBJ2 under DrawText.
    conv.app->ConvertReportTemplate(path, QString(), 0);
    {
        TemplateBuilder t;
        t.Text(DocRect(1040, -1040, 3140, -2090), QStringLiteral("only"));
        // Same path, now with a single text.
        t.Save(path);
    }
    // Saving a template again marks the layout stale; layout mode writes
    // it again over what is there.
    platform::IniFile(conv.Path(QStringLiteral("two.ini"))).writeString(u"System", u"Updated", u"0");
    // Only OBJ1 and the count are written this time; the section is not cleared first.
    conv.app->ConvertReportTemplate(path, QString(), 0);
    const LayoutFile layout = LayoutFile::Load(conv.Path(QStringLiteral("two.ini")));
    EXPECT_EQ(layout.ObjCount(kLayoutText), 1);
    EXPECT_EQ(layout.TextContent(1), QStringLiteral("only"));
    // The second text's keys from the earlier run remain, although ObjCount now says 1.
    EXPECT_EQ(layout.TextContent(2), QStringLiteral("two"));
    // Updated is set back to 1 after the rewrite.
    EXPECT_EQ(layout.Int(u"System", QStringLiteral("Updated"), -1), 1);
}

TEST(LayoutMode, ATemplateThatDoesNotOpenWritesNothing)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    const QString bad = conv.Path(QStringLiteral("bad.rpm"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that are no template, so opening fails.
    f.write("not a report");
    f.close();
    conv.app->ConvertReportTemplate(bad, QString(), 0);
    // A path with no file behind it.
    conv.app->ConvertReportTemplate(conv.Path(QStringLiteral("missing.rpm")), QString(), 0);
    // Neither failure leaves a layout file.
    EXPECT_FALSE(QFile::exists(conv.Path(QStringLiteral("bad.ini"))));
    EXPECT_FALSE(QFile::exists(conv.Path(QStringLiteral("missing.ini"))));
}

TEST(LayoutMode, AnotherModeOnlyOpensTheTemplate)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    TemplateBuilder t;
    const QString path = RichTemplate(conv, t);
    const int windows = conv.WindowCount();
    // For a mode other than layout mode, the second argument has no effect here; the template is
    // just opened in a window.
    conv.app->ConvertReportTemplate(path, QStringLiteral("ignored"), 5);
    EXPECT_EQ(conv.WindowCount(), windows + 1);
    CDI_RptView* view = conv.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetPathName(), path);
    // Opening alone leaves the document unmodified.
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // Every object of the template was loaded.
    EXPECT_EQ(view->GetDocument()->GetObjects().size(), t.doc.GetObjects().size());
    // No layout is written outside layout mode.
    EXPECT_FALSE(QFile::exists(conv.Path(QStringLiteral("rich.ini"))));
}

} // namespace
