// The image's property sheet: what the pages show, what OK writes into the
// object, its analyses and the file's bytes, what Cancel restores, and one
// undo step for OK.
#include "irimage/ir_property_values.h"
#include "irimage/temperature_text.h"
#include "sheet_test_support.h"
#include "test_path.h"

#include "document/draw_view.h"
#include "platform/codepage.h"
#include "platform/ini_document.h"
#include "skin/color_picker_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <cstring>

using namespace irtest;

namespace {

// Looks up page i of the sheet as the concrete page class. dynamic_cast gives null when the page
// at i has another class, so callers that dereference the result rely on the page order that the
// first test checks.
template <class Page>
Page* PageAt(PropertySheet& sheet, int i)
{
    return dynamic_cast<Page*>(sheet.GetPage(i));
}

// Two analysis arrays count as equal only when their sizes match and their raw item bytes match,
// so any changed field, the fixed name and text buffers included, counts as a difference. For
// empty arrays memcmp is skipped, so GetData is never read.
bool SameAnalyses(const IRAnalysisArray& a, const IRAnalysisArray& b)
{
    return a.GetSize() == b.GetSize() &&
           (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize() * sizeof(IRAnalysisItem)) == 0);
}

// Looks up a page's child control by its id, typed as a combo box.
QComboBox* Combo(PropertyPage* page, int id) { return page->GetDlgItemAs<QComboBox>(id); }
// Looks up a page's child control by its id, typed as a check box.
QCheckBox* Check(PropertyPage* page, int id) { return page->GetDlgItemAs<QCheckBox>(id); }

// Chooses entry i of a combo as the user would.
void Choose(QComboBox* combo, int i)
{
    // setCurrentIndex alone does not emit activated, because Qt emits that only for user
    // interaction. The signal is emitted by hand so that handlers connected to activated run as
    // they would after a real choice.
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

} // namespace

// The sheet's title, its page captions in order, the page it opens on, and that it has no Apply
// button. Six page classes can also be created by name.
TEST(IRPropertySheet, SheetHasItsTitlePagesInOrderAndNoApply)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
    QStringList captions;
    QString title;
    bool apply = true;
    // The environment hands the sheet that OnEditProperties builds to this callback instead of the
    // user. Each test's callback returns whether the sheet ended with OK.
    r.env.answer = [&](PropertySheet& sheet) {
        title = sheet.windowTitle();
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            captions << sheet.GetPage(i)->Caption();
        apply = sheet.HasApplyButton();
        const QList<QAbstractButton*> buttons = sheet.findChildren<QAbstractButton*>();
        // A button whose text carries the Apply caption also counts, so an Apply button added
        // outside HasApplyButton still fails the check.
        for (QAbstractButton* b : buttons)
            apply = apply || b->text().contains(QStringLiteral("应用"));
        // The sheet opens on the image page, whichever page was used last.
        EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), CIRImagePage::kTemplateId);
        return false;
    };
    r.ir->OnEditProperties();
    // Exactly one sheet is shown for one OnEditProperties call.
    EXPECT_EQ(r.env.sheetsRun, 1);
    EXPECT_EQ(title, QStringLiteral("设置...."));
    // Only four pages are in the sheet. The scale and comment pages can be created by name, but
    // they are not added.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("图像"), QStringLiteral("参数"), QStringLiteral("分析工具"),
                                     QStringLiteral("调色板")}));
    EXPECT_FALSE(apply);
    for (const char* name :
         {"CIRImagePage", "CIRScalePage", "CIRParamPage", "CIRAnalysisPage", "CIRPalettePage", "CIRCommentPage"}) {
        // CreatePropertyPage builds a page from its class name. unique_ptr deletes it at the end
        // of each pass.
        std::unique_ptr<PropertyPage> page(CreatePropertyPage(QString::fromLatin1(name)));
        EXPECT_NE(page, nullptr) << name;
    }
    std::unique_ptr<PropertyPage> scale(CreatePropertyPage(QStringLiteral("CIRScalePage")));
    EXPECT_EQ(scale->GetTemplateId(), CIRScalePage::kTemplateId);
}

// The four pages for an image with analyses of every kind, kept as PNG files
// to look at.
TEST(IRPropertySheet, ScreenshotsOfTheFourPages)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    const QString folder = suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/property-sheet");
    QDir().mkpath(folder);
    r.env.answer = [&](PropertySheet& sheet) {
        // The sheet is shown so that grab renders the pages with their real layout.
        sheet.show();
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            EXPECT_TRUE(sheet.SetActivePage(i)) << i;
            // Lets the newly active page lay itself out and paint before it is grabbed.
            QApplication::processEvents();
            const QImage shot = sheet.grab().toImage();
            // A width above 300 guards against an empty or collapsed grab being saved as a valid
            // screenshot.
            EXPECT_GT(shot.width(), 300);
            EXPECT_TRUE(shot.save(folder + QStringLiteral("/page-%1.png").arg(i))) << i;
        }
        sheet.hide();
        return false;
    };
    r.ir->OnEditProperties();
}

TEST(IRPropertySheet, CancelLeavesEveryAnalysisAsItWas)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    // A copy of the analyses taken before the sheet opens. The page edits the object's array
    // directly, so this copy is the only record of the old state.
    const IRAnalysisArray before = r.ir->Analyses();
    const float emissivity = r.ir->m_fEmissivity;
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        auto* page = PageAt<CIRAnalysisPage>(sheet, kAnalysisPage);
        // Label mode and preset go into the item at once; then another object.
        Choose(Combo(page, CIRAnalysisPage::kLabelMode), 2);
        Check(page, CIRAnalysisPage::kOwnEmissivity)->click();
        Choose(Combo(page, CIRAnalysisPage::kPresetCombo), 0);
        Check(page, CIRAnalysisPage::kOwnDistance)->click();
        SetEditText(page, CIRAnalysisPage::kDistance, QStringLiteral("3"));
        // Switching to object 2 stores the first object's edits before the page moves on.
        EXPECT_TRUE(page->ChooseObject(2));
        // Proves that the edits reached the object, so the comparison after Cancel tests a restore
        // and not an untouched array.
        EXPECT_FALSE(SameAnalyses(r.ir->Analyses(), before)) << "the page edits in place";
        sheet.PressButton(PropertySheet::kIdCancel);
        // After Cancel the result is not Accepted, so the callback reports that the sheet was not
        // confirmed.
        return sheet.result() == QDialog::Accepted;
    };
    r.ir->OnEditProperties();
    // After Cancel the analyses match the snapshot byte for byte, the image's emissivity is
    // unchanged, and no undo step was recorded.
    EXPECT_TRUE(SameAnalyses(r.ir->Analyses(), before));
    EXPECT_FLOAT_EQ(r.ir->m_fEmissivity, emissivity);
    EXPECT_FALSE(r.doc.CanUndo());
}

TEST(IRPropertySheet, OkIsOneUndoStepAndRedoRestoresIt)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    const IRAnalysisArray before = r.ir->Analyses();
    const float oldEmissivity = r.ir->m_fEmissivity;
    const QByteArray pictureBefore = r.ir->Dib();
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kParamPage));
        SetEditText(sheet.GetPage(kParamPage), CIRParamPage::kEmissivity, QStringLiteral("0.5"));
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        auto* page = PageAt<CIRAnalysisPage>(sheet, kAnalysisPage);
        page->GetDlgItemAs<CColorPickerButton>(CIRAnalysisPage::kColor)->SetColor(0x0000FF);
        return PressOk(sheet);
    };
    // The undo count before OK. OK on the two pages together must add exactly one step to it.
    const int steps = r.doc.GetUndoCount();
    // The undo machinery replaces the drawing object, so the report's pointer would dangle. The
    // object is fetched from the document instead, each time after an undo or redo.
    r.ir = nullptr; // the undo steps replace the object
    CDrawIR* ir = static_cast<CDrawIR*>(r.doc.GetObjects().front());
    ir->OnEditProperties();
    // Edits on two pages, the emissivity and an analysis colour, give one step and not one per
    // page.
    EXPECT_EQ(r.doc.GetUndoCount(), steps + 1);
    EXPECT_FLOAT_EQ(ir->m_fEmissivity, 0.5f);
    EXPECT_EQ(ir->Analyses()[0].color, 0x0000FFu);
    const QByteArray pictureAfter = ir->Dib();

    // Each step shows the picture as it was drawn then.
    r.doc.OnEditUndo();
    // Undo put another object in the document, so it is looked up again.
    ir = static_cast<CDrawIR*>(r.doc.GetObjects().front());
    EXPECT_FLOAT_EQ(ir->m_fEmissivity, oldEmissivity);
    // The undo step keeps the analyses as they were before the sheet, which is the default colour
    // that AddAnalysesOfEveryKind gives.
    EXPECT_EQ(ir->Analyses()[0].color, IRAnalysisItem::kDefaultColor) << "the step before holds the analyses unedited";
    EXPECT_EQ(ir->Analyses().GetSize(), before.GetSize());
    // The rendered picture bytes are restored exactly, not drawn again with the new emissivity.
    EXPECT_TRUE(ir->Dib() == pictureBefore);

    // Redo brings back the edited emissivity, the edited colour and the picture rendered after OK.
    r.doc.OnEditRedo();
    ir = static_cast<CDrawIR*>(r.doc.GetObjects().front());
    EXPECT_FLOAT_EQ(ir->m_fEmissivity, 0.5f);
    EXPECT_EQ(ir->Analyses()[0].color, 0x0000FFu);
    EXPECT_TRUE(ir->Dib() == pictureAfter);
}

TEST(IRPropertySheet, AmbientShowsAndStoresTenthsInEveryUnit)
{
    // Each case gives a display unit, the Celsius value set on the object, the text the ambient
    // box must show, and the Celsius value expected after OK.
    const struct {
        int unit;
        float celsius;
        const char* shown;
        float stored;
    } cases[] = {{kUnitCelsius, -12.34f, "-12.3", -12.3f},
                 {kUnitFahrenheit, 20.0f, "68", 20.0f},
                 {kUnitFahrenheit, -12.34f, "9.9", -12.3f},
                 {kUnitKelvin, 20.0f, "293.2", 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SheetReport r;
        r.env.SetTempUnit(c.unit);
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
        r.ir->m_fAmbient = c.celsius;
        QString shown, unit;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            shown = EditText(sheet.GetPage(kParamPage), CIRParamPage::kAmbient);
            // The unit label beside the box must match the environment's current temperature unit
            // text.
            unit = sheet.GetPage(kParamPage)->GetDlgItemAs<QLabel>(CIRParamPage::kUnitAmbient)->text();
            return PressOk(sheet);
        };
        r.ir->OnEditProperties();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(unit, r.env.TempUnitText());
        // The member and the value read back from the image's patched file bytes must agree, so OK
        // writes the file block as well as the object.
        EXPECT_NEAR(r.ir->m_fAmbient, c.stored, 1e-4) << "stored back, and read again from the patched bytes";
        EXPECT_NEAR(r.ir->Image().Ambient(), c.stored, 1e-4);
        r.env.SetTempUnit(kUnitCelsius);
    }
}

// Distances follow the length unit on both the parameter page and the analysis page. Unit 1 is
// feet, as the "ft" label checks.
TEST(IRPropertySheet, DistancesInFeetOnBothPages)
{
    SheetReport r;
    r.env.SetLengthUnit(1);
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.ir->m_fDistance = 10.0f;
    r.AddAnalysesOfEveryKind();
    // The second analysis gets its own distance of 2.5 m. The first one has none and follows the
    // image's 10 m.
    r.ir->ModifyAnalysis(1, [](IRAnalysisItem& a) {
        a.distance = 2.5f;
        a.ownDistance = 1;
    });
    QString paramShown, analysisShown, secondShown;
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kParamPage));
        paramShown = EditText(sheet.GetPage(kParamPage), CIRParamPage::kDistance);
        EXPECT_EQ(sheet.GetPage(kParamPage)->GetDlgItemAs<QLabel>(CIRParamPage::kUnitDistance)->text(),
                  QStringLiteral("ft"));
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        auto* page = PageAt<CIRAnalysisPage>(sheet, kAnalysisPage);
        analysisShown = EditText(page, CIRAnalysisPage::kDistance);
        EXPECT_TRUE(page->ChooseObject(1));
        secondShown = EditText(page, CIRAnalysisPage::kDistance);
        // Typing 32.81 ft stores 32.81 / 3.28084 ≈ 10.0005 m, which is within the 1e-3 tolerance
        // checked below.
        SetEditText(page, CIRAnalysisPage::kDistance, QStringLiteral("32.81"));
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    // 10 m is about 32.8084 ft. The parameter page shows three decimals and the analysis page
    // shows two.
    EXPECT_EQ(paramShown, QStringLiteral("32.808"));
    EXPECT_EQ(analysisShown, QStringLiteral("32.81"));
    // 2.5 m is about 8.2021 ft, shown as 8.2.
    EXPECT_EQ(secondShown, QStringLiteral("8.2"));
    EXPECT_NEAR(r.ir->m_fDistance, 10.0f, 1e-3);
    EXPECT_NEAR(r.ir->Analyses()[1].distance, 10.0f, 1e-3);
}

// A distance typed on the parameter page is shown, once the box loses the
// focus, as the file's block will keep it (whole metres for the earlier
// cameras and "VN410K8", hundredths of a metre for the later ones), in
// metres and in feet; after OK the page's field text, the analyses' values
// and the sheet opened again show what the box showed.
TEST(IRPropertySheet, TheDistanceBoxShowsWhatTheFileKeeps)
{
    struct Case {
        const char* fixture;
        int lengthUnit;
        const char* typed;
        const char* shown;
    };
    // Worked cases: on k8, typing 5 ft is 1.524 m, kept as a whole 2 m, shown as 6.56 ft. On k9, 5
    // ft is kept as 1.52 m, shown as 4.99 ft. On k11, 4.1 ft is 1.2497 m, kept as 1.25 m, shown as
    // 4.1 ft. On k4, 16 ft is 4.877 m, kept as 5 m, shown as 16.4 ft.
    const Case cases[] = {
        {"k8.vni", 0, "1.5", "2"},     {"k8.vni", 0, "0.4", "0"},     {"k8.vni", 0, "7", "7"},
        {"k8.vni", 1, "5", "6.56"},    {"k4.vni", 0, "2.49", "2"},    {"k4.vni", 1, "16", "16.4"},
        {"k9.vni", 0, "1.5", "1.5"},   {"k9.vni", 0, "2.345", "2.35"}, {"k9.vni", 1, "5", "4.99"},
        {"k11.vni", 0, "1.234", "1.23"}, {"k11.vni", 1, "4.1", "4.1"}, {"k11.vni", 0, "12.5", "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << " " << c.typed << (c.lengthUnit == 0 ? " m" : " ft"));
        SheetReport r;
        r.env.SetLengthUnit(c.lengthUnit);
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(c.fixture)));
        r.AddAnalysesOfEveryKind();
        QString shown;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            PropertyPage* page = sheet.GetPage(kParamPage);
            auto* box = page->GetDlgItemAs<QLineEdit>(CIRParamPage::kDistance);
            box->setText(QString::fromLatin1(c.typed));
            // setText does not emit editingFinished, so it is emitted here to run the handler that
            // rounds the box text to what the file keeps.
            emit box->editingFinished(); // the focus moves on, to OK at the latest
            shown = box->text();
            return PressOk(sheet);
        };
        r.ir->OnEditProperties();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        // Every typed value here lies in range, so rounding the distance must not bring up a
        // message box.
        EXPECT_TRUE(r.env.messages.empty());

        const QString unit = c.lengthUnit == 0 ? QStringLiteral("m") : QStringLiteral("ft");
        // The box text with two decimals, for example "2" becomes "2.00". This is the text that
        // the page field and the reopened sheet must both give.
        const QString paper = QString::asprintf("%3.2f", shown.toDouble());
        QString field;
        // The text GetParamText gives for this id must be the box value with two decimals followed
        // by the unit, for example "6.56ft".
        r.ir->GetParamText(33401, field);
        EXPECT_EQ(field, paper + unit) << "检测距离 on the page";
        // Converts a value shown in feet back to metres. The 0.002 tolerance absorbs the rounding
        // of the shown text, for example 6.56 / 3.28084 ≈ 1.9995 against a stored 2.
        const double metres = c.lengthUnit == 0 ? shown.toDouble() : shown.toDouble() / double(kFeetPerMetre);
        for (const IRAnalysisItem& item : r.ir->Analyses())
            EXPECT_NEAR(item.distance, metres, 0.002) << "the result table's distance";
        QString again;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            again = EditText(sheet.GetPage(kParamPage), CIRParamPage::kDistance);
            return false;
        };
        r.ir->OnEditProperties();
        // The reopened sheet, formatted the same way, shows what the box showed after rounding.
        EXPECT_EQ(QString::asprintf("%3.2f", again.toDouble()), paper) << "the sheet opened again";
    }
}

TEST(IRPropertySheet, EmissivityRulesKeepThePage)
{
    // Each case gives the fixture, the camera model string forced into the image, the page where
    // the emissivity is typed, the value, whether it must be accepted, and the id of the message
    // expected first.
    const struct {
        const char* fixture;
        const char* model; // the camera model string of the image
        int page;
        const char* value;
        bool accepted;
        int message;
    } cases[] = {
        {"k4.vni", "RQ52T", kParamPage, "0.096", true, 0},
        {"k4.vni", "RQ52T", kParamPage, "1.0", true, 0},
        {"k4.vni", "RQ52T", kParamPage, "0.094", false, 61508},
        {"k4.vni", "RQ52T", kParamPage, "1.001", false, 61508},
        {"k4.vni", "VN410K8", kParamPage, "0.006", true, 0},
        {"k4.vni", "VN410K8", kParamPage, "0.004", false, 61509},
        {"k4.vni", "RQ52T", kAnalysisPage, "0.094", false, 61508},
        {"k9.vni", "RQ52T", kAnalysisPage, "0.05", true, 0},
        {"k9.vni", "RQ52T", kAnalysisPage, "0.004", false, 61509},
        {"k4.vni", "RQ52T", kParamPage, "abc", false, doc_string::kEnterNumber},
        // The image's own value, shown disabled, is the parameter page's.
        {"k4.vni", "V093517", kAnalysisPage, "0.05", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.model + " " + c.value);
        SheetReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(c.fixture)));
        r.AddAnalysesOfEveryKind();
        // The model string is set after loading, so it replaces the model the file gave before the
        // sheet reads it.
        r.ir->m_strInfo[0] = QString::fromLatin1(c.model);
        bool left = false, closed = false;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(c.page));
            PropertyPage* page = sheet.GetPage(c.page);
            // With V093517 the own-emissivity box is left unticked. The value typed into the
            // disabled field is then ignored, and the page accepts.
            const bool ownValue = c.page == kAnalysisPage && std::string(c.model) != "V093517";
            if (ownValue)
                Check(page, CIRAnalysisPage::kOwnEmissivity)->click();
            const int id = c.page == kParamPage ? int(CIRParamPage::kEmissivity) : int(CIRAnalysisPage::kEmissivity);
            SetEditText(page, id, QString::fromLatin1(c.value));
            // Leaving the page validates its values. When a value is refused, the sheet stays on
            // the page, which the next line checks.
            left = sheet.SetActivePage(kImagePage);
            EXPECT_EQ(sheet.GetActiveIndex(), left ? int(kImagePage) : c.page);
            // OK is pressed after a refused page change as well, so a refused value must stop OK
            // too.
            closed = PressOk(sheet);
            return closed;
        };
        r.ir->OnEditProperties();
        EXPECT_EQ(left, c.accepted);
        EXPECT_EQ(closed, c.accepted) << "OK checks the active page too";
        if (c.accepted) {
            EXPECT_TRUE(r.env.messages.empty());
        } else {
            // A refused value gives two messages, one from the page change and one from OK. The
            // first message identifies the rule that was broken.
            ASSERT_EQ(r.env.messages.size(), 2u);
            EXPECT_EQ(r.env.messages[0], c.message);
            // The icon is checked only for range messages. The not-a-number message is left
            // unchecked.
            if (c.message != doc_string::kEnterNumber) {
                EXPECT_EQ(r.env.messageTypes[0], DocumentEnvironment::kIconInformation);
            }
        }
    }
}

// The parameter page knows the camera by the file itself: the radiometric
// cameras take the 0.01 rule whatever the device name beside the model says
// (the camera files here carry another name there).
TEST(IRPropertySheet, TheParameterPageTakesTheRuleOfTheFilesCamera)
{
    const struct {
        const char* fixture;
        bool hundredthRule;
    } cases[] = {{"k8.vni", true}, {"k9.vni", true}, {"k10.vni", true}, {"k4.vni", false}, {"k11.vni", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        SheetReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(c.fixture)));
        bool left = false;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            SetEditText(sheet.GetPage(kParamPage), CIRParamPage::kEmissivity, QStringLiteral("0.05"));
            left = sheet.SetActivePage(kImagePage);
            // OK is never pressed here, so a refused value leaves exactly one message, from the
            // page change.
            return false;
        };
        r.ir->OnEditProperties();
        EXPECT_EQ(left, c.hundredthRule);
        if (c.hundredthRule) {
            EXPECT_TRUE(r.env.messages.empty());
        } else {
            ASSERT_EQ(r.env.messages.size(), 1u);
            EXPECT_EQ(r.env.messages[0], 61508);
        }
    }
}

TEST(IRPropertySheet, OutOfRangeValuesKeepTheParameterPage)
{
    // Each value is one the parameter page refuses. It must keep the page and give the range
    // message once.
    const struct {
        int id;
        const char* value;
    } cases[] = {{CIRParamPage::kDistance, "601"},
                 {CIRParamPage::kAmbient, "-100.5"},
                 {CIRParamPage::kHumidity, "101"},
                 {CIRParamPage::kReference, "-274"}};
    for (const auto& c : cases) {
        SheetReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
        bool left = true;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            SetEditText(sheet.GetPage(kParamPage), c.id, QString::fromLatin1(c.value));
            left = sheet.SetActivePage(kPalettePage);
            return false;
        };
        r.ir->OnEditProperties();
        EXPECT_FALSE(left) << c.value;
        ASSERT_EQ(r.env.messages.size(), 1u);
        EXPECT_EQ(r.env.messages[0], doc_string::kNumberRange);
    }
}

TEST(IRPropertySheet, ReferenceTargetWithoutATargetIsSwitchedOffOnOk)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    // Reference target off and reference temperature on, and the first analysis takes no reference
    // from an analysis, as the starting state.
    r.ir->m_bUseRefTarget = 0;
    r.ir->m_bUseRefTemp = 1;
    r.ir->ModifyAnalysis(0, [](IRAnalysisItem& a) { a.refFromAnalysis = 0; });
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kParamPage));
        PropertyPage* param = sheet.GetPage(kParamPage);
        // Ticking the reference target unticks the reference temperature and enables the target
        // list.
        Check(param, CIRParamPage::kRefTarget)->click();
        EXPECT_FALSE(Check(param, CIRParamPage::kRefTemp)->isChecked()) << "the two exclude each other";
        EXPECT_TRUE(Combo(param, CIRParamPage::kTargetCombo)->isEnabled());
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        PropertyPage* analysis = sheet.GetPage(kAnalysisPage);
        // The first analysis also asks for a target, but none is chosen on either page.
        Check(analysis, CIRAnalysisPage::kRefTarget)->click();
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    // Both switches are off after OK, because a reference target is kept only when a target is
    // chosen.
    EXPECT_EQ(r.ir->m_bUseRefTarget, 0);
    EXPECT_EQ(r.ir->Analyses()[0].refFromAnalysis, 0);
}

TEST(IRPropertySheet, TargetsKeepKindAndNumberAbove99)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    // A point and an ellipse numbered past 99. Their numbers must survive as 100 and 101 in the
    // target list and in the stored reference.
    r.ir->AddAnalysis(MakeAnalysis(kAnalysisPoint, 100, {3, 3, 0, 0}, QStringLiteral("点100")));
    r.ir->AddAnalysis(MakeAnalysis(kAnalysisEllipse, 101, {2, 2, 9, 9}, QStringLiteral("区域101")));
    r.ir->RecomputeAll();
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kParamPage));
        PropertyPage* param = sheet.GetPage(kParamPage);
        Check(param, CIRParamPage::kRefTarget)->click();
        QComboBox* targets = Combo(param, CIRParamPage::kTargetCombo);
        // The target list holds the two added analyses, and entry 1 is the ellipse.
        EXPECT_EQ(targets->count(), 2);
        Choose(targets, 1);
        QComboBox* quantities = Combo(param, CIRParamPage::kQuantityCombo);
        // The ellipse offers three quantities. Entry 2 is chosen, and m_nRefIndex is expected to
        // be 3 after OK.
        EXPECT_EQ(quantities->count(), 3);
        quantities->setCurrentIndex(2);
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        PropertyPage* analysis = sheet.GetPage(kAnalysisPage);
        Check(analysis, CIRAnalysisPage::kRefTarget)->click();
        // The first analysis, the point, takes entry 0 of its target list. Because the analysis is
        // a point, only one quantity is offered.
        Choose(Combo(analysis, CIRAnalysisPage::kTargetCombo), 0);
        EXPECT_EQ(Combo(analysis, CIRAnalysisPage::kQuantityCombo)->count(), 1) << "a point has one quantity";
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    EXPECT_EQ(r.ir->m_bUseRefTarget, 1);
    // The chosen ellipse is stored with kind kAnalysisRect and number 101.
    EXPECT_EQ(r.ir->m_nRefKind, kAnalysisRect) << "areas are stored as kind 3";
    EXPECT_EQ(r.ir->m_nRefNumber, 101);
    EXPECT_EQ(r.ir->m_nRefIndex, 3);
    EXPECT_EQ(r.ir->Analyses()[0].refFromAnalysis, 1);
    EXPECT_EQ(r.ir->Analyses()[0].refKind, kAnalysisPoint);
    EXPECT_EQ(r.ir->Analyses()[0].refNumber, 100);
    EXPECT_EQ(r.ir->Analyses()[0].refValue, 1);
}

TEST(IRPropertySheet, WithoutAnalysesTheAnalysisPageDisablesItsValues)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        PropertyPage* page = sheet.GetPage(kAnalysisPage);
        // With no analyses, every value control on the analysis page is disabled and the object
        // list is empty.
        for (int id : {CIRAnalysisPage::kEmissivity, CIRAnalysisPage::kPresetCombo, CIRAnalysisPage::kDistance,
                       CIRAnalysisPage::kColor, CIRAnalysisPage::kHistThreshold, CIRAnalysisPage::kHistType,
                       CIRAnalysisPage::kRefTempValue, CIRAnalysisPage::kBackground, CIRAnalysisPage::kTargetCombo,
                       CIRAnalysisPage::kQuantityCombo})
            EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
        EXPECT_FALSE(Check(page, CIRAnalysisPage::kOwnBackground)->isEnabled()) << "version 0";
        EXPECT_EQ(Combo(page, CIRAnalysisPage::kObjectCombo)->count(), 0);
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    // OK on the empty page must not create an analysis.
    EXPECT_EQ(r.ir->Analyses().GetSize(), 0u);
}

TEST(IRPropertySheet, LabelsAndPresetTextsAreCutToTheirFields)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    // One object type whose text is far longer than the 40-byte text field of a record.
    r.env.objectTypes = {QStringLiteral("96 非常长的物体类型名称用来测试记录里的四十字节文本字段是否截断")};
    // Each of these characters takes two bytes in the GBK code page used for the record fields.
    const QString label = QStringLiteral("温度测点温度测点温度测点温度测"); // 15 characters, 30 bytes
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        PropertyPage* page = sheet.GetPage(kAnalysisPage);
        EXPECT_EQ(EditText(page, CIRAnalysisPage::kLabel), QStringLiteral("点01"));
        SetEditText(page, CIRAnalysisPage::kLabel, label);
        Check(page, CIRAnalysisPage::kOwnEmissivity)->click();
        Choose(Combo(page, CIRAnalysisPage::kPresetCombo), 0);
        EXPECT_EQ(EditText(page, CIRAnalysisPage::kEmissivity), QStringLiteral("0.96"));
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    const IRAnalysisItem& item = r.ir->Analyses()[0];
    // Both fixed buffers must end with a terminating zero, whatever the input length.
    EXPECT_EQ(item.name[sizeof item.name - 1], '\0');
    EXPECT_EQ(item.text[sizeof item.text - 1], '\0');
    // The name field holds 11 bytes, and 10 remain after the terminator. That is room for exactly
    // 5 two-byte characters, so no character is split.
    EXPECT_EQ(item.Name(), label.left(5)) << "10 of the 11 bytes: no half character";
    EXPECT_TRUE(r.env.objectTypes[0].startsWith(item.Text()));
    // The text keeps 39 bytes: 3 for "96 " and 18 two-byte characters. A 19th character would need
    // 41 bytes.
    EXPECT_EQ(platform::toGbk(item.Text()).size(), 39) << "3 + 18 x 2 bytes: the next character would not fit";
    // The preset's leading number, 96, is read as hundredths, which gives emissivity 0.96.
    EXPECT_FLOAT_EQ(item.emissivity, 0.96f);
    EXPECT_EQ(item.ownEmissivity, 1);
}

namespace {

// The object types of the shipped settings, as the program reads them.
QStringList ShippedObjectTypes()
{
    // Reads the shipped settings file. When it cannot be opened the list is empty, and the size
    // assertion in the caller fails.
    QFile file(suite::test::qTestPath(IRIMAGE_TEST_DATA "/field.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const platform::IniDocument ini(file.readAll());
    QStringList types;
    // ObjectNum gives the count, and Object1 to ObjectN are read in order, each limited to 40
    // characters. A missing count of -1 gives an empty list.
    const int n = ini.readInt(u"OBJECTTYPE", u"ObjectNum", -1);
    for (int i = 1; i <= n; ++i)
        types << ini.readString(u"OBJECTTYPE", QStringLiteral("Object%1").arg(i), {}, 40);
    return types;
}

} // namespace

// Every object type the program ships sets the emissivity a thermographer
// takes for such an object, on the parameter page and as an analysis's
// preset, and the sheet takes it on OK. A type named without a number
// leaves the emissivity as it was.
TEST(IRPropertySheet, ShippedObjectTypesSetTheirEmissivity)
{
    // Painted and oxidised metal, brick and concrete, as the tables give
    // them for the long-wave band.
    const std::map<QString, float> expected = {
        {QStringLiteral("电力设备"), 0.90f}, {QStringLiteral("变压器"), 0.95f},
        {QStringLiteral("输电线路"), 0.90f}, {QStringLiteral("开关柜"), 0.94f},
        {QStringLiteral("电机"), 0.94f},     {QStringLiteral("建筑物"), 0.93f},
        {QStringLiteral("机械设备"), 0.90f}, {QStringLiteral("其他"), 0.95f},
    };
    const QStringList shipped = ShippedObjectTypes();
    // The shipped file must list exactly the eight types in the table. An added or removed type
    // fails here first.
    ASSERT_EQ(shipped.size(), int(expected.size()));
    for (int i = 0; i < shipped.size(); ++i) {
        SCOPED_TRACE(shipped[i].toStdString());
        // Each entry is a number followed by the name. The text after the first space is the name
        // used as the key in the table.
        const QString name = shipped[i].section(QLatin1Char(' '), 1).trimmed();
        ASSERT_EQ(expected.count(name), 1u) << "an object type the table does not know";
        const float e = expected.at(name);
        // Each type is tried once as the parameter page's object type and once as the first
        // analysis's preset, each time on a fresh report.
        for (const bool fromAnalysisPage : {false, true}) {
            SheetReport r;
            ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
            r.AddAnalysesOfEveryKind();
            r.env.objectTypes = shipped;
            QString shown;
            r.env.answer = [&](PropertySheet& sheet) {
                if (fromAnalysisPage) {
                    EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
                    PropertyPage* page = sheet.GetPage(kAnalysisPage);
                    Check(page, CIRAnalysisPage::kOwnEmissivity)->click();
                    // The preset list is expected in the same order as the object types, so entry
                    // i is the same type as shipped[i].
                    Choose(Combo(page, CIRAnalysisPage::kPresetCombo), i);
                    shown = EditText(page, CIRAnalysisPage::kEmissivity);
                } else {
                    EXPECT_TRUE(sheet.SetActivePage(kParamPage));
                    PropertyPage* page = sheet.GetPage(kParamPage);
                    Choose(Combo(page, CIRParamPage::kObjectType), i);
                    shown = EditText(page, CIRParamPage::kEmissivity);
                }
                return PressOk(sheet);
            };
            r.ir->OnEditProperties();
            EXPECT_EQ(shown.toFloat(), e);
            EXPECT_TRUE(r.env.messages.empty()) << "OK refused";
            // After OK the emissivity lands in the first analysis for the preset and in the image
            // for the object type.
            EXPECT_FLOAT_EQ(fromAnalysisPage ? r.ir->Analyses()[0].emissivity : r.ir->m_fEmissivity, e);
        }
    }

    // A type of the user's own without a number.
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
    r.ir->m_fEmissivity = 0.87f;
    // The first type has no number. The second has leading blanks and a fraction, 96.5, which
    // gives 0.965.
    r.env.objectTypes = {QStringLiteral("开关柜"), QStringLiteral("  96.5 铜排")};
    QString first, second;
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kParamPage));
        PropertyPage* page = sheet.GetPage(kParamPage);
        Choose(Combo(page, CIRParamPage::kObjectType), 0);
        first = EditText(page, CIRParamPage::kEmissivity);
        Choose(Combo(page, CIRParamPage::kObjectType), 1);
        second = EditText(page, CIRParamPage::kEmissivity);
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    // A type without a number leaves the box at the image's 0.87.
    EXPECT_EQ(first, QStringLiteral("0.87"));
    EXPECT_EQ(second, QStringLiteral("0.965"));
    EXPECT_TRUE(r.env.messages.empty());
}

TEST(IRPropertySheet, RepeatedOkKeepsOneTrailingBlankOnTheName)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        // The page shows the label without the trailing blank that the stored name keeps.
        EXPECT_EQ(EditText(sheet.GetPage(kAnalysisPage), CIRAnalysisPage::kLabel), QStringLiteral("点01"));
        return PressOk(sheet);
    };
    // Two OKs in a row test that OK adds the trailing blank only when it is missing.
    r.ir->OnEditProperties();
    r.ir->OnEditProperties();
    EXPECT_EQ(r.ir->Analyses()[0].Name(), QStringLiteral("点01 "));
}

TEST(IRPropertySheet, SwitchingObjectsStoresTemperaturesInCelsius)
{
    SheetReport r;
    r.env.SetTempUnit(kUnitFahrenheit);
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    // The first analysis gets its own background of 20 °C and its own reference of -10 °C, shown
    // below in Fahrenheit.
    r.ir->ModifyAnalysis(0, [](IRAnalysisItem& first) {
        first.ownBackground = 1;
        first.background = 20.0f;
        first.ownReference = 1;
        first.referenceTemp = -10.0f;
    });
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        auto* page = PageAt<CIRAnalysisPage>(sheet, kAnalysisPage);
        // 20 °C is 68 °F and -10 °C is 14 °F.
        EXPECT_EQ(EditText(page, CIRAnalysisPage::kBackground), QStringLiteral("68"));
        EXPECT_EQ(EditText(page, CIRAnalysisPage::kRefTempValue), QStringLiteral("14"));
        EXPECT_TRUE(page->ChooseObject(1));
        // After moving to another object, the first one still holds 20 and -10 in Celsius, not the
        // 68 and 14 that its boxes showed.
        EXPECT_NEAR(r.ir->Analyses()[0].background, 20.0f, 1e-3);
        EXPECT_NEAR(r.ir->Analyses()[0].referenceTemp, -10.0f, 1e-3);
        sheet.PressButton(PropertySheet::kIdCancel);
        return false;
    };
    r.ir->OnEditProperties();
    r.env.SetTempUnit(kUnitCelsius);
}

TEST(IRPropertySheet, IsothermColoursAndImageOptionsOnOk)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k9.vni")));
    r.AddAnalysesOfEveryKind();
    r.env.answer = [&](PropertySheet& sheet) {
        PropertyPage* image = sheet.GetPage(kImagePage);
        // Clicking toggles the options: the bar is switched off and the 3D effect on, as the final
        // checks show.
        Check(image, CIRImagePage::kShowBar)->click();
        Check(image, CIRImagePage::k3DEffect)->click();
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        PropertyPage* page = sheet.GetPage(kAnalysisPage);
        QComboBox* isotherms = Combo(page, CIRAnalysisPage::kIsothermCombo);
        EXPECT_EQ(isotherms->count(), 10);
        EXPECT_EQ(isotherms->itemText(9), QStringLiteral("等温10"));
        auto* colour = page->GetDlgItemAs<CColorPickerButton>(CIRAnalysisPage::kIsothermColor);
        // The colour button follows the chosen isotherm, starting with isotherm 1's default
        // colour.
        EXPECT_EQ(colour->GetColor(), CDrawIR::kIsoDefaultColors[0]);
        Choose(isotherms, 2);
        EXPECT_EQ(colour->GetColor(), CDrawIR::kIsoDefaultColors[2]);
        colour->SetColor(0x123456);
        // Switching back to isotherm 0 stores the new colour under isotherm 2 and leaves isotherm
        // 0's colour as it was.
        Choose(isotherms, 0);
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    EXPECT_EQ(r.ir->m_bShowBar, 0u);
    EXPECT_EQ(r.ir->m_b3DEffect, 1u);
    EXPECT_EQ(r.ir->m_isotherms[2].color, 0x123456u);
    EXPECT_EQ(r.ir->m_isotherms[0].color, CDrawIR::kIsoDefaultColors[0]);
}

TEST(IRPropertySheet, PaletteStripAndSwatches)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k4.vni")));
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kPalettePage));
        auto* page = PageAt<CIRPalettePage>(sheet, kPalettePage);
        QComboBox* palettes = Combo(page, CIRPalettePage::kPaletteCombo);
        // Sixteen palettes are offered.
        EXPECT_EQ(palettes->count(), 16);
        for (bool inverted : {false, true}) {
            for (int palette : {0, 5, 15}) {
                SCOPED_TRACE(palette);
                palettes->setCurrentIndex(palette);
                // Clicks only when the box differs from the state wanted, because a click toggles
                // it.
                if (Check(page, CIRPalettePage::kInvert)->isChecked() != inverted)
                    Check(page, CIRPalettePage::kInvert)->click();
                const QImage shot = page->GetDlgItem(CIRPalettePage::kStrip)->grab().toImage();
                const int h = shot.height();
                // The strip must be at least 256 pixels high so that each of the 256 palette
                // entries gets a row.
                EXPECT_GE(h, 256);
                // The table holds four bytes per entry in blue, green, red order, hence qRgb(e[2],
                // e[1], e[0]).
                const std::uint8_t* table = r.env.PaletteColors(palette);
                for (int entry : {1, 2, 100, 128, 254, 255}) {
                    const int colourEntry = inverted ? 255 - entry : entry;
                    const std::uint8_t* e = table + 4 * colourEntry;
                    // Row entry * h / 256 shows that entry. For example, with h = 256, row 100
                    // shows entry 100, or entry 155 when inverted.
                    EXPECT_EQ(shot.pixel(10, entry * h / 256), qRgb(e[2], e[1], e[0])) << entry;
                }
                // The above-range swatch takes palette entry 254 and the below-scale swatch takes
                // entry 0. Inverting swaps the two.
                const COLORREF last = RGB(table[4 * 254 + 2], table[4 * 254 + 1], table[4 * 254]);
                const COLORREF first = RGB(table[2], table[1], table[0]);
                EXPECT_EQ(page->SwatchColor(CIRPalettePage::kAboveRange), inverted ? first : last);
                EXPECT_EQ(page->SwatchColor(CIRPalettePage::kBelowScale), inverted ? last : first);
                // The analysis and isotherm swatches keep fixed colours whichever palette is
                // chosen.
                EXPECT_EQ(page->SwatchColor(CIRPalettePage::kAnalysisColor), 0xFFFF00u);
                EXPECT_EQ(page->SwatchColor(CIRPalettePage::kIsotherm2), 0x00FF00u);
            }
        }
        // The loop ends with the invert box ticked, so OK stores palette 3 inverted.
        palettes->setCurrentIndex(3);
        return PressOk(sheet);
    };
    r.ir->OnEditProperties();
    EXPECT_EQ(r.ir->Image().PaletteIndex(), 3);
    EXPECT_EQ(r.ir->m_bInverted, 1u);
    // The palette index is also written into the current file's bytes, at offset 36.
    EXPECT_EQ(static_cast<unsigned char>(r.ir->Files()[0].bytes[36]), 3u) << "the palette recorded in the block";
}

// OK patches the current file's bytes; the object shows the file again from
// them, and stepping to another file and back keeps the edited values.
TEST(IRPropertySheet, OkPatchesTheFileAndSteppingAwayAndBackKeepsIt)
{
    const struct {
        const char* fixture;
        const char* extension;
    } cases[] = {{"k4.vni", "vni"}, {"k9.vni", "vni"}, {"k8.vni", "vni"}, {"seq_l3.vnv", "vnv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir dir;
        SheetReport r;
        // Two copies of one fixture, so that the second file starts with the same values as the
        // edited first one.
        const QString a = CopyFixture(dir, c.fixture, QStringLiteral("a.") + QLatin1String(c.extension));
        const QString b = CopyFixture(dir, c.fixture, QStringLiteral("b.") + QLatin1String(c.extension));
        // The environment lists both copies, so loading a finds two files with a at index 0.
        r.env.dataFiles = {a, b};
        ASSERT_TRUE(r.ir->LoadIRFileEx(a));
        ASSERT_EQ(r.ir->FileCount(), 2);
        ASSERT_EQ(r.ir->FileIndex(), 0);
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            PropertyPage* page = sheet.GetPage(kParamPage);
            SetEditText(page, CIRParamPage::kEmissivity, QStringLiteral("0.97"));
            SetEditText(page, CIRParamPage::kDistance, QStringLiteral("10"));
            SetEditText(page, CIRParamPage::kAmbient, QStringLiteral("-10"));
            // Humidity is typed in per cent and stored as a fraction: 55 becomes 0.55.
            SetEditText(page, CIRParamPage::kHumidity, QStringLiteral("55"));
            return PressOk(sheet);
        };
        r.ir->OnEditProperties();
        const auto expectEdited = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_NEAR(r.ir->m_fEmissivity, 0.97f, 1e-4);
            EXPECT_NEAR(r.ir->m_fDistance, 10.0f, 1e-4);
            EXPECT_NEAR(r.ir->m_fAmbient, -10.0f, 1e-4);
            EXPECT_NEAR(r.ir->m_fHumidity, 0.55f, 1e-4);
        };
        expectEdited("after OK");
        const float otherEmissivity = [&] {
            // Loading the second file shows that file's own emissivity. OK wrote only to the
            // current file.
            EXPECT_TRUE(r.ir->LoadFileAtIndex(1));
            return r.ir->m_fEmissivity;
        }();
        EXPECT_NE(otherEmissivity, 0.97f) << "the other file keeps its own";
        ASSERT_TRUE(r.ir->LoadFileAtIndex(0));
        // Coming back reads a's patched bytes again, and the edited values must still be there.
        expectEdited("after stepping back");
    }
}

TEST(IRPropertySheet, ResetTakesTheFileValuesInTheDisplayUnits)
{
    // Each case gives the fixture, the temperature unit and the length unit, 0 for metres and 1
    // for feet.
    const struct {
        const char* fixture;
        int unit;
        int lengthUnit;
    } cases[] = {{"k9.vni", kUnitCelsius, 0}, {"k9.vni", kUnitFahrenheit, 1}, {"k4.vni", kUnitKelvin, 0},
                 {"k4.vni", kUnitCelsius, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " unit " + std::to_string(c.unit));
        SheetReport r;
        r.env.SetTempUnit(c.unit);
        r.env.SetLengthUnit(c.lengthUnit);
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(c.fixture)));
        const IRFileEntry file = r.ir->Files()[0];
        const bool version3 = r.ir->Image().Scheme() == 3;
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            auto* page = PageAt<CIRParamPage>(sheet, kParamPage);
            // Every field is set to 1 and the reference target is ticked, so that reset has
            // something to overwrite in each of them.
            for (int id : {CIRParamPage::kEmissivity, CIRParamPage::kAmbient, CIRParamPage::kDistance,
                           CIRParamPage::kHumidity, CIRParamPage::kBackground, CIRParamPage::kReference})
                SetEditText(page, id, QStringLiteral("1"));
            Check(page, CIRParamPage::kRefTarget)->click();
            page->GetDlgItemAs<QAbstractButton>(CIRParamPage::kReset)->click();
            // The file stores ambient in hundredths of a degree Celsius. The page shows it
            // converted and rounded to a tenth, for example 2350 gives 23.5 °C, or 74.3 °F.
            const float ambient = RoundTenth(CelsiusToUnit(float(file.ambient * 0.01), c.unit));
            // The background comes from the file's atmosphere value, except on a non-scheme-3 file
            // shown in Celsius, where it equals the ambient.
            const float background = version3 || c.unit != kUnitCelsius
                                         ? RoundTenth(CelsiusToUnit(file.atmosphere, c.unit))
                                         : ambient;
            // Scheme 3 files store the distance in hundredths of a metre. Earlier ones store whole
            // metres.
            const float metres = float(file.distance * (version3 ? 0.01 : 1.0));
            EXPECT_EQ(EditText(page, CIRParamPage::kEmissivity), DataExchange::FloatText(float(file.emissivity * 0.01)));
            EXPECT_EQ(EditText(page, CIRParamPage::kAmbient), DataExchange::FloatText(ambient));
            EXPECT_EQ(EditText(page, CIRParamPage::kBackground), DataExchange::FloatText(background));
            EXPECT_EQ(EditText(page, CIRParamPage::kReference), DataExchange::FloatText(ambient));
            EXPECT_EQ(EditText(page, CIRParamPage::kHumidity), DataExchange::FloatText(file.humidity));
            EXPECT_EQ(EditText(page, CIRParamPage::kDistance),
                      DataExchange::FloatText(MetresToUnit(metres, c.lengthUnit)));
            // Reset switches back to the reference temperature, enables its value and disables the
            // target list.
            EXPECT_TRUE(Check(page, CIRParamPage::kRefTemp)->isChecked());
            EXPECT_FALSE(Check(page, CIRParamPage::kRefTarget)->isChecked());
            EXPECT_TRUE(page->GetDlgItem(CIRParamPage::kReference)->isEnabled());
            EXPECT_FALSE(Combo(page, CIRParamPage::kTargetCombo)->isEnabled());
            return false;
        };
        r.ir->OnEditProperties();
        r.env.SetTempUnit(kUnitCelsius);
    }
}

namespace {

// A copy of a still image whose parameter block stores n hundredths of
// emissivity, per cent of humidity and distance (hundredths of a metre, or
// whole metres for the older cameras) and `ambient` hundredths of a degree.
QString WithStoredHundredths(const QString& folder, const char* fixture, int n, int ambient)
{
    QByteArray bytes = ReadAll(Fixture(fixture));
    // The patch offsets assume a still image whose bytes start with this header.
    EXPECT_TRUE(bytes.startsWith("VN410K"));
    // Writes a 16-bit value in little-endian order, low byte first.
    const auto put16 = [&bytes](int at, int v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char((v >> 8) & 0xFF);
    };
    // Ambient is written as a 32-bit two's-complement value in two 16-bit halves. For example, -5
    // becomes 0xFFFB at 40 and 0xFFFF at 42.
    put16(40, ambient & 0xFFFF);
    put16(42, (ambient >> 16) & 0xFFFF);
    // The same n goes into three fields, so each of them is checked against the same number.
    put16(44, n);
    put16(46, n);
    put16(340, n);
    // The copy is named after the fixture and n, for example "k4.vni-7.vni", so each n gets a file
    // of its own.
    const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.vni").arg(QLatin1String(fixture)).arg(n));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

// Every stored hundredth comes back whole: the file's entry, the holder's
// ambient, what reset shows and what OK after reset gives the object (a file
// storing 0.95 is reset to 0.95, not 0.94). Own model and radiometric model;
// the ambient below zero for one of them.
TEST(IRPropertySheet, ResetGivesBackEveryStoredHundredth)
{
    const QTemporaryDir folder;
    const struct {
        const char* fixture;
        int ambientSign;
        bool distanceInHundredths;
    } cases[] = {{"k4.vni", -1, false}, {"k9.vni", 1, true}};
    for (const auto& c : cases) {
        for (int n = 1; n <= 100; ++n) {
            SCOPED_TRACE(std::string(c.fixture) + " stores " + std::to_string(n));
            const int ambient = c.ambientSign * n;
            SheetReport r;
            ASSERT_TRUE(r.ir->LoadIRFile(WithStoredHundredths(folder.path(), c.fixture, n, ambient)));
            const IRFileEntry& e = r.ir->Files()[0];
            EXPECT_EQ(e.emissivity, n);
            EXPECT_EQ(e.humidity, n);
            EXPECT_EQ(e.distance, n);
            EXPECT_EQ(e.ambient, ambient);
            const float metres = c.distanceInHundredths ? float(n / 100.0) : float(n);
            r.env.answer = [&](PropertySheet& sheet) {
                EXPECT_TRUE(sheet.SetActivePage(kParamPage));
                auto* page = PageAt<CIRParamPage>(sheet, kParamPage);
                // A different emissivity is typed first, so the reset must really overwrite the
                // box.
                SetEditText(page, CIRParamPage::kEmissivity, QStringLiteral("0.5"));
                page->GetDlgItemAs<QAbstractButton>(CIRParamPage::kReset)->click();
                EXPECT_EQ(EditText(page, CIRParamPage::kEmissivity), DataExchange::FloatText(float(n / 100.0)));
                EXPECT_EQ(EditText(page, CIRParamPage::kHumidity), DataExchange::FloatText(float(n)));
                EXPECT_EQ(EditText(page, CIRParamPage::kDistance), DataExchange::FloatText(metres));
                // With Celsius shown, the ambient is the stored hundredths rounded to a tenth.
                EXPECT_EQ(EditText(page, CIRParamPage::kAmbient), DataExchange::FloatText(RoundTenth(CelsiusToUnit(float(ambient * 0.01), kUnitCelsius))));
                return PressOk(sheet);
            };
            r.ir->OnEditProperties();
            // Rounding to the nearest hundredth tolerates a float such as 0.9499999, but any value
            // that has drifted to 0.94 fails.
            EXPECT_EQ(std::lround(double(r.ir->m_fEmissivity) * 100), n);
            EXPECT_EQ(std::lround(double(r.ir->m_fHumidity) * 100), n);
            EXPECT_FLOAT_EQ(r.ir->m_fDistance, metres);
        }
    }
}

// Reset and OK on a file as the camera wrote it leave every temperature as
// the file gives it (the fixtures' ambient is a whole tenth, emissivity 0.95).
TEST(IRPropertySheet, ResetAndOkLeaveTheFilesTemperatures)
{
    for (const char* fixture : {"k4.vni", "k8.vni", "k9.vni", "k10.vni", "k11.vni"}) {
        SCOPED_TRACE(fixture);
        SheetReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(fixture)));
        const QSize size = r.ir->ImageSize();
        std::vector<float> before;
        // Samples every third pixel in both directions to keep the comparison short. Points
        // without a temperature are recorded as -9999.
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3)
                before.push_back(r.ir->PointTemperature(x, y).value_or(-9999.0f));
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kParamPage));
            PageAt<CIRParamPage>(sheet, kParamPage)->GetDlgItemAs<QAbstractButton>(CIRParamPage::kReset)->click();
            return PressOk(sheet);
        };
        r.ir->OnEditProperties();
        std::size_t i = 0;
        int moved = 0;
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3)
                moved += r.ir->PointTemperature(x, y).value_or(-9999.0f) != before[i++] ? 1 : 0;
        EXPECT_EQ(moved, 0) << "of " << before.size();
    }
}

// After OK the object is drawn from the file shown again: here inverted,
// with another palette and the marks in the colour chosen on the page. Both
// pictures are kept to look at.
TEST(IRPropertySheet, TheObjectIsDrawnAgainAfterOk)
{
    SheetReport r;
    ASSERT_TRUE(r.ir->LoadIRFile(Fixture("k8_160.vni")));
    r.ir->AddAnalysis(MakeAnalysis(kAnalysisRect, 1, {20, 20, 90, 70}, QStringLiteral("区域01")));
    r.ir->AddAnalysis(MakeAnalysis(kAnalysisPoint, 1, {120, 60, 0, 0}, QStringLiteral("点01")));
    r.ir->RecomputeAll();
    // The frame rendered at scale 1.0 before OK, used for comparison and saved as a file.
    const QImage before = r.ir->RenderFrameImage(1.0);
    ASSERT_FALSE(before.isNull());
    const QByteArray dibBefore = r.ir->Dib();
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kAnalysisPage));
        sheet.GetPage(kAnalysisPage)->GetDlgItemAs<CColorPickerButton>(CIRAnalysisPage::kColor)->SetColor(0x0000FF);
        EXPECT_TRUE(sheet.SetActivePage(kPalettePage));
        PropertyPage* palette = sheet.GetPage(kPalettePage);
        // (The third palette is the first one reversed: inverted it would
        // look as before.)
        Combo(palette, CIRPalettePage::kPaletteCombo)->setCurrentIndex(4);
        Check(palette, CIRPalettePage::kInvert)->click();
        return PressOk(sheet);
    };
    // The counter is cleared so that only repaints caused by this OK are counted.
    r.view.wholeRepaints = 0;
    r.ir->OnEditProperties();
    // The charts and tables that show this image's values are drawn again too.
    EXPECT_GE(r.view.wholeRepaints, 1);
    const QImage after = r.ir->RenderFrameImage(1.0);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    // The stored picture bytes change as well, not just the frame drawn around them.
    EXPECT_NE(r.ir->Dib(), dibBefore) << "the picture itself is rendered again, inverted";
    EXPECT_EQ(r.ir->Image().Invert(), 1);
    // The before and after frames are saved beside the page screenshots.
    const QString folder = suite::test::qTestPath(IRIMAGE_TEST_ARTIFACTS "/property-sheet");
    QDir().mkpath(folder);
    EXPECT_TRUE(before.save(folder + QStringLiteral("/object-before-ok.png")));
    EXPECT_TRUE(after.save(folder + QStringLiteral("/object-after-ok.png")));
}
