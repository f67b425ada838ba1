// The property sheets of the line profile, the histogram and the time profile: the charts'
// members to the pages, the sheet run, and on OK the pages back to the
// chart between one redo and one undo snapshot. Cancel changes nothing.
#include "content/chart_helpers.h"
#include "content/chart_pages.h"
#include "content/draw_histogram.h"
#include "content/draw_profile.h"
#include "content/draw_time_profile.h"
#include "document/rpt_doc.h"
#include "skin/color_check_list_box.h"

#include <algorithm>

namespace {

// Falls back to the default environment when the object belongs to no document, so the sheets can
// still be built and shown.
DocumentEnvironment& EnvOf(const CDrawObj& obj)
{
    return obj.GetDocument() != nullptr ? obj.GetDocument()->Environment() : DefaultDocumentEnvironment();
}

// The change as one undo step: the snapshot before, the change, the
// redraw, the snapshot after.
template <class Change>
void ChangeWithUndo(CDrawObj& obj, Change&& change)
{
    CDI_RptDoc* doc = obj.GetDocument();
    // Without a document the change and the redraw still happen, only no snapshots are taken.
    if (doc != nullptr)
        doc->SaveRedoSnapshot(CDI_RptDoc::kUndoChange, &obj, 1);
    change();
    obj.Invalidate();
    if (doc != nullptr)
        doc->SaveUndoSnapshot(CDI_RptDoc::kUndoChange, &obj, 1);
}

// The custom bounds are stored in one unit and shown in the environment's temperature unit: ToUnit
// here, FromUnit in ReadHistSetPage, so a round trip with untouched fields gives back the stored
// bounds.
void FillHistSetPage(const CDrawHistogram& h, CHistSetPage& page, int unit)
{
    page.m_bOutOfRange = h.m_bOutOfRange;
    page.m_bLevelValues = h.m_bLevelValues;
    page.m_bLevelRanges = h.m_bLevelRanges;
    page.m_bGrid = h.m_bGrid;
    page.m_bTitle = h.m_bTitle;
    page.m_nBins = h.m_nBins;
    page.m_fMax = chart::ToUnit(h.m_fCustomMax, unit);
    page.m_fMin = chart::ToUnit(h.m_fCustomMin, unit);
    page.m_nCustomScale = h.m_bCustomScale;
}

// Takes every page value as it stands: no check of the bin count or of min against max is made
// here.
void ReadHistSetPage(CDrawHistogram& h, const CHistSetPage& page, int unit)
{
    h.m_bOutOfRange = page.m_bOutOfRange;
    h.m_bLevelValues = page.m_bLevelValues;
    h.m_bLevelRanges = page.m_bLevelRanges;
    h.m_bGrid = page.m_bGrid;
    h.m_bTitle = page.m_bTitle;
    h.m_nBins = page.m_nBins;
    h.m_fCustomMax = chart::FromUnit(page.m_fMax, unit);
    h.m_fCustomMin = chart::FromUnit(page.m_fMin, unit);
    h.m_bCustomScale = page.m_nCustomScale;
}

// The parameter page of the two curve charts (line and time profile): the
// shared settings in, and back on OK (a custom range only when it is one).
template <class Chart>
void FillParamPage(CProfileParamPage& param, const Chart& c, int unit, int enableAxisTable)
{
    param.m_clrDivider = c.m_clrDivider;
    param.m_nUnit = unit;
    param.m_nAlignment = c.m_nAlignment;
    param.m_nScale = c.m_nScaleMode;
    param.m_bGrid = c.m_bGrid;
    param.m_bLegend = c.m_bLegend;
    param.m_bAxisTable = c.m_bAxisTable;
    param.m_bResultTable = c.m_bResultTable;
    // The line profile passes 0 here and the time profile 1.
    param.m_bEnableAxisTable = enableAxisTable;
    param.m_fMax = chart::ToUnit(c.m_fCustomMax, unit);
    param.m_fMin = chart::ToUnit(c.m_fCustomMin, unit);
}

// Takes the page back except the unit, which the chart never stores.
template <class Chart>
void TakeParamPage(Chart& c, const CProfileParamPage& param, int unit)
{
    c.m_nAlignment = param.m_nAlignment;
    c.m_bGrid = param.m_bGrid;
    c.m_bLegend = param.m_bLegend;
    c.m_bAxisTable = param.m_bAxisTable;
    c.m_bResultTable = param.m_bResultTable;
    // The scale mode and both bounds are taken together or not at all: mode 2 with min 30 and max
    // 20 (or min equal to max) leaves the chart's old mode and old range, while any other mode
    // always overwrites both bounds.
    if (param.m_nScale != 2 || param.m_fMin < param.m_fMax) {
        c.m_nScaleMode = param.m_nScale;
        c.m_fCustomMax = chart::FromUnit(param.m_fMax, unit);
        c.m_fCustomMin = chart::FromUnit(param.m_fMin, unit);
    }
    c.m_clrDivider = param.m_clrDivider;
}

} // namespace

// ---- line profile

bool CDrawProfile::EditSettings()
{
    // The unit is read once and used both to fill the pages and to read them back, so both
    // conversions use the same unit.
    DocumentEnvironment& env = EnvOf(*this);
    const int unit = env.TempUnit();
    PropertySheet sheet(env, chart::Text(env, chart::text::kObjectProperties));
    // The pages are created on the heap and handed to the sheet; they are read after DoModal,
    // while the sheet is still in scope.
    auto* param = new CProfileParamPage(env);
    auto* colours = new CColorSetPage(env);
    sheet.AddPage(param);
    sheet.AddPage(colours);

    // Only the names go to the page; OK never copies them back for the line profile, unlike the
    // time profile.
    colours->m_nIRNumber = m_nIRNumber;
    colours->m_pChart = this;
    for (int i = 0; i < kLines; ++i) {
        colours->m_strLineName[std::size_t(i)] = m_strLineName[std::size_t(i)];
        // Any nonzero shown flag becomes 1 for the page.
        colours->m_bShown[std::size_t(i)] = m_lines[std::size_t(i)].shown != 0 ? 1 : 0;
        colours->CurveList()->SetColor(i, m_clrLine[std::size_t(i)]);
    }
    FillParamPage(*param, *this, unit, 0);

    // Cancel returns before ChangeWithUndo, so no snapshot is taken and the chart is left
    // untouched.
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return false;
    ChangeWithUndo(*this, [&] {
        m_nIRNumber = colours->m_nIRNumber;
        // A colour page that was never initialized is not read, so the chart keeps its shown flags
        // and colours rather than taking the list's.
        if (colours->IsInitialized()) {
            for (int i = 0; i < kLines; ++i) {
                m_lines[std::size_t(i)].shown = colours->CurveList()->GetCheck(i);
                m_clrLine[std::size_t(i)] = colours->CurveList()->GetColor(i);
            }
        }
        TakeParamPage(*this, *param, unit);
    });
    return true;
}

// ---- histogram

void CDrawHistogram::OnEditProperties()
{
    // The full sheet: a link page for the source and bar colour, and the same settings page that
    // EditSettings shows alone.
    DocumentEnvironment& env = EnvOf(*this);
    const int unit = env.TempUnit();
    PropertySheet sheet(env, chart::Text(env, chart::text::kObjectProperties));
    auto* link = new CHistLinkPage();
    auto* settings = new CHistSetPage(env);
    sheet.AddPage(link);
    sheet.AddPage(settings);
    link->m_clrBar = m_clrBar;
    // Any nonzero line mode is shown as 1; the page's value is stored back as it is.
    link->m_nLineMode = m_bLineMode != 0 ? 1 : 0;
    link->m_nAreaNumber = m_nAreaNumber;
    link->m_nLineNumber = m_nLineNumber;
    link->m_nIRNumber = m_nIRNumber;
    FillHistSetPage(*this, *settings, unit);
    // Returns without a result: unlike EditSettings, the caller gets no sign of OK or Cancel.
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return;
    ChangeWithUndo(*this, [&] {
        m_clrBar = link->m_clrBar;
        m_bLineMode = link->m_nLineMode;
        m_nAreaNumber = link->m_nAreaNumber;
        m_nLineNumber = link->m_nLineNumber;
        m_nIRNumber = link->m_nIRNumber;
        ReadHistSetPage(*this, *settings, unit);
    });
}

// The settings page alone, with the page's own caption as the sheet title instead of the
// object-properties text.
bool CDrawHistogram::EditSettings()
{
    DocumentEnvironment& env = EnvOf(*this);
    const int unit = env.TempUnit();
    auto* settings = new CHistSetPage(env);
    PropertySheet sheet(env, settings->Caption());
    sheet.AddPage(settings);
    FillHistSetPage(*this, *settings, unit);
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return false;
    ChangeWithUndo(*this, [&] { ReadHistSetPage(*this, *settings, unit); });
    return true;
}

// ---- time profile

bool CDrawTimeProfile::EditSettings()
{
    // Like the line profile's sheet, plus the several-objects choice, the curve count and the
    // target flags.
    DocumentEnvironment& env = EnvOf(*this);
    const int unit = env.TempUnit();
    PropertySheet sheet(env, chart::Text(env, chart::text::kObjectProperties));
    auto* param = new CProfileParamPage(env);
    auto* colours = new CColorSetPage(env);
    sheet.AddPage(param);
    sheet.AddPage(colours);

    colours->m_nIRNumber = m_nIRNumber;
    colours->m_nSeveral = m_bMultiObject != 0 ? 1 : 0;
    // The page is always allowed to offer several objects here.
    colours->m_bSeveralAllowed = 1;
    colours->m_nCurveCount = m_nCurveCount;
    colours->m_bTarget = m_bTarget;
    colours->m_pChart = this;
    for (int i = 0; i < kCurves; ++i) {
        colours->m_strCurveName[std::size_t(i)] = m_strCurveName[std::size_t(i)];
        colours->m_bShown[std::size_t(i)] = m_curves[std::size_t(i)].shown != 0 ? 1 : 0;
        colours->CurveList()->SetColor(i, m_clrCurve[std::size_t(i)]);
    }
    FillParamPage(*param, *this, unit, 1);

    // The next draw collects again, whatever the answer.
    m_nLastIRNumber = 0;
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return false;
    ChangeWithUndo(*this, [&] {
        m_nIRNumber = colours->m_nIRNumber;
        m_bMultiObject = colours->m_nSeveral != 0 ? 1 : 0;
        // A count from the page outside 0..kCurves is pulled to the nearest end, so 12 with
        // kCurves 8 gives 8.
        m_nCurveCount = std::clamp(colours->m_nCurveCount, 0, int(kCurves));
        // Unlike the line profile, the curve names also come back from the page.
        if (colours->IsInitialized()) {
            for (int i = 0; i < kCurves; ++i) {
                m_curves[std::size_t(i)].shown = colours->CurveList()->GetCheck(i);
                m_clrCurve[std::size_t(i)] = colours->CurveList()->GetColor(i);
                m_strCurveName[std::size_t(i)] = colours->m_strCurveName[std::size_t(i)];
            }
        }
        m_bTarget = colours->m_bTarget;
        // Counts the nonzero target flags: flags {1, 0, 1} give 2.
        m_nSelectedCount =
            std::int32_t(std::count_if(m_bTarget.begin(), m_bTarget.end(), [](std::int32_t f) { return f != 0; }));
        TakeParamPage(*this, *param, unit);
        // Cleared again after the new settings are in, so the next draw collects with them.
        m_nLastIRNumber = 0;
    });
    return true;
}
