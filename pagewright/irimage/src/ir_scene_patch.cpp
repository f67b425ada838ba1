/*
 * Locates the scene-parameter block in an image's bytes and writes the page's ambient, emissivity,
 * distance and humidity into it as little-endian fixed-point fields. It also tells the page how
 * finely that block keeps the distance, so the page can show the value that will be stored. The
 * block is found by a six-byte marker and must have all 428 bytes within the data.
 */
#include "irimage/ir_scene_patch.h"

#include "irimage/ir_property_values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr long kBlockSize = 428;

void PutU16(QByteArray& bytes, qsizetype at, std::int32_t value)
{
    // The value is clamped to 0..65535 and then stored low byte first, so a negative humidity is
    // written as 0.
    const auto v = static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, 0xFFFF));
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

void PutI32(QByteArray& bytes, qsizetype at, std::int32_t value)
{
    // The two's-complement bits are stored low byte first, so a negative ambient such as -500
    // stays negative.
    const auto v = static_cast<std::uint32_t>(value);
    for (qsizetype i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

long SceneBlockOffset(const QByteArray& bytes)
{
    static constexpr char kPrefix[] = "VN410K";
    const long size = static_cast<long>(bytes.size());
    long found = -1;
    // The first marker whose seventh byte is not 'V' is taken. If the full block would run past
    // the end, the result is -1.
    for (long i = 0; i + 7 <= size; ++i) {
        if (std::memcmp(bytes.constData() + i, kPrefix, 6) == 0 && bytes.at(static_cast<qsizetype>(i) + 6) != 'V') {
            found = i;
            break;
        }
    }
    if (found < 0 || found + kBlockSize > size)
        return -1;
    return found;
}

namespace {

// Scheme 3 with any sub-kind but 6 keeps hundredths of a metre; every other case keeps whole
// metres.
int DistanceSteps(int scheme, int subKind) { return scheme == 3 && subKind != 6 ? 100 : 1; }

std::int32_t DistanceField(float metres, int steps)
{
    // For example, 12.347 m with 100 steps becomes 1235, and 700 m with 100 steps becomes 70000,
    // clamped to 65535.
    return std::clamp<std::int32_t>(RoundHalfAway(double(metres) * steps), 0, 0xFFFF);
}

} // namespace

bool PatchSceneValues(QByteArray& bytes, int scheme, int subKind, const IRSceneValues& values)
{
    if (scheme < 0 || scheme > 3)
        return false;
    const qsizetype at = SceneBlockOffset(bytes);
    if (at < 0)
        return false;
    // Ambient, emissivity and humidity are stored as hundredths of their values: an emissivity of
    // 0.95 becomes 95, and an ambient of 23.5 becomes 2350.
    PutI32(bytes, at + 40, RoundHalfAway(double(values.ambient) * 100.0));
    PutU16(bytes, at + 340, RoundHalfAway(double(values.emissivity) * 100.0));
    PutU16(bytes, at + 44, DistanceField(values.distance, DistanceSteps(scheme, subKind)));
    PutU16(bytes, at + 46, RoundHalfAway(double(values.humidity) * 100.0));
    return true;
}

int KeptDistanceSteps(const QByteArray& bytes, int scheme, int subKind)
{
    if (scheme < 0 || scheme > 3 || SceneBlockOffset(bytes) < 0)
        return 0;
    return DistanceSteps(scheme, subKind);
}

float KeptDistance(float metres, int steps)
{
    if (steps <= 0)
        return metres;
    // This gives the distance the block will read back, the stored field divided by steps: 12.347
    // with 100 steps gives 12.35.
    return static_cast<float>(double(DistanceField(metres, steps)) / steps);
}
