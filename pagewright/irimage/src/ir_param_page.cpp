// The parameter page: the scene values of the image, the object type, and
// the image's reference (a fixed temperature or another analysis).
#include "irimage/draw_ir.h"
#include "irimage/ir_property_pages.h"
#include "irimage/ir_property_values.h"
#include "irimage/ir_scene_patch.h"
#include "irimage/temperature_text.h"

#include "ir_reference_combos.h"

#include "document/document_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace ir_pages;

// Builds the scene group, the reference group and the reset button. Each field gets the control id
// that DoDataExchange and OnInitDialog use to find it. The fields the handlers below touch
// directly are also kept in members.
CIRParamPage::CIRParamPage(QWidget* parent) : PropertyPage(kTemplateId, QStringLiteral("参数"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* scene = new QGroupBox(QStringLiteral("检测参数"), this);
    auto* grid = new QGridLayout(scene);
    int row = 0;
    // Puts a label in column 0 and the field in column 1 of the current row. When unitId is
    // non-zero it adds an empty unit label in column 2, which OnInitDialog fills. Then it advances
    // the row, so widgets added to that row afterwards use row - 1.
    const auto addRow = [&](const char* label, QWidget* field, int unitId) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), scene), row, 0);
        grid->addWidget(field, row, 1);
        if (unitId != 0)
            grid->addWidget(Control(new QLabel(scene), unitId), row, 2);
        ++row;
    };
    m_emissivityEdit = Control(new QLineEdit(scene), kEmissivity);
    addRow("比辐射率:", m_emissivityEdit, 0);
    m_objectTypes = Control(new QComboBox(scene), kObjectType);
    m_objectTypes->setEditable(true);
    m_objectTypes->setMinimumWidth(150);
    // The object-type combo shares the emissivity row, in columns 3 and 4.
    grid->addWidget(new QLabel(QStringLiteral("物体类型:"), scene), row - 1, 3);
    grid->addWidget(m_objectTypes, row - 1, 4);
    m_distanceEdit = Control(new QLineEdit(scene), kDistance);
    addRow("检测距离:", m_distanceEdit, kUnitDistance);
    addRow("周围温度:", Control(new QLineEdit(scene), kAmbient), kUnitAmbient);
    addRow("背景温度:", Control(new QLineEdit(scene), kBackground), kUnitBackground);
    addRow("相对湿度:", Control(new QLineEdit(scene), kHumidity), 0);
    // Humidity has no unit id, so its fixed per-cent sign goes into column 2 of the row just
    // added.
    grid->addWidget(new QLabel(QStringLiteral("%"), scene), row - 1, 2);
    auto* transmittance = Control(new QLineEdit(scene), kTransmittance);
    transmittance->setReadOnly(true);
    addRow("大气透过率:", transmittance, 0);
    // In the transmittance row, column 2 holds a text label instead of a unit, filled in
    // OnInitDialog, and column 3 holds the estimate check.
    grid->addWidget(Control(new QLabel(QStringLiteral("0.0"), scene), kTransmittanceText), row - 1, 2);
    grid->addWidget(Control(new QCheckBox(QStringLiteral("估计值(&E)"), scene), kEstimate), row - 1, 3);
    // Only the two field columns, 1 and 4, grow when the page widens.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    layout->addWidget(scene);

    auto* reference = new QGroupBox(QStringLiteral("参考"), this);
    auto* refGrid = new QGridLayout(reference);
    m_refTarget = Control(new QCheckBox(QStringLiteral("参考目标(&O)"), reference), kRefTarget);
    m_targets = Control(new QComboBox(reference), kTargetCombo);
    m_quantities = Control(new QComboBox(reference), kQuantityCombo);
    m_refTemp = Control(new QCheckBox(QStringLiteral("参考温度(&R)"), reference), kRefTemp);
    m_referenceEdit = Control(new QLineEdit(reference), kReference);
    refGrid->addWidget(m_refTarget, 0, 0);
    refGrid->addWidget(m_targets, 0, 1);
    refGrid->addWidget(m_quantities, 0, 2);
    refGrid->addWidget(m_refTemp, 1, 0);
    refGrid->addWidget(m_referenceEdit, 1, 1);
    refGrid->addWidget(Control(new QLabel(reference), kUnitReference), 1, 2);
    layout->addWidget(reference);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* reset = Control(new QPushButton(QStringLiteral("复位(&R)"), this), kReset);
    buttons->addWidget(reset);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_objectTypes, &QComboBox::activated, this, [this](int i) { OnObjectTypeChosen(i); });
    // Typing an emissivity drops the object-type selection, so the combo no longer shows a type
    // whose value was overridden. textEdited is emitted only for user edits, so the setText in
    // OnObjectTypeChosen does not clear the type it just applied.
    connect(m_emissivityEdit, &QLineEdit::textEdited, this, [this] { m_objectTypes->setCurrentIndex(-1); });
    connect(m_distanceEdit, &QLineEdit::editingFinished, this, [this] { OnDistanceFinished(); });
    connect(m_refTarget, &QCheckBox::clicked, this, [this] { OnRefTargetClicked(); });
    connect(m_refTemp, &QCheckBox::clicked, this, [this] { OnRefTempClicked(); });
    // Picking another target refills the quantities for its kind (one entry for a point, three
    // otherwise) and selects the first.
    connect(m_targets, &QComboBox::activated, this, [this] {
        int kind = 0, number = 0;
        if (ChosenAnalysis(m_targets, kind, number))
            FillQuantityCombo(m_quantities, kind, Environment());
    });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

void CIRParamPage::DoDataExchange(DataExchange& dx)
{
    // Each field is moved between its control and its member in the direction of dx, and a range
    // check follows each value that has bounds. Emissivity is bounded later, in OnKillActive.
    dx.Text(kEmissivity, m_fEmissivity);
    dx.ComboText(kObjectType, m_strObjectType);
    dx.Text(kDistance, m_fDistance);
    dx.MinMax(m_fDistance, 0.0f, 600.0f);
    dx.Text(kAmbient, m_fAmbient);
    dx.MinMax(m_fAmbient, -100.0f, 600.0f);
    dx.Text(kBackground, m_fBackground);
    dx.Text(kTransmittance, m_fTransmittance);
    dx.MinMax(m_fTransmittance, 0.0f, 1.0f);
    dx.Text(kHumidity, m_fHumidity);
    dx.MinMax(m_fHumidity, 0.0f, 100.0f);
    dx.Text(kReference, m_fReference);
    dx.MinMax(m_fReference, -273.2f, 6000.0f);
    dx.Check(kEstimate, m_bEstimate);
    dx.Check(kRefTarget, m_bUseRefTarget);
    dx.Check(kRefTemp, m_bUseRefTemp);
}

bool CIRParamPage::OnInitDialog()
{
    DocumentEnvironment& env = Environment();
    // The object types are filled before PropertyPage::OnInitDialog runs, so the combo already
    // holds its items at that point.
    FillObjectTypes(m_objectTypes, env);
    PropertyPage::OnInitDialog();
    // The temperature unit picks one of three consecutive strings after kTempUnitText. It is
    // clamped to 0..2, so a unit of 5 shows the string at offset 2.
    const QString unit = env.LoadString(doc_string::kTempUnitText + std::clamp(m_nTempUnit, 0, 2));
    for (int id : {kUnitAmbient, kUnitBackground, kUnitReference})
        GetDlgItemAs<QLabel>(id)->setText(unit);
    // Any length unit other than 0 takes the second length string.
    GetDlgItemAs<QLabel>(kUnitDistance)->setText(env.LoadString(doc_string::kLengthUnitText + (m_nLengthUnit == 0 ? 0 : 1)));
    // Only the first four characters are shown: "0.8734" appears as "0.87".
    GetDlgItemAs<QLabel>(kTransmittanceText)->setText(m_strTransmittance.left(4));

    m_targets->setEnabled(m_bUseRefTarget != 0);
    m_quantities->setEnabled(m_bUseRefTarget != 0);
    m_referenceEdit->setEnabled(m_bUseRefTemp != 0);
    // Background is editable only for scheme 3 with a sub-kind other than 11, the same test
    // OnReset uses to keep a background of its own. Ambient is disabled for sub-kinds 7 and 8.
    GetDlgItem(kBackground)->setEnabled(m_nScheme == 3 && m_nSubKind != 11);
    GetDlgItem(kAmbient)->setEnabled(m_nSubKind != 7 && m_nSubKind != 8);

    // With no image, or no analyses of kinds point to ellipse, both target combos stay disabled
    // whatever the target check says, and no stored target is restored.
    if (m_pIR == nullptr || !FillAnalysisCombo(m_targets, *m_pIR)) {
        m_targets->setEnabled(false);
        m_quantities->setEnabled(false);
        return true;
    }
    if (m_bUseRefTarget != 0) {
        // The stored target is looked up by kind and number. If it is gone, the check is cleared
        // and the combos are emptied, so OnOK finds no target chosen.
        const int at = FindAnalysisEntry(m_targets, m_pIR->m_nRefKind, m_pIR->m_nRefNumber);
        if (at < 0) {
            m_bUseRefTarget = 0;
            m_refTarget->setChecked(false);
            References().ClearTargets();
        } else {
            m_targets->setCurrentIndex(at);
            // The entry's QPoint holds the kind in x, and that kind decides which quantities are
            // listed.
            FillQuantityCombo(m_quantities, m_targets->itemData(at).toPoint().x(), env);
            // m_nRefIndex is 1-based, matching what OnOK writes. An index that does not fit the
            // refilled list leaves no quantity selected; for example, 3 for a point, whose list
            // has one entry.
            const int q = m_pIR->m_nRefIndex - 1;
            m_quantities->setCurrentIndex(q >= 0 && q < m_quantities->count() ? q : -1);
        }
    }
    return true;
}

void CIRParamPage::OnObjectTypeChosen(int index)
{
    // Index -1 names no item, so there is no text to read a value from.
    if (index < 0)
        return;
    // A type named without a number leaves the emissivity as it is.
    const std::optional<float> e = ObjectTypeEmissivity(m_objectTypes->itemText(index));
    if (!e)
        return;
    // The member is set as well as the box, so the type's emissivity is held even before the next
    // exchange; for example, an item beginning "95" gives 0.95.
    m_fEmissivity = *e;
    m_emissivityEdit->setText(DataExchange::FloatText(m_fEmissivity));
}

void CIRParamPage::OnDistanceFinished()
{
    // The file's block keeps whole metres or hundredths of a metre: the box
    // shows the distance it will hold once it loses the focus, so that the
    // value on paper is the one the page showed.
    const int steps = KeptDistanceSteps(m_initial.bytes, m_nScheme, m_nSubKind);
    bool ok = false;
    const double typed = m_distanceEdit->text().trimmed().toDouble(&ok);
    // Text that is not a number, or a value outside 0..600, is left untouched here.
    if (steps == 0 || !ok || !std::isfinite(typed) || typed < 0 || typed > 600)
        return; // the page's own check tells the user on leaving
    // The typed value goes to metres, is rounded to the block's steps, and comes back to the
    // page's unit rounded to hundredths. In metres with 100 steps, 12.347 becomes 1235 hundredths
    // and is shown as 12.35; with 1 step, 12.6 is shown as 13.
    const float kept = KeptDistance(UnitToMetres(float(typed), m_nLengthUnit), steps);
    const double shown = std::round(double(MetresToUnit(kept, m_nLengthUnit)) * 100.0) * 0.01;
    // The box is rewritten only when the kept value differs from what was typed.
    if (std::fabs(shown - typed) > 1e-6)
        m_distanceEdit->setText(DataExchange::FloatText(shown));
}

// The target combos are enabled only when at least one target exists.
void CIRParamPage::OnRefTargetClicked() { References().TargetClicked(m_targets->count() > 0); }

void CIRParamPage::OnRefTempClicked() { References().TempClicked(true); }

ReferenceControls CIRParamPage::References() const
{
    return {m_refTarget, m_refTemp, m_targets, m_quantities, m_referenceEdit};
}

void CIRParamPage::OnReset()
{
    const auto show = [this](int id, float value) { GetDlgItemAs<QLineEdit>(id)->setText(DataExchange::FloatText(value)); };
    m_fHumidity = m_initial.humidity;
    // The initial emissivity and ambient are stored in hundredths. 95 becomes 0.95, and 2350
    // becomes 23.5 °C before it is converted to the page's unit and rounded to a tenth.
    m_fEmissivity = float(m_initial.emissivity * 0.01);
    m_fAmbient = RoundTenth(CelsiusToUnit(float(m_initial.ambient * 0.01), m_nTempUnit));
    // The initial atmosphere value is already in degrees Celsius, so it is only converted and
    // rounded.
    m_fBackground = RoundTenth(CelsiusToUnit(m_initial.atmosphere, m_nTempUnit));
    const bool ownBackground = m_nScheme == 3 && m_nSubKind != 11;
    // In Celsius, the background copies the ambient value unless the image keeps its own
    // background (scheme 3, sub-kind not 11).
    if (m_nTempUnit == kUnitCelsius && !ownBackground)
        m_fBackground = m_fAmbient;
    // The fixed reference temperature restarts at the ambient value.
    m_fReference = m_fAmbient;
    // The initial distance is in hundredths of a metre for scheme 3 with any sub-kind but 6, and
    // in whole metres otherwise. This is the same split the scene block uses when the distance is
    // written back.
    const bool hundredths = m_nScheme == 3 && m_nSubKind != 6;
    const float metres = float(m_initial.distance * (hundredths ? 0.01 : 1.0));
    m_fDistance = MetresToUnit(metres, m_nLengthUnit);
    show(kHumidity, m_fHumidity);
    show(kEmissivity, m_fEmissivity);
    show(kAmbient, m_fAmbient);
    show(kBackground, m_fBackground);
    show(kReference, m_fReference);
    show(kDistance, m_fDistance);
    // The type is cleared because the reset emissivity need not match any preset.
    m_objectTypes->setCurrentIndex(-1);
    // setChecked does not emit clicked, so the handler is called by hand; it disables the target
    // combos and clears the target choice.
    m_refTemp->setChecked(true);
    OnRefTempClicked();
}

bool CIRParamPage::OnKillActive()
{
    // Leaving the page first reads the controls into the members, which fails on a range check.
    // Then the emissivity bound is applied: 0.01 when the model or the image's scheme and sub-kind
    // call for it, 0.1 otherwise. Either failure returns false.
    if (!UpdateData(true))
        return false;
    return CheckEmissivity(*this, m_emissivityEdit, m_fEmissivity, ImageUsesHundredthRule(m_strModel, m_nScheme, m_nSubKind));
}

void CIRParamPage::OnOK()
{
    // Without an image there is nowhere to store the reference.
    if (m_pIR == nullptr)
        return;
    int kind = 0, number = 0;
    const bool chosen = ChosenAnalysis(m_targets, kind, number);
    // If the target check is on but no analysis is chosen, the reference is turned off on both the
    // page and the image, and nothing else is stored.
    if (m_bUseRefTarget != 0 && !chosen) {
        m_pIR->m_bUseRefTarget = 0;
        m_bUseRefTarget = 0;
        m_refTarget->setChecked(false);
        return;
    }
    if (chosen) {
        // The stored quantity is 1-based; with no quantity selected, currentIndex() is -1 and 0 is
        // stored.
        m_pIR->m_nRefIndex = m_quantities->currentIndex() + 1;
        m_pIR->m_nRefKind = ReferenceKind(kind);
        m_pIR->m_nRefNumber = number;
    }
}
