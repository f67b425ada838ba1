// CDrawIR: the property sheet of the image and what its OK and Cancel do.
#include "irimage/draw_ir.h"

#include "irimage/ir_property_pages.h"
#include "irimage/ir_property_values.h"
#include "irimage/ir_scene_patch.h"
#include "irimage/temperature_text.h"

#include "document/document_environment.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include <QApplication>

#include <cmath>
#include <memory>

// Rounds the three stored temperatures to tenths, fills the four pages from the object and runs
// the sheet modally. On any result but OK it undoes the analysis page's live edits; on OK it
// applies every page through ApplySheetPages.
void CDrawIR::OnEditProperties()
{
    DocumentEnvironment& env = Environment();
    // Rounding here leaves the object holding tenths, the same precision ApplySheetPages rounds
    // its values to on the way back.
    m_fAmbient = RoundTenth(m_fAmbient);
    m_fBackground = RoundTenth(m_fBackground);
    m_fReference = RoundTenth(m_fReference);

    PropertySheet sheet(env, env.LoadString(doc_string::kIRSettingsTitle), QApplication::activeWindow());
    // Made with the sheet, never shown.
    const std::unique_ptr<PropertyPage> scalePage(CreatePropertyPage(QStringLiteral("CIRScalePage")));
    const std::unique_ptr<PropertyPage> commentPage(CreatePropertyPage(QStringLiteral("CIRCommentPage")));
    // The pages are filled after being added and before DoModal, which shows what FillSheetPages
    // writes into their fields.
    const SheetPages pages{new CIRImagePage, new CIRParamPage, new CIRAnalysisPage, new CIRPalettePage};
    sheet.AddPage(pages.image);
    sheet.AddPage(pages.param);
    sheet.AddPage(pages.analysis);
    sheet.AddPage(pages.palette);
    FillSheetPages(pages);
    // Copied before DoModal. It is the state restored on cancel and the state the redo snapshot
    // records in ApplySheetPages.
    const IRAnalysisArray saved = m_analyses;

    if (sheet.DoModal() != PropertySheet::kIdOk) {
        // The analysis page has changed the analyses as it went: put them
        // back, and the views and dependents that were told of the changes
        // are told of their end.
        for (std::size_t i = 0; i < saved.GetSize() && i < m_analyses.GetSize(); ++i) {
            m_analyses[i] = saved[i];
            ComputeAnalysis(i);
        }
        // Skipped when there were no analyses to put back.
        if (saved.GetSize() > 0)
            AnalysesChanged();
        return;
    }
    // The copy goes along so that the step before the change can be recorded from it.
    ApplySheetPages(pages, saved);
}

// Writes the object's values into the pages in the environment's units. Temperatures are converted
// from Celsius and rounded to tenths, distance is converted from metres, and humidity goes from a
// fraction to per cent.
void CDrawIR::FillSheetPages(const SheetPages& pages)
{
    DocumentEnvironment& env = Environment();
    const int unit = env.TempUnit();
    // Every length unit other than 0 is passed to the pages and to the conversions as 1.
    const int lengthUnit = env.LengthUnit() == 0 ? 0 : 1;
    // Converts a Celsius value to the current unit and rounds the result to tenths, as every
    // temperature on the pages is shown.
    const auto shown = [unit](float celsius) { return RoundTenth(CelsiusToUnit(celsius, unit)); };

    CIRImagePage& image = *pages.image;
    image.m_bReadAnalyses = m_bReadAnalyses != 0;
    image.m_bLiveUpdate = m_bLiveUpdate != 0;
    image.m_b3DEffect = m_b3DEffect != 0;
    image.m_bShowMarks = m_bShowMarks != 0;
    image.m_bShowBar = m_bShowBar != 0;
    image.m_nImageNumber = m_nNumber;

    CIRParamPage& param = *pages.param;
    param.m_nTempUnit = unit;
    param.m_nLengthUnit = lengthUnit;
    param.m_fAmbient = shown(m_fAmbient);
    param.m_fBackground = shown(m_fBackground);
    param.m_fReference = shown(m_fReference);
    param.m_fEmissivity = m_fEmissivity;
    param.m_fDistance = MetresToUnit(m_fDistance, lengthUnit);
    param.m_fTransmittance = m_fTransmittance;
    // Two decimals, so 0.5 is shown as "0.50" and 1 as "1.00".
    param.m_strTransmittance = QString::asprintf("%3.2f", double(m_fTransmittance));
    // Stored as a fraction and shown in per cent: 0.45 becomes 45.
    param.m_fHumidity = static_cast<float>(double(m_fHumidity) * 100.0);
    param.m_strObjectType = m_strObjectType;
    param.m_bUseRefTarget = m_bUseRefTarget != 0;
    param.m_bUseRefTemp = m_bUseRefTemp != 0;
    // Without a current entry, m_initial keeps the page's own default.
    if (const IRFileEntry* current = CurrentEntry())
        param.m_initial = *current;
    param.m_nScheme = m_image->Scheme();
    param.m_nSubKind = m_image->ModelVersion();
    param.m_strModel = m_strInfo[0];
    param.m_pIR = this;

    CIRPalettePage& palette = *pages.palette;
    int index = 0;
    // index stays 0 unless GetPalette writes another value through the pointer.
    m_image->GetPalette(&index);
    palette.m_nPalette = index;
    palette.m_bInvert = m_bInverted != 0;
    palette.m_nTempUnit = unit;
    palette.m_nLengthUnit = lengthUnit;

    CIRAnalysisPage& analysis = *pages.analysis;
    analysis.m_nTempUnit = unit;
    analysis.m_nLengthUnit = lengthUnit;
    analysis.m_fDefEmissivity = analysis.m_fEmissivity = m_fEmissivity;
    // The analysis page gets the distance rounded to hundredths, so 12.3456 becomes 12.35, while
    // the parameter page above gets it unrounded.
    analysis.m_fDefDistance = analysis.m_fDistance =
        static_cast<float>(std::round(double(MetresToUnit(m_fDistance, lengthUnit)) * 100.0) * 0.01);
    analysis.m_fDefBackground = analysis.m_fBackground = shown(m_fBackground);
    analysis.m_fRefTemp = shown(m_fReference);
    // Copied index by index, for the length of the page's colour array.
    for (std::size_t i = 0; i < analysis.m_isoColors.size(); ++i)
        analysis.m_isoColors[i] = m_isotherms[i].color;
    analysis.m_pIR = this;
}

// Writes the accepted pages back into the object and its image in a fixed order. It records the
// redo snapshot, then handles the open analysis item, palette, flags and scene parameters
// converted back to Celsius, metres and fractions. Isotherm colours and the current file entry
// follow, then the redraw, with the undo snapshot last.
void CDrawIR::ApplySheetPages(const SheetPages& pages, const IRAnalysisArray& saved)
{
    DocumentEnvironment& env = Environment();
    const int unit = env.TempUnit();
    const int lengthUnit = env.LengthUnit() == 0 ? 0 : 1;
    const CIRImagePage& image = *pages.image;
    const CIRParamPage& param = *pages.param;
    CIRAnalysisPage& analysis = *pages.analysis;
    const CIRPalettePage& palette = *pages.palette;

    // The step before the change holds the analyses as they were when the
    // sheet opened: the analysis page has edited them in place since.
    {
        // edited is put back right after, so everything below works on the page's edits while the
        // snapshot holds the state from before the sheet.
        const IRAnalysisArray edited = m_analyses;
        m_analyses = saved;
        SaveRedoSnapshot();
        m_analyses = edited;
    }

    // The item still open on the analysis page is written back and recomputed, so edits the page
    // has not committed yet are kept.
    if (analysis.Item() != nullptr) {
        analysis.WriteItem(true);
        ComputeAnalysis(std::size_t(analysis.m_itemIndex));
    }
    // A negative palette index leaves the palette as it is.
    if (palette.m_nPalette >= 0)
        SetPalette(palette.m_nPalette);

    m_bReadAnalyses = image.m_bReadAnalyses != 0;
    m_bLiveUpdate = image.m_bLiveUpdate != 0;
    m_b3DEffect = image.m_b3DEffect != 0;
    m_bShowMarks = image.m_bShowMarks != 0;
    m_bShowBar = image.m_bShowBar != 0;
    m_strObjectType = param.m_strObjectType;

    // Converted back from the page's unit to Celsius and rounded to tenths again.
    m_fAmbient = RoundTenth(UnitToCelsius(param.m_fAmbient, unit));
    m_fBackground = RoundTenth(UnitToCelsius(param.m_fBackground, unit));
    m_fReference = RoundTenth(UnitToCelsius(param.m_fReference, unit));
    IRFileEntry* entry = CurrentEntry();
    if (entry != nullptr)
        entry->reference = RoundHalfAway(double(m_fReference) * 100.0);
    m_image->SetAmbient(m_fAmbient);
    m_image->SetAtmosphere(m_fBackground);

    m_fEmissivity = param.m_fEmissivity;
    m_image->SetEmissivity(m_fEmissivity);
    m_fDistance = UnitToMetres(param.m_fDistance, lengthUnit);
    m_image->SetDistance(m_fDistance);
    // Per cent back to a fraction: 45 becomes 0.45.
    m_fHumidity = static_cast<float>(double(param.m_fHumidity) * 0.01);
    m_image->SetHumidity(m_fHumidity);
    m_bInverted = palette.m_bInvert != 0;
    m_image->SetInvert(static_cast<int>(m_bInverted));
    m_bUseRefTarget = param.m_bUseRefTarget;
    m_bUseRefTemp = param.m_bUseRefTemp;
    // Transmittance is recomputed from the background temperature, the humidity in per cent and
    // the distance; the page's own transmittance value is not taken.
    m_fTransmittance = AtmosphericTransmittance(m_fBackground, m_fHumidity * 100.0f, m_fDistance);

    // Isotherm colours are taken only while an image is loaded.
    if (HasImage()) {
        for (std::size_t i = 0; i < m_isotherms.size(); ++i)
            m_isotherms[i].color = analysis.m_isoColors[i];
    }
    // Runs after every scene parameter above has been set on the image.
    RefreshAnalyses();

    if (entry != nullptr) {
        const int scheme = m_image->Scheme();
        // The scene values are written into the entry's file bytes; only scheme 3 also keeps the
        // background temperature in the entry.
        PatchSceneValues(entry->bytes, scheme, m_image->ModelVersion(),
                         IRSceneValues{m_fAmbient, m_fEmissivity, m_fDistance, m_fHumidity});
        if (scheme == 3)
            entry->atmosphere = m_fBackground;
        // The file is shown again in the level and span it has now.
        entry->rangeUpper = DisplayHigh();
        entry->rangeLower = DisplayLow();
        // Reloading comes last in this block, after the bytes and the range in the entry have been
        // updated.
        LoadFileAtIndex(m_nFileIndex);
    }
    m_bListFlag = 1;
    MarkChanged();
    if (document != nullptr) {
        Invalidate();
        // The whole window: the charts and tables showing this image changed too.
        if (document->GetView() != nullptr)
            document->GetView()->InvalidateAll();
    }
    // Taken after every change above; the snapshot at the start holds the state from before them.
    SaveUndoSnapshot();
}
