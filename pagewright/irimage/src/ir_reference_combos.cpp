/*
 * Shared logic behind the parameter and analysis pages' reference controls and emissivity field.
 * An analysis combo stores each entry's kind in x and its number in y of a QPoint. Lookup,
 * selection reading and the parameter page's constructor and OnInitDialog all read that pair back,
 * and the kind chosen also drives which quantities are offered. The two reference checks are kept
 * mutually exclusive through ReferenceControls. Object-type texts supply an emissivity from their
 * leading number, and CheckEmissivity refuses values outside the page's bound.
 */
#include "ir_reference_combos.h"

#include "irimage/draw_ir.h"
#include "irimage/ir_property_values.h"

#include "document/document_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPoint>

#include <cstdlib>

namespace ir_pages {

bool FillAnalysisCombo(QComboBox* combo, const CDrawIR& image)
{
    combo->clear();
    const DocumentEnvironment& env = image.Environment();
    for (const IRAnalysisItem& item : image.Analyses()) {
        // Only kinds from point to ellipse become entries, and no entry is left selected, so
        // ChosenAnalysis reports nothing until the user picks one.
        if (item.kind >= kAnalysisPoint && item.kind <= kAnalysisEllipse)
            combo->addItem(AnalysisDisplayName(env, item), QPoint(item.kind, item.number));
    }
    combo->setCurrentIndex(-1);
    return combo->count() > 0;
}

int FindAnalysisEntry(const QComboBox* combo, int kind, int number)
{
    // Rectangles and ellipses match each other because ReferenceKind stores an ellipse reference
    // as a rectangle; a stored rectangle 2 therefore finds an ellipse entry numbered 2.
    const auto area = [](int k) { return k == kAnalysisRect || k == kAnalysisEllipse; };
    for (int i = 0; i < combo->count(); ++i) {
        const QPoint kept = combo->itemData(i).toPoint();
        if (kept.y() == number && (kept.x() == kind || (area(kind) && area(kept.x()))))
            return i;
    }
    return -1;
}

bool ChosenAnalysis(const QComboBox* combo, int& kind, int& number)
{
    const int at = combo->currentIndex();
    if (at < 0)
        return false;
    const QPoint kept = combo->itemData(at).toPoint();
    kind = kept.x();
    number = kept.y();
    return true;
}

int ReferenceKind(int kind) { return kind == kAnalysisEllipse ? kAnalysisRect : kind; }

void FillQuantityCombo(QComboBox* combo, int kind, const DocumentEnvironment& env)
{
    combo->clear();
    if (kind == kAnalysisPoint) {
        combo->addItem(env.LoadString(doc_string::kTemperature));
    } else {
        combo->addItem(env.LoadString(doc_string::kMaxTemperature));
        combo->addItem(env.LoadString(doc_string::kMinTemperature));
        combo->addItem(env.LoadString(doc_string::kAvgTemperature));
    }
    // The first quantity is preselected, so choosing a target always gives a quantity whose index
    // can be stored.
    combo->setCurrentIndex(0);
}

void FillObjectTypes(QComboBox* combo, const DocumentEnvironment& env)
{
    combo->clear();
    combo->addItems(env.ObjectTypes());
    combo->setCurrentIndex(-1);
}

std::optional<float> ObjectTypeEmissivity(const QString& text)
{
    // Digits, perhaps with a fraction, read in the C way whatever the
    // locale; anything after them is the object's name.
    const QString t = text.trimmed();
    qsizetype n = 0;
    // QChar::isDigit also accepts digits of other scripts; the below-0x80 test keeps the scan to
    // 0-9.
    while (n < t.size() && t.at(n).isDigit() && t.at(n).unicode() < 0x80)
        ++n;
    if (n == 0)
        return std::nullopt;
    // A fraction is read only when the dot is followed by at least one digit: "95.5 x" gives 95.5,
    // while "95. x" stops at 95.
    if (n + 1 < t.size() && t.at(n) == QLatin1Char('.') && t.at(n + 1).unicode() < 0x80 && t.at(n + 1).isDigit()) {
        ++n;
        while (n < t.size() && t.at(n).isDigit() && t.at(n).unicode() < 0x80)
            ++n;
    }
    bool ok = false;
    const double percent = t.left(n).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The leading number is taken as per cent: 95.5 becomes 0.955.
    return static_cast<float>(percent * 0.01);
}

void ReferenceControls::ClearTargets() const
{
    targets->setCurrentIndex(-1);
    quantities->clear();
}

void ReferenceControls::TargetClicked(bool usable) const
{
    // Turning the target on turns the fixed temperature off and disables its edit. Turning it off
    // clears the target choice and leaves the temperature check as it is.
    const bool on = target->isChecked();
    targets->setEnabled(on && usable);
    quantities->setEnabled(on && usable);
    if (on) {
        temp->setChecked(false);
        tempEdit->setEnabled(false);
    } else {
        ClearTargets();
    }
}

void ReferenceControls::TempClicked(bool usable) const
{
    // Turning the fixed temperature on unchecks the target, disables and clears both target
    // combos. Turning it off changes nothing else.
    const bool on = temp->isChecked();
    tempEdit->setEnabled(on && usable);
    if (on) {
        target->setChecked(false);
        targets->setEnabled(false);
        quantities->setEnabled(false);
        ClearTargets();
    }
}

bool CheckEmissivity(PropertyPage& page, QLineEdit* edit, float e, bool hundredthRule)
{
    if (EmissivityAccepted(e, hundredthRule))
        return true;
    DocumentEnvironment& env = page.Environment();
    // The message, and the id passed with it, depend on which bound applied. The edit then takes
    // the focus with its text selected, ready to be retyped.
    const int id = hundredthRule ? doc_string::kEmissivityRange1 : doc_string::kEmissivityRange10;
    env.MessageBox(env.LoadString(id), DocumentEnvironment::kIconInformation, id);
    edit->setFocus();
    edit->selectAll();
    return false;
}

} // namespace ir_pages
