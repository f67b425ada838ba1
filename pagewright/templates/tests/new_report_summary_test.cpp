// The summary information of a new report, whatever it is made from (an
// empty report, a template, either wizard, the command line, a batch run):
// created when it is made, its edit clock started then, one page, never
// saved or printed, while the texts of a template stay. The template used
// here carries a summary of its own from years ago.
#include "test_path.h"
#include "wizard_fixture.h"

#include "batch_fixtures.h"
#include "batch_run.h"

#include "document_ui/summary_pages.h"
#include "platform/summary_info.h"

#include <QTemporaryDir>

#include <functional>

using namespace wiztest;

namespace {

constexpr std::uint64_t kFileTimePerSecond = 10000000ULL;
const QString kTemplateTitle = QStringLiteral("厂区巡检");

// 2013-10-08 12:00 UTC as a file time.
constexpr std::uint64_t kLongAgo = 130257936000000000ULL;

// A template with an image (number 1) whose summary says it was made,
// printed and edited long ago, revised seven times and has no page count.
QString WriteOldTemplate(const QString& path, const QString& irFile = {})
{
    convtest::TemplateBuilder t;
    t.Image(DocRect(100, -100, 4000, -3000), 1, irFile);
    t.Text(DocRect(4300, -100, 6800, -800), QStringLiteral("巡检报告"));
    platform::CSummaryInfo& s = t.doc.GetSummaryInfo();
    s.SetTitle(kTemplateTitle);
    s.SetAuthor(QStringLiteral("张工"));
    s.RecordCreateDate(kLongAgo);
    s.RecordPrintDate(kLongAgo + 3600 * kFileTimePerSecond);
    s.SetRevNum(QStringLiteral("7"));
    s.StartEditClock(kLongAgo);
    s.AddCountToEditTime(kLongAgo + 90 * 60 * kFileTimePerSecond); // 90 minutes
    s.SetNumPages(0);
    return t.Save(path);
}

struct Span {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool Holds(std::uint64_t t) const { return t >= from && t <= to; }
};

// What a report made within `made` shows, unsaved and after one save and
// reopening.
void ExpectNewReport(CDI_RptDoc& doc, const Span& made, const QString& title, const QString& savedPath)
{
    const platform::CSummaryInfo& s = doc.GetSummaryInfo();
    const std::uint64_t created = s.GetFileTime(platform::pid::Created);
    EXPECT_TRUE(made.Holds(created)) << created;
    EXPECT_EQ(s.GetFileTime(platform::pid::EditTime), 0u);
    EXPECT_EQ(s.GetFileTime(platform::pid::LastSaved), 0u);
    EXPECT_EQ(s.GetFileTime(platform::pid::LastPrinted), 0u);
    EXPECT_EQ(s.GetNumPages(), QStringLiteral("1"));
    EXPECT_EQ(s.GetRevNum(), QStringLiteral("0"));
    EXPECT_EQ(s.GetTitle(), title) << "the template's texts stay";
    {
        const CStatPage page(s);
        EXPECT_FALSE(page.Value(CStatPage::kCreated).isEmpty());
        EXPECT_EQ(page.Value(CStatPage::kEditTime), QStringLiteral("0 min"));
        EXPECT_EQ(page.Value(CStatPage::kLastPrinted), QString());
        EXPECT_EQ(page.Value(CStatPage::kLastSaved), QString());
        EXPECT_EQ(page.Value(CStatPage::kPages), QStringLiteral("1"));
    }

    const std::uint64_t beforeSave = platform::currentFileTime();
    ASSERT_TRUE(doc.SaveToPath(savedPath)) << doc.GetLastError().toStdString();
    const std::uint64_t afterSave = platform::currentFileTime();
    CDI_RptDoc reread(&doc.Environment());
    ASSERT_TRUE(reread.OnOpenDocument(savedPath));
    const platform::CSummaryInfo& r = reread.GetSummaryInfo();
    EXPECT_EQ(r.GetFileTime(platform::pid::Created), created);
    EXPECT_TRUE((Span{beforeSave, afterSave}).Holds(r.GetFileTime(platform::pid::LastSaved)));
    // The editing time is the time since the report was made.
    EXPECT_LE(r.GetFileTime(platform::pid::EditTime), afterSave - made.from);
    EXPECT_EQ(r.GetRevNum(), QStringLiteral("1"));
    EXPECT_EQ(r.GetNumPages(), QStringLiteral("1"));
    EXPECT_EQ(r.GetLastPrintDate(), QString());
    const CStatPage page(r);
    EXPECT_EQ(page.Value(CStatPage::kEditTime), QStringLiteral("0 min"));
    EXPECT_EQ(page.Value(CStatPage::kCreated), r.GetCreateDate());
    EXPECT_FALSE(page.Value(CStatPage::kCreated).isEmpty());
}

struct Way {
    const char* name;
    QString title; // the summary title the new report keeps
    // Makes the report in the running program and returns its document.
    std::function<CDI_RptDoc*(Fixture&, const QString& tpl, const QString& irFile)> make;
};

CDI_RptDoc* ActiveDocument(Fixture& f)
{
    CDI_RptView* view = f.conv.ActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

CDI_RptDoc* FromTheChooser(Fixture& f, const QString& entry)
{
    const int windows = f.conv.WindowCount();
    f.driver.steps.push_back(Choose(entry, CDialog::kIdOk));
    f.conv.app->OnFileNew();
    return f.conv.WindowCount() == windows + 1 ? ActiveDocument(f) : nullptr;
}

const Way kWays[] = {
    {"empty report", QString(),
     [](Fixture& f, const QString&, const QString&) {
         return FromTheChooser(f, QStringLiteral("创建空白报表(不使用模板)"));
     }},
    {"template chosen", kTemplateTitle,
     [](Fixture& f, const QString& tpl, const QString&) {
         QFile::copy(tpl, f.TemplatePath(QStringLiteral("site.rpm")));
         return FromTheChooser(f, QStringLiteral("site"));
     }},
    {"template filled by the wizard", kTemplateTitle,
     [](Fixture& f, const QString& tpl, const QString& irFile) {
         platform::IniDocument wizard;
         wizard.writeString(u"IROBJ", u"OBJ1_Path", irFile);
         EXPECT_TRUE(platform::IniFile(WizardFilePath(f.conv.box.ProgramFolder())).save(wizard));
         f.conv.app->ConvertReportTemplate(tpl, QStringLiteral("Site report"), 1);
         return ActiveDocument(f);
     }},
    {"built by the new-report wizard", QString(),
     [](Fixture& f, const QString&, const QString& irFile) {
         WizardState& s = TheWizardState();
         s.Reset();
         s.strWizardReportName = QStringLiteral("Plant survey");
         s.nWizardImageCount = 1;
         WizardState::Set(s.astrWizardIRPaths, 0, irFile);
         EXPECT_TRUE(WriteWizardFile(WizardFilePath(f.conv.box.ProgramFolder()), s, kNewReportWizard, LayoutFile()));
         f.conv.app->ConvertReportTemplate(f.conv.ProgramFile(QStringLiteral("template/NewTemp.rpt")),
                                           s.strWizardReportName, 2);
         return ActiveDocument(f);
     }},
    {"filled from the command line", kTemplateTitle,
     [](Fixture& f, const QString& tpl, const QString& irFile) {
         f.conv.RestartFilling(tpl, {irFile});
         return f.conv.app != nullptr ? ActiveDocument(f) : nullptr;
     }},
};

} // namespace

TEST(NewReportSummary, CreatedNowWithItsOwnClockAndOnePageHoweverItIsMade)
{
    const QString irFile = suite::test::qTestPath(IRIMAGE_TEST_FIXTURES "/k4.vni");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        Fixture f;
        ASSERT_NE(f.conv.app, nullptr);
        const QString tpl = WriteOldTemplate(f.conv.Path(QStringLiteral("old.rpm")));
        Span made{platform::currentFileTime(), 0};
        CDI_RptDoc* doc = way.make(f, tpl, irFile);
        made.to = platform::currentFileTime();
        ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
        ExpectNewReport(*doc, made, way.title, f.conv.Path(QStringLiteral("new.rpt")));
    }
}

// Every report of a batch run is a new report of its own: made when it is
// written, saved once, one page.
TEST(NewReportSummary, EachReportOfABatchRunIsNew)
{
    const batchtest::Inputs& in = batchtest::SharedInputs();
    batchtest::BatchEnvironment env;
    QTemporaryDir work;
    const QString tpl = WriteOldTemplate(work.filePath(QStringLiteral("old.rpm")),
                                         suite::test::qTestPath(IRIMAGE_TEST_FIXTURES "/k4.vni"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    IRAnalysisArray scratch;
    const std::uint64_t from = platform::currentFileTime();
    const BatchOutcome outcome = RunBatchReports(env, DrawClassRegistry::Standard(), tpl, {in.a, in.b, in.c}, out, scratch);
    const std::uint64_t to = platform::currentFileTime();
    ASSERT_EQ(outcome.written, 3) << outcome.error.toStdString();
    for (const char* name : {"IR0001.rpt", "IR0002.rpt", "IR.2013.05.rpt"}) {
        SCOPED_TRACE(name);
        CDI_RptDoc doc(&env, &DrawClassRegistry::Standard());
        ASSERT_TRUE(doc.OnOpenDocument(QDir(out).filePath(QLatin1String(name))));
        const platform::CSummaryInfo& s = doc.GetSummaryInfo();
        EXPECT_TRUE((Span{from, to}).Holds(s.GetFileTime(platform::pid::Created)));
        EXPECT_TRUE((Span{from, to}).Holds(s.GetFileTime(platform::pid::LastSaved)));
        EXPECT_LE(s.GetFileTime(platform::pid::EditTime), to - from);
        EXPECT_EQ(s.GetRevNum(), QStringLiteral("1"));
        EXPECT_EQ(s.GetNumPages(), QStringLiteral("1"));
        EXPECT_EQ(s.GetLastPrintDate(), QString());
        EXPECT_EQ(s.GetTitle(), kTemplateTitle);
        EXPECT_EQ(s.GetEditTime(), QStringLiteral("0 min"));
    }
}
