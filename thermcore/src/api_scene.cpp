// Scene parameters, gray and temperature, and the line tables.
#include "api_frame.h"
#include "scene_units.h"

using namespace thermcore;

namespace {

// Replaces an owned table by a copy of the caller's bytes; -1 for a negative
// length or a missing buffer.
int loadTable(std::vector<uint8_t>& table, const void* bytes, int length) {
    // A null buffer with length 0 is accepted and empties the table. A negative length, or null
    // with a positive length, returns -1 and leaves the table as it was.
    if (length < 0 || (bytes == nullptr && length > 0)) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The bytes are copied into the owned vector, so the caller may free its buffer afterwards.
    table.assign(p, p + length);
    return 0;
}

}  // namespace

extern "C" {

int IFR_SetEmissDis(IfrHandle h, float emissivity, float distance) {
    return withObject(h, -1, [&](IfrObject& o) {
        // Scaled scene fields go in through sceneHundredths and come back out through
        // fromHundredthsF, as the getters below show. Distance is stored as given.
        o.scene.emissivity100 = sceneHundredths(emissivity);
        o.scene.distance = distance;
        return 0;
    });
}

int IFR_GetEmissDis(IfrHandle h, float* emissivity, float* distance) {
    return withObject(h, -1, [&](IfrObject& o) {
        if (emissivity != nullptr) *emissivity = fromHundredthsF(o.scene.emissivity100);
        if (distance != nullptr) *distance = o.scene.distance;
        return 0;
    });
}

int IFR_SetAmbHum(IfrHandle h, float ambient, float humidity) {
    return withObject(h, -1, [&](IfrObject& o) {
        o.scene.ambient100 = sceneHundredths(ambient);
        o.scene.humidity = sceneHundredths(humidity);  // a fraction, kept in percent
        return 0;
    });
}

int IFR_GetAmbHum(IfrHandle h, float* ambient, float* humidity) {
    return withObject(h, -1, [&](IfrObject& o) {
        if (ambient != nullptr) *ambient = fromHundredthsF(o.scene.ambient100);
        if (humidity != nullptr) *humidity = fromHundredthsF(o.scene.humidity);
        return 0;
    });
}

int IFR_SetAtmoTemp(IfrHandle h, float background) {
    return withObject(h, -1, [&](IfrObject& o) {
        o.scene.background100 = sceneHundredths(background);
        return 0;
    });
}

// The background temperature for cameras of measurement scheme 3, the
// ambient for the others.
int IFR_GetAtmoTemp(IfrHandle h, float* background) {
    // For scheme 3 this reads what IFR_SetAtmoTemp stored. For every other scheme it reads the
    // ambient set by IFR_SetAmbHum, so the value from IFR_SetAtmoTemp is not what comes back.
    return withObject(h, -1, [&](IfrObject& o) {
        if (background != nullptr) {
            *background = fromHundredthsF(o.scheme == 3 ? o.scene.background100 : o.scene.ambient100);
        }
        return 0;
    });
}

int IFR_SetCorrectParam(IfrHandle h, float first, float second, int integer) {
    return withObject(h, -1, [&](IfrObject& o) {
        o.scene.firstCorrection100 = sceneHundredths(first);
        o.scene.secondCorrection100 = sceneHundredths(second);
        // The integer part of the correction is stored unscaled, unlike the two float parts.
        o.scene.correctionInt = integer;
        return 0;
    });
}

int IFR_GetCorrectParam(IfrHandle h, float* first, float* second, int* integer) {
    return withObject(h, -1, [&](IfrObject& o) {
        if (first != nullptr) *first = fromHundredthsF(o.scene.firstCorrection100);
        if (second != nullptr) *second = fromHundredthsF(o.scene.secondCorrection100);
        if (integer != nullptr) *integer = o.scene.correctionInt;
        return 0;
    });
}

void IFR_SetAllK(IfrHandle h, float k) {
    // This writes the stored first correction through truncSat rather than sceneHundredths. It
    // leaves firstCorrection100, the value IFR_GetCorrectParam returns, unchanged.
    withObject(h, [k](IfrObject& o) { o.scene.storedFirstCorrection100 = truncSat(k); });
}

int IFR_SetMeasureTempVersion(IfrHandle h, int version) {
    return withObject(h, -1, [version](IfrObject& o) {
        o.scene.measureVersion = version;
        return 0;
    });
}

int IFR_GetMeasureTempVersion(IfrHandle h) {
    return withObject(h, -1, [](IfrObject& o) { return o.scene.measureVersion; });
}

// kBadTemperature is the result handed to withObject in place of the conversion.
float IFR_GrayToTemp(IfrHandle h, int gray) {
    return withObject(h, kBadTemperature, [gray](IfrObject& o) { return o.grayToTemp(gray); });
}

int IFR_TempToGray(IfrHandle h, float temperature) {
    return withObject(h, -1, [temperature](IfrObject& o) { return o.tempToGray(temperature); });
}

// The line table is written back by a save, whatever the camera model.
int IFR_LoadGrayToTempLine(IfrHandle h, const void* table, int length) {
    return withObject(h, -1, [&](IfrObject& o) {
        if (loadTable(o.lineTable, table, length) != 0) return -1;
        // The held flag follows the table's contents, so loading length 0 clears both the table
        // and the flag.
        o.lineTableHeld = !o.lineTable.empty();
        return 0;
    });
}

int IFR_LoadDelicacyLine(IfrHandle h, const void* table, int length) {
    // Unlike the gray-to-temperature line, this table and the zero line below keep no held flag;
    // only their bytes are replaced.
    return withObject(h, -1, [&](IfrObject& o) { return loadTable(o.delicacyLine, table, length); });
}

int IFR_LoadZeroLine(IfrHandle h, const void* table, int length) {
    return withObject(h, -1, [&](IfrObject& o) { return loadTable(o.zeroLine, table, length); });
}

}  // extern "C"
