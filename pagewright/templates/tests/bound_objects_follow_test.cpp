// Objects bound to an infrared image (fields, tables with field cells,
// result tables, line and time profiles, histograms, 3D maps) show the
// image's current values after it steps to another file, whatever way the
// report came to be: drawn in this run, reopened, filled from the command
// line, filled from a template by the wizard, or built by the new-report
// wizard. The window is kept as the user sees it, repainted only where the
// view was asked to; every bound object must look there as a fresh paint
// draws it.
#include "conversion_fixture.h"

#include "batch_fixtures.h"

#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "content/draw_result_table.h"
#include "content/draw_table.h"
#include "content/draw_time_profile.h"
#include "wizard_file.h"
#include "wizard_state.h"

#include <QTemporaryDir>

#include <functional>

using namespace convtest;

namespace {

// The field id shown by the field, the table's field cell and the result table; the test relies on
// its text differing between the first and the second file.
constexpr int kAreaMaximum = 33700;
// Command ids executed through the view's OnCmdMsg with the image selected; after kNextFile the
// test requires the image to stand at file index 1.
constexpr unsigned kFirstFile = 34009;
constexpr unsigned kNextFile = 34014;
// The format a field's text is drawn in.
const QByteArray kFieldFormat("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs24 }");

// Three files of different scenes and models in a folder of their own.
struct SceneFiles {
    // The second file, at 160 by 120, is the smallest, and AddArea's rectangle is sized for it.
    SceneFiles()
    {
        // Each call generates one file in the temporary folder and appends its path, so paths
        // keeps the order of the calls.
        const auto make = [this](const char* name, const char* model, int width, int height) {
            paths << batchtest::Generate(dir.filePath(QString::fromLatin1(name)),
                                         QStringList{QStringLiteral("--model"), QString::fromLatin1(model),
                                                     QStringLiteral("--pattern"), QStringLiteral("blob")} +
                                             batchtest::Size(width, height));
        };
        // Order matters: reports start from paths[0], the other two are appended after it, and
        // stepping to the next file goes from IR0001 to IR0002.
        make("IR0001.VNI", "VN410K9", 320, 240);
        make("IR0002.VNI", "VN410K4", 160, 120);
        make("IR0003.VNI", "VN410K8", 320, 240);
    }
    // The files live as long as this folder, so one SceneFiles is kept for the whole test loop.
    QTemporaryDir dir;
    QStringList paths;
};

// One rectangle analysis (number 1) over the middle of the smallest picture.
void AddArea(CDrawIR& image)
{
    // The analysis takes the image's emissivity, distance, background and reference, so its values
    // are computed with the image's own parameters.
    IRAnalysisItem area;
    area.kind = kAnalysisRect;
    area.number = 1;
    // Worked: the rectangle's centre is (80, 60), the middle of the 160 by 120 file; it also lies
    // inside the 320 by 240 files.
    area.shape = {40, 30, 120, 90};
    area.emissivity = image.m_fEmissivity;
    area.distance = image.m_fDistance;
    area.background = image.m_fBackground;
    area.referenceTemp = image.m_fReference;
    image.AddAnalysis(area);
}

// The kinds of bound object, each showing image number; kinds already in
// the document are not added again.
void AddBoundObjects(CDI_RptDoc& doc, DrawView* view, int number)
{
    // Scans every object of the document on any page, so a kind present anywhere is not added
    // again.
    const auto has = [&doc](const DrawClass& cls) {
        for (CDrawObj* obj : doc.GetObjects())
            if (obj->IsKindOf(cls))
                return true;
        return false;
    };
    const auto add = [&doc](std::unique_ptr<CDrawObj> obj) { return doc.AddNoUndo(std::move(obj)); };
    if (!has(CDrawField::kClass)) {
        auto field = std::make_unique<CDrawField>(view, DocRect(4300, -100, 6800, -400));
        field->SetBinding(number, 1, kAreaMaximum);
        field->textStore.Assign(kFieldFormat);
        add(std::move(field));
    }
    if (!has(CDrawTable::kClass)) {
        // MakeFieldCell may return null; the table is then still added, without a field cell.
        auto table = std::make_unique<CDrawTable>(view, DocRect(5600, -5400, 6900, -5800), 2, 1);
        table->RecalcLayout();
        if (CDrawField* cell = table->MakeFieldCell(1, number, kAreaMaximum))
            cell->textStore.Assign(kFieldFormat);
        add(std::move(table));
    }
    if (!has(CDrawResultTable::kClass)) {
        auto result = std::make_unique<CDrawResultTable>(view, DocRect(4300, -1000, 6880, -1300));
        result->SetFieldIds({kAreaMaximum});
        result->SetLinkedIRNumber(number);
        add(std::move(result));
    }
    if (!has(CDrawProfile::kClass)) {
        auto profile = std::make_unique<CDrawProfile>(view, DocRect(100, -3300, 3100, -5200));
        profile->SetLinkedIRNumber(number);
        add(std::move(profile));
    }
    if (!has(CDrawHistogram::kClass)) {
        auto histogram = std::make_unique<CDrawHistogram>(view, DocRect(3400, -3300, 6400, -5200));
        histogram->SetLinkedIRNumber(number);
        histogram->m_bLineMode = 0;
        add(std::move(histogram));
    }
    if (!has(CDrawTimeProfile::kClass)) {
        auto chart = std::make_unique<CDrawTimeProfile>(view, DocRect(100, -5400, 3100, -7300));
        chart->SetLinkedIRNumber(number);
        add(std::move(chart));
    }
    if (!has(CDraw3DMap::kClass)) {
        auto map = std::make_unique<CDraw3DMap>(view, DocRect(3400, -5400, 5400, -7300));
        map->m_bLinked = 1;
        map->m_nIRNumber = number;
        add(std::move(map));
    }
}

// A template: image 1 with its area and the bound objects; the image holds
// the files when given.
QString WriteReport(const QString& path, const QStringList& files)
{
    // The image is number 1 at the same rectangle DrawnInThisRun uses; with no files,
    // files.value(0) is empty and the image loads nothing.
    TemplateBuilder t;
    CDrawIR* image = t.Image(DocRect(100, -100, 4000, -3000), 1, files.value(0));
    if (files.size() > 1) {
        EXPECT_EQ(image->OpenFiles(files.mid(1), true), 1);
    }
    AddArea(*image);
    // The area's values are computed before the bound objects are added and the template is saved.
    image->RecomputeAll();
    AddBoundObjects(t.doc, &t.view, 1);
    return t.Save(path);
}

// Pairs a trace name with a function that leaves the conversion showing a report; the test then
// works on its active view.
struct Maker {
    const char* name;
    std::function<void(Conversion&, const SceneFiles&)> make;
};

// Opens the first file without appending, then appends the other two, so the image ends with three
// files.
void DrawnInThisRun(Conversion& conv, const SceneFiles& files)
{
    CDI_RptView* view = conv.ActiveView();
    ASSERT_NE(view, nullptr);
    CDI_RptDoc* doc = view->GetDocument();
    auto* image = static_cast<CDrawIR*>(doc->Add(std::make_unique<CDrawIR>(view, DocRect(100, -100, 4000, -3000))));
    image->SetIRNumber(1);
    view->InsertIRObject(image);
    ASSERT_EQ(image->OpenFiles(files.paths.mid(0, 1), false), 1);
    ASSERT_EQ(image->OpenFiles(files.paths.mid(1), true), 1);
    AddArea(*image);
    image->RecomputeAll();
    AddBoundObjects(*doc, view, 1);
}

// The saved report holds all three files; opening it makes its window the active one.
void Reopened(Conversion& conv, const SceneFiles& files)
{
    const QString path = WriteReport(conv.Path(QStringLiteral("saved.rpt")), files.paths);
    ASSERT_TRUE(conv.app->OpenReport(path));
}

// The template holds no files; the restarted program fills a copy of it from a data file listing
// all three.
void FilledFromCommandLine(Conversion& conv, const SceneFiles& files)
{
    const QString tpl = WriteReport(conv.Path(QStringLiteral("site.rpm")), {});
    conv.RestartFilling(tpl, files.paths);
}

// The wizard file names only the first file; the test appends the other two afterwards.
void TemplateFilledByTheWizard(Conversion& conv, const SceneFiles& files)
{
    const QString tpl = WriteReport(conv.Path(QStringLiteral("site.rpm")), {});
    platform::IniDocument wizard;
    wizard.writeString(u"IROBJ", u"OBJ1_Path", files.paths.first());
    ASSERT_TRUE(platform::IniFile(WizardFilePath(conv.box.ProgramFolder())).save(wizard));
    conv.app->ConvertReportTemplate(tpl, QStringLiteral("Site report"), 1);
}

// The wizard state asks for one image, an attribute table, a line profile and a histogram, built
// from the program folder's template/NewTemp.rpt.
void BuiltByTheNewReportWizard(Conversion& conv, const SceneFiles& files)
{
    WizardState& s = TheWizardState();
    s.Reset();
    s.strWizardReportName = QStringLiteral("Plant survey");
    s.nWizardImageCount = 1;
    s.bWizardAttributeTable = true;
    s.bWizardLineProfile = true;
    s.bWizardHistogram = true;
    WizardState::Set(s.astrWizardIRPaths, 0, files.paths.first());
    ASSERT_TRUE(WriteWizardFile(WizardFilePath(conv.box.ProgramFolder()), s, kNewReportWizard, LayoutFile()));
    conv.app->ConvertReportTemplate(conv.ProgramFile(QStringLiteral("template/NewTemp.rpt")), s.strWizardReportName,
                                    2);
}

// Each maker runs against a fresh Conversion in the test loop, in this order.
const Maker kMakers[] = {
    {"drawn in this run", DrawnInThisRun},
    {"reopened", Reopened},
    {"filled from the command line", FilledFromCommandLine},
    {"template filled by the wizard", TemplateFilledByTheWizard},
    {"built by the new-report wizard", BuiltByTheNewReportWizard},
};

// Returns the first image in document order, or null when the document has none.
CDrawIR* FirstImage(const CDI_RptDoc& doc)
{
    for (CDrawObj* obj : doc.GetObjects())
        if (obj->IsKindOf(CDrawIR::kClass))
            return static_cast<CDrawIR*>(obj);
    return nullptr;
}

// The view's pixels of an object's painted area.
QRect ClientArea(CDI_RptView* view, CDrawObj* obj)
{
    // The painted area is mapped from document units to client pixels, then shifted by the view's
    // horizontal pixel shift; normalized so a rectangle whose corners come out swapped still has
    // positive size.
    const DrawView& base = *view;
    const DocRect area = base.DocToClient(base.PaintedArea(obj));
    const int shift = view->PixelShift();
    return QRect(QPoint(area.left + shift, area.top), QPoint(area.right + shift, area.bottom)).normalized();
}

// Without onto, paints on a black canvas of the view's size, so pixels the view leaves unpainted
// stay black; with onto, only the region is painted over the earlier picture, as a window repaints
// only what was invalidated.
QImage Render(CDI_RptView* view, const QRegion& region, QImage onto = QImage())
{
    if (onto.isNull()) {
        onto = QImage(view->size(), QImage::Format_RGB32);
        onto.fill(Qt::black);
    }
    // Passing the region's top-left as the target offset keeps each pixel at its own view
    // coordinates.
    view->render(&onto, region.boundingRect().topLeft(), region);
    return onto;
}

} // namespace

TEST(BoundObjects, FollowTheirImageToItsNextFileHoweverTheReportCameToBe)
{
    // Generated once and shared by every maker.
    const SceneFiles files;
    for (const Maker& maker : kMakers) {
        SCOPED_TRACE(maker.name);
        Conversion conv;
        ASSERT_NE(conv.app, nullptr);
        maker.make(conv, files);
        // A failed ASSERT inside a maker returns only from the maker; this stops the whole test.
        if (::testing::Test::HasFatalFailure())
            return;
        CDI_RptView* view = conv.ActiveView();
        ASSERT_NE(view, nullptr);
        // A window large enough to show every object.
        conv.app->GetMainFrame()->resize(1400, 1100);
        conv.app->GetMainFrame()->show();
        if (CSplitFrame* child = conv.app->GetMainFrame()->MDIGetActive())
            child->showMaximized();
        // Lets the shown, maximized window settle its size before anything is painted.
        QApplication::processEvents();
        CDI_RptDoc* doc = view->GetDocument();
        CDrawIR* image = FirstImage(*doc);
        ASSERT_NE(image, nullptr);
        // Objects on the image's page are the ones painted and checked.
        doc->SetCurPage(int(image->page));
        // Reports that came with one file get the other two with "+".
        if (image->FileCount() < 3) {
            // Worked: a report holding one file gets paths[1] and paths[2].
            ASSERT_EQ(image->OpenFiles(files.paths.mid(image->FileCount()), true), 1);
        }
        ASSERT_EQ(image->FileCount(), 3);
        // An area is added only when the image has none, so an existing one is kept.
        if (image->Analyses().GetSize() == 0) {
            AddArea(*image);
            image->RecomputeAll();
        }
        // What the report does not hold yet is drawn now, bound to the image.
        AddBoundObjects(*doc, view, image->GetIRNumber());
        view->Select(image);
        // The image is put on a known file, then the whole view is invalidated and events
        // processed so that screen is the full window as the user sees it.
        view->OnCmdMsg(kFirstFile, CCmdTarget::CmdMode::Execute, nullptr);
        view->InvalidateAll();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QImage screen = Render(view, QRegion(view->rect()));

        // Bound objects are found three ways: fields by image number, tables bound to the image,
        // and objects linked to it except photos.
        const int number = image->GetIRNumber();
        std::vector<CDrawObj*> bound;
        for (CDrawObj* obj : doc->GetObjects()) {
            if (obj == image || obj->page != image->page)
                continue;
            if (auto* field = dynamic_cast<CDrawField*>(obj); field != nullptr && field->ImageNumber() == number)
                bound.push_back(obj);
            else if (auto* table = dynamic_cast<CDrawTable*>(obj); table != nullptr && table->IsBoundToImage(number))
                bound.push_back(obj);
            else if (auto* linked = AsIRLinked(obj); linked != nullptr && linked->GetLinkedIRNumber() == number &&
                                                     !obj->IsKindOf(CDrawPhoto::kClass))
                bound.push_back(obj);
        }
        // Seven is one per kind AddBoundObjects adds.
        ASSERT_GE(bound.size(), 7u);

        // Returns the text of the first bound field in collection order, or an empty string when
        // none is bound.
        const auto fieldText = [&] {
            for (CDrawObj* obj : bound)
                if (auto* field = dynamic_cast<CDrawField*>(obj)) {
                    QString text;
                    field->GetFieldText(text);
                    return text;
                }
            return QString();
        };
        const QString before = fieldText();
        // Cleared first so that asked holds only what stepping to the next file invalidated.
        view->ResetInvalidatedRegion();
        view->OnCmdMsg(kNextFile, CCmdTarget::CmdMode::Execute, nullptr);
        ASSERT_EQ(image->FileIndex(), 1);
        ASSERT_NE(fieldText(), before) << "the next file has another maximum";
        const QRegion asked = view->InvalidatedRegion();
        // screen is repainted only within asked, while fresh is a full repaint; they must agree on
        // every bound object.
        screen = Render(view, asked, screen);
        const QImage fresh = Render(view, QRegion(view->rect()));
        ASSERT_EQ(fresh.size(), screen.size());
        std::size_t shown = 0;
        for (CDrawObj* obj : bound) {
            // Clipped to the window; an object wholly outside it is skipped, but the final count
            // requires every bound object to be shown.
            const QRect area = ClientArea(view, obj) & view->rect();
            if (area.isEmpty())
                continue;
            ++shown;
            // The whole area must lie inside the invalidated region, or part of the object would
            // keep its old pixels.
            EXPECT_TRUE((QRegion(area) - asked).isEmpty()) << obj->GetRuntimeClass().Name();
            EXPECT_EQ(screen.copy(area), fresh.copy(area)) << obj->GetRuntimeClass().Name();
        }
        EXPECT_EQ(shown, bound.size()) << "every bound object in the window";
    }
}
