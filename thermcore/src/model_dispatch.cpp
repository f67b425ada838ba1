/*
 * Converts grays to temperatures and back for three camera families, chosen from the parameter
 * block's model string. GrayConversion captures the scene once, at construction, in the form its
 * family needs. The plane model reads a band gain and a base from the object's plane table and a
 * reference gray from the board rectangle. The radiometric family writes the scene into the
 * caller's MT_Para, and the own family keeps a decoded line table and an atmospheric factor.
 * toTemp and toGray use only that captured state, and appendKey writes the same inputs out as
 * bytes, a key of what a conversion depends on.
 */
#include "model_dispatch.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "framegrid.h"
#include "param_block.h"
#include "scene_units.h"

namespace thermcore {

namespace {

// Plane-model table offsets.
constexpr size_t kBoardAt = 8;
constexpr size_t kBaseAt = 28;
// Band i's lower boundary is the word at kBandsAt + 8 * i, and its gain is the word 4 bytes after
// it. The next band's boundary serves as its upper one.
constexpr size_t kBandsAt = 32;
constexpr int kBands = 10;
// The plane model's emissivity revise is fixed.
constexpr float kPlaneEmissivityRevise = 0.03f;
// At this image width every field of the board rectangle is halved, by integer division.
constexpr int kHalvedWidth = 160;

int32_t planeWord(const IfrObject& obj, size_t offset) {
    return loadI32(obj.planeTable.data() + offset);
}

// The band whose boundaries hold the ambient (both inclusive); the last
// band when none does.
int planeBand(const IfrObject& obj) {
    const int32_t ambient = obj.scene.ambient100;
    // Boundaries are shared between neighbouring bands, so an ambient equal to one takes the lower
    // band, the first that matches. For example, an ambient between the words at offsets 48 and 56
    // gives band 2.
    for (int i = 0; i + 1 < kBands; ++i) {
        const int32_t low = planeWord(obj, kBandsAt + 8 * i);
        const int32_t high = planeWord(obj, kBandsAt + 8 * (i + 1));
        if (low <= ambient && ambient <= high) return i;
    }
    return kBands - 1;
}

// Appends sizeof v bytes of v's object representation, in host byte order.
template <typename T>
void appendValue(std::vector<uint8_t>& key, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    key.insert(key.end(), p, p + sizeof v);
}

}  // namespace

ModelFamily modelFamilyOf(const IfrParamBlock& block) {
    // "VN410K11" is tested first. A model matching none of the prefixes is converted by the
    // library's own tables.
    if (modelStartsWith(block, "VN410K11")) return ModelFamily::Plane;
    if (modelStartsWith(block, "VN410K8") || modelStartsWith(block, "VN410K9") ||
        modelStartsWith(block, "VN410K10")) {
        return ModelFamily::Radiometric;
    }
    return ModelFamily::Own;
}

BoardRect boardRect(const IfrObject& obj) {
    BoardRect b{planeWord(obj, kBoardAt), planeWord(obj, kBoardAt + 4),
                planeWord(obj, kBoardAt + 8), planeWord(obj, kBoardAt + 12)};
    if (obj.width == kHalvedWidth) {
        b.x /= 2;
        b.y /= 2;
        b.width /= 2;
        b.height /= 2;
    }
    return b;
}

std::optional<int32_t> maxGrayInBoard(const IfrObject& obj) {
    const BoardRect b = boardRect(obj);
    // Clips the board to the image. An empty intersection, or a frame shorter than the image,
    // leaves no reference gray; toTemp then returns -1000 and toGray returns kNoGray.
    const int64_t x0 = std::max<int64_t>(b.x, 0);
    const int64_t y0 = std::max<int64_t>(b.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{b.x} + b.width, obj.width);
    const int64_t y1 = std::min<int64_t>(int64_t{b.y} + b.height, obj.height);
    if (x0 >= x1 || y0 >= y1 || obj.gray.size() < obj.pixelCount()) return std::nullopt;
    const size_t w = static_cast<size_t>(obj.width);
    // The maximum starts from the first pixel of the region rather than zero, so a region of only
    // negative signed grays still yields its true maximum.
    int32_t best = static_cast<int16_t>(obj.gray[static_cast<size_t>(y0) * w + static_cast<size_t>(x0)]);
    for (int64_t y = y0; y < y1; ++y) {
        const uint16_t* row = obj.gray.data() + static_cast<size_t>(y) * w;
        for (int64_t x = x0; x < x1; ++x) best = std::max<int32_t>(best, static_cast<int16_t>(row[x]));
    }
    return best;
}

GrayConversion::GrayConversion(IfrObject& obj, MT_Para* para)
    : family_(modelFamilyOf(obj.block)) {
    const SceneState& s = obj.scene;
    // A radiometric camera without a calibration block is converted as the own family.
    if (family_ == ModelFamily::Radiometric && para == nullptr) family_ = ModelFamily::Own;
    switch (family_) {
        case ModelFamily::Plane: {
            const int band = planeBand(obj);
            // Gain and base are stored in hundredths: a word of 150 gives 1.5.
            gain_ = static_cast<float>(planeWord(obj, kBandsAt + 8 * band + 4) * 0.01);
            base_ = static_cast<float>(planeWord(obj, kBaseAt) * 0.01);
            reference_ = maxGrayInBoard(obj);
            distance_ = s.distance;
            humidity_ = s.humidity;
            ambient_ = fromHundredthsF(s.ambient100);
            emissivity_ = fromHundredthsF(s.emissivity100);
            userOffset_ = static_cast<float>(s.secondCorrection100 * 0.01);
            break;
        }
        case ModelFamily::Radiometric:
            para_ = para;
            // The drift is kept so that toTemp can put it back after each conversion, so every
            // gray starts from the same drift.
            drift_ = para_->grayDrift;
            MT_SetAmbientTemp(para_, fromHundredthsF(s.ambient100));
            MT_SetBackgroundTemp(para_, fromHundredthsF(s.background100));
            // "VN410K8" takes whole metres, the later cameras centimetres:
            // the file's hundredths of a metre, taken back to the nearest
            // from the float they were divided into.
            if (modelStartsWith(obj.block, "VN410K8")) {
                MT_SetDistant(para_, truncSat(s.distance));
            } else {
                // A distance of 2.5 gives 250; rounding absorbs float error such as 249.99997.
                MT_SetDistantEx(para_, roundSat(static_cast<double>(s.distance) * 100.0));
            }
            MT_SetHumidity(para_, s.humidity);
            MT_SetEmissivity(para_, fromHundredthsF(s.emissivity100));
            MT_SetUserTempRevise(para_, fromHundredthsF(s.secondCorrection100));
            break;
        case ModelFamily::Own:
            factor_ = obj.atmosphericFactor(truncSat(s.distance));
            table_ = decodeLineTable(obj.lineTable);
            own_ = {s.ambient100, s.emissivity100, s.secondCorrection100, s.correctionInt};
            break;
    }
}

float GrayConversion::toTemp(int gray) {
    switch (family_) {
        case ModelFamily::Plane: {
            // -1000 marks a gray that cannot be converted, here and when MT_GrayToTemp reports 0.
            if (!reference_) return -1000.0f;
            const float t = MT_GrayToTempPlane(nullptr, base_, gray, *reference_, gain_);
            return DisHumEnvRevisePlane(t, distance_, humidity_, ambient_, ambient_, emissivity_,
                                        kPlaneEmissivityRevise, userOffset_);
        }
        case ModelFamily::Radiometric: {
            float t = 0.0f;
            const int converted = MT_GrayToTemp(para_, gray, &t);
            para_->grayDrift = drift_;
            if (converted == 0) return -1000.0f;
            return t;
        }
        case ModelFamily::Own:
            break;
    }
    return ownGrayToTemp(table_ ? &*table_ : nullptr, own_, factor_, gray);
}

int GrayConversion::toGray(float temperature) {
    // The temperature is brought to whole hundredths for the plane and radiometric families. The
    // own family gets it as given.
    const float t = static_cast<float>(toHundredths(temperature) * 0.01);
    switch (family_) {
        case ModelFamily::Plane:
            if (!reference_) return kNoGray;
            return MT_TempToGrayPlane(nullptr, base_, t, *reference_, gain_, distance_, humidity_,
                                      ambient_, ambient_, emissivity_, kPlaneEmissivityRevise,
                                      userOffset_);
        case ModelFamily::Radiometric: {
            int gray = 0;
            return MT_TempToGray(para_, t, &gray);
        }
        case ModelFamily::Own:
            break;
    }
    return ownTempToGray(table_ ? &*table_ : nullptr, own_, factor_, temperature);
}

void GrayConversion::appendKey(std::vector<uint8_t>& key) const {
    appendValue(key, family_);
    switch (family_) {
        case ModelFamily::Plane:
            appendValue(key, reference_.has_value());
            appendValue(key, reference_.value_or(0));
            for (float v : {base_, gain_, distance_, ambient_, emissivity_, userOffset_}) {
                appendValue(key, v);
            }
            appendValue(key, humidity_);
            break;
        case ModelFamily::Radiometric: {
            // The whole block with the scene written in; the drift is an
            // output of the forward conversion, not an input.
            MT_Para inputs = *para_;
            inputs.grayDrift = 0;
            appendValue(key, inputs);
            break;
        }
        case ModelFamily::Own:
            // The presence flag comes first, so a key without a table never matches one with a
            // table on its bytes alone.
            appendValue(key, table_.has_value());
            if (table_) {
                appendValue(key, table_->gray);
                appendValue(key, table_->temp);
            }
            appendValue(key, own_.ambient100);
            appendValue(key, own_.emissivity100);
            appendValue(key, own_.secondCorrection100);
            appendValue(key, own_.correctionInt);
            appendValue(key, factor_);
            break;
    }
}

}  // namespace thermcore
