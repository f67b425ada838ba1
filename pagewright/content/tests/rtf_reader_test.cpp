/*
 * Tests ReadRtf and ExtractRtfText by feeding RTF bytes, inline or from a fixture, through Parse,
 * which fills a QTextDocument and a TextRunList kept together in one Parsed. Each test then checks
 * the document's paragraphs with Describe or Texts, the run list with RunTexts or field by field,
 * and the result's error and alignment. The cases cover per-font code pages, destinations skipped
 * whole, truncated and unbalanced input, limits on font index, colour, size, face length and
 * nesting, and where a new run begins. The last test reads from a CRtfMemFile and checks that its
 * position is left unchanged.
 */
#include "content/rtf_reader.h"

#include "document/rtf_mem_file.h"
#include "test_support.h"

#include <QTextDocument>

namespace {

using namespace content_test;
using rich_text::ReadRtf;
using rich_text::RtfError;

// The reader puts this at the front of a run's text when the run begins after a paragraph mark. A
// run begun only by a format change has no mark, as the fourth run of ReadsTheEditorsShape shows.
constexpr QChar kMark(11);
// The face name expected for the \fcharset134 font of the editor fixtures.
const QString kSong = QStringLiteral("宋体");

// Keeps the document and the run list that ReadRtf writes into in one place. Parse returns it
// through unique_ptr because QTextDocument is a QObject and can be neither copied nor moved.
struct Parsed {
    QTextDocument doc;
    TextRunList runs;
    rich_text::RtfReadResult result;
};

std::unique_ptr<Parsed> Parse(const QByteArray& rtf)
{
    auto p = std::make_unique<Parsed>();
    // The document and the runs are filled in place; the returned result carries only the error
    // code and the alignment.
    p->result = ReadRtf(rtf, &p->doc, &p->runs);
    return p;
}

QStringList RunTexts(const TextRunList& runs)
{
    QStringList out;
    for (const TextRun& r : runs.runs)
        out << r.text;
    return out;
}

// The GBK bytes of a run of \'hh escapes.
QByteArray Unescape(const char* escapes)
{
    QByteArray out;
    for (const char* p = escapes; *p != '\0'; ++p)
        if (p[0] == '\'' && p[1] != '\0' && p[2] != '\0') {
            // The two characters after a quote are read as one hex byte, so \'4f becomes 0x4F, and
            // p then skips them. Any character that does not begin a quote with two characters
            // after it is passed over.
            out.append(static_cast<char>(QByteArray(p + 1, 2).toInt(nullptr, 16)));
            p += 2;
        }
    return out;
}

TEST(RtfReader, ReadsTheEditorsShape)
{
    const auto p = Parse(Fixture("editor_chinese.rtf"));
    EXPECT_EQ(p->result.error, RtfError::kNone);
    // As the RunListRules cases show, \qc sets 1 and \qr sets 2, while \ql and \qj leave the value
    // alone, so the later \qr decides.
    EXPECT_EQ(p->result.alignment, 2); // \qc, later \qr

    // The GBK text as the system's iconv decodes it.
    const QString title = IconvGbk(Unescape(R"(\'ba\'ec\'cd\'e2\'b1\'a8\'b8\'e6)"));
    const QString temperature = IconvGbk(Unescape(R"(\'ce\'c2\'b6\'c8)"));
    ASSERT_EQ(title, QStringLiteral("红外报告"));
    // These checks confirm the expected strings before the reader is judged, so a disagreement
    // with iconv shows up here rather than as a reader fault.
    ASSERT_EQ(temperature, QStringLiteral("温度"));

    // Colours are 0x00BBGGRR, as \red1\green2\blue3 reading 0x030201 in
    // BoundsFontsColoursSizesAndNesting shows, so 0x0000FF is red.
    const std::vector<Para> expected = {
        {Qt::AlignHCenter, {{title, kSong, 10.5}}},
        {Qt::AlignLeft, {{temperature + ":\t36.5", kSong, 9, true, false, false, 0x0000FF}}},
        // Entry 2 is an explicit black, distinct from the auto colour.
        {Qt::AlignRight, {{"Black", "Arial", 10, false, false, false, 0}, {" auto", "Arial", 10}}},
    };
    EXPECT_EQ(Describe(p->doc), expected);

    // The runs: one per paragraph in the format it starts with, and one
    // more where the format changes within it; the last \par opens a run of
    // just its mark.
    ASSERT_EQ(p->runs.runs.size(), 5u);
    const TextRun& first = p->runs.runs[0];
    EXPECT_EQ(first.text, title);
    EXPECT_EQ(first.fontName, kSong);
    // The size is the raw \fs value in half-points, so 21 is the 10.5 points Describe reports, and
    // 18 below is 9.
    EXPECT_EQ(first.size, 21);
    EXPECT_TRUE(first.autoColor);
    const TextRun& second = p->runs.runs[1];
    EXPECT_EQ(second.text, kMark + temperature + ":\t36.5");
    EXPECT_EQ(second.size, 18);
    EXPECT_TRUE(second.bold);
    EXPECT_FALSE(second.autoColor);
    EXPECT_EQ(second.color, 0x0000FFu);
    const TextRun& third = p->runs.runs[2];
    EXPECT_EQ(third.text, kMark + QStringLiteral("Black"));
    EXPECT_EQ(third.fontName, "Arial");
    EXPECT_EQ(third.pitch, 2);
    EXPECT_FALSE(third.autoColor);
    EXPECT_EQ(third.color, 0u);
    const TextRun& fourth = p->runs.runs[3];
    // No mark here: this run begins inside the third paragraph, where the colour changes from
    // black to auto.
    EXPECT_EQ(fourth.text, QStringLiteral(" auto"));
    EXPECT_EQ(fourth.fontName, "Arial");
    EXPECT_TRUE(fourth.autoColor);
    EXPECT_EQ(p->runs.runs[4].text, QString(kMark));
}

TEST(RtfReader, ReadsTablesThatRewritesPutInsideTheFontTable)
{
    // The colour rewrite and the field's font insertion both land inside the
    // font table; font 1 has the default character set, read as \ansicpg936.
    const auto p = Parse(Fixture("inserted_tables.rtf"));
    EXPECT_EQ(p->result.error, RtfError::kNone);
    const std::vector<Para> expected = {{Qt::AlignLeft,
                                         {{"A", kSong, 9, false, false, false, 0xFFFF00},
                                          {QStringLiteral("中"), "System", 9, false, false, false, 0xFFFF00},
                                          {"B", kSong, 9, false, false, false, 0xFFFF00}}}};
    EXPECT_EQ(Describe(p->doc), expected);
}

TEST(RtfReader, ReadsWhatLibreOfficeWrites)
{
    const auto p = Parse(Fixture("libreoffice_html.rtf"));
    EXPECT_EQ(p->result.error, RtfError::kNone);
    EXPECT_EQ(Texts(p->doc), (QStringList{QStringLiteral("红外检测报告"), QStringLiteral("Bold italic under 红色 red"),
                                          QStringLiteral("Right aligned, café €5"),
                                          QStringLiteral("Tab\tstop {braces} back\\slash")}));
    const std::vector<Para> paras = Describe(p->doc);
    ASSERT_EQ(paras.size(), 4u);
    EXPECT_EQ(paras[0].align, Qt::AlignHCenter);
    EXPECT_EQ(paras[2].align, Qt::AlignRight);
    // Emphasis and the colour table's sixth explicit entry (red); counting
    // only entries with components would give yellow.
    const auto& line = paras[1].pieces;
    ASSERT_GE(line.size(), 7u);
    EXPECT_TRUE(line[0].bold);
    EXPECT_TRUE(line[2].italic);
    EXPECT_TRUE(line[4].underline);
    EXPECT_EQ(line[6].text, QStringLiteral("红色 red"));
    EXPECT_EQ(line[6].color, 0x0000FF);
    EXPECT_EQ(paras[2].pieces[0].face, "Arial");
}

TEST(RtfReader, ReadsIndentsAndLineBreaksFromLibreOffice)
{
    // Converted from an ODT document: indents, justification, a colour of
    // the table's eleventh explicit entry, an explicit black and a line break.
    const auto p = Parse(Fixture("libreoffice_odt.rtf"));
    EXPECT_EQ(p->result.error, RtfError::kNone);
    EXPECT_EQ(Texts(p->doc), (QStringList{QStringLiteral("缩进段落：温度 36.5℃"), "Justified green text struck",
                                          "Black and auto", QStringLiteral("Line one\u2028line two")}));
    const std::vector<Para> paras = Describe(p->doc);
    ASSERT_EQ(paras.size(), 4u);
    // Indents are in twips, so 1440 is an inch and the negative first-line value hangs 360 twips
    // to the left of it.
    EXPECT_EQ(paras[0].left, 1440);
    EXPECT_EQ(paras[0].first, -360);
    EXPECT_EQ(paras[1].align, Qt::AlignJustify);
    EXPECT_EQ(paras[1].right, 720);
    EXPECT_EQ(paras[1].pieces[0].color, 0x008000);
    EXPECT_EQ(paras[1].pieces[0].points, 14);
    EXPECT_EQ(paras[2].align, Qt::AlignHCenter);
    EXPECT_EQ(paras[2].pieces[0].color, 0);
    // In Describe, -1 is the auto colour, which stays apart from the 0 of an explicit black.
    EXPECT_EQ(paras[2].pieces[1].color, -1);
}

TEST(RtfReader, DecodesBytesInTheCodePageOfTheFont)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"GBK font", R"({\rtf1{\fonttbl{\f0\fcharset134 x;}}\f0 \'b0\'a1})", QStringLiteral("啊")},
        {"GBK character split between escape and byte", R"({\rtf1{\fonttbl{\f0\fcharset134 x;}}\f0 \'81@})",
         QStringLiteral("丂")},
        {"western font", R"({\rtf1\ansicpg936{\fonttbl{\f0\fcharset0 Arial;}}\f0 caf\'e9})", QStringLiteral("café")},
        {"cyrillic font", R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0})", QStringLiteral("Пр")},
        {"default set reads the ANSI code page", R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset1 S;}}\f0 \'e9})",
         QStringLiteral("é")},
        {"default set without one is GBK", R"({\rtf1{\fonttbl{\f0\fcharset1 S;}}\f0 \'d6\'d0})",
         QStringLiteral("中")},
        {"no font table is GBK", R"({\rtf1 \'d6\'d0})", QStringLiteral("中")},
        {"literal GBK bytes", QByteArray("{\\rtf1 ") + QByteArray::fromHex("d6d0cec4") + "}", QStringLiteral("中文")},
        {"\\u with its fallback", R"({\rtf1 a\u8364?b\uc2\u-30050\'3f\'3fc})", QStringLiteral("a€b語c")},
        {"\\uc0", R"({\rtf1\uc0\u20013 x})", QStringLiteral("中x")},
        {"symbols", R"({\rtf1 \{a\}\\ \ldblquote q\rdblquote\~\tab t\line n})",
         QStringLiteral("{a}\\ “q”\u00A0\tt\u2028n")},
        {"bad hex is dropped", R"({\rtf1 a\'zzb\'4})", QStringLiteral("azzb")},
        {"control characters by number are dropped", R"({\rtf1 a\'0db\u13?c\'09d})", QStringLiteral("abc\td")},
        {"unknown words are ignored", R"({\rtf1 \foo12 a\bar-3 b})", QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        const auto p = Parse(c.rtf);
        // Paragraphs are joined by newlines, so a case with several paragraphs lists them line by
        // line.
        EXPECT_EQ(Texts(p->doc).join('\n'), c.text) << c.name;
    }
}

TEST(RtfReader, SkipsDestinationsWhole)
{
    struct Case {
        const char* name;
        QByteArray rtf;
    };
    // Each reads as "ab" with no damage: no control word or table text leaks.
    const Case cases[] = {
        {"generator", R"({\rtf1{\*\generator Riched20 10.0.19041}a{\*\x{\*\y z}}b})"},
        {"bullet text in an optional group", R"({\rtf1{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}ab})"},
        {"info and stylesheet", R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}ab})"},
        {"headers and footers", R"({\rtf1{\header h}{\footerl f}a{\footnote n}b})"},
        {"picture with binary", "{\\rtf1 a{\\pict\\bin4 }}{{}b}"},
        {"object", R"({\rtf1 a{\object{\objdata 0102}{\result{\pict 00}}}b})"},
        {"field result kept", R"({\rtf1{\field{\*\fldinst HYPERLINK x}{\fldrslt ab}}})"},
        {"font alternates", R"({\rtf1{\fonttbl{\f0\fcharset0 A{\*\falt B};}}\f0 ab})"},
    };
    // \bin4 makes the next four bytes data, so in "\bin4 }}{{}b}" the "}}{{" is skipped as data,
    // the next brace closes \pict and b is read. A field's \fldinst is skipped while its \fldrslt
    // text is kept.
    for (const Case& c : cases) {
        const auto p = Parse(c.rtf);
        EXPECT_EQ(p->doc.toPlainText().remove(QChar::ParagraphSeparator), "ab") << c.name;
        EXPECT_EQ(p->result.error, RtfError::kNone) << c.name;
    }
}

TEST(RtfReader, EndsAtTheOutermostGroupAndToleratesDamage)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList texts;
        RtfError error;
    };
    // Reading stops at the brace that closes the first group, so a NUL and a second document after
    // it are ignored. Truncated input keeps what was read and reports kUnmatchedBrace. A close
    // brace before any open reports kStackUnderflow and yields one empty paragraph, and so does
    // empty input, but that reports no error.
    const Case cases[] = {
        {"trailing NUL and stale bytes", QByteArray("{\\rtf1 ab\\par\r\n}\r\n") + QByteArray(1, '\0') + "{\\rtf1 x}", {"ab"},
         RtfError::kNone},
        {"truncated in a group", R"({\rtf1 ab\par {\b cd)", {"ab", "cd"}, RtfError::kUnmatchedBrace},
        {"truncated in a control word", R"({\rtf1 ab\pa)", {"ab"}, RtfError::kUnmatchedBrace},
        {"truncated in an escape", R"({\rtf1 ab\')", {"ab"}, RtfError::kUnmatchedBrace},
        {"truncated in a skipped group", R"({\rtf1 ab{\*\gen x)", {"ab"}, RtfError::kUnmatchedBrace},
        {"unbalanced close", "}ab", {""}, RtfError::kStackUnderflow},
        {"bad hex", R"({\rtf1 a\'g1})", {"ag1"}, RtfError::kInvalidHex},
        {"empty", "", {""}, RtfError::kNone},
    };
    for (const Case& c : cases) {
        const auto p = Parse(c.rtf);
        EXPECT_EQ(Texts(p->doc), c.texts) << c.name;
        EXPECT_EQ(p->result.error, c.error) << c.name;
    }
}

TEST(RtfReader, BoundsFontsColoursSizesAndNesting)
{
    // A font index of 40 or more selects font 0; a colour outside the table
    // is auto; \fs keeps its whole value; a long face name is cut for the run.
    const QByteArray longName(40, 'N');
    const auto p = Parse("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Zero;}{\\f1\\fcharset0 " + longName +
                         ";}{\\f45\\fcharset0 Big;}}{\\colortbl;\\red1\\green2\\blue3;}"
                         "\\f45\\cf7\\fs400 a\\par\\f1\\cf1\\fs70000 b}");
    ASSERT_EQ(p->runs.runs.size(), 2u);
    EXPECT_EQ(p->runs.runs[0].fontName, "Zero");
    EXPECT_TRUE(p->runs.runs[0].autoColor);
    EXPECT_EQ(p->runs.runs[0].size, 400);
    // The 40-character name is cut to 29 characters in the run, while the document keeps all 40 in
    // the check below.
    EXPECT_EQ(p->runs.runs[1].fontName, QString(29, QChar('N')));
    EXPECT_EQ(p->runs.runs[1].color, 0x030201u);
    // 70000 does not fit, and the run holds the largest value it can, 65535.
    EXPECT_EQ(p->runs.runs[1].size, 65535);
    const std::vector<Para> paras = Describe(p->doc);
    EXPECT_EQ(paras[0].pieces[0].face, "Zero");
    EXPECT_EQ(paras[1].pieces[0].face, QString::fromLatin1(longName));

    // A cut face keeps whole GBK characters.
    QByteArray chineseName;
    for (int i = 0; i < 20; ++i)
        chineseName += "\\'d6\\'d0";
    const auto q = Parse("{\\rtf1{\\fonttbl{\\f0\\fcharset134 " + chineseName + ";}}\\f0 x}");
    ASSERT_EQ(q->runs.runs.size(), 1u);
    // That is 40 bytes of name. The run keeps 14 characters (28 bytes) where 29 Latin letters were
    // kept above, so the cut drops a character rather than splitting it.
    EXPECT_EQ(q->runs.runs[0].fontName, QString(14, QChar(0x4E2D)));

    // Deep nesting neither recurses nor grows without bound.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "b}";
    const auto d = Parse(deep);
    EXPECT_EQ(d->doc.toPlainText(), "ab");
    EXPECT_EQ(d->result.error, RtfError::kStackOverflow);
}

TEST(RtfReader, RunListRules)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList runs;
        int alignment;
    };
    const QString m(kMark);
    // A run begins at the first text, after each \par with the mark in front, and wherever text's
    // format differs from its run's. Setting a format to the value it already has starts nothing,
    // and an empty document gives no runs.
    const Case cases[] = {
        {"one empty paragraph gives none", R"({\rtf1\pard\par})", {}, 0},
        {"text, par, text", R"({\rtf1 ab\par cd})", {"ab", m + "cd"}, 0},
        {"a par after text starts a run", R"({\rtf1 ab\par})", {"ab", m}, 0},
        {"empty paragraphs in between", R"({\rtf1 a\par\par b})", {"a", m, m + "b"}, 0},
        {"a backslash before a line end is a paragraph mark", "{\\rtf1 a\\\r\nb}", {"a", m + "b"}, 0},
        {"centre then left keeps 1", R"({\rtf1\qc a\par\pard\ql b})", {"a", m + "b"}, 1},
        {"right then justified keeps 2", R"({\rtf1\qr a\qj})", {"a"}, 2},
        // Text in another format than its run's starts a run of its own.
        {"bold and italic words", R"({\rtf1{\b Bold} and {\i italic} words})", {"Bold", " and ", "italic", " words"}, 0},
        {"underline, size and colour",
         R"({\rtf1{\colortbl;\red255\green0\blue0;}a{\ul b}{\fs40 c}{\cf1 d}e})",
         {"a", "b", "c", "d", "e"},
         0},
        {"another face", R"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}}\f0 a\f1 b\f0 c})", {"a", "b", "c"}, 0},
        {"a format set again is no change", R"({\rtf1 a{\b0 b}\i0 c})", {"abc"}, 0},
        {"a change before a paragraph mark", R"({\rtf1 a{\b b}\par c})", {"a", "b", m + "c"}, 0},
    };
    for (const Case& c : cases) {
        const auto p = Parse(c.rtf);
        EXPECT_EQ(RunTexts(p->runs), c.runs) << c.name;
        EXPECT_EQ(p->runs.alignment, c.alignment) << c.name;
    }

    // A run takes the format its paragraph starts with.
    const auto p = Parse(R"({\rtf1\fs20 a\b\fs30\par\b0\fs40 b})");
    ASSERT_EQ(p->runs.runs.size(), 2u);
    EXPECT_EQ(p->runs.runs[1].size, 40);
    EXPECT_FALSE(p->runs.runs[1].bold);
    // Each run in its own format.
    const auto mixed = Parse(R"({\rtf1\fs20 {\b Bold} and {\i italic}})");
    ASSERT_EQ(mixed->runs.runs.size(), 3u);
    EXPECT_TRUE(mixed->runs.runs[0].bold);
    EXPECT_FALSE(mixed->runs.runs[1].bold);
    EXPECT_FALSE(mixed->runs.runs[1].italic);
    EXPECT_TRUE(mixed->runs.runs[2].italic);
    // The outer \fs20 holds again once the {\i group's settings are inside a group, so the italic
    // run keeps size 20.
    EXPECT_EQ(mixed->runs.runs[2].size, 20);
}

TEST(RtfReader, ExtractsFromAStoreWithoutMovingIt)
{
    CRtfMemFile store;
    store.Write(QByteArrayView(R"({\rtf1 ab\par cd})"));
    store.Seek(3);
    TextRunList runs;
    EXPECT_TRUE(ExtractRtfText(store, runs));
    EXPECT_EQ(RunTexts(runs), (QStringList{"ab", QString(kMark) + "cd"}));
    // ExtractRtfText reads the whole store from its start, and when it is done the store is back
    // at position 3.
    EXPECT_EQ(store.GetPosition(), 3u);

    store.Assign(QByteArrayView(R"({\rtf1 ab)"));
    // A store cut short inside a group makes ExtractRtfText return false. The runs from the first
    // read are replaced, not added to.
    EXPECT_FALSE(ExtractRtfText(store, runs));
    EXPECT_EQ(RunTexts(runs), QStringList{"ab"}); // what was read is kept
}

} // namespace
