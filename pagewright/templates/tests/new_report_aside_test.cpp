// The reports the wizard makes (a template filled, the new report built) are
// made beside the window: the window answers meanwhile, the report it gets
// is the one a making in place makes, and what cannot wait for the build's
// end (a signal's recovery copy, a logout's question) gets the report as far
// as it is built, or whole.
#include "conversion_fixture.h"
#include "test_support.h"

#include "batch_fixtures.h"

#include "layout_file.h"
#include "main_frame.h"
#include "new_report_builder.h"
#include "profile_text.h"
#include "template_fill.h"
#include "recovery_copies.h"
#include "wizard_file.h"
#include "wizard_state.h"

#include "document/draw_view.h"
#include "document/page_render.h"
#include "document/rpt_doc.h"
#include "platform/ini_file.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace convtest;

namespace {

constexpr int kImages = 8;

// Wizard answers for kImages pages of the batch inputs, every optional
// object asked for, a picture of the user's own on page 3.
void AnswerTheWizard(Conversion& conv)
{
    const batchtest::Inputs& in = batchtest::SharedInputs();
    const QStringList files = {in.a, in.b, in.c};
    WizardState& s = TheWizardState();
    s.Reset();
    s.strWizardReportName = QStringLiteral("变电站巡检");
    s.strWizardReportTitle = QStringLiteral("红外检测报告");
    s.strWizardCompany = QStringLiteral("Kestrel Works");
    s.bWizardAttributeTable = true;
    s.bWizardLineProfile = true;
    s.bWizardHistogram = true;
    s.nWizardImageCount = kImages;
    for (int i = 0; i < kImages; ++i) {
        WizardState::Set(s.astrWizardIRPaths, i, files[i % 3]);
        WizardState::Set(s.astrWizardPageTitles, i, QStringLiteral("回路 %1").arg(i + 1));
        WizardState::Set(s.astrWizardSections, i, QStringLiteral("主变"));
    }
    WizardState::Set(s.astrWizardPhotoPaths, 2, suite::test::qTestPath(PAGEWRIGHT_DEFAULT_DATA "/logo.jpg"));
    s.SetUsePhoto(2, true);
    ASSERT_TRUE(WriteWizardFile(WizardFilePath(conv.box.ProgramFolder()), s, kNewReportWizard, LayoutFile()));
}

QString NewTemplate(const Conversion& conv) { return conv.ProgramFile(QStringLiteral("template/NewTemp.rpt")); }

// Calls step at the first turn of the window's event loop that finds the
// new report's window there but not yet holding its report's objects (the
// build under way); counts such turns.
class DuringTheBuild {
public:
    DuringTheBuild(Conversion& conv, std::function<void()> step) : m_conv(conv), m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            CDI_RptView* view = m_conv.ActiveView();
            if (view == nullptr || !view->GetDocument()->GetObjects().empty())
                return;
            ++turns;
            if (m_step)
                std::exchange(m_step, nullptr)();
        });
        m_timer.start(1);
    }
    int turns = 0;

private:
    Conversion& m_conv;
    std::function<void()> m_step;
    QTimer m_timer;
};

// A template of four images, each with its photo, and a text; the wizard
// gives three of them files of their own. Its path.
QString FilledTemplate(Conversion& conv)
{
    const batchtest::Inputs& in = batchtest::SharedInputs();
    const QString path = conv.Path(QStringLiteral("survey.rpm"));
    {
        TemplateBuilder t;
        for (int n = 1; n <= 4; ++n) {
            t.Image(DocRect(100 + 1500 * (n - 1), -100, 1500 * n, -1500), n);
            t.Photo(DocRect(100 + 1500 * (n - 1), -1600, 1500 * n, -2600), n);
        }
        t.Text(DocRect(100, -3000, 4000, -3300), QStringLiteral("检测结论"));
        t.Save(path);
    }
    conv.app->ConvertReportTemplate(path, QString(), 0);
    platform::IniDocument wizard;
    wizard.writeInt(u"IROBJ", u"ObjCount", 4);
    wizard.writeString(u"IROBJ", u"OBJ1_Path", in.a);
    wizard.writeString(u"IROBJ", u"OBJ2_Path", in.c);
    wizard.writeString(u"IROBJ", u"OBJ4_Path", in.b);
    wizard.writeString(u"TEXTOBJ", LayoutKey(1, "Content"), QStringLiteral("合格"));
    EXPECT_TRUE(platform::IniFile(WizardFilePath(conv.box.ProgramFolder())).save(wizard));
    return path;
}

// Both reports the wizard makes (a template filled, the new report built):
// the window answers while they are made, and the report it gets is drawn
// and written as the one made in place from the same start.
TEST(NewReportAside, TheWindowAnswersAndGetsTheReportAMakingInPlaceMakes)
{
    enum class Making { TemplateFilled, NewReport };
    for (const Making making : {Making::TemplateFilled, Making::NewReport}) {
        SCOPED_TRACE(int(making));
        Conversion conv;
        ASSERT_NE(conv.app, nullptr);
        QString start;
        if (making == Making::NewReport) {
            AnswerTheWizard(conv);
            start = NewTemplate(conv);
        } else {
            start = FilledTemplate(conv);
        }
        const QString name = QStringLiteral("变电站巡检");
        int turns = 0;
        {
            DuringTheBuild during(conv, {});
            conv.app->ConvertReportTemplate(start, name, making == Making::NewReport ? 2 : 1);
            turns = during.turns;
        }
        EXPECT_GT(turns, 0);
        CDI_RptView* view = conv.ActiveView();
        ASSERT_NE(view, nullptr);
        CDI_RptDoc& report = *view->GetDocument();
        EXPECT_EQ(report.GetPageCount(), making == Making::NewReport ? kImages + 1 : 1);
        EXPECT_EQ(view->GetIRObjects().size(), std::size_t(making == Making::NewReport ? kImages : 4));
        EXPECT_TRUE(report.IsModified());
        EXPECT_EQ(report.GetTitle(), name);
        EXPECT_TRUE(conv.box.messages.empty());
        // The main window's page list shows the report's pages.
        ASSERT_NE(conv.app->GetMainFrame()->GetPageCombo(), nullptr);
        EXPECT_EQ(conv.app->GetMainFrame()->GetPageCombo()->count(), report.GetPageCount());

        // The same answers made in place, in a document of the test's own.
        DocumentEnvironment& env = conv.app->GetDocumentEnvironment();
        CDI_RptDoc here(&env);
        DrawView hereView;
        here.SetView(&hereView);
        ASSERT_TRUE(here.OnOpenDocument(start));
        IRAnalysisArray scratch;
        const WizardFile wizard = WizardFile::Load(WizardFilePath(conv.box.ProgramFolder()));
        const auto all = [](int) { return true; };
        if (making == Making::NewReport)
            BuildNewReport(hereView, env, scratch, TheWizardState(), wizard, all);
        else
            FillTemplateFromWizard(hereView, env, scratch, wizard, LayoutFile::Load(LayoutFilePath(start)), all);

        // Drawn alike: every page of both.
        ASSERT_EQ(here.GetPageCount(), report.GetPageCount());
        for (int p = 0; p < report.GetPageCount(); ++p)
            EXPECT_TRUE(RenderPageImage(report, p, 1.0) == RenderPageImage(here, p, 1.0)) << "page " << p;
        // Written alike: every stream but the summary's.
        QTemporaryDir out;
        const QString aside = out.filePath(QStringLiteral("aside.rpt"));
        const QString inPlace = out.filePath(QStringLiteral("here.rpt"));
        ASSERT_TRUE(report.SaveToPath(aside));
        ASSERT_TRUE(here.SaveToPath(inPlace));
        EXPECT_EQ(batchtest::StreamsOf(aside), batchtest::StreamsOf(inPlace));
        here.SetModifiedFlag(false);
        here.SetView(nullptr);
    }
}

// A signal's recovery copy (what SIGTERM, SIGHUP and SIGINT write) during the
// build stops it before its next page: the copy holds the report as far as
// it is built, which the window keeps as unsaved work. A logout's question
// during the build waits for its end and asks about the whole report.
TEST(NewReportAside, WhatCannotWaitForTheBuildGetsTheReportAsFarAsItIsBuilt)
{
    enum class Comes { SignalsCopy, LogoutsQuestion };
    for (const Comes comes : {Comes::SignalsCopy, Comes::LogoutsQuestion}) {
        SCOPED_TRACE(int(comes));
        Conversion conv;
        ASSERT_NE(conv.app, nullptr);
        AnswerTheWizard(conv);
        conv.box.saveAnswer = IDCANCEL_ANSWER; // the logout is cancelled
        int copies = -1;
        bool logout = true;
        int pagesAsked = 0;
        {
            DuringTheBuild during(conv, [&] {
                if (comes == Comes::SignalsCopy) {
                    copies = conv.app->WriteRecoveryCopies();
                } else {
                    logout = conv.app->CommitSessionData(true);
                    pagesAsked = conv.ActiveView()->GetDocument()->GetPageCount();
                }
            });
            conv.app->ConvertReportTemplate(NewTemplate(conv), TheWizardState().strWizardReportName, 2);
            ASSERT_EQ(during.turns, 1);
        }
        CDI_RptView* view = conv.ActiveView();
        ASSERT_NE(view, nullptr);
        CDI_RptDoc& report = *view->GetDocument();
        EXPECT_TRUE(report.IsModified());
        EXPECT_EQ(report.GetTitle(), QStringLiteral("变电站巡检"));
        if (comes == Comes::LogoutsQuestion) {
            EXPECT_FALSE(logout);
            EXPECT_EQ(conv.box.Shown(doc_string::kAskToSave), 1);
            EXPECT_EQ(pagesAsked, kImages + 1);
            EXPECT_EQ(report.GetPageCount(), kImages + 1);
            continue;
        }
        EXPECT_EQ(copies, 1);
        EXPECT_LE(report.GetPageCount(), kImages + 1);
        const RecoveryCopies kept(conv.box.StateFolder(), QStringList{conv.box.SpareFolder()});
        ASSERT_EQ(kept.List().size(), 1u);
        EXPECT_EQ(kept.List().front().title, QStringLiteral("变电站巡检"));
        CDI_RptDoc copy(&conv.app->GetDocumentEnvironment());
        ASSERT_TRUE(copy.OpenRecoveryCopy(kept.List().front().report));
        ASSERT_EQ(copy.GetPageCount(), report.GetPageCount());
        for (int p = 0; p < report.GetPageCount(); ++p)
            EXPECT_TRUE(RenderPageImage(copy, p, 1.0) == RenderPageImage(report, p, 1.0)) << "page " << p;
        report.SetModifiedFlag(false);
    }
}

} // namespace
