// The report file: the Contents archive byte for byte, the compound file with
// the summary, tolerated and refused damage, saving, templates and the tools.
#include "run_to_end.h"
#include "test_path.h"
#include "test_support.h"

#include "document/page_dc.h"
#include "document/record_values.h"

#include "platform/dialog_folder.h"
#include "platform/ini_file.h"
#include "platform/summary_info.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace rpt_test;

namespace {

QByteArray GoldenNewContents()
{
    Bytes b = ContentsHeader(1, 6.0f);
    b.u16(0);                        // no objects
    b.u16(1).pageRecord("Report1"); // one page record
    return b.data();
}

// The record of a CDrawRect made by the tools' constructor without a view.
Bytes& RectRecord(Bytes& b, DocRect r, int shape = 0, int arrowStyle = 2, bool withArrowStyle = true)
{
    // After the base record come the shape as a 16-bit word and the x and y roundness as 32-bit
    // values, 16 each; the extreme-value test writes a round rectangle with these same three
    // fields.
    b.baseRecord(r, 0).u16(static_cast<std::uint16_t>(shape)).i32(16).i32(16);
    // Version-0 records end after the roundness; VersionZeroRectanglesHaveNoArrowStyleWord builds
    // such records by passing false here.
    if (withArrowStyle)
        b.i32(arrowStyle);
    return b;
}

using ProgramRun = suite::test::RunResult;
using suite::test::RunProgram;

// Renders the current page small, to run every drawing path over what was read.
void RenderSmall(CDI_RptDoc& doc)
{
    // A small image keeps this cheap when it runs once per accepted mutation; anything drawn past
    // its edges is clipped by QPainter.
    QImage image(80, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageMapping mapping = PageMapping::ForZoom(0.1);
    // Same origin as RenderPage in the render tests, so page coordinates start at the image's
    // top-left corner.
    mapping.windowOrigin = QPoint(0, -105);
    PageDC dc(painter, mapping);
    // With no view there is no selection to draw, so only the objects' own drawing paths run.
    doc.Draw(dc, nullptr);
}

// Limits the size of files this process writes, so that a save fails half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Keeps the previous limits so the destructor can put them back exactly.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered; the hard limit stays as it was, so the destructor can
        // raise the soft limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default a write past RLIMIT_FSIZE raises SIGXFSZ and ends the process; ignored, the
        // write fails with EFBIG, so the save sees an ordinary write error and the test keeps
        // running.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so no later write can raise SIGXFSZ
        // under the default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// Each test gets its own temporary folder, removed with the fixture, and a RecordingEnvironment
// that documents are built with; tests set its answers beforehand and read its messages and
// prompts afterwards.
class ReportFileTest : public ::testing::Test {
protected:
    // Joins a file name onto the temporary folder.
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    RecordingEnvironment m_env;
};

TEST_F(ReportFileTest, NewReportIsOnePageAndItsContentsAreTheGoldenBytes)
{
    CDI_RptDoc doc(&m_env);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetPageTitles(), QStringList{QStringLiteral("Report1")});
    EXPECT_EQ(doc.GetCurPage(), 0);
    EXPECT_EQ(doc.GetVersion(), 6.0f);
    EXPECT_EQ(doc.GetBackColor(), 0xFFFFFFu);
    EXPECT_FALSE(doc.IsLocked());
    EXPECT_TRUE(doc.GetShowNumbers());
    // The default page size applies when the environment reports no printer size.
    EXPECT_EQ(doc.GetPageSize(), QSize(8330, 11790));
    // 8330 units of 1/1008 inch is 8.26 inches, the width the document passed to the environment.
    EXPECT_FLOAT_EQ(m_env.pageInches.first, 8330.0f / 1008.0f);
    EXPECT_FALSE(doc.IsModified());

    const QByteArray golden = GoldenNewContents();
    // Fixing the size catches a change in the byte builders as well as in the document.
    ASSERT_EQ(golden.size(), 73);
    // Compared as hex so a failure prints readable bytes on both sides.
    EXPECT_EQ(doc.StoreContents().toHex(), golden.toHex());
    ASSERT_TRUE(doc.OnSaveDocument(Path("new.rpt")));
    // The stream written into the compound file equals what StoreContents returns, byte for byte.
    EXPECT_EQ(ReadStream(Path("new.rpt"), QStringLiteral("Contents")).toHex(), golden.toHex());
    EXPECT_TRUE(m_env.messages.empty());
}

TEST_F(ReportFileTest, PageSizeComesFromThePrinterInMillimetres)
{
    // Worked through: 216 mm is 8.504 inches, 8571.9 units, kept as 8570; 279 mm is 10.984 inches,
    // 11072.1 units, kept as 11070. Both are rounded down to whole tens of units.
    m_env.printerMm = QSize(216, 279); // 857.2 and 1107.2 tens of units
    CDI_RptDoc doc(&m_env);
    EXPECT_EQ(doc.GetPageSize(), QSize(8570, 11070));
    CountingView view;
    doc.SetView(&view);
    // With the printer size gone, asking again falls back to 8330 x 11790, and the attached view
    // is given the same size.
    m_env.printerMm.reset();
    doc.GetPrinterPageSize();
    EXPECT_EQ(doc.GetPageSize(), QSize(8330, 11790));
    EXPECT_EQ(view.GetPageSize(), QSize(8330, 11790));
}

TEST_F(ReportFileTest, SecondObjectOfAClassIsFramedByTheClassIndex)
{
    CDI_RptDoc doc(&m_env);
    // Shapes are added with no view, as RectRecord's record assumes.
    AddShape(doc, nullptr, CDrawRect::rectangle, DocRect(10, -20, 30, -40));
    AddShape(doc, nullptr, CDrawRect::ellipse, DocRect(50, -60, 70, -80));
    Bytes want = ContentsHeader(1, 6.0f);
    // Two objects; the first brings the class name with it, written once.
    want.u16(2).newClass("CDrawRect");
    RectRecord(want, DocRect(10, -20, 30, -40), 0);
    want.u16(0x8001); // class index 1: the class took index 1, the first object 2
    // Shape 2 here is the ellipse added above.
    RectRecord(want, DocRect(50, -60, 70, -80), 2);
    want.u16(1).pageRecord("Report1");
    EXPECT_EQ(doc.StoreContents().toHex(), want.data().toHex());
}

TEST_F(ReportFileTest, TwoPageReportSavesAndReloadsByteForByte)
{
    CDI_RptDoc doc(&m_env);
    BuildSampleReport(doc);
    ASSERT_TRUE(doc.OnSaveDocument(Path("a.rpt")));
    // Kept to compare against the bytes written after reading the file back.
    const QByteArray saved = ReadStream(Path("a.rpt"), QStringLiteral("Contents"));

    CDI_RptDoc reread(&m_env);
    ASSERT_TRUE(reread.OnOpenDocument(Path("a.rpt")));
    EXPECT_EQ(reread.GetPageCount(), 2);
    // A non-ASCII first title checks that page titles survive the round trip.
    EXPECT_EQ(reread.GetPageTitles(), (QStringList{QString::fromUtf8("封面"), QStringLiteral("Results")}));
    ASSERT_EQ(reread.GetObjects().size(), 7u);
    // The arrow is kept at the tail of the list.
    const char* classes[] = {"CDrawRect", "CDrawRect", "CDrawRect", "CDrawRect", "CDrawPoly", "CDrawRect", "CDrawRect"};
    // Only the sixth object lies on the second page.
    const std::uint32_t pages[] = {0, 0, 0, 0, 0, 1, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(reread.GetObjects()[i]->GetRuntimeClass().Name(), classes[i]);
        EXPECT_EQ(reread.GetObjects()[i]->page, pages[i]);
        // Objects read from a file point back at the document that read them.
        EXPECT_EQ(reread.GetObjects()[i]->GetDocument(), &reread);
    }
    // Index 1 is the round rectangle, with the roundness and pen the sample gave it.
    const auto* round = static_cast<const CDrawRect*>(reread.GetObjects()[1]);
    EXPECT_EQ(round->roundness, QPoint(600, 400));
    EXPECT_EQ(round->pen.widthX, 3);
    const auto* poly = static_cast<const CDrawPoly*>(reread.GetObjects()[4]);
    EXPECT_EQ(poly->points.size(), 3u);
    EXPECT_EQ(poly->position, DocRect(4500, -8500, 7500, -6000));

    ASSERT_TRUE(reread.OnSaveDocument(Path("b.rpt")));
    // Reading and saving again gives back the first save's Contents exactly.
    EXPECT_EQ(ReadStream(Path("b.rpt"), QStringLiteral("Contents")).toHex(), saved.toHex());
    EXPECT_TRUE(m_env.messages.empty());
}

TEST_F(ReportFileTest, OldVersionsLoadWithNumbersShownAndSaveAsSix)
{
    for (float version : {3.0f, 2.0f}) {
        SCOPED_TRACE(version);
        // Headers of versions before 6 carry no show-numbers field; the document then shows
        // numbers.
        Bytes file = ContentsHeader(1, version, 8330, 11790, 0, /*withShowNumbers=*/false);
        file.u16(1).newClass("CDrawRect");
        // An arrow with style 3 checks that the old record's arrow style is read as written.
        RectRecord(file, DocRect(100, -100, 900, -900), CDrawRect::arrow, 3);
        file.u16(1).pageRecord("Old");
        ASSERT_TRUE(WriteReportFile(Path("old.rpt"), file.data()));

        RecordingEnvironment env;
        CDI_RptDoc doc(&env);
        ASSERT_TRUE(doc.OnOpenDocument(Path("old.rpt")));
        EXPECT_EQ(doc.GetVersion(), version);
        EXPECT_TRUE(doc.GetShowNumbers());
        ASSERT_EQ(doc.GetObjects().size(), 1u);
        EXPECT_EQ(static_cast<CDrawRect*>(doc.GetObjects()[0])->arrowStyle, 3);

        doc.OnEditUndo(); // refused until the report is saved once
        ASSERT_EQ(env.messages.size(), 1u);
        // Exactly one message, and it is the version mismatch.
        EXPECT_EQ(env.messages[0].stringId, doc_string::kVersionMismatch);

        ASSERT_TRUE(doc.OnSaveDocument(Path("new.rpt")));
        // Saved as version 6, with the show-numbers field, the class and the arrow as before.
        Bytes want = ContentsHeader(1, 6.0f);
        want.u16(1).newClass("CDrawRect");
        RectRecord(want, DocRect(100, -100, 900, -900), CDrawRect::arrow, 3);
        want.u16(1).pageRecord("Old");
        EXPECT_EQ(ReadStream(Path("new.rpt"), QStringLiteral("Contents")).toHex(), want.data().toHex());
        doc.OnEditUndo();
        // After the save, undo no longer produces the version message: the count stays at one.
        EXPECT_EQ(env.messages.size(), 1u);
    }
}

TEST_F(ReportFileTest, VersionZeroRectanglesHaveNoArrowStyleWord)
{
    Bytes file = ContentsHeader(1, 0.0f, 8330, 11790, 0, false);
    file.u16(2).newClass("CDrawRect");
    // Version 0 has no arrow style word, so both records end after the roundness.
    RectRecord(file, DocRect(1, -2, 3, -4), CDrawRect::arrow, 0, false);
    file.u16(0x8001);
    RectRecord(file, DocRect(5, -6, 7, -8), CDrawRect::line, 0, false);
    file.u16(1).pageRecord("P");
    CDI_RptDoc doc(&m_env);
    QString error;
    ASSERT_TRUE(doc.LoadContents(file.data(), &error)) << error.toStdString();
    ASSERT_EQ(doc.GetObjects().size(), 2u);
    for (const CDrawObj* obj : doc.GetObjects())
        EXPECT_EQ(static_cast<const CDrawRect*>(obj)->arrowStyle, 2);
    EXPECT_EQ(doc.GetObjects()[0]->position, DocRect(5, -6, 7, -8)); // the arrow goes to the tail
}

TEST_F(ReportFileTest, SavingToAnRpmPathMakesATemplate)
{
    CDI_RptDoc doc(&m_env);
    const struct {
        const char* name;
        bool isTemplate;
    } cases[] = {{"a.RPM", true}, {"b.rpt", false}, {"c.Rpm", true}, {"d.rpm.rpt", false}};
    // One document saved under each name in turn, so the template flag must switch both ways.
    for (const auto& c : cases) {
        ASSERT_TRUE(doc.OnSaveDocument(Path(QString::fromLatin1(c.name))));
        EXPECT_EQ(doc.IsTemplate(), c.isTemplate) << c.name;
    }
}

TEST_F(ReportFileTest, OlefileReadsTheStreamsAndTheSummary)
{
    CDI_RptDoc doc(&m_env);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.GetSummaryInfo().SetTitle(QString::fromUtf8("测试报告"));
    doc.GetSummaryInfo().SetAuthor(QStringLiteral("Ann"));
    ASSERT_TRUE(doc.OnSaveDocument(Path("s.rpt")));
    // Saving copies the author into the last author.
    EXPECT_EQ(doc.GetSummaryInfo().GetLastAuthor(), QStringLiteral("Ann"));
    const QString script = suite::test::qTestPath(DOCUMENT_TEST_SCRIPTS "/report_check.py");
    // The script is handed the file and the expected stream names, revision, page count, title and
    // Contents size, and exits non-zero on a mismatch.
    ProgramRun r = RunProgram(QStringLiteral(DOCUMENT_TEST_PYTHON),
                       {script, Path("s.rpt"), QStringLiteral("streams=Contents,\\x05SummaryInformation"),
                        QStringLiteral("revision=1"), QStringLiteral("pages=1"), QString::fromUtf8("title=测试报告"),
                        QStringLiteral("contents_size=73")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    ASSERT_TRUE(doc.OnSaveDocument(Path("s.rpt")));
    // A second save raises the revision from 1 to 2.
    r = RunProgram(QStringLiteral(DOCUMENT_TEST_PYTHON), {script, Path("s.rpt"), QStringLiteral("revision=2")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    // The summary comes back on open.
    CDI_RptDoc reread(&m_env);
    ASSERT_TRUE(reread.OnOpenDocument(Path("s.rpt")));
    EXPECT_EQ(reread.GetSummaryInfo().GetTitle(), QString::fromUtf8("测试报告"));
    // The revision number comes back as text.
    EXPECT_EQ(reread.GetSummaryInfo().GetRevNum(), QStringLiteral("2"));
}

TEST_F(ReportFileTest, DamagedReportsGiveOneMessageAndLeaveTheDocumentAsItWas)
{
    // Zero objects and one page record: the tail appended to headers that are themselves damaged.
    const QByteArray objectsAndPages = Bytes().u16(0).u16(1).pageRecord("P").data();
    const struct {
        const char* name;
        QByteArray contents;
        int reason; // string id expected in the message
    } cases[] = {
        {"empty", QByteArray(), doc_string::kBadFormat},
        {"no pages", ContentsHeader(0, 6.0f).data() + objectsAndPages, doc_string::kBadFormat},
        {"too many pages", ContentsHeader(70000, 6.0f).data() + objectsAndPages, doc_string::kBadFormat},
        {"version not a number", ContentsHeader(1, std::nanf("")).data() + objectsAndPages, doc_string::kBadFormat},
        {"newer version", ContentsHeader(1, 7.0f).data() + objectsAndPages, doc_string::kNewerVersion},
        {"infrared image not yet known",
         ContentsHeader(1, 6.0f).u16(1).newClass("CDrawIR").baseRecord(DocRect(0, 0, 10, -10), 0).data(),
         doc_string::kUnknownObject},
        {"other schema", ContentsHeader(1, 6.0f).u16(1).newClass("CDrawRect", 1).zeros(70).data(),
         doc_string::kUnknownObject},
        {"object count past the end", ContentsHeader(1, 6.0f).u16(500).data(), doc_string::kBadFormat},
        {"reference to nothing read", ContentsHeader(1, 6.0f).u16(1).u16(0x0005).data(), doc_string::kBadFormat},
        {"page records past the end", ContentsHeader(1, 6.0f).u16(0).u16(3).pageRecord("P").data(),
         doc_string::kBadFormat},
        {"record cut short",
         ContentsHeader(1, 6.0f).u16(1).newClass("CDrawPoly").baseRecord(DocRect(0, 0, 1, 1), 0).u16(2).u16(2).i32(0).data(),
         doc_string::kBadFormat},
    };
    // Each case starts from a loaded sample report so that a failed open can be checked to leave
    // it untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteReportFile(Path("bad.rpt"), c.contents));
        RecordingEnvironment env;
        CDI_RptDoc doc(&env);
        // The sample gives the document contents that a partial read would visibly disturb.
        BuildSampleReport(doc);
        const QByteArray before = doc.StoreContents();
        EXPECT_FALSE(doc.OnOpenDocument(Path("bad.rpt")));
        ASSERT_EQ(env.messages.size(), 1u);
        // The outer message is always the open-failed one; the reason is part of its text.
        EXPECT_EQ(env.messages[0].stringId, doc_string::kOpenFailed);
        // Only the reason's text before its first placeholder is looked for, since the placeholder
        // is filled at run time.
        const QString reason = env.LoadString(c.reason).section(QLatin1Char('%'), 0, 0);
        EXPECT_TRUE(env.messages[0].text.contains(reason)) << env.messages[0].text.toStdString();
        // The last error keeps the same text as the message shown.
        EXPECT_EQ(doc.GetLastError(), env.messages[0].text);
        // Nothing read from the damaged file reaches the document.
        EXPECT_EQ(doc.StoreContents().toHex(), before.toHex());
    }
}

TEST_F(ReportFileTest, FilesThatAreNoReportsAreRefused)
{
    QFile text(Path("text.rpt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text\n");
    text.close();
    platform::MemoryStorage root;
    ASSERT_TRUE(root.writeStream(QStringLiteral("Other"), QByteArray("x")));
    ASSERT_TRUE(platform::saveCompoundFile(root, Path("nocontents.rpt")));
    // Plain text is no compound file, the second has no Contents stream, the third does not exist:
    // each gives exactly one message.
    for (const char* name : {"text.rpt", "nocontents.rpt", "missing.rpt"}) {
        RecordingEnvironment env;
        CDI_RptDoc doc(&env);
        EXPECT_FALSE(doc.OnOpenDocument(Path(QString::fromLatin1(name)))) << name;
        EXPECT_EQ(env.messages.size(), 1u) << name;
    }
}

TEST_F(ReportFileTest, ToleratedDamageIsMendedOnRead)
{
    Bytes gbkAcross40; // 39 ASCII bytes, then a double-byte character over byte 40
    // The 40-byte cap falls between the two bytes of the character, so the whole character is
    // dropped and 39 letters remain.
    gbkAcross40.raw(QByteArray(39, 'A')).u8(0xB2).u8(0xE2);
    const struct {
        const char* name;
        QByteArray contents;
        QStringList titles;
    } cases[] = {
        {"more records than pages",
         ContentsHeader(2, 6.0f).u16(0).u16(3).pageRecord("A").pageRecord("B").pageRecord("C").data(),
         {"A", "B"}},
        {"fewer records than pages", ContentsHeader(3, 6.0f).u16(0).u16(1).pageRecord("A").data(),
         {"A", "Report2", "Report3"}},
        {"title without NUL", ContentsHeader(1, 6.0f).u16(0).u16(1).raw(QByteArray(41, 'T')).data(),
         {QString(40, QLatin1Char('T'))}},
        {"title without NUL, character over byte 40",
         ContentsHeader(1, 6.0f).u16(0).u16(1).raw(gbkAcross40.data()).data(), {QString(39, QLatin1Char('A'))}},
        {"bytes after the page records", ContentsHeader(1, 6.0f).u16(0).u16(1).pageRecord("A").u32(7).data(),
         {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDI_RptDoc doc(&m_env);
        QString error;
        ASSERT_TRUE(doc.LoadContents(c.contents, &error)) << error.toStdString();
        EXPECT_EQ(doc.GetPageTitles(), c.titles);
        // After a tolerated read there is always one page record per page.
        EXPECT_EQ(doc.GetPageRecords().size(), static_cast<std::size_t>(doc.GetPageCount()));
    }
}

TEST_F(ReportFileTest, PolygonWithMorePointsThanItsCapacityIsReadWhole)
{
    Bytes file = ContentsHeader(1, 6.0f);
    file.u16(1).newClass("CDrawPoly").baseRecord(DocRect(0, 0, 100, 100), 0);
    // A point count of 3 with a capacity of 1, then three x/y pairs; reading keeps every point and
    // raises the capacity to 3.
    file.u16(3).u16(1).i32(0).i32(0).i32(100).i32(0).i32(50).i32(100);
    file.u16(1).pageRecord("P");
    CDI_RptDoc doc(&m_env);
    ASSERT_TRUE(doc.LoadContents(file.data()));
    const auto* poly = static_cast<const CDrawPoly*>(doc.GetObjects().at(0));
    EXPECT_EQ(poly->points, (std::vector<QPoint>{{0, 0}, {100, 0}, {50, 100}}));
    EXPECT_EQ(poly->pointCapacity, 3);
}

TEST_F(ReportFileTest, EveryTruncationFailsCleanly)
{
    CDI_RptDoc sample(&m_env);
    BuildSampleReport(sample);
    const QByteArray full = sample.StoreContents();
    CDI_RptDoc doc(&m_env);
    // The default document's bytes, to show that none of the failed loads below change it.
    const QByteArray before = doc.StoreContents();
    // Every prefix strictly shorter than the whole stream, from empty up to one byte short.
    for (qsizetype n = 0; n < full.size(); ++n) {
        QString error;
        // A view of the first n bytes, with no copy of the prefix.
        ASSERT_FALSE(doc.LoadContents(QByteArrayView(full).first(n), &error)) << n;
        // Each refused load also sets an error text.
        ASSERT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(doc.StoreContents(), before);
    ASSERT_TRUE(doc.LoadContents(full));
    // The whole stream loads and stores back identically.
    EXPECT_EQ(doc.StoreContents(), full);
}

TEST_F(ReportFileTest, ChangedBytesNeverBreakReadingDrawingOrSaving)
{
    CDI_RptDoc sample(&m_env);
    BuildSampleReport(sample);
    const QByteArray full = sample.StoreContents();
    int loaded = 0;
    for (qsizetype i = 0; i < full.size(); ++i) {
        const auto original = static_cast<std::uint8_t>(full[i]);
        // Each byte is set to 0x00, 0xFF and 0x7F and has its high bit flipped, covering small,
        // large and sign-changed values.
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(0x7F),
                                   static_cast<std::uint8_t>(original ^ 0x80)}) {
            // Skips a value that equals the original byte, which would only repeat the unchanged
            // load.
            if (value == original)
                continue;
            QByteArray mutated = full;
            mutated[i] = static_cast<char>(value);
            CDI_RptDoc doc(&m_env);
            // Refusal is allowed; only mutations the reader accepts go on to drawing and saving.
            if (!doc.LoadContents(mutated))
                continue;
            ++loaded;
            // Drawing, intersection and hit testing run over whatever was accepted; the test
            // passes only if none of them fails.
            RenderSmall(doc);
            for (CDrawObj* obj : doc.GetObjects()) {
                obj->Intersects(DocRect(0, 0, 5000, -5000));
                obj->HitTest(QPoint(100, -100), nullptr, true, 0);
            }
            // What an accepted document stores must itself load, and store again unchanged: one
            // load reaches a fixed point.
            const QByteArray stored = doc.StoreContents();
            CDI_RptDoc again(&m_env);
            ASSERT_TRUE(again.LoadContents(stored)) << "byte " << i;
            ASSERT_EQ(again.StoreContents(), stored) << "byte " << i;
        }
    }
    // At least some mutations must load, or the drawing and saving checks above would never run.
    EXPECT_GT(loaded, 0);
}

TEST_F(ReportFileTest, FailedSaveKeepsTheExistingFile)
{
    CDI_RptDoc small(&m_env);
    ASSERT_TRUE(small.OnSaveDocument(Path("keep.rpt")));
    const QByteArray original = FileBytes(Path("keep.rpt"));
    ASSERT_FALSE(original.isEmpty());

    CDI_RptDoc doc(&m_env);
    BuildSampleReport(doc);
    // 300 more shapes make the report larger than the limit set below allows, so the write stops
    // part of the way through.
    for (int i = 0; i < 300; ++i)
        AddShape(doc, nullptr, CDrawRect::rectangle, DocRect(i, -i, i + 100, -i - 100));
    // The Save As prompt answers with the existing file's path.
    m_env.promptAnswer = Path("keep.rpt");
    m_env.messages.clear();
    {
        // 512 bytes above the small file's size: room for that file, not for this report.
        FileSizeLimit limit(original.size() + 512);
        EXPECT_FALSE(doc.DoSave(QString(), true)); // Save As over the existing file
        EXPECT_FALSE(doc.OnSaveDocument(Path("keep.rpt")));
    }
    // The test expects the old bytes to survive both failed saves.
    EXPECT_EQ(FileBytes(Path("keep.rpt")), original);
    // One message for each failed save.
    EXPECT_EQ(m_env.messages.size(), 2u);
    // A failed Save As does not give the document the chosen path.
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("keep.rpt")}); // no temporary files left behind
}

TEST_F(ReportFileTest, TemplatesOpenThroughAPrivateCopyThatOnlyThisDocumentDeletes)
{
    CDI_RptDoc source(&m_env);
    BuildSampleReport(source);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("template")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("scratch")));
    const QString templ = Path("template/Plant.rpm");
    ASSERT_TRUE(source.OnSaveDocument(templ));
    // A user's file with the name the original gave its working copy.
    QFile user(Path("template/Plant.rp1"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    // Working copies are expected in this scratch folder.
    m_env.tempFolder = Path("scratch");
    // The template reaches the new document either as the start file or through the chooser
    // answering yes with a path.
    for (const bool fromCommandLine : {false, true}) {
        SCOPED_TRACE(fromCommandLine);
        if (fromCommandLine)
            m_env.startFile = templ;
        else
            m_env.templateChoice = {true, templ};
        QString copy;
        {
            CDI_RptDoc doc(&m_env);
            ASSERT_TRUE(doc.OnNewDocument());
            copy = doc.GetWorkingCopy();
            EXPECT_TRUE(copy.startsWith(Path("scratch/")));
            // The copy keeps the .rp1 suffix, but in the scratch folder, not beside the template.
            EXPECT_TRUE(copy.endsWith(QStringLiteral(".rp1")));
            EXPECT_TRUE(QFile::exists(copy));
            // The copy holds the seven objects of the saved sample.
            EXPECT_EQ(doc.GetObjects().size(), 7u);
            EXPECT_TRUE(doc.GetPathName().isEmpty()); // the first save asks for a name
            // A report made from the command line is unsaved work; a
            // template chosen for a new report is not yet.
            EXPECT_EQ(doc.IsModified(), fromCommandLine);
            CDI_RptDoc other(&m_env); // another document's copy is not touched
            // The second document is given the chooser's answer in both passes.
            m_env.templateChoice = {true, templ};
            ASSERT_TRUE(other.OnNewDocument());
            EXPECT_NE(other.GetWorkingCopy(), copy);
        }
        // After both documents are gone, their copies are gone, the user's .rp1 file is untouched
        // and the template stays.
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_TRUE(QDir(Path("scratch")).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(FileBytes(Path("template/Plant.rp1")), QByteArray("mine"));
        EXPECT_TRUE(QFile::exists(templ));
    }

    // A template that cannot be opened ends the new document and leaves no copy.
    ASSERT_TRUE(WriteReportFile(Path("template/Broken.rpm"), QByteArray("xx")));
    // Two bytes are no report, so opening the template fails.
    m_env.templateChoice = {true, Path("template/Broken.rpm")};
    CDI_RptDoc doc(&m_env);
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_TRUE(doc.GetWorkingCopy().isEmpty());
    EXPECT_TRUE(QDir(Path("scratch")).entryList(QDir::Files).isEmpty());
    m_env.templateChoice = {false, QString()};
    EXPECT_FALSE(doc.OnNewDocument()); // cancelled chooser
}

TEST_F(ReportFileTest, SaveAsProposesANameFromTheTitle)
{
    CDI_RptDoc doc(&m_env);
    doc.SetTitle(QStringLiteral("Plant survey"));
    // In the folder last saved to while it can take the file, else in the
    // user's documents folder: never in the folder the program runs in.
    const QString documents = platform::DocumentsFolder(platform::FolderUse::Write);
    ASSERT_TRUE(QDir::isAbsolutePath(documents));
    const struct {
        QString savePath;
        // A trailing slash gives the same result; an empty path, a folder that does not exist and
        // one that cannot be written to all fall back to the documents folder.
        QString proposed;
    } cases[] = {{m_dir.path(), Path("Plant.rpt")},
                 {m_dir.path() + QLatin1Char('/'), Path("Plant.rpt")},
                 {QString(), documents + QStringLiteral("/Plant.rpt")},
                 {QStringLiteral("/data/saves-gone/2024"), documents + QStringLiteral("/Plant.rpt")},
                 {QStringLiteral("/proc/sys"), documents + QStringLiteral("/Plant.rpt")}};
    for (const auto& c : cases) {
        m_env.savePath = c.savePath;
        m_env.prompted.clear();
        // With no prompt answer the prompt counts as cancelled, so the save fails after exactly
        // one prompt.
        EXPECT_FALSE(doc.OnFileSave()); // cancelled prompt
        ASSERT_EQ(m_env.prompted.size(), 1);
        // The proposed name keeps the title's first word: Plant survey gives Plant.rpt, as Kiln #2
        // later gives Kiln.rpm.
        EXPECT_EQ(m_env.prompted[0], c.proposed) << c.savePath.toStdString();
    }

    m_env.promptAnswer = Path("chosen.rpt");
    // A successful save sets the path, makes the title the file's base name and records its folder
    // as the save path.
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(doc.GetPathName(), Path("chosen.rpt"));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("chosen"));
    EXPECT_EQ(m_env.savePath, m_dir.path());
    m_env.prompted.clear();
    ASSERT_TRUE(doc.OnFileSave()); // has a path now: no prompt
    EXPECT_TRUE(m_env.prompted.isEmpty());
    // Save As always prompts, proposing the current path.
    ASSERT_TRUE(doc.OnFileSaveAs());
    EXPECT_EQ(m_env.prompted, QStringList{Path("chosen.rpt")});
}

TEST_F(ReportFileTest, SaveAsTemplateGoesToTheTemplateFolderAndMarksItsSettings)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("template")));
    // The template folder is looked for under the program folder.
    m_env.programFolder = m_dir.path();
    // A template save must leave this value untouched.
    m_env.savePath = QStringLiteral("/unchanged");
    CDI_RptDoc doc(&m_env);
    doc.SetTitle(QStringLiteral("Kiln #2"));
    platform::IniFile ini(Path("template/Kiln.ini"));
    // A settings file with the template's base name, marked Updated=1.
    ASSERT_TRUE(ini.writeString(u"System", u"Updated", u"1"));

    m_env.promptAnswer = Path("template/Kiln.rpm");
    ASSERT_TRUE(doc.OnSaveAsTemplate());
    EXPECT_EQ(m_env.prompted, QStringList{Path("template/Kiln.rpm")});
    // Saving the template resets the mark in its settings file to 0.
    EXPECT_EQ(ini.readString(u"System", u"Updated"), QStringLiteral("0"));
    EXPECT_EQ(m_env.savePath, QStringLiteral("/unchanged"));
    EXPECT_TRUE(doc.IsTemplate());

    m_env.promptAnswer = Path("template/Other.rpm"); // no settings file: none is made
    m_env.prompted.clear();
    ASSERT_TRUE(doc.OnSaveAsTemplate());
    EXPECT_FALSE(QFile::exists(Path("template/Other.ini")));
    EXPECT_EQ(m_env.prompted, QStringList{Path("template/Kiln.rpm")}); // always proposed from the title
}

TEST_F(ReportFileTest, EveryChangeOfTheSavedFileMarksTheDocumentModified)
{
    CountingView view;
    const struct {
        const char* name;
        std::function<void(CDI_RptDoc&, RecordingEnvironment&)> change;
    } cases[] = {
        {"page title", [](CDI_RptDoc& d, RecordingEnvironment&) { d.SetPageTitle(0, QStringLiteral("New")); }},
        {"stacking order", [](CDI_RptDoc& d, RecordingEnvironment&) { d.MoveToFront(d.GetObjects()[0]); }},
        {"one place back", [](CDI_RptDoc& d, RecordingEnvironment&) { d.MoveBackward(d.GetObjects()[2]); }},
        {"background colour",
         [](CDI_RptDoc& d, RecordingEnvironment& e) {
             // The answer the colour chooser gives when the command opens it.
             e.colorAnswer = RGB(200, 220, 240);
             d.OnCommand(CDI_RptDoc::ID_BACKGROUND_COLOR);
         }},
        {"lock", [](CDI_RptDoc& d, RecordingEnvironment&) { d.OnCommand(CDI_RptDoc::ID_LOCK); }},
        {"show numbers", [](CDI_RptDoc& d, RecordingEnvironment&) { d.OnCommand(CDI_RptDoc::ID_SHOW_NUMBERS); }},
        {"new page", [](CDI_RptDoc& d, RecordingEnvironment&) { d.InsertPage(3, QStringLiteral("More")); }},
        {"delete page", [](CDI_RptDoc& d, RecordingEnvironment&) { d.DeleteCurrentPage(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEnvironment env;
        CDI_RptDoc doc(&env);
        doc.SetView(&view);
        BuildSampleReport(doc);
        // Cleared after building, so the flag seen below comes only from the change.
        doc.SetModifiedFlag(false);
        const QByteArray before = doc.StoreContents();
        c.change(doc, env);
        // Each change must alter the stored bytes and set the modified flag together.
        EXPECT_NE(doc.StoreContents(), before);
        EXPECT_TRUE(doc.IsModified());
        doc.SetView(nullptr);
    }

    // A summary edit changes only the summary stream. Without a summary
    // sheet (headless) the command is cancelled.
    RecordingEnvironment env;
    CDI_RptDoc doc(&env);
    // With no dialogs registered there is nothing to show the summary in.
    EXPECT_FALSE(doc.OnFileSummaryInfo());
    EXPECT_FALSE(doc.IsModified());
    QString title;
    DocumentDialogs::Edit answer = DocumentDialogs::Edit::Changed;
    DocumentDialogs sheet;
    // Stands in for the summary sheet: checks which environment it was given, records the caption
    // and edits the author only when answering Changed.
    sheet.editSummary = [&](DocumentEnvironment& with, platform::CSummaryInfo& summary, const QString& caption) {
        EXPECT_EQ(&with, &env);
        title = caption;
        if (answer == DocumentDialogs::Edit::Changed)
            summary.SetAuthor(QStringLiteral("Bo"));
        return answer;
    };
    // The dialogs are registered only for this scope.
    const ScopedDocumentDialogs registered(std::move(sheet));
    ASSERT_TRUE(doc.OnFileSummaryInfo());
    EXPECT_EQ(title, QStringLiteral("Analysis Objects Property"));
    // A Changed answer marks the document modified and keeps the new author.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetSummaryInfo().GetAuthor(), QStringLiteral("Bo"));
    doc.SetModifiedFlag(false);
    answer = DocumentDialogs::Edit::Unchanged;
    ASSERT_TRUE(doc.OnFileSummaryInfo()); // OK without a change
    EXPECT_FALSE(doc.IsModified());
    answer = DocumentDialogs::Edit::Cancelled;
    // A cancelled sheet makes the command fail and leaves the flag clear.
    EXPECT_FALSE(doc.OnFileSummaryInfo());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ReportFileTest, ClosingAModifiedReportAsksToSave)
{
    CDI_RptDoc doc(&m_env);
    EXPECT_TRUE(doc.SaveModified()); // unmodified: nothing asked
    EXPECT_TRUE(m_env.messages.empty());
    // Changing a page title makes the document modified; the title set next must appear in the
    // question.
    doc.SetPageTitle(0, QStringLiteral("Changed"));
    doc.SetTitle(QStringLiteral("Unsaved"));

    m_env.answer = DocumentEnvironment::kAnswerCancel;
    // Cancel stops the close and asks exactly once.
    EXPECT_FALSE(doc.SaveModified());
    ASSERT_EQ(m_env.messages.size(), 1u);
    EXPECT_TRUE(m_env.messages[0].text.contains(QStringLiteral("Unsaved")));
    m_env.answer = DocumentEnvironment::kAnswerNo;
    // No lets the close go on without saving.
    EXPECT_TRUE(doc.SaveModified());
    m_env.answer = DocumentEnvironment::kAnswerYes;
    m_env.promptAnswer = Path("closing.rpt");
    // Yes saves; with no path yet the prompt's answer gives one, and the flag is cleared.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(QFile::exists(Path("closing.rpt")));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ReportFileTest, RptdumpPrintsAndResavesReports)
{
    CDI_RptDoc doc(&m_env);
    BuildSampleReport(doc);
    // Locking shows up in the dump's flags.
    doc.OnLock();
    ASSERT_TRUE(doc.OnSaveDocument(Path("dump.rpt")));
    const QString tool = suite::test::qTestPath(DOCUMENT_TEST_RPTDUMP);

    // With only a file the tool prints the report as JSON on standard output.
    ProgramRun r = RunProgram(tool, {Path("dump.rpt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json[QStringLiteral("pageCount")].toInt(), 2);
    EXPECT_EQ(json[QStringLiteral("version")].toDouble(), 6.0);
    EXPECT_EQ(json[QStringLiteral("pageSize")].toArray(), (QJsonArray{8330, 11790}));
    EXPECT_TRUE(json[QStringLiteral("flags")].toObject()[QStringLiteral("locked")].toBool());
    EXPECT_EQ(json[QStringLiteral("pageTitles")].toArray()[0].toString(), QString::fromUtf8("封面"));
    const QJsonArray objects = json[QStringLiteral("objects")].toArray();
    ASSERT_EQ(objects.size(), 7);
    const QJsonObject arrow = objects[6].toObject(); // arrows are kept at the tail
    EXPECT_EQ(arrow[QStringLiteral("class")].toString(), QStringLiteral("CDrawRect"));
    // Shape 4 is the arrow; its style and its corners (left, top, right, bottom) come back as
    // saved.
    EXPECT_EQ(arrow[QStringLiteral("shape")].toInt(), 4);
    EXPECT_EQ(arrow[QStringLiteral("arrowStyle")].toInt(), 1);
    EXPECT_EQ(arrow[QStringLiteral("rect")].toArray(), (QJsonArray{1000, -6500, 4000, -6500}));
    EXPECT_EQ(objects[4].toObject()[QStringLiteral("points")].toArray().size(), 3);
    EXPECT_EQ(objects[5].toObject()[QStringLiteral("page")].toInt(), 1);

    // With --save the tool writes the report again, and its Contents match the source's.
    r = RunProgram(tool, {Path("dump.rpt"), QStringLiteral("--save"), Path("again.rpt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ReadStream(Path("again.rpt"), QStringLiteral("Contents")),
              ReadStream(Path("dump.rpt"), QStringLiteral("Contents")));

    // A version 9 header is refused: exit 1, nothing on standard output, the version named in the
    // error.
    ASSERT_TRUE(WriteReportFile(Path("bad.rpt"), ContentsHeader(1, 9.0f).data()));
    r = RunProgram(tool, {Path("bad.rpt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("9"))) << r.err.toStdString();
    // No arguments is a usage error, exit 2.
    EXPECT_EQ(RunProgram(tool, {}).exitCode, 2);
}

// A file that is no report (random bytes under a report's or a template's
// name) is said to be no report file, in the program's words, never in the
// container library's; a folder is said to be no regular file.
TEST_F(ReportFileTest, WhatIsNoReportIsSaidToBeNoReportFile)
{
    QFile junk(Path("junk.rpm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Random bytes of no compound file under a template's name.
    junk.write(QByteArray(2048, '\x5A'));
    junk.close();
    // A folder named like a report.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("folder.rpt")));
    const struct {
        QString path;
        QString says;
    } cases[] = {{Path("junk.rpm"), m_env.LoadString(doc_string::kBadFormat)},
                 {Path("folder.rpt"), QStringLiteral("不是普通文件")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_env.messages.clear();
        CDI_RptDoc doc(&m_env);
        EXPECT_FALSE(doc.OnOpenDocument(c.path));
        ASSERT_EQ(m_env.messages.size(), 1u);
        const QString text = m_env.messages[0].text;
        // The message names the path and the program's reason and never mentions the container
        // format.
        EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("OLE"))) << text.toStdString();
    }
    EXPECT_TRUE(m_env.LoadString(doc_string::kBadFormat).contains(QStringLiteral("不是报表文件")));
}

TEST_F(ReportFileTest, NewAndOpenedReportsTakeTheLogoFromTheProgramFolder)
{
    m_env.programFolder = m_dir.path();
    CDI_RptDoc doc(&m_env);
    ASSERT_TRUE(doc.OnNewDocument());
    // Without a logo file the logo stays empty and no message is given.
    EXPECT_TRUE(doc.GetLogo().IsEmpty()); // none there: nothing said
    QImage logo(16, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(Path("LOGO.JPG"), "JPG"));
    // A new document looks for the logo again and now finds the 16-pixel-wide picture.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetLogo().GetWidth(), 16);
    EXPECT_TRUE(m_env.messages.empty());

    // The file holds no picture: a report opened again shows the same logo,
    // not the empty placeholder.
    ASSERT_TRUE(doc.OnSaveDocument(Path("logo.rpt")));
    CDI_RptDoc reopened(&m_env);
    ASSERT_TRUE(reopened.OnOpenDocument(Path("logo.rpt")));
    // Opening a report also takes the logo from the program folder.
    EXPECT_EQ(reopened.GetLogo().GetWidth(), 16);
}

TEST_F(ReportFileTest, DeleteFileIfExistsSaysWhetherAFileStaysInTheWay)
{
    // False when nothing is at the path.
    EXPECT_FALSE(DeleteFileIfExists(Path("none.doc")));
    QFile f(Path("old.doc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A file that can be deleted is deleted, and false is returned.
    EXPECT_FALSE(DeleteFileIfExists(Path("old.doc")));
    EXPECT_FALSE(QFile::exists(Path("old.doc")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("busy.doc/inner")));
    // A folder with contents cannot be removed as a file, so true says something stays in the way.
    EXPECT_TRUE(DeleteFileIfExists(Path("busy.doc"))); // cannot be deleted
}

// The view's output paths without a window: a page as the screen paints it,
// and every page as printing draws it, 105 units lower on its sheet.
TEST_F(ReportFileTest, RptdumpRendersAPageAndPrintsEveryPageToPdf)
{
    CDI_RptDoc doc(&m_env);
    BuildSampleReport(doc);
    // A third page, so the PDF holds three.
    doc.InsertPage(0, QStringLiteral("Third"));
    ASSERT_TRUE(doc.OnSaveDocument(Path("three.rpt")));
    const QString tool = suite::test::qTestPath(DOCUMENT_TEST_RPTDUMP);

    ProgramRun r = RunProgram(tool, {Path("three.rpt"), QStringLiteral("--pdf"), Path("three.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // pdfinfo prints the page count and size of the printed file.
    r = RunProgram(QStringLiteral("pdfinfo"), {Path("three.pdf")});
    ASSERT_EQ(r.exitCode, 0) << "pdfinfo (poppler-utils) is needed";
    // Three pages; the size is 8330/1008 x 72 = 595.0 by 11790/1008 x 72 = 842.1 points.
    EXPECT_TRUE(r.out.contains("Pages:           3")) << r.out.toStdString();
    // 8330 x 11790 units of 1/1008 inch in whole points.
    EXPECT_TRUE(r.out.contains("Page size:       595 x 842 pts")) << r.out.toStdString();

    // Worked through: at zoom 0.5 the extent is 2016, so 8330 x 96 / 2016 = 396.7 gives 397
    // pixels; zoom 1 gives 794, zoom 2 (extent 504) gives 1587.
    for (const char* zoom : {"0.5", "1", "2"}) {
        r = RunProgram(tool, {Path("three.rpt"), QStringLiteral("--png"), QStringLiteral("1"), Path("page1.png"),
                              QStringLiteral("--zoom"), QString::fromLatin1(zoom)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image(Path("page1.png"));
        const double z = QByteArray(zoom).toDouble();
        EXPECT_EQ(image.size(), QSize(int(std::ceil(8330 * 96 / std::trunc(1008 / z))),
                                      int(std::ceil(11790 * 96 / std::trunc(1008 / z)))));
    }
    // Page 1 at the default zoom of 1, to compare with the printed sheet.
    r = RunProgram(tool, {Path("three.rpt"), QStringLiteral("--png"), QStringLiteral("1"), Path("page1.png")});
    ASSERT_EQ(r.exitCode, 0);
    // The first PDF page rasterised at 96 dpi, written as sheet-1.png.
    r = RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                QStringLiteral("-png"), Path("three.pdf"), Path("sheet")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage screen(Path("page1.png"));
    QImage sheet(Path("sheet-1.png"));
    ASSERT_FALSE(sheet.isNull());
    ASSERT_FALSE(screen.isNull());
    // The sheet shows the page where the screen does: its top edge at the
    // sheet's top (not 105 units, 10 pixels at 96 dpi, lower).
    const int shift = 0;
    std::int64_t differ = 0;
    std::int64_t inked = 0;
    // Only the area both images cover is compared.
    const int w = std::min(screen.width(), sheet.width());
    const int h = std::min(screen.height(), sheet.height() - shift);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor a = screen.pixelColor(x, y);
            const QColor b = sheet.pixelColor(x, y + shift);
            if (a != Qt::white)
                ++inked;
            // A pixel differs when any channel is more than 80 apart.
            if (std::abs(a.red() - b.red()) > 80 || std::abs(a.green() - b.green()) > 80 ||
                std::abs(a.blue() - b.blue()) > 80)
                ++differ;
        }
    }
    // More than one in twenty pixels is inked.
    EXPECT_GT(inked, std::int64_t(w) * h / 20); // the shapes are there
    // Fewer than one in fifty inked pixels may differ.
    EXPECT_LT(differ, inked / 50) << differ << " of " << inked;

    // A report that does not open: its message, exit 1.
    QFile junk(Path("junk.rpt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a report");
    junk.close();
    // Both output modes fail on a file that is not a report: exit 1 with a message on standard
    // error.
    for (const QStringList& args : {QStringList{Path("junk.rpt"), QStringLiteral("--pdf"), Path("junk.pdf")},
                                    QStringList{Path("junk.rpt"), QStringLiteral("--png"), QStringLiteral("1"),
                                                Path("junk.png")}}) {
        r = RunProgram(tool, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.err.isEmpty());
    }
    // A failed print leaves no PDF behind.
    EXPECT_FALSE(QFile::exists(Path("junk.pdf")));
    // Pages are numbered from 1, so page 0 is a usage error, exit 2.
    r = RunProgram(tool, {Path("three.rpt"), QStringLiteral("--png"), QStringLiteral("0"), Path("none.png")});
    EXPECT_EQ(r.exitCode, 2);
}

// Values a report cannot hold (coordinates far off the page, pen widths and
// roundness that overflow when drawn, a negative version) refuse the file
// with the damaged-report message and leave the document as it was; values
// at the limits read, draw, hit test and save back unchanged.
TEST_F(ReportFileTest, ExtremeValuesRefuseTheReport)
{
    constexpr std::int32_t kHuge = 1802201963;
    // The largest coordinate the reader accepts; one past it is refused.
    constexpr std::int32_t kLimit = record_values::kMaxCoordinate;
    const auto rect = [](DocRect r, std::int32_t penWidth, std::int32_t round, float version = 6.0f,
                         int pageWidth = 8330) {
        Bytes b = ContentsHeader(1, version, pageWidth);
        b.u16(1).newClass("CDrawRect").baseRecord(r, 0, 0, 0, penWidth);
        b.u16(CDrawRect::roundRectangle).i32(round).i32(round).i32(2);
        b.u16(1).pageRecord("P");
        return b.data();
    };
    // A two-point polygon whose second point is the one under test.
    const auto poly = [](QPoint p) {
        Bytes b = ContentsHeader(1, 6.0f);
        b.u16(1).newClass("CDrawPoly").baseRecord(DocRect(0, 0, 100, 100), 0);
        b.u16(2).u16(2).i32(0).i32(0).i32(p.x()).i32(p.y());
        b.u16(1).pageRecord("P");
        return b.data();
    };
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const Case refused[] = {
        {"right edge past int", rect(DocRect(0, 0, 2147483647, -100), 1, 16)},
        {"top far above the page", rect(DocRect(0, kLimit + 1, 100, -100), 1, 16)},
        {"bottom far below the page", rect(DocRect(0, 0, 100, -kHuge), 1, 16)},
        {"pen width 10.5 times past int", rect(DocRect(0, 0, 100, -100), kHuge, 16)},
        {"negative pen width past int", rect(DocRect(0, 0, 100, -100), -kHuge, 16)},
        {"roundness past int", rect(DocRect(0, 0, 100, -100), 1, 2147483647)},
        {"polygon point past int", poly(QPoint(-2147483647, 5))},
        {"page width past int", rect(DocRect(0, 0, 100, -100), 1, 16, 6.0f, kHuge)},
        {"negative version", rect(DocRect(0, 0, 100, -100), 1, 16, -2.3e29f)},
    };
    CDI_RptDoc doc(&m_env);
    BuildSampleReport(doc);
    const QByteArray before = doc.StoreContents();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QString error;
        // Every refusal gives exactly the damaged-report text and leaves the sample as it was.
        EXPECT_FALSE(doc.LoadContents(c.contents, &error));
        EXPECT_EQ(error, m_env.LoadString(doc_string::kBadFormat));
        EXPECT_EQ(doc.StoreContents(), before);
    }

    const Case accepted[] = {
        {"edges at the limit", rect(DocRect(-kLimit, kLimit, kLimit, -kLimit), record_values::kMaxPenWidth, 16)},
        {"polygon point at the limit", poly(QPoint(-kLimit, kLimit))},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.name);
        CDI_RptDoc at(&m_env);
        QString error;
        ASSERT_TRUE(at.LoadContents(c.contents, &error)) << error.toStdString();
        RenderSmall(at);
        DrawView view;
        for (CDrawObj* obj : at.GetObjects())
            obj->HitTest(QPoint(kLimit, -kLimit), &view, true, 0);
        // Values at the limits store back unchanged.
        EXPECT_EQ(at.StoreContents(), c.contents);
    }
}

// Another program replaced the file (copy beside it, rename over it), or
// another window of the user saved it: a save never writes over that work
// unasked. Overwrite, save as another file and not saving are each the
// user's answer; a file gone from there, or one this report wrote itself,
// is saved as before without a question.
TEST_F(ReportFileTest, SavingOverAFileChangedSinceItWasReadAsksFirst)
{
    const QString report = Path("rep.rpt");
    {
        CDI_RptDoc first(&m_env);
        ASSERT_TRUE(first.OnNewDocument());
        // The file exists before any document below opens it.
        ASSERT_TRUE(first.OnSaveDocument(report));
    }
    // Opens the report, gives the document its path and edits the first title, so the document has
    // unsaved work.
    const auto openModified = [&](CDI_RptDoc& doc, const char* title) {
        ASSERT_TRUE(doc.OnOpenDocument(report));
        doc.SetPathName(report, false);
        doc.SetPageTitle(0, QString::fromUtf8(title));
    };
    // Another document is saved beside the report and renamed over it, as another program would
    // replace the file.
    const auto otherWork = [&](const char* title) {
        CDI_RptDoc other(&m_env);
        ASSERT_TRUE(other.OnNewDocument());
        other.SetPageTitle(0, QString::fromUtf8(title));
        ASSERT_TRUE(other.OnSaveDocument(Path("tmp")));
        // rename replaces the report in one step.
        ASSERT_EQ(::rename(QFile::encodeName(Path("tmp")).constData(), QFile::encodeName(report).constData()), 0);
    };
    // The first title as stored on disk, or empty when the file cannot be read.
    const auto titleOnDisk = [&] {
        CDI_RptDoc reread(&m_env);
        return reread.OnOpenDocument(report) ? reread.GetPageTitle(0) : QString();
    };
    // Counts the questions about a file changed on disk.
    const auto asked = [&] {
        return std::count_if(m_env.messages.begin(), m_env.messages.end(),
                             [](const auto& m) { return m.stringId == doc_string::kChangedOnDisk; });
    };

    // Replaced by another program: cancel keeps the other work on disk and
    // the edits in the report.
    CDI_RptDoc doc(&m_env);
    openModified(doc, "mine");
    otherWork("theirs");
    m_env.messages.clear();
    m_env.answer = DocumentEnvironment::kAnswerCancel;
    EXPECT_FALSE(doc.OnFileSave());
    ASSERT_EQ(asked(), 1);
    EXPECT_TRUE(m_env.messages.back().text.contains(QDir::toNativeSeparators(report)));
    // The low four bits of the message type give its buttons: yes, no and cancel.
    EXPECT_EQ(m_env.messages.back().type & 0xF, DocumentEnvironment::kYesNoCancel);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("theirs"));
    EXPECT_TRUE(doc.IsModified());
    // No: save as another file (the prompt cancelled here).
    m_env.answer = DocumentEnvironment::kAnswerNo;
    m_env.prompted.clear();
    m_env.promptAnswer.clear();
    EXPECT_FALSE(doc.OnFileSave());
    // No leads to the Save As prompt; cancelled, it leaves both the file and the edits.
    EXPECT_EQ(m_env.prompted.size(), 1);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("theirs"));
    m_env.promptAnswer = Path("mine.rpt");
    // Answered, the report goes to the new name and the replaced file keeps the other work.
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_EQ(doc.GetPathName(), Path("mine.rpt"));
    EXPECT_EQ(titleOnDisk(), QStringLiteral("theirs"));
    m_env.promptAnswer.clear();

    // Two documents on one file (two windows, two instances): the second to
    // save is asked; yes overwrites, and its own saves after ask nothing.
    CDI_RptDoc a(&m_env);
    CDI_RptDoc b(&m_env);
    openModified(a, "from a");
    openModified(b, "from b");
    m_env.messages.clear();
    m_env.answer = DocumentEnvironment::kAnswerYes;
    // The first of the two to save finds the file as it read it and is not asked.
    ASSERT_TRUE(a.OnFileSave());
    EXPECT_EQ(asked(), 0);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("from a"));
    EXPECT_TRUE(b.OnFileSave());
    // The second is asked once, and yes writes over the first's save.
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("from b"));
    b.SetPageTitle(0, QStringLiteral("from b again"));
    EXPECT_TRUE(b.OnFileSave());
    // A file the document wrote itself is saved again without a question.
    EXPECT_EQ(asked(), 1);
    // The same holds for the save offered when a report closes (yes to
    // both questions).
    a.SetPageTitle(0, QStringLiteral("from a again"));
    // The other document is asked again, since the file changed after it last wrote.
    EXPECT_TRUE(a.SaveModified());
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("from a again"));

    // A file deleted while open is written again without a question.
    ASSERT_TRUE(QFile::remove(report));
    b.SetPageTitle(0, QStringLiteral("from b, file gone"));
    // With the file removed, the save writes it anew without asking.
    ASSERT_TRUE(b.OnFileSave());
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(titleOnDisk(), QStringLiteral("from b, file gone"));
}

// A polygon's record counts its vertices in 16 bits. Drawn past that, the
// polygon stops at the most the record holds and the report reads back as
// it was drawn, its page titles with it; a polygon of 70,000 points (not
// made by the tool) is not saved: the save fails with a message and the
// file on disk stays as it was.
TEST_F(ReportFileTest, APolygonOfSeventyThousandPointsNeverReadsBackDifferent)
{
    // x runs through 0 to 4999, y steps down 7 every 5000 points, and odd points sit one unit
    // lower.
    const auto vertex = [](int i) { return QPoint(i % 5000, -(i / 5000) * 7 - (i % 2)); };
    auto drawn = std::make_unique<CDrawPoly>(nullptr, DocRect());
    // All but the last few as the tool left them, then the tool goes on.
    for (int i = 0; i < CDrawPoly::kMaxPoints - 3; ++i)
        drawn->points.push_back(vertex(i));
    // The capacity matches the points already there, as the drawing tool would leave it.
    drawn->pointCapacity = CDrawPoly::kMaxPoints - 3;
    int added = 0;
    for (int i = CDrawPoly::kMaxPoints - 3; i < 70000; ++i)
        added += drawn->AddPoint(vertex(i), nullptr) ? 1 : 0;
    // Only the last three additions are taken; every later AddPoint returns false.
    EXPECT_EQ(added, 3);
    ASSERT_EQ(drawn->GetPointCount(), CDrawPoly::kMaxPoints);
    EXPECT_EQ(drawn->pointCapacity, CDrawPoly::kMaxPoints);
    EXPECT_EQ(drawn->points.back(), vertex(CDrawPoly::kMaxPoints - 1));

    CDI_RptDoc doc(&m_env);
    doc.SetPageTitle(0, QStringLiteral("封面"));
    // Appends the second page after the first.
    doc.InsertPage(0, QStringLiteral("Results")); // at the end
    // The document takes ownership and returns the object it now holds.
    auto* poly = static_cast<CDrawPoly*>(doc.AddNoUndo(std::move(drawn)));
    // A copy to compare with what the reread file holds.
    const std::vector<QPoint> kept = poly->points;
    ASSERT_TRUE(doc.OnSaveDocument(Path("poly.rpt")));

    CDI_RptDoc reread(&m_env);
    ASSERT_TRUE(reread.OnOpenDocument(Path("poly.rpt")));
    ASSERT_EQ(reread.GetObjects().size(), 1u);
    const auto* back = static_cast<const CDrawPoly*>(reread.GetObjects()[0]);
    EXPECT_EQ(back->points, kept);
    EXPECT_EQ(reread.GetPageTitles(), (QStringList{QStringLiteral("封面"), QStringLiteral("Results")}));
    // A save and open at the full point count give no message.
    EXPECT_TRUE(m_env.messages.empty());

    // 70,000 vertices put there directly: refused, the saved file kept.
    const QByteArray before = ReadStream(Path("poly.rpt"), QStringLiteral("Contents"));
    // Pushed straight into the vector, past the cap AddPoint keeps.
    for (int i = CDrawPoly::kMaxPoints; i < 70000; ++i)
        poly->points.push_back(vertex(i));
    // Set by hand so the check after the failed save shows that failure does not clear it.
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(Path("poly.rpt")));
    ASSERT_EQ(m_env.messages.size(), 1u);
    // The message names the number of points that cannot be stored.
    EXPECT_TRUE(m_env.messages[0].text.contains(QStringLiteral("70000"))) << m_env.messages[0].text.toStdString();
    EXPECT_TRUE(doc.IsModified());
    // The Contents on disk are the ones from the last good save.
    EXPECT_EQ(ReadStream(Path("poly.rpt"), QStringLiteral("Contents")), before);
}
