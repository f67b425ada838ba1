// The analysis page: edits one analysis of the image at a time, through the
// image (the sheet keeps a copy of every analysis for Cancel).
#include "irimage/draw_ir.h"
#include "irimage/ir_property_pages.h"
#include "irimage/ir_property_values.h"
#include "irimage/temperature_text.h"

#include "ir_reference_combos.h"

#include "document/document_environment.h"
#include "skin/color_picker_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

using namespace ir_pages;

namespace {

// WriteItem adds one blank to the name on OK; this removes one so the edit shows the name without
// it, e.g. "Sp1 " becomes "Sp1".
QString WithoutTrailingBlank(QString text)
{
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

// Each control is registered under its id by Control, so DoDataExchange and GetDlgItem find it by
// that id.
CIRAnalysisPage::CIRAnalysisPage(QWidget* parent) : PropertyPage(kTemplateId, QStringLiteral("分析工具"), parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* object = new QGroupBox(QStringLiteral("分析对象"), this);
    auto* og = new QGridLayout(object);
    m_objects = Control(new QComboBox(object), kObjectCombo);
    m_labelEdit = Control(new QLineEdit(object), kLabel);
    m_color = Control(new CColorPickerButton(object), kColor);
    m_color->SetDlgCtrlID(kColor);
    m_labelModes = Control(new QComboBox(object), kLabelMode);
    og->addWidget(new QLabel(QStringLiteral("对象:"), object), 0, 0);
    og->addWidget(m_objects, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("标签:"), object), 0, 2);
    og->addWidget(m_labelEdit, 0, 3);
    og->addWidget(new QLabel(QStringLiteral("颜色:"), object), 1, 0);
    og->addWidget(m_color, 1, 1, Qt::AlignLeft);
    og->addWidget(new QLabel(QStringLiteral("显示:"), object), 1, 2);
    og->addWidget(m_labelModes, 1, 3);
    m_isotherms = Control(new QComboBox(object), kIsothermCombo);
    m_isoColor = Control(new CColorPickerButton(object), kIsothermColor);
    m_isoColor->SetDlgCtrlID(kIsothermColor);
    og->addWidget(new QLabel(QStringLiteral("等温色:"), object), 2, 0);
    og->addWidget(m_isotherms, 2, 1);
    og->addWidget(m_isoColor, 2, 2, Qt::AlignLeft);
    og->addWidget(new QLabel(QStringLiteral("直方图阈值温度(&T)"), object), 3, 0);
    og->addWidget(Control(new QLineEdit(object), kHistThreshold), 3, 1);
    og->addWidget(new QLabel(QStringLiteral("直方图的类型(&N)"), object), 3, 2);
    og->addWidget(Control(new QLineEdit(object), kHistType), 3, 3);
    og->setColumnStretch(1, 1);
    og->setColumnStretch(3, 1);
    layout->addWidget(object);

    auto* values = new QGroupBox(QStringLiteral("参数"), this);
    auto* vg = new QGridLayout(values);
    m_ownEmissivity = Control(new QCheckBox(QStringLiteral("比辐射率(&E)"), values), kOwnEmissivity);
    m_emissivityEdit = Control(new QLineEdit(values), kEmissivity);
    m_presets = Control(new QComboBox(values), kPresetCombo);
    m_presets->setMinimumWidth(140);
    m_ownDistance = Control(new QCheckBox(QStringLiteral("距离(&D)"), values), kOwnDistance);
    m_distanceEdit = Control(new QLineEdit(values), kDistance);
    m_refTarget = Control(new QCheckBox(QStringLiteral("参考目标(&O)"), values), kRefTarget);
    m_targets = Control(new QComboBox(values), kTargetCombo);
    m_quantities = Control(new QComboBox(values), kQuantityCombo);
    m_refTemp = Control(new QCheckBox(QStringLiteral("参考温度(&R)"), values), kRefTemp);
    m_refTempEdit = Control(new QLineEdit(values), kRefTempValue);
    m_ownBackground = Control(new QCheckBox(QStringLiteral("背景温度(&B)"), values), kOwnBackground);
    m_backgroundEdit = Control(new QLineEdit(values), kBackground);
    vg->addWidget(m_ownEmissivity, 0, 0);
    vg->addWidget(m_emissivityEdit, 0, 1);
    vg->addWidget(m_presets, 0, 2);
    vg->addWidget(m_ownDistance, 1, 0);
    vg->addWidget(m_distanceEdit, 1, 1);
    vg->addWidget(m_refTarget, 2, 0);
    vg->addWidget(m_targets, 2, 1);
    vg->addWidget(m_quantities, 2, 2);
    vg->addWidget(m_refTemp, 3, 0);
    vg->addWidget(m_refTempEdit, 3, 1);
    vg->addWidget(m_ownBackground, 4, 0);
    vg->addWidget(m_backgroundEdit, 4, 1);
    vg->setColumnStretch(1, 1);
    vg->setColumnStretch(2, 1);
    layout->addWidget(values);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Control(new QPushButton(QStringLiteral("固定标记(&S)"), this), kFixedMark));
    layout->addLayout(buttons);
    layout->addStretch(1);

    // ChooseObject stores the current analysis's edits before switching and puts the list back if
    // they fail validation.
    connect(m_objects, &QComboBox::activated, this, [this](int i) { ChooseObject(i); });
    // The label mode goes straight into the analysis through the image, with no Apply step.
    connect(m_labelModes, &QComboBox::activated, this, [this](int i) {
        ChangeItem([i](IRAnalysisItem& item) { item.labelMode = i; });
    });
    // Isotherm colours are kept only in m_isoColors: choosing an isotherm shows its colour, and
    // picking a colour stores it unless the page is loading.
    connect(m_isotherms, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(m_isoColors.size()))
            m_isoColor->SetColor(m_isoColors[static_cast<std::size_t>(i)]);
    });
    connect(m_isoColor, &CColorPickerButton::command, this, [this] {
        const int i = m_isotherms->currentIndex();
        if (!m_loading && i >= 0 && i < int(m_isoColors.size()))
            m_isoColors[static_cast<std::size_t>(i)] = m_isoColor->GetColor();
    });
    connect(m_ownEmissivity, &QCheckBox::clicked, this, [this] { OnOwnEmissivity(); });
    connect(m_ownDistance, &QCheckBox::clicked, this, [this] { OnOwnDistance(); });
    connect(m_ownBackground, &QCheckBox::clicked, this, [this] { OnOwnBackground(); });
    connect(m_refTarget, &QCheckBox::clicked, this, [this] { OnRefTargetClicked(); });
    connect(m_refTemp, &QCheckBox::clicked, this, [this] { OnRefTempClicked(); });
    connect(m_presets, &QComboBox::activated, this, [this](int i) { OnPresetChosen(i); });
    // A typed emissivity no longer comes from a preset, so none stays selected.
    connect(m_emissivityEdit, &QLineEdit::textEdited, this, [this] { m_presets->setCurrentIndex(-1); });
    // The quantities offered depend on the chosen target's kind.
    connect(m_targets, &QComboBox::activated, this, [this] {
        int kind = 0, number = 0;
        if (ChosenAnalysis(m_targets, kind, number))
            FillQuantityCombo(m_quantities, kind, Environment());
    });
}

// Only images of scheme 3 whose model version is not 11 carry a background per analysis, the same
// test the field texts use.
bool CIRAnalysisPage::BackgroundAllowed() const
{
    return m_pIR != nullptr && m_pIR->Image().Scheme() == 3 && m_pIR->Image().ModelVersion() != 11;
}

// m_itemIndex is -1 when nothing is chosen; it is checked against the current size each time
// because the image's analyses can change.
const IRAnalysisItem* CIRAnalysisPage::Item() const
{
    if (m_pIR == nullptr || m_itemIndex < 0 || std::size_t(m_itemIndex) >= m_pIR->Analyses().GetSize())
        return nullptr;
    return &m_pIR->Analyses()[std::size_t(m_itemIndex)];
}

// Changes go through the image's ModifyAnalysis; with no analysis chosen nothing happens.
void CIRAnalysisPage::ChangeItem(const std::function<void(IRAnalysisItem&)>& change)
{
    if (Item() != nullptr)
        m_pIR->ModifyAnalysis(std::size_t(m_itemIndex), change);
}

COLORREF CIRAnalysisPage::ObjectColor() const { return m_color->GetColor(); }

// Ranges are in display units: distance 0 to 600, reference and background -100 to 600; emissivity
// has none here and is checked by EmissivityChecked.
void CIRAnalysisPage::DoDataExchange(DataExchange& dx)
{
    dx.Text(kLabel, m_strLabel, kLabelChars);
    dx.Check(kOwnEmissivity, m_bOwnEmissivity);
    dx.Text(kEmissivity, m_fEmissivity);
    dx.ComboText(kPresetCombo, m_strPreset);
    dx.Check(kOwnDistance, m_bOwnDistance);
    dx.Text(kDistance, m_fDistance);
    dx.MinMax(m_fDistance, 0.0f, 600.0f);
    dx.Check(kRefTarget, m_bRefTarget);
    dx.Check(kRefTemp, m_bRefTemp);
    dx.Text(kRefTempValue, m_fRefTemp);
    dx.MinMax(m_fRefTemp, -100.0f, 600.0f);
    dx.Check(kOwnBackground, m_bOwnBackground);
    dx.Text(kBackground, m_fBackground);
    dx.MinMax(m_fBackground, -100.0f, 600.0f);
}

// m_loading stays true while the combos fill, so the colour button's command cannot overwrite a
// stored isotherm colour.
bool CIRAnalysisPage::OnInitDialog()
{
    DocumentEnvironment& env = Environment();
    m_loading = true;
    FillObjectTypes(m_presets, env);
    m_isotherms->clear();
    const QString word = env.LoadString(doc_string::kIsothermWord);
    for (int i = 1; i <= int(m_isoColors.size()); ++i)
        m_isotherms->addItem(word + QString::number(i));
    m_isotherms->setCurrentIndex(0);
    m_isoColor->SetColor(m_isoColors[0]);
    const bool any = m_pIR != nullptr && FillAnalysisCombo(m_objects, *m_pIR);
    if (m_pIR != nullptr)
        FillAnalysisCombo(m_targets, *m_pIR);
    m_loading = false;
    if (!any) {
        m_itemIndex = -1;
        m_current = -1;
        if (!BackgroundAllowed())
            m_bOwnBackground = 0;
        // With no analyses, the base class exchanges the members here; otherwise LoadItem does it
        // through UpdateData(false).
        PropertyPage::OnInitDialog();
        EnableValueControls(false);
        m_ownBackground->setEnabled(BackgroundAllowed());
    } else {
        m_objects->setCurrentIndex(0);
        LoadItem();
    }
    m_repaintTimer = startTimer(10);
    return true;
}

// The 10 ms timer fires once: it is killed, then the page repaints; other timers go to the base
// class.
void CIRAnalysisPage::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_repaintTimer) {
        PropertyPage::timerEvent(e);
        return;
    }
    killTimer(m_repaintTimer);
    m_repaintTimer = 0;
    update();
}

void CIRAnalysisPage::EnableValueControls(bool on)
{
    for (int id : {int(kEmissivity), int(kPresetCombo), int(kDistance), int(kColor), int(kHistThreshold),
                   int(kHistType), int(kRefTempValue), int(kBackground), int(kTargetCombo), int(kQuantityCombo)})
        GetDlgItem(id)->setEnabled(on);
}

// Index 0 is always None; points add one temperature, other kinds add maximum and minimum, so a
// stored mode beyond the list shows no selection.
void CIRAnalysisPage::FillLabelModes()
{
    DocumentEnvironment& env = Environment();
    m_labelModes->clear();
    m_labelModes->addItem(env.LoadString(doc_string::kNone));
    const IRAnalysisItem* item = Item();
    if (item == nullptr)
        return;
    if (item->kind == kAnalysisPoint) {
        m_labelModes->addItem(env.LoadString(doc_string::kTemperature));
    } else {
        m_labelModes->addItem(env.LoadString(doc_string::kMaxTemperature));
        m_labelModes->addItem(env.LoadString(doc_string::kMinTemperature));
    }
    const int mode = item->labelMode;
    m_labelModes->setCurrentIndex(mode >= 0 && mode < m_labelModes->count() ? mode : -1);
}

// Finds the first analysis of the chosen kind and number and loads it into the members; distance
// is rounded to hundredths, e.g. 12.3456 shows 12.35, and temperatures to tenths.
void CIRAnalysisPage::LoadItem()
{
    m_itemIndex = -1;
    m_current = m_objects->currentIndex();
    int kind = 0, number = 0;
    if (m_pIR == nullptr || !ChosenAnalysis(m_objects, kind, number))
        return;
    const IRAnalysisArray& analyses = m_pIR->Analyses();
    for (std::size_t i = 0; i < analyses.GetSize(); ++i) {
        if (analyses[i].kind == kind && analyses[i].number == number) {
            m_itemIndex = int(i);
            break;
        }
    }
    if (Item() == nullptr)
        return;
    const IRAnalysisItem& item = *Item();
    m_loading = true;
    m_fEmissivity = item.emissivity;
    m_bOwnEmissivity = item.ownEmissivity != 0;
    m_bOwnDistance = item.ownDistance != 0;
    m_strLabel = WithoutTrailingBlank(item.Name());
    m_strPreset.clear();
    m_bRefTarget = item.refFromAnalysis != 0;
    m_bRefTemp = item.ownReference != 0;
    m_bOwnBackground = item.ownBackground != 0;
    const double shownDistance = double(MetresToUnit(item.distance, m_nLengthUnit));
    m_fDistance = static_cast<float>(std::round(shownDistance * 100.0) * 0.01);
    m_fRefTemp = RoundTenth(CelsiusToUnit(item.referenceTemp, m_nTempUnit));
    m_fBackground = RoundTenth(CelsiusToUnit(item.background, m_nTempUnit));
    // Without per-analysis backgrounds the box is cleared and the field shows the image's ambient
    // temperature.
    if (!BackgroundAllowed()) {
        m_bOwnBackground = 0;
        m_fBackground = RoundTenth(CelsiusToUnit(m_pIR->m_fAmbient, m_nTempUnit));
    }
    m_color->SetColor(item.color);
    FillLabelModes();
    int at = -1;
    // A reference target not in the targets list clears the box rather than show a wrong target.
    if (m_bRefTarget != 0) {
        at = FindAnalysisEntry(m_targets, item.refKind, item.refNumber);
        if (at < 0)
            m_bRefTarget = 0;
    }
    m_targets->setCurrentIndex(at);
    m_quantities->clear();
    if (at >= 0) {
        FillQuantityCombo(m_quantities, m_targets->itemData(at).toPoint().x(), Environment());
        // refValue counts from 1, e.g. 2 selects index 1; out of range falls back to the first
        // entry.
        const int q = item.refValue - 1;
        m_quantities->setCurrentIndex(q >= 0 && q < m_quantities->count() ? q : 0);
    }
    // Members are shown before m_loading is cleared and controls are enabled by the loaded boxes.
    UpdateData(false);
    m_loading = false;
    EnableValueControls(true);
    m_emissivityEdit->setEnabled(m_bOwnEmissivity != 0);
    m_presets->setEnabled(m_bOwnEmissivity != 0);
    m_distanceEdit->setEnabled(m_bOwnDistance != 0);
    m_ownBackground->setEnabled(BackgroundAllowed());
    m_backgroundEdit->setEnabled(m_bOwnBackground != 0);
    m_refTempEdit->setEnabled(m_bRefTemp != 0);
    m_targets->setEnabled(m_bRefTarget != 0);
    m_quantities->setEnabled(m_bRefTarget != 0);
}

// Returns false only when the box is checked but no target is chosen, clearing the reference; a
// chosen target is stored even with the box off.
bool CIRAnalysisPage::StoreTarget()
{
    if (Item() == nullptr)
        return true;
    int kind = 0, number = 0;
    const bool chosen = ChosenAnalysis(m_targets, kind, number);
    if (m_bRefTarget != 0 && !chosen) {
        ChangeItem([](IRAnalysisItem& item) { item.refFromAnalysis = 0; });
        m_bRefTarget = 0;
        m_refTarget->setChecked(false);
        return false;
    }
    if (chosen) {
        // The 1-based quantity, so no selection (-1) stores 0.
        const int value = m_quantities->currentIndex() + 1;
        ChangeItem([value, kind, number](IRAnalysisItem& item) {
            item.refValue = value;
            item.refKind = ReferenceKind(kind);
            item.refNumber = number;
        });
    }
    return true;
}

// Converts distance and temperatures back to metres and Celsius; on OK the name gets the trailing
// blank that WithoutTrailingBlank removes on load.
void CIRAnalysisPage::WriteItem(bool forOk)
{
    ChangeItem([this, forOk](IRAnalysisItem& item) {
        item.color = m_color->GetColor();
        item.ownEmissivity = m_bOwnEmissivity;
        item.ownDistance = m_bOwnDistance;
        item.emissivity = m_fEmissivity;
        item.distance = UnitToMetres(m_fDistance, m_nLengthUnit);
        item.SetName(forOk ? m_strLabel + QLatin1Char(' ') : m_strLabel);
        item.refFromAnalysis = m_bRefTarget;
        item.ownReference = m_bRefTemp;
        item.referenceTemp = UnitToCelsius(m_fRefTemp, m_nTempUnit);
        item.ownBackground = m_bOwnBackground;
        item.background = UnitToCelsius(m_fBackground, m_nTempUnit);
    });
}

// Images of scheme 3 pass the hundredth rule to CheckEmissivity.
bool CIRAnalysisPage::EmissivityChecked()
{
    const bool hundredthRule = m_pIR != nullptr && m_pIR->Image().Scheme() == 3;
    return CheckEmissivity(*this, m_emissivityEdit, m_fEmissivity, hundredthRule);
}

// Validation runs before anything is written, so a failed UpdateData or emissivity check leaves
// the analysis unchanged; StoreTarget's result is not checked here.
bool CIRAnalysisPage::StoreIntoItem()
{
    if (Item() == nullptr)
        return true;
    if (!UpdateData(true))
        return false;
    if (m_bOwnEmissivity != 0 && !EmissivityChecked())
        return false;
    WriteItem(false);
    if (m_bRefTarget != 0)
        StoreTarget();
    return true;
}

// Choosing the entry already shown does nothing while its analysis exists.
bool CIRAnalysisPage::ChooseObject(int index)
{
    if (index < 0 || index >= m_objects->count())
        return false;
    if (index == m_current && Item() != nullptr)
        return true;
    if (!StoreIntoItem()) {
        m_objects->setCurrentIndex(m_current);
        return false;
    }
    m_objects->setCurrentIndex(index);
    LoadItem();
    return true;
}

// Controls are enabled only with an analysis chosen; unchecking puts the default emissivity back
// in the member and the edit and unselects the preset.
void CIRAnalysisPage::OnOwnEmissivity()
{
    const bool on = m_ownEmissivity->isChecked();
    m_emissivityEdit->setEnabled(on && Item() != nullptr);
    m_presets->setEnabled(on && Item() != nullptr);
    if (!on) {
        m_fEmissivity = m_fDefEmissivity;
        m_emissivityEdit->setText(DataExchange::FloatText(m_fEmissivity));
        m_presets->setCurrentIndex(-1);
    }
}

// Unchecking puts the default distance back in the member and the edit.
void CIRAnalysisPage::OnOwnDistance()
{
    const bool on = m_ownDistance->isChecked();
    m_distanceEdit->setEnabled(on && Item() != nullptr);
    if (!on) {
        m_fDistance = m_fDefDistance;
        m_distanceEdit->setText(DataExchange::FloatText(m_fDistance));
    }
}

// Unchecking puts the default background back in the member and the edit.
void CIRAnalysisPage::OnOwnBackground()
{
    const bool on = m_ownBackground->isChecked();
    m_backgroundEdit->setEnabled(on && Item() != nullptr);
    if (!on) {
        m_fBackground = m_fDefBackground;
        m_backgroundEdit->setText(DataExchange::FloatText(m_fBackground));
    }
}

void CIRAnalysisPage::OnRefTargetClicked()
{
    References().TargetClicked(Item() != nullptr && m_targets->count() > 0);
}

void CIRAnalysisPage::OnRefTempClicked() { References().TempClicked(Item() != nullptr); }

ReferenceControls CIRAnalysisPage::References() const
{
    return {m_refTarget, m_refTemp, m_targets, m_quantities, m_refTempEdit};
}

// The preset's text is stored in the analysis even when ObjectTypeEmissivity knows no value for
// it; only then is the emissivity left as it was.
void CIRAnalysisPage::OnPresetChosen(int index)
{
    if (index < 0)
        return;
    const QString text = m_presets->itemText(index);
    ChangeItem([&text](IRAnalysisItem& item) { item.SetText(text); });
    const std::optional<float> e = ObjectTypeEmissivity(text);
    if (!e)
        return;
    m_fEmissivity = *e;
    m_emissivityEdit->setText(DataExchange::FloatText(m_fEmissivity));
}

// A failed UpdateData keeps the page active.
bool CIRAnalysisPage::OnKillActive()
{
    if (!UpdateData(true))
        return false;
    // Only an analysis's own emissivity can be edited here; without it the
    // field shows the image's, which the parameter page checks by its rule.
    return Item() == nullptr || m_bOwnEmissivity == 0 || EmissivityChecked();
}

// Without per-analysis backgrounds the members fall back to the defaults; StoreTarget's result is
// not checked.
void CIRAnalysisPage::OnOK()
{
    if (!BackgroundAllowed()) {
        m_bOwnBackground = 0;
        m_fBackground = m_fDefBackground;
    }
    StoreTarget();
}
