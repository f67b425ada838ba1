/*
 * Numeric helpers for the image property pages. They round values and convert between the page's
 * temperature and length units and the stored ones. They also apply the emissivity lower bound,
 * with the model and image test that chooses between its two levels, and build an analysis's
 * display name.
 */
#include "irimage/ir_property_values.h"

#include "document/document_environment.h"
#include "irimage/temperature_text.h"

#include <cmath>
#include <limits>

// Rounds to a tenth, with halves going away from zero: 2.25 gives 22.5 + 0.5, truncated to 23, so
// 2.3; -2.25 gives -23, so -2.3.
float RoundTenth(double x)
{
    const double tenths = x >= 0 ? std::trunc(x * 10.0 + 0.5) : std::trunc(x * 10.0 - 0.5);
    return static_cast<float>(tenths / 10.0);
}

std::int32_t RoundHalfAway(double x) { return RoundTo<std::int32_t>(x); }

float UnitToCelsius(float t, int unit)
{
    // Unit 1 subtracts 32 and scales by about 5/9, unit 2 subtracts 273.2, and any other unit is
    // returned unchanged.
    switch (unit) {
    case 1:
        return static_cast<float>((double(t) - 32.0) * double(0.5555556f));
    case 2:
        return static_cast<float>(double(t) - double(273.2f));
    default:
        return t;
    }
}

float MetresToUnit(float metres, int lengthUnit)
{
    return lengthUnit == 0 ? metres : static_cast<float>(double(metres) * double(kFeetPerMetre));
}

float UnitToMetres(float value, int lengthUnit)
{
    return lengthUnit == 0 ? value : static_cast<float>(double(value) / double(kFeetPerMetre));
}

bool EmissivityAccepted(float e, bool hundredthRule)
{
    // e is a fraction, compared in per cent with half a point of slack at the lower end: under the
    // 0.1 rule 0.095 passes (9.5 + 0.5 = 10) and 0.09 fails, while anything above 1.0 always
    // fails.
    const double percent = double(e) * 100.0;
    return percent <= 100.0 && percent + 0.5 >= (hundredthRule ? 1.0 : 10.0);
}

bool ModelUsesHundredthRule(const QString& model)
{
    const QString first8 = model.left(8);
    return first8 == QLatin1String("VN410K8") || first8 == QLatin1String("VN410K9") ||
           first8 == QLatin1String("VN410K10") || model.startsWith(QLatin1String("V093517"));
}

bool ImageUsesHundredthRule(const QString& deviceModel, int scheme, int modelVersion)
{
    const bool radiometric = scheme == 3 && (modelVersion == 6 || modelVersion == 7 || modelVersion == 8);
    return radiometric || ModelUsesHundredthRule(deviceModel);
}

QString AnalysisDisplayName(const DocumentEnvironment& env, const IRAnalysisItem& item)
{
    int word = doc_string::kAreaWord;
    if (item.kind == kAnalysisPoint)
        word = doc_string::kPointWord;
    else if (item.kind == kAnalysisLine)
        word = doc_string::kLineWord;
    // The number is padded to two digits, so analysis 3 gets its kind word followed by "03".
    return env.LoadString(word) + QString::asprintf("%02d", item.number);
}
