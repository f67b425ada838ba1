// The processor kernels against the generic kernels they stand in for, over
// random inputs with fixed seeds and the edge inputs that show a fault:
// identical results where the forms promise them, else the stated bounds.
// Pixel buffers have the exact size of the MCU they hold, so an over-read or
// over-write shows under ASan.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bit_output.h"
#include "default_tables.h"
#include "dequantize.h"
#include "forward_dct.h"
#include "huffman_decoder.h"
#include "huffman_encoder.h"
#include "inverse_dct.h"
#include "kernel_table.h"
#include "pixel_writers.h"
#include "quantize.h"
#include "sample_converters.h"
#include "simd_entropy_encoder.h"
#include "simd_huffman_decoder.h"
#include "simd_pixel_writers.h"
#include "simd_sample_converters.h"
#include "avx2_entropy_encoder.h"
#include "avx2_sample_converters.h"
#include "avx2_transforms.h"
#include "simd_transforms.h"
#include "stream_writer.h"
#include "test_support.h"
#include "zigzag.h"

namespace thermjpeg::test {
namespace {

using BlockValues = std::vector<int16_t>;

// The orthonormal 8x8 DCT in double precision.
struct ExactDct {
    // Basis table: c[u][x] is the weight of sample x in frequency u, with 1/sqrt(8) for u = 0 and
    // 1/2 otherwise. Its rows are orthonormal, so Forward sums along them and Inverse uses the
    // same table transposed.
    double c[8][8];
    // Fills the table once per instance. For example, c[0][x] is about 0.3536 for every x, and
    // c[1][0] is 0.5 cos(pi/16), about 0.4904.
    ExactDct()
    {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                c[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16);
    }
    // Coefficient at row u, column v of the row-major sample block f, as the separable double sum.
    // A constant block of v gives 64 x 0.125 v = 8 v at (0, 0), the DC the accurate forward test
    // expects.
    double Forward(const BlockValues& f, int u, int v) const
    {
        double s = 0;
        // All 64 samples feed each coefficient, so one block costs 4096 products; that is slow but
        // fine for a reference.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                s += c[u][y] * c[v][x] * f[y * 8 + x];
        return s;
    }
    // Sample at row y, column x from the coefficients f[u * 8 + v], using the transposed basis
    // with no level shift. A block holding only DC d gives 0.125 d everywhere, so DC 8 gives 1.
    double Inverse(const BlockValues& f, int y, int x) const
    {
        double s = 0;
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v)
                s += c[u][y] * c[v][x] * f[u * 8 + v];
        return s;
    }
};

// Sample blocks: uniform noise, extremes, ramps, flat areas with an edge.
BlockValues SampleBlock(std::mt19937& rng, int kind)
{
    BlockValues b(64);
    // One level is drawn per block, whatever its kind, and only the two-level kind reads it; every
    // block therefore takes the same number of draws before its samples.
    const int level = static_cast<int>(rng() % 256) - 128;
    for (int i = 0; i < 64; ++i) {
        int v = 0;
        // Callers pass the block index as kind, so consecutive blocks cycle through noise,
        // extremes, ramp and edge.
        switch (kind % 4) {
        case 0: v = static_cast<int>(rng() % 256) - 128; break;
        case 1: v = (rng() & 1) ? 127 : -128; break;
        // Ramp of 32 per column and 4 per row with noise 0..4. At i = 63 this is 224 + 28 - 128 =
        // 124 plus noise, and it reaches 128 before the clamp.
        case 2: v = (i % 8) * 32 + (i / 8) * 4 - 128 + static_cast<int>(rng() % 5); break;
        // Flat area with a vertical edge after column 2. A level of -128 makes -level 128, which
        // the clamp turns into 127.
        default: v = (i % 8) < 3 ? level : -level; break;
        }
        // The clamp keeps every sample in -128..127, the range of level-shifted 8-bit samples.
        b[i] = static_cast<int16_t>(std::clamp(v, -128, 127));
    }
    return b;
}

// A two-block kernel run on copies of a and b gives the expected blocks.
template <class T>
testing::AssertionResult PairGives(void (*kernel)(int16_t*, const T*, int16_t*, const T*), BlockValues a, const T* ta,
                                   BlockValues b, const T* tb, const BlockValues& expectA, const BlockValues& expectB)
{
    // The kernel works in place on both blocks; a and b are parameters by value, so the caller's
    // inputs stay as they were.
    kernel(a.data(), ta, b.data(), tb);
    if (a != expectA)
        return testing::AssertionFailure() << "the first block differs";
    if (b != expectB)
        return testing::AssertionFailure() << "the second block differs";
    return testing::AssertionSuccess();
}

// Two measures are checked over 4000 blocks: the SSE2 form against the generic integer form, and
// against the double-precision transform.
TEST(SimdTransforms, AccurateForwardStaysWithinOneOfTheGenericAndTheExactTransform)
{
    const ExactDct dct;
    std::mt19937 rng(11);
    int worstGeneric = 0, worstExact = 0;
    for (int n = 0; n < 4000; ++n) {
        const BlockValues input = SampleBlock(rng, n);
        BlockValues generic = input, simd = input;
        JpegFdctAccurate(generic.data());
        JpegSse2FdctAccurate(simd.data());
        for (int i = 0; i < 64; ++i) {
            // Largest difference between the generic and SSE2 results at any coefficient of any
            // block.
            worstGeneric = std::max(worstGeneric, std::abs(generic[i] - simd[i]));
            const double exact = dct.Forward(input, i / 8, i % 8);
            // The error beyond rounding: ceil(|d| - 0.5) is 0 when simd is the nearest integer to
            // the exact value, and 1 when it is one step off. For example, exact 4.4 against simd
            // 5 gives ceil(0.1) = 1.
            worstExact = std::max(worstExact, static_cast<int>(std::ceil(std::fabs(simd[i] - exact) - 0.5)));
        }
    }
    EXPECT_LE(worstGeneric, 1);
    EXPECT_LE(worstExact, 1);

    // A constant block gives DC 8 v and nothing else; zeros stay zeros.
    for (int v : {-128, -77, -1, 0, 1, 64, 127}) {
        // Constant blocks over the sample range, including 0 and both extremes.
        BlockValues b(64, static_cast<int16_t>(v));
        JpegSse2FdctAccurate(b.data());
        // The orthonormal DC of a constant block is 64 v / 8 = 8 v, so -128 gives -1024.
        EXPECT_EQ(b[0], 8 * v) << v;
        // No AC term may survive, not even as a rounding residue of one.
        for (int i = 1; i < 64; ++i)
            ASSERT_EQ(b[i], 0) << v << " at " << i;
    }
}

// The processor's accurate forward transform is its own integer arithmetic,
// exactly: columns then rows through K = sqrt(8) D x 16384 (rounded), each
// pass rounding its sums, by 2^11 and by 2^20. The extremes put the row
// pass's sums and differences of sums at their limits (every column
// -128 or 127, alternating by column pairs or by halves).
TEST(SimdTransforms, AccurateForwardIsItsOwnIntegerArithmetic)
{
    // Integer basis k = round(16384 sqrt(8) c). Row 0 is exactly 16384 because sqrt(8) x sqrt(1/8)
    // = 1, and k[4][0] is 16384 too, since sqrt(8) x 0.5 x cos(pi/4) = 1.
    int64_t k[8][8];
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
            k[u][x] = std::lround(16384 * std::sqrt(8.0) * (u == 0 ? std::sqrt(0.125) : 0.5) *
                                  std::cos((2 * x + 1) * u * M_PI / 16));
    // Model of the SSE2 arithmetic. The two passes multiply by 8 x 2^28 = 2^31 in all, and the
    // shifts of 11 and 20 take exactly 31 bits away. This leaves the orthonormal transform,
    // rounded twice.
    auto model = [&](const BlockValues& in) {
        // columns[v][x] is column x transformed over its rows into vertical frequency v, before
        // any row work.
        int64_t columns[8][8];
        for (int v = 0; v < 8; ++v)
            for (int x = 0; x < 8; ++x) {
                // Half of 2^11 added before the arithmetic shift rounds halves upward. A constant
                // v gives (8 x 16384 v + 1024) >> 11 = 64 v.
                int64_t sum = 1 << 10;
                for (int y = 0; y < 8; ++y)
                    sum += k[v][y] * in[y * 8 + x];
                columns[v][x] = sum >> 11;
            }
        BlockValues out(64);
        // Second pass over each vertical frequency's row of column results; the output index v * 8
        // + u puts vertical frequency in the row, as Forward does.
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u) {
                // Half of 2^20 for rounding. Continuing the constant case: (8 x 16384 x 64 v +
                // 2^19) >> 20 = 8 v.
                int64_t sum = 1 << 19;
                for (int x = 0; x < 8; ++x)
                    sum += k[u][x] * columns[v][x];
                out[v * 8 + u] = static_cast<int16_t>(sum >> 20);
            }
        return out;
    };
    // The random blocks come from a different seed from the first test's, so the two tests see
    // different data.
    std::vector<BlockValues> inputs;
    std::mt19937 rng(13);
    for (int n = 0; n < 4000; ++n)
        inputs.push_back(SampleBlock(rng, n));
    // Ten column patterns times four row patterns make 40 blocks of only -128 and 127. For
    // example, pattern 0x0F with rows 0 sets columns 0 to 3 to 127 and the rest to -128.
    for (int pattern : {0x00, 0xFF, 0x0F, 0xF0, 0x33, 0xCC, 0x55, 0xAA, 0x3C, 0xC3})
        for (int rows : {0x00, 0xFF, 0x0F, 0xAA}) {
            BlockValues b(64);
            for (int i = 0; i < 64; ++i)
                b[i] = static_cast<int16_t>(((pattern >> (i % 8)) ^ (rows >> (i / 8))) & 1 ? 127 : -128);
            inputs.push_back(b);
        }
    for (const BlockValues& input : inputs) {
        BlockValues simd = input;
        JpegSse2FdctAccurate(simd.data());
        // Exact equality, with no tolerance: the model must match bit for bit.
        ASSERT_EQ(simd, model(input));
    }
}

// The two-block transform-and-quantise entries (AVX2 when the processor has
// it) give each block what the set's one-block transform and quantiser give:
// sample blocks of every kind and the extremes of 8-bit samples, with the
// reciprocals of scaled standard tables (qualities 1 to 100) and random
// multipliers, even and odd, a different table for each block of a pair.
TEST(SimdTransforms, TwoBlockTransformsEqualTheOneBlockSteps)
{
    std::mt19937 rng(21);
    std::vector<std::vector<uint16_t>> tables;
    // Seven qualities times the luminance and chrominance bases make 14 scaled tables.
    for (int quality : {1, 10, 50, 75, 85, 95, 100}) {
        for (const uint8_t* base : {kLuminanceQuant, kChrominanceQuant}) {
            uint16_t values[64];
            std::vector<uint16_t> multipliers(64);
            JpegScaleQuantTable(quality, base, values);
            // Turns the scaled steps into the multiplier tables that the quantisers take.
            JpegMakeReciprocalTable(values, multipliers.data());
            tables.push_back(multipliers);
        }
    }
    // Six random multiplier tables: even n clears the low bit, odd n keeps it. With the 14 above
    // this makes 20 tables.
    for (int n = 0; n < 6; ++n) {
        std::vector<uint16_t> multipliers(64);
        for (auto& m : multipliers)
            m = static_cast<uint16_t>(n % 2 ? rng() : rng() & ~1u);
        tables.push_back(multipliers);
    }
    std::vector<BlockValues> inputs;
    for (int n = 0; n < 3000; ++n)
        inputs.push_back(SampleBlock(rng, n));
    // Constant blocks at -128 and 127, and checkerboards of v and -1 - v. Since -1 - (-128) = 127,
    // the checkerboards swing between the two extremes.
    for (int16_t v : {-128, 127}) {
        inputs.emplace_back(64, v);
        BlockValues checker(64);
        for (int i = 0; i < 64; ++i)
            checker[i] = ((i + i / 8) & 1) ? v : static_cast<int16_t>(-1 - v);
        inputs.push_back(checker);
    }
    // Pairs overlap: each block is the second of one pair and the first of the next.
    for (size_t n = 0; n + 1 < inputs.size(); ++n) {
        const std::vector<uint16_t>& ta = tables[n % tables.size()];
        // The second table advances at a third of the first's rate, so most pairs quantise their
        // two blocks with different tables.
        const std::vector<uint16_t>& tb = tables[(n / 3 + 1) % tables.size()];
        const BlockValues& a = inputs[n];
        const BlockValues& b = inputs[n + 1];

        // Reference path: one-block transform, then quantise, on a copy of the block.
        auto steps = [&](void (*fdct)(int16_t*), void (*quantize)(int16_t*, const uint16_t*), BlockValues block,
                         const std::vector<uint16_t>& table) {
            fdct(block.data());
            quantize(block.data(), table.data());
            return block;
        };
        // The generic two-block entry must match the generic one-block steps exactly.
        ASSERT_TRUE(PairGives(JpegFdctQuantizeAccurate2, a, ta.data(), b, tb.data(),
                              steps(JpegFdctAccurate, JpegQuantizeUnsigned, a, ta),
                              steps(JpegFdctAccurate, JpegQuantizeUnsigned, b, tb)))
            << n;
        // The SSE2 one-block steps set the expectation for both the SSE2 and the AVX2 pair
        // entries.
        const BlockValues expectA = steps(JpegSse2FdctAccurate, JpegSse2QuantizeUnsigned, a, ta);
        const BlockValues expectB = steps(JpegSse2FdctAccurate, JpegSse2QuantizeUnsigned, b, tb);
        ASSERT_TRUE(PairGives(JpegSse2FdctQuantizeAccurate2, a, ta.data(), b, tb.data(), expectA, expectB)) << n;
        // The AVX2 entry is run only when the running processor reports AVX2, so this check can
        // pass vacuously.
        if (JpegHaveAvx2()) {
            ASSERT_TRUE(PairGives(JpegAvx2FdctQuantizeAccurate2, a, ta.data(), b, tb.data(), expectA, expectB)) << n;
        }
    }
}

TEST(SimdTransforms, AccurateInverseStaysWithinOneOfTheExactTransform)
{
    const ExactDct dct;
    std::mt19937 rng(12);
    int worst = 0;
    for (int n = 0; n < 4000; ++n) {
        // Coefficients as a decoder meets them: a transformed block,
        // quantised and dequantised with steps 1..24.
        BlockValues coefficients = SampleBlock(rng, n);
        // The accurate forward transform turns sample blocks into coefficients with realistic
        // spectra.
        JpegFdctAccurate(coefficients.data());
        for (auto& c : coefficients) {
            // A fresh step for each coefficient, from 1 to 24.
            const int q = 1 + static_cast<int>(rng() % 24);
            // Integer division truncates toward zero, so c becomes a multiple of q no larger in
            // magnitude. For example, -50 with step 7 becomes -49.
            c = static_cast<int16_t>(c / q * q);
        }
        BlockValues simd = coefficients;
        JpegSse2IdctAccurate(simd.data());
        for (int i = 0; i < 64; ++i) {
            // Exact sample plus the level shift of 128, clamped to 0..255 like the transform's
            // output.
            const double exact = std::clamp(dct.Inverse(coefficients, i / 8, i % 8) + 128, 0.0, 255.0);
            // Any error beyond floating noise counts as a whole unit, so an exact 100.3 against
            // 100 scores 1. A worst of 1 means no sample is two or more off.
            worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(simd[i] - exact) - 1e-9)));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST(SimdTransforms, AccurateInverseEdgeBlocks)
{
    // DC only: exact halves round up on lines 0, 1 and 5, down elsewhere;
    // large coefficients saturate; hostile ones stay inside 0..255.
    const struct {
        int16_t dc;
        int onUpLines, onOtherLines;
    } cases[] = {{0, 128, 128},       {4, 129, 128},      {-4, 128, 127},        {8, 129, 129},
                 {3000, 255, 255},    {-3000, 0, 0},      {32767, 255, 255},     {-32768, 0, 0}};
    for (const auto& c : cases) {
        BlockValues b(64, 0);
        b[0] = c.dc;
        JpegSse2IdctAccurate(b.data());
        for (int i = 0; i < 64; ++i) {
            const int line = i / 8;
            // The lines where an exact half is expected to round up.
            const bool up = line == 0 || line == 1 || line == 5;
            ASSERT_EQ(b[i], up ? c.onUpLines : c.onOtherLines) << "DC " << c.dc << " at " << i;
        }
    }
    // Random coefficients over the full 16-bit range, where only the output range 0..255 is
    // checked.
    std::mt19937 rng(13);
    for (int n = 0; n < 200; ++n) {
        BlockValues b(64);
        // The cast keeps the low 16 bits of each 32-bit draw.
        for (auto& v : b)
            v = static_cast<int16_t>(rng());
        JpegSse2IdctAccurate(b.data());
        for (int v : b)
            ASSERT_TRUE(v >= 0 && v <= 255);
    }
}

// The fast forms against the generic ones.
TEST(SimdTransforms, FastFormsStayWithinTheirBoundsOfTheGenericForms)
{
    std::mt19937 rng(15);
    int worstForward = 0, worstInverse = 0;
    for (int n = 0; n < 4000; ++n) {
        const BlockValues input = SampleBlock(rng, n);
        BlockValues generic = input, simd = input;
        // Both fast forward forms run on the same input; each works on its own copy.
        JpegFdctFast(generic.data());
        JpegMmxFdctFast(simd.data());
        for (int i = 0; i < 64; ++i)
            worstForward = std::max(worstForward, std::abs(generic[i] - simd[i]));

        // A decoder's input: accurate coefficients, quantised with steps
        // 1..32, through the fast dequantiser.
        BlockValues coefficients = input;
        JpegFdctAccurate(coefficients.data());
        // The steps are indexed by zigzag position k, not by natural position.
        uint16_t steps[64];
        for (auto& q : steps)
            q = static_cast<uint16_t>(1 + rng() % 32);
        for (int k = 0; k < 64; ++k) {
            // kZigzag[k] is the natural index of zigzag position k, so the step and the
            // coefficient match.
            int16_t& c = coefficients[kZigzag[k]];
            // Quantised to the nearest multiple, as an encoder rounds, before the fast dequantiser
            // scales back.
            c = static_cast<int16_t>(std::lround(static_cast<double>(c) / steps[k]));
        }
        int32_t table[80];
        // The fast dequantiser reads a prepared table built from the steps, not the steps
        // themselves.
        JpegPrepareDequantFast(steps, table);
        JpegDequantizeFast(coefficients.data(), table);
        BlockValues inverseGeneric = coefficients, inverseSimd = coefficients;
        JpegIdctFast(inverseGeneric.data());
        JpegMmxIdctFast(inverseSimd.data());
        for (int i = 0; i < 64; ++i)
            worstInverse = std::max(worstInverse, std::abs(inverseGeneric[i] - inverseSimd[i]));
    }
    // The fast forward forms must agree exactly; the inverse forms may differ by up to 2.
    EXPECT_EQ(worstForward, 0); // same constants and rounding as the generic form
    EXPECT_LE(worstInverse, 2);

    // Zeros stay zeros forward and give 128 inverse; a lone DC loses the
    // generic form's +8 before the shift (16 gives 129 in both, 8 only in
    // the generic form); a constant block v gives DC 64 v forward.
    const struct {
        int16_t dc;
        int simd, generic;
    } inverseCases[] = {{0, 128, 128}, {16, 129, 129}, {8, 128, 129}, {-8, 127, 128}, {4000, 255, 255}, {-4000, 0, 0}};
    for (const auto& c : inverseCases) {
        BlockValues simd(64, 0), generic(64, 0);
        simd[0] = generic[0] = c.dc;
        JpegMmxIdctFast(simd.data());
        JpegIdctFast(generic.data());
        EXPECT_EQ(simd, BlockValues(64, static_cast<int16_t>(c.simd))) << "DC " << c.dc;
        EXPECT_EQ(generic, BlockValues(64, static_cast<int16_t>(c.generic))) << "DC " << c.dc;
    }
    // The fast forward output is unnormalised: a constant v gives 64 v at DC, so 127 gives 8128,
    // which still fits in 16 bits.
    for (int v : {-128, 0, 1, 127}) {
        BlockValues b(64, static_cast<int16_t>(v));
        JpegMmxFdctFast(b.data());
        BlockValues expected(64, 0);
        expected[0] = static_cast<int16_t>(64 * v);
        EXPECT_EQ(b, expected) << v;
    }
}

TEST(SimdQuantizers, EqualTheGenericFormsInTheirRanges)
{
    std::mt19937 rng(14);
    // One multiplier array is shared by both halves of each iteration and by the edge cases.
    uint16_t m[64];
    for (int n = 0; n < 3000; ++n) {
        BlockValues c(64);
        // Signed multipliers (the fast table) and coefficients in -8192..8191.
        for (int i = 0; i < 64; ++i) {
            // Multipliers 1..32767 stay positive as signed 16-bit values, the range of the signed
            // form.
            m[i] = static_cast<uint16_t>(1 + rng() % 32767);
            // Coefficients in -8192..8191, inside the signed form's clamp, so no clamping happens
            // here.
            c[i] = static_cast<int16_t>(static_cast<int>(rng() % 16384) - 8192);
        }
        BlockValues generic = c, simd = c;
        JpegQuantize(generic.data(), m);
        JpegMmxQuantize(simd.data(), m);
        ASSERT_EQ(simd, generic);

        // Even unsigned multipliers up to 65534, coefficients in -4096..4095.
        for (int i = 0; i < 64; ++i) {
            // Even multipliers from 0 to 65534; the unsigned form ignores the low bit, so only
            // even values can match the generic form exactly.
            m[i] = static_cast<uint16_t>((rng() % 65535) & ~1u);
            // Coefficients in -4096..4095, the range where the unsigned forms are required to
            // agree.
            c[i] = static_cast<int16_t>(static_cast<int>(rng() % 8192) - 4096);
        }
        // The comma operator assigns both copies before the two forms run.
        generic = c, simd = c;
        JpegQuantizeUnsigned(generic.data(), m);
        JpegSse2QuantizeUnsigned(simd.data(), m);
        ASSERT_EQ(simd, generic);
    }

    // Outside its range the signed form clamps first; the unsigned form
    // drops the multiplier's lowest bit.
    const struct {
        bool isSigned;
        int16_t c;
        uint16_t m;
        int16_t expected;
    } cases[] = {
        {true, 9000, 16384, 4096},   // as 8191: (8191 x 16384 + 2^14) >> 15
        {true, -9000, 16384, -4096}, // as -8192
        {true, 32767, 1, 0},
        {false, 4000, 5, 0},  // the generic form gives 1
        {false, 4000, 4, 0},
        {false, 4095, 32768, 4095},
        {false, -4096, 65535, -8192}, // as 65534
    };
    // Each case fills all 64 multipliers with one value and tests a lone coefficient at index 5.
    // Signed 9000 acts as 8191: (8191 x 16384 + 2^14) >> 15 = 2^27 >> 15 = 4096.
    for (const auto& k : cases) {
        BlockValues b(64, 0);
        std::fill(m, m + 64, k.m);
        b[5] = k.c;
        (k.isSigned ? JpegMmxQuantize : JpegSse2QuantizeUnsigned)(b.data(), m);
        EXPECT_EQ(b[5], k.expected) << k.c << " x " << k.m;
    }
}

TEST(SimdQuantizers, DequantizeKeepsTheLow16BitsAsTheGenericForm)
{
    std::mt19937 rng(15);
    // Only the first 64 entries are filled; the rest of the table stays zero.
    std::vector<int32_t> table(kDequantTableSize);
    for (int n = 0; n < 2000; ++n) {
        BlockValues c(64);
        for (int i = 0; i < 64; ++i) {
            // Odd n uses steps 0..255. Even n uses signed values of magnitude up to 100000, beyond
            // 16 bits, so the test requires both forms to keep the same low 16 bits of the
            // product.
            table[i] = n % 2 ? static_cast<int32_t>(rng() % 256) : static_cast<int32_t>(rng() % 200000) - 100000;
            // Any 16-bit coefficient, negative ones included.
            c[i] = static_cast<int16_t>(rng());
        }
        BlockValues generic = c, simd = c;
        JpegDequantize(generic.data(), table.data());
        JpegSse2Dequantize(simd.data(), table.data());
        ASSERT_EQ(simd, generic);
    }
}

// Dequantisation inside the accurate inverse transform, one block or two at
// once (AVX2 when the processor has it): the same samples as the separate
// dequantiser followed by the transform, for blocks with only a DC term, low
// frequencies only, random 16-bit values, and every pairing of these.
TEST(SimdTransforms, DequantisingTransformsEqualTheTwoSteps)
{
    std::mt19937 rng(16);
    // Kind 0 sets only the DC, kind 1 the top-left 3x3 corner, and kind 2 all 64 values.
    auto makeBlock = [&](int kind) {
        BlockValues c(64, 0);
        const int extent = kind == 0 ? 1 : kind == 1 ? 3 : 8;
        for (int y = 0; y < extent; ++y)
            for (int x = 0; x < extent; ++x)
                c[y * 8 + x] = kind == 2 || rng() % 4 == 0 ? static_cast<int16_t>(rng())
                                                           : static_cast<int16_t>(int(rng() % 61) - 30);
        return c;
    };
    // Every third table has steps 1..255, the others 1..65535. `low` holds the same steps as
    // 16-bit values, which is the form the dequantising transforms take.
    auto makeTable = [&](int n) {
        std::vector<int32_t> table(kDequantTableSize, 0);
        std::vector<int16_t> low(64);
        for (int i = 0; i < 64; ++i) {
            table[i] = n % 3 == 0 ? 1 + static_cast<int32_t>(rng() % 255) : 1 + static_cast<int32_t>(rng() % 65535);
            // The bits are reinterpreted, so a step of 40000 becomes -25536 in `low`.
            low[i] = static_cast<int16_t>(static_cast<uint16_t>(table[i]));
        }
        return std::pair{table, low};
    };
    // Block kinds n % 3 and n / 3 % 3 cover all nine pairings every nine iterations.
    for (int n = 0; n < 900; ++n) {
        const auto [tableA, lowA] = makeTable(n);
        const auto [tableB, lowB] = makeTable(n + 1);
        const BlockValues a = makeBlock(n % 3), b = makeBlock(n / 3 % 3);
        // Expected samples: the SSE2 dequantiser, then the SSE2 inverse transform, for each block
        // separately.
        BlockValues expectA = a, expectB = b;
        JpegSse2Dequantize(expectA.data(), tableA.data());
        JpegSse2IdctAccurate(expectA.data());
        JpegSse2Dequantize(expectB.data(), tableB.data());
        JpegSse2IdctAccurate(expectB.data());

        BlockValues single = a;
        // The one-block dequantising transform receives the 16-bit table.
        JpegSse2DequantIdctAccurate(single.data(), lowA.data());
        ASSERT_EQ(single, expectA) << n;
        // genericA is checked against the generic two separate steps for the first block of the
        // pair.
        BlockValues genericA = a, genericB = b, generic = a;
        JpegDequantize(generic.data(), tableA.data());
        JpegIdctAccurate(generic.data());
        JpegDequantIdctAccurate2(genericA.data(), lowA.data(), genericB.data(), lowB.data());
        ASSERT_EQ(genericA, generic) << n;
        ASSERT_TRUE(PairGives(JpegSse2DequantIdctAccurate2, a, lowA.data(), b, lowB.data(), expectA, expectB)) << n;
        if (JpegHaveAvx2()) {
            ASSERT_TRUE(PairGives(JpegAvx2DequantIdctAccurate2, a, lowA.data(), b, lowB.data(), expectA, expectB)) << n;
        }
    }
}

// An MCU of pixels in a buffer that ends with its last pixel byte.
struct PixelMcu {
    // Holds exactly the pixel bytes of one MCU, with padding after every row but the last.
    std::vector<uint8_t> bytes;
    // Distance in bytes from one row's start to the next.
    ptrdiff_t stride;
    // Stride is the row bytes plus padding. The last row has no padding, so for 8x8 RGB with
    // padding 7 the buffer is 31 x 7 + 24 = 241 bytes.
    PixelMcu(int rowBytes, int rows, int padding) : stride(rowBytes + padding)
    {
        bytes.resize(static_cast<size_t>(stride) * (rows - 1) + rowBytes);
    }
};

TEST(SimdSampleConverters, EveryEntryWritesTheGenericBlocks)
{
    struct Entry {
        const char* name;
        // Processor kernel and the generic kernel it must reproduce.
        SampleConverter simd, generic;
        // MCU size in pixels, bytes per input pixel, and the number of 64-value blocks the MCU
        // yields.
        int width, height, bytesPerPixel, blocks;
    };
    // Block counts: Y, Cb and Cr make 3, plus one Y per extra 8x8 (4 at 2x1, 6 at 2x2). The
    // complemented layouts add a full-resolution fourth component: 1 + 2 + 1, 2 + 2 + 2 and 4 + 2
    // + 4.
    std::vector<Entry> entries = {
        {"gray", JpegMmxSamplesGray, JpegSamplesGray, 8, 8, 1, 1},
        {"rgb", JpegMmxSamplesRgb, JpegSamplesRgb, 8, 8, 3, 3},
        {"bgr", JpegMmxSamplesBgr, JpegSamplesBgr, 8, 8, 3, 3},
        {"rgb 2x1", JpegMmxSamplesRgbH2V1, JpegSamplesRgbH2V1, 16, 8, 3, 4},
        {"bgr 2x1", JpegMmxSamplesBgrH2V1, JpegSamplesBgrH2V1, 16, 8, 3, 4},
        {"rgb 2x2", JpegMmxSamplesRgbH2V2, JpegSamplesRgbH2V2, 16, 16, 3, 6},
        {"bgr 2x2", JpegMmxSamplesBgrH2V2, JpegSamplesBgrH2V2, 16, 16, 3, 6},
        {"packed", JpegSseSamplesYcbycr, JpegSamplesYcbycr, 16, 8, 2, 4},
        {"complemented", JpegMmxSamplesInvRgbA, JpegSamplesInvRgbA, 8, 8, 4, 4},
        {"complemented 2x1", JpegMmxSamplesInvRgbAH2V1, JpegSamplesInvRgbAH2V1, 16, 8, 4, 6},
        {"complemented 2x2", JpegMmxSamplesInvRgbAH2V2, JpegSamplesInvRgbAH2V2, 16, 16, 4, 10},
    };
    // The AVX2 converters join the list only when the processor supports them.
    if (JpegHaveAvx2()) {
        entries.insert(entries.end(), {
            {"rgb avx2", JpegAvx2SamplesRgb, JpegSamplesRgb, 8, 8, 3, 3},
            {"bgr avx2", JpegAvx2SamplesBgr, JpegSamplesBgr, 8, 8, 3, 3},
            {"rgb 2x1 avx2", JpegAvx2SamplesRgbH2V1, JpegSamplesRgbH2V1, 16, 8, 3, 4},
            {"bgr 2x1 avx2", JpegAvx2SamplesBgrH2V1, JpegSamplesBgrH2V1, 16, 8, 3, 4},
            {"rgb 2x2 avx2", JpegAvx2SamplesRgbH2V2, JpegSamplesRgbH2V2, 16, 16, 3, 6},
            {"bgr 2x2 avx2", JpegAvx2SamplesBgrH2V2, JpegSamplesBgrH2V2, 16, 16, 3, 6},
        });
    }
    std::mt19937 rng(16);
    for (const auto& e : entries) {
        for (int n = 0; n < 300; ++n) {
            // Row padding cycles through 0, 7 and 14 bytes.
            PixelMcu mcu(e.width * e.bytesPerPixel, e.height, static_cast<int>(n % 3) * 7);
            const int kind = n % 4; // noise, all 0, all 255, two-level
            for (auto& b : mcu.bytes)
                b = kind == 0 ? static_cast<uint8_t>(rng()) : kind == 1 ? 0 : kind == 2 ? 255 : (rng() & 1) * 255;
            // Both outputs start as 0x5555, so a block one kernel leaves unwritten shows as a
            // difference.
            std::vector<int16_t> generic(static_cast<size_t>(e.blocks) * 64, 0x5555), simd = generic;
            e.generic(mcu.bytes.data(), mcu.stride, generic.data());
            e.simd(mcu.bytes.data(), mcu.stride, simd.data());
            ASSERT_EQ(simd, generic) << e.name << " MCU " << n;
        }
    }

    // White gives Y 127 and neutral chroma in all four quarters of a 2x2 MCU.
    PixelMcu white(48, 16, 0);
    std::fill(white.bytes.begin(), white.bytes.end(), 255);
    std::vector<int16_t> blocks(6 * 64);
    JpegMmxSamplesRgbH2V2(white.bytes.data(), white.stride, blocks.data());
    // Four Y blocks (values 0 to 255) must be 255 - 128 = 127; Cb and Cr after them must be 0.
    for (int i = 0; i < 6 * 64; ++i)
        ASSERT_EQ(blocks[i], i < 256 ? 127 : 0) << i;

    // A complemented pixel (0, 0, 0, k) converts as white, with k - 128 in
    // the fourth component's blocks, in every layout.
    for (const auto& e : entries) {
        // Only the four-byte layouts have a fourth component.
        if (e.bytesPerPixel != 4)
            continue;
        PixelMcu dark(e.width * 4, e.height, 0);
        for (size_t i = 0; i < dark.bytes.size(); ++i)
            dark.bytes[i] = i % 4 == 3 ? 200 : 0;
        // blocks / 2 - 1 gives 4 / 2 - 1 = 1, 6 / 2 - 1 = 2 and 10 / 2 - 1 = 4 luminance blocks.
        const int luma = e.blocks / 2 - 1; // 1, 2 or 4 luminance blocks
        blocks.assign(static_cast<size_t>(e.blocks) * 64, 0x5555);
        e.simd(dark.bytes.data(), dark.stride, blocks.data());
        for (int i = 0; i < e.blocks * 64; ++i) {
            const int block = i / 64;
            // Order: luminance blocks, then Cb and Cr, then the fourth component. The complemented
            // zeros read as white (127), and 200 shifts to 72.
            const int expected = block < luma ? 127 : block < luma + 2 ? 0 : 200 - 128;
            ASSERT_EQ(blocks[i], expected) << e.name << " at " << i;
        }
    }

    // A packed pair Y0 0, Cb 255, Y1 128, Cr 1.
    PixelMcu packed(32, 8, 0);
    for (size_t i = 0; i < packed.bytes.size(); i += 4) {
        const uint8_t pair[4] = {0, 255, 128, 1};
        std::memcpy(&packed.bytes[i], pair, 4);
    }
    // Two Y blocks, then Cb from index 128 and Cr from index 192.
    blocks.assign(4 * 64, 0);
    JpegSseSamplesYcbycr(packed.bytes.data(), packed.stride, blocks.data());
    // Y0 of 0 shifts to -128, Y1 of 128 to 0, Cb of 255 to 127 and Cr of 1 to -127.
    EXPECT_EQ(blocks[0], -128);
    EXPECT_EQ(blocks[1], 0);
    EXPECT_EQ(blocks[128], 127);
    EXPECT_EQ(blocks[192], -127);
}

// Describes one pixel writer: which KernelTable member runs, the MCU size, bytes per output pixel,
// the number of luminance blocks, and whether a fourth-component block follows Cb and Cr.
struct PixelEntry {
    const char* name;
    // Pointer to member, so one entry selects the same writer in both the generic table and the
    // processor table.
    PixelKernel KernelTable::*entry;
    int width, height, bytesPerPixel, luma;
    bool fourth;
};

// The tests below reach into this list by index: 1 is rgb, 7 rgba and 10 inverted.
const PixelEntry kPixelEntries[] = {
    {"gray", &KernelTable::pixelsGray, 8, 8, 1, 1, false},
    {"rgb", &KernelTable::pixelsRgb, 8, 8, 3, 1, false},
    {"rgb 2x1", &KernelTable::pixelsRgbH2V1, 16, 8, 3, 2, false},
    {"rgb 2x2", &KernelTable::pixelsRgbH2V2, 16, 16, 3, 4, false},
    {"bgr", &KernelTable::pixelsBgr, 8, 8, 3, 1, false},
    {"bgr 2x1", &KernelTable::pixelsBgrH2V1, 16, 8, 3, 2, false},
    {"bgr 2x2", &KernelTable::pixelsBgrH2V2, 16, 16, 3, 4, false},
    {"rgba", &KernelTable::pixelsRgba, 8, 8, 4, 1, false},
    {"rgba 2x1", &KernelTable::pixelsRgbaH2V1, 16, 8, 4, 2, false},
    {"rgba 2x2", &KernelTable::pixelsRgbaH2V2, 16, 16, 4, 4, false},
    {"inverted", &KernelTable::pixelsInvRgbA, 8, 8, 4, 1, true},
    {"inverted 2x1", &KernelTable::pixelsInvRgbAH2V1, 16, 8, 4, 2, true},
    {"inverted 2x2", &KernelTable::pixelsInvRgbAH2V2, 16, 16, 4, 4, true},
    {"packed", &KernelTable::pixelsYcbycr, 16, 8, 2, 2, false},
};

// Runs one entry of a table on an MCU buffer (luminance, Cb, Cr, fourth)
// into an exact-size picture whose row padding holds a marker byte.
std::vector<uint8_t> WritePixels(const KernelTable& table, const PixelEntry& e, const std::vector<int16_t>& samples,
                                 int padding)
{
    // Exact-size picture with the given row padding, so the last byte written is the buffer's last
    // byte.
    PixelMcu picture(e.width * e.bytesPerPixel, e.height, padding);
    // 0xA5 marks every byte, so padding that one form writes and the other leaves shows in the
    // comparison.
    std::fill(picture.bytes.begin(), picture.bytes.end(), 0xA5);
    const int16_t* y = samples.data();
    const int16_t* cb = y + e.luma * 64;
    const int16_t* cr = cb + 64;
    // The fourth block follows Cr only for the inverted layouts; the others get a null pointer.
    const int16_t* k = e.fourth ? cr + 64 : nullptr;
    (table.*e.entry)(y, cb, cr, k, picture.bytes.data(), picture.stride);
    return picture.bytes;
}

TEST(SimdPixelWriters, EveryEntryWritesTheGenericPixels)
{
    // Value-initialised, so unset entries are null.
    KernelTable generic{}, simd{};
    JpegFillPixelKernels(generic);
    // The processor table starts from the generic kernels and then has its own laid over them.
    JpegFillPixelKernels(simd);
    JpegFillSimdPixelKernels(simd);
    std::mt19937 rng(17);
    for (const auto& e : kPixelEntries) {
        // Every listed entry must have been replaced; otherwise the comparison would pit a kernel
        // against itself.
        ASSERT_NE(simd.*e.entry, generic.*e.entry) << e.name;
        for (int n = 0; n < 300; ++n) {
            // luma x 2 + 2 blocks always leave room for luminance, Cb, Cr and a fourth block.
            std::vector<int16_t> samples(static_cast<size_t>(e.luma * 2 + 2) * 64);
            for (auto& s : samples)
                s = static_cast<int16_t>(n % 5 == 0 ? (rng() & 1) * 255 : rng() % 256);
            const int padding = n % 2 ? 5 : 0;
            ASSERT_EQ(WritePixels(simd, e, samples, padding), WritePixels(generic, e, samples, padding))
                << e.name << " MCU " << n;
        }
    }

    // Every chroma pair, the 233 whose green sum leaves 16 bits included,
    // with dark, middle and bright luminance, through the 4-byte and
    // 3-byte forms.
    for (const PixelEntry* e : {&kPixelEntries[1], &kPixelEntries[7], &kPixelEntries[10]}) {
        // start steps by 64 and i runs over 0..63, so start + i takes every 16-bit value once. Its
        // low byte becomes Cb and its high byte Cr, covering all 65536 chroma pairs.
        for (int start = 0; start < 65536; start += 64) {
            std::vector<int16_t> samples(4 * 64);
            for (int i = 0; i < 64; ++i) {
                // Luminance cycles through 0, 127 and 254.
                samples[i] = static_cast<int16_t>((i * 37 + start) % 3 * 127);
                samples[64 + i] = static_cast<int16_t>((start + i) & 0xFF);
                samples[128 + i] = static_cast<int16_t>((start + i) >> 8);
                // The fourth component spans 0..252 in steps of 4.
                samples[192 + i] = static_cast<int16_t>(i * 4);
            }
            ASSERT_EQ(WritePixels(simd, *e, samples, 0), WritePixels(generic, *e, samples, 0))
                << e->name << " chroma from " << start;
        }
    }
}

TEST(SimdPixelWriters, NeutralChromaAndTheFourthComponent)
{
    KernelTable simd{};
    // Only the processor kernels are filled, so this reads the processor writers directly.
    JpegFillSimdPixelKernels(simd);
    // Luminance, Cb and Cr all 128, the neutral chroma point.
    std::vector<int16_t> samples(4 * 64, 128);
    std::fill(samples.begin() + 192, samples.end(), 200);
    const std::vector<uint8_t> rgb = WritePixels(simd, kPixelEntries[1], samples, 0);
    for (size_t i = 0; i < rgb.size(); i += 3)
        ASSERT_EQ((std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]}), (std::vector<int>{128, 129, 128})) << i;
    // White luminance: the inverted writer must give complemented zeros with the fourth component
    // passed through.
    std::fill(samples.begin(), samples.begin() + 64, 255);
    const std::vector<uint8_t> inverted = WritePixels(simd, kPixelEntries[10], samples, 0);
    for (size_t i = 0; i < inverted.size(); i += 4)
        ASSERT_EQ((std::vector<int>{inverted[i], inverted[i + 1], inverted[i + 2], inverted[i + 3]}),
                  (std::vector<int>{0, 0, 0, 200}))
            << i;
}

// Standard tables for the entropy tests.
struct Tables {
    // Encoders built from the standard luminance DC and AC tables, shared by the entropy tests
    // below.
    HuffmanEncoder dc, ac;
    Tables()
    {
        JpegBuildHuffmanEncoder(kDcLuminanceBits, kDcLuminanceValues, dc);
        JpegBuildHuffmanEncoder(kAcLuminanceBits, kAcLuminanceValues, ac);
    }
};

// Quantised blocks: sparse, dense, long zero runs, the last coefficient
// set, values of +-1 and large magnitudes.
std::vector<BlockValues> QuantisedBlocks(int count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<BlockValues> blocks;
    for (int n = 0; n < count; ++n) {
        BlockValues b(64, 0);
        // Six block kinds in turn; the DC is random for all of them.
        const int kind = n % 6;
        // DC in -1023..1023 keeps within the DC table's categories.
        b[0] = static_cast<int16_t>(static_cast<int>(rng() % 2047) - 1023);
        for (int k = 1; k < 64; ++k) {
            int v = 0;
            switch (kind) {
            // Sparse: one coefficient in six nonzero, in -10..10.
            case 0: v = rng() % 6 == 0 ? static_cast<int>(rng() % 21) - 10 : 0; break;
            case 1: v = static_cast<int>(rng() % 2047) - 1023; break;
            // Zigzag 36 and 63: a run of 35 zeros needs two ZRL codes, and a value at 63 means the
            // block ends with no EOB.
            case 2: v = (k == 36 || k == 63) ? 3 : 0; break; // 35 zeros, then the last position
            case 3: v = (rng() & 3) == 0 ? ((rng() & 1) ? 1 : -1) : 0; break;
            // An all-zero band, coded as an immediate EOB.
            case 4: v = 0; break;
            // Only positions past 40 hold values, one in three, in -127..127.
            default: v = k > 40 && rng() % 3 == 0 ? static_cast<int>(rng() % 255) - 127 : 0; break;
            }
            // Values are chosen in zigzag order and stored at their natural index.
            b[kZigzag[k]] = static_cast<int16_t>(v);
        }
        // Every thirteenth block has DC 0.
        if (n % 13 == 0)
            b[0] = 0;
        blocks.push_back(b);
    }
    return blocks;
}

// Encodes the blocks with a restart marker every `interval` blocks,
// through the given encoder and byte writer; returns the result code.
int EncodeBlocks(OutputRecord& out, EncodeBlockKernel encode, OutputWriteKernel write, const std::vector<BlockValues>& blocks,
                 int interval)
{
    const Tables tables;
    // DC predictor, carried from block to block and reset at each restart.
    int16_t predictor = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // A marker goes before block i whenever i is a positive multiple of the interval. Numbers
        // cycle D0 to D7: with interval 7, block 7 gets D0, block 56 gets D7 and block 63 wraps
        // back to D0.
        if (interval > 0 && i > 0 && i % interval == 0) {
            const uint8_t marker[2] = {0xFF, static_cast<uint8_t>(0xD0 + (i / interval - 1) % 8)};
            if (int rc = write(marker, 2, out))
                return rc;
            // After a restart the DC difference starts again from zero, as a decoder expects.
            predictor = 0;
        }
        // The first failing block's code is returned, and nothing after it is written.
        if (int rc = encode(out, tables.dc, tables.ac, &predictor, blocks[i].data()))
            return rc;
    }
    // Ends with EOI through the same writer, so its result also reports a short buffer.
    const uint8_t eoi[2] = {0xFF, 0xD9};
    return write(eoi, 2, out);
}

Bytes EncodeKernelToMemory(EncodeBlockKernel encode, OutputWriteKernel write, const std::vector<BlockValues>& blocks, int interval,
                     size_t capacity, int* rc)
{
    auto out = std::make_unique<OutputRecord>();
    Bytes buffer(capacity);
    // Memory output limited to `capacity` bytes.
    JpegOutputInit(*out, buffer.data(), static_cast<int64_t>(capacity));
    *rc = EncodeBlocks(*out, encode, write, blocks, interval);
    // Trims the buffer to the bytes actually stored, which may be fewer than the capacity when
    // encoding failed.
    buffer.resize(static_cast<size_t>(out->current - out->start));
    return buffer;
}

Bytes EncodeToFile(EncodeBlockKernel encode, OutputWriteKernel write, const std::vector<BlockValues>& blocks, int interval)
{
    const TempDir dir;
    const auto path = dir.Path("entropy.bin");
    auto out = std::make_unique<OutputRecord>();
    // The record writes to this descriptor; a failed open is reported, but the test goes on.
    out->file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_GE(out->file, 0);
    // A null buffer with a descriptor set is the file form, as the room test below shows.
    JpegOutputInit(*out, nullptr, 0);
    EXPECT_EQ(EncodeBlocks(*out, encode, write, blocks, interval), 0);
    // Writes out whatever the file buffer still holds.
    EXPECT_EQ(JpegFinishOutput(*out), 0);
    close(out->file);
    return ReadFileBytes(path);
}

// The processor sets' block encoders: the SSE2 ones, and the AVX2 one where
// the processor has it.
std::vector<std::pair<const char*, EncodeBlockKernel>> ProcessorEncoders()
{
    std::vector<std::pair<const char*, EncodeBlockKernel>> encoders = {{"mmx", JpegMmxEncodeBlock},
                                                                        {"sse", JpegSseEncodeBlock}};
    // The AVX2 block encoder needs both AVX2 and BMI2.
    if (JpegHaveAvx2Bmi2())
        encoders.emplace_back("avx2", JpegAvx2EncodeBlock);
    return encoders;
}

TEST(SimdEntropyEncoder, WritesTheGenericBytesToMemoryAndFile)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<BlockValues> blocks = QuantisedBlocks(1200, seed);
        // Interval 0 means no restart markers; 7 puts markers between blocks.
        for (int interval : {0, 7}) {
            int rcGeneric = 0;
            // The generic encoder and byte writer give the reference bytes; 1 MiB is ample for
            // 1200 blocks.
            const Bytes generic = EncodeKernelToMemory(JpegEncodeBlock, JpegOutputWriteBytes, blocks, interval, 1 << 20, &rcGeneric);
            ASSERT_EQ(rcGeneric, 0);
            // Stuffing throughout: the dense blocks' long codes give many 0xFF bytes.
            ASSERT_GT(std::count(generic.begin(), generic.end(), uint8_t{0xFF}), 200);
            for (const auto& [name, encode] : ProcessorEncoders()) {
                int rc = 0;
                // Each processor encoder, through the MMX byte writer, must produce exactly the
                // generic bytes.
                ASSERT_EQ(EncodeKernelToMemory(encode, JpegMmxWriteBytes, blocks, interval, 1 << 20, &rc), generic)
                    << name << " seed " << seed << " interval " << interval;
                ASSERT_EQ(rc, 0);
                // The file buffer fills and is written out many times over.
                ASSERT_EQ(EncodeToFile(encode, JpegMmxWriteBytes, blocks, interval), generic) << name;

                // An output one byte short fails; the exact size succeeds.
                EncodeKernelToMemory(encode, JpegMmxWriteBytes, blocks, interval, generic.size() - 1, &rc);
                EXPECT_EQ(rc, JPEG_OUTPUT_TOO_SMALL) << name;
                EXPECT_EQ(EncodeKernelToMemory(encode, JpegMmxWriteBytes, blocks, interval, generic.size(), &rc), generic)
                    << name;
                EXPECT_EQ(rc, 0) << name;
            }
        }
    }
}

TEST(SimdEntropyEncoder, SymbolsWithoutACodeAreRefused)
{
    // The standard DC table stops at category 11, the AC tables at 10;
    // -32768 has no AC symbol at all.
    std::vector<BlockValues> bigDc(1, BlockValues(64, 0));
    // 4000 needs category 12 (2048 <= 4000 < 4096), one past the DC table; the predictor is 0, so
    // the difference is 4000 itself.
    bigDc[0][0] = 4000;
    std::vector<BlockValues> bigAc(1, BlockValues(64, 0));
    // Natural index 1 is zigzag position 1, the first AC coefficient.
    bigAc[0][1] = -32768;
    std::vector<BlockValues> lateAc(2, BlockValues(64, 0));
    // The first block is all zero and codes fine. The second alternates 300 (category 9) and -5,
    // so the refusal comes only late in a block whose earlier symbols were already coded.
    for (int k = 1; k < 20; ++k)
        lateAc[1][kZigzag[k]] = static_cast<int16_t>(k % 2 ? 300 : -5);
    // 2047 needs category 11, one past the AC table.
    lateAc[1][kZigzag[30]] = 2047;
    for (const auto* blocks : {&bigDc, &bigAc, &lateAc}) {
        int rcGeneric = 0;
        EncodeKernelToMemory(JpegEncodeBlock, JpegOutputWriteBytes, *blocks, 0, 4096, &rcGeneric);
        EXPECT_EQ(rcGeneric, JPEG_BAD_HUFFMAN_TABLE);
        // Every processor encoder must refuse the same blocks with the same code.
        for (const auto& [name, encode] : ProcessorEncoders()) {
            int rc = 0;
            EncodeKernelToMemory(encode, JpegMmxWriteBytes, *blocks, 0, 4096, &rc);
            EXPECT_EQ(rc, JPEG_BAD_HUFFMAN_TABLE) << name;
        }
    }
}

// Groups of four bytes with stuffing: the bytes stored by two 32-bit bit
// strings and the drain.
TEST(SimdBitWriter, FourByteGroupsCarryTheStuffingByte)
{
    const struct {
        uint32_t first, second;
        Bytes groups; // after the second string
        Bytes all;    // after the drain
    } cases[] = {
        {0x01020304, 0x05060708, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0xFFFFFF12, 0xABCDEF01, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0x12, 0xAB}, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0x12, 0xAB, 0xCD, 0xEF, 1}},
        {0x123456FF, 0x789ABCDE, {0x12, 0x34, 0x56, 0xFF, 0, 0x78, 0x9A, 0xBC}, {0x12, 0x34, 0x56, 0xFF, 0, 0x78, 0x9A, 0xBC, 0xDE}},
        {0xFF12FF34, 0x56789ABC, {0xFF, 0, 0x12, 0xFF, 0, 0x34, 0x56, 0x78}, {0xFF, 0, 0x12, 0xFF, 0, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
        // Sixteen data bits per group: three groups, then two bytes drained.
        {0xFFFFFFFF, 0xFFFFFFFF, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0},
         {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}},
    };
    for (const auto& c : cases) {
        auto out = std::make_unique<OutputRecord>();
        // 0xEE fill; only bytes between start and current are compared.
        Bytes buffer(64, 0xEE);
        JpegOutputInit(*out, buffer.data(), static_cast<int64_t>(buffer.size()));
        LeftAlignedBits bits;
        // Two 32-bit strings, then groups of stuffed bytes appear. For 0xFFFFFF12 then 0xABCDEF01
        // the groups are FF 00 FF 00 FF 00 12 AB, and CD EF 01 wait for the drain.
        ASSERT_EQ(JpegMmxPutBitsMemory(c.first, 32, bits, *out), 0);
        ASSERT_EQ(JpegMmxPutBitsMemory(c.second, 32, bits, *out), 0);
        EXPECT_EQ(Bytes(out->start, out->current), c.groups) << std::hex << c.first;
        // Stores the bits still held, left aligned.
        JpegStoreLeftAligned(bits, *out);
        // A zero-length write completes the drain so that the stored bytes appear in the output.
        ASSERT_EQ(JpegMmxWriteBytes(nullptr, 0, *out), 0);
        EXPECT_EQ(Bytes(out->start, out->current), c.all) << std::hex << c.first;
    }
}

TEST(SimdBitWriter, FileBufferIsWrittenOutWith22BytesOfRoomOrFewer)
{
    const TempDir dir;
    // 22 bytes of room must trigger a write-out of the file buffer; 23 must not.
    for (int room : {22, 23}) {
        auto out = std::make_unique<OutputRecord>();
        out->file = open(dir.Path("room.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ASSERT_GE(out->file, 0);
        JpegOutputInit(*out, nullptr, 0);
        // Leaves exactly `room` bytes before the buffer's end.
        out->current = out->end - room;
        LeftAlignedBits bits;
        // 33 bits in all: a whole 32-bit group plus one bit that stays pending.
        ASSERT_EQ(JpegMmxPutBitsFile(0x12345678, 32, bits, *out), 0);
        ASSERT_EQ(JpegMmxPutBitsFile(0x1, 1, bits, *out), 0);
        if (room == 22) {
            // The whole buffer before the room was written out, and the 4 new bytes start a fresh
            // buffer.
            EXPECT_EQ(out->flushed, kFileBufferSize - 22);
            EXPECT_EQ(out->current, out->start + 4);
        } else {
            EXPECT_EQ(out->flushed, 0);
            // No write-out: the 4 bytes follow the old position.
            EXPECT_EQ(out->current, out->end - room + 4);
        }
        close(out->file);
    }

    // A failed write keeps the new bits pending and the buffer as it was.
    auto out = std::make_unique<OutputRecord>();
    // A read-only descriptor, so the write-out fails.
    out->file = open("/dev/null", O_RDONLY);
    ASSERT_GE(out->file, 0);
    JpegOutputInit(*out, nullptr, 0);
    // 10 bytes of room lies under the 22-byte threshold, so the next full group forces a
    // write-out.
    out->current = out->end - 10;
    LeftAlignedBits bits;
    // 32 bits can still be held without a write-out.
    ASSERT_EQ(JpegMmxPutBitsFile(0xABCDEF12, 32, bits, *out), 0);
    // 3 more bits complete a group and need a write-out, which fails with JPEG_FILE_ERROR.
    EXPECT_EQ(JpegMmxPutBitsFile(0x5, 3, bits, *out), JPEG_FILE_ERROR);
    // All 35 bits remain pending, none lost.
    EXPECT_EQ(bits.count, 35);
    // Nothing was stored into the buffer.
    EXPECT_EQ(out->current, out->end - 10);
    close(out->file);
}

// Input handed out a few bytes per refill, as a file source does.
struct ChunkedInput {
    // Whole stream; position is how much of it was already handed out.
    const Bytes* data;
    size_t position = 0;
    // Bytes per refill.
    size_t chunk;
    // Points the reader at the next min(chunk, rest) bytes. At the end it still returns 0 with
    // zero bytes left, so the decoder sees end of data, not a refill failure.
    static int Refill(BitReader& r, void* context)
    {
        auto* in = static_cast<ChunkedInput*>(context);
        const size_t n = std::min(in->chunk, in->data->size() - in->position);
        r.next = in->data->data() + in->position;
        r.bytesLeft = n;
        in->position += n;
        return 0;
    }
};

// Result of one block decode: its code, the DC predictor after it and its 64 coefficients,
// compared as a whole.
struct DecodedBlock {
    int rc;
    int32_t predictor;
    BlockValues coefficients;
    // Defaulted equality compares all three fields, so a predictor difference fails even when the
    // coefficients match.
    bool operator==(const DecodedBlock&) const = default;
};

// GoogleTest picks up this overload to print DecodedBlock values in failures.
void PrintTo(const DecodedBlock& b, std::ostream* os)
{
    *os << "{rc " << b.rc << ", predictor " << b.predictor << ", coefficients";
    for (int16_t c : b.coefficients)
        *os << ' ' << c;
    *os << '}';
}

// The first block where two decodings part, for the failure message.
std::string FirstDifference(const std::vector<DecodedBlock>& a, const std::vector<DecodedBlock>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!(a[i] == b[i])) {
            std::ostringstream text;
            text << "block " << i << ": ";
            PrintTo(a[i], &text);
            text << " against ";
            PrintTo(b[i], &text);
            return text.str();
        }
    }
    // With no differing block: "none" when the lengths match, otherwise the two lengths.
    return a.size() == b.size() ? "none" : "lengths " + std::to_string(a.size()) + ", " + std::to_string(b.size());
}

// Decodes `count` blocks, each into its own 64-value allocation, from
// memory (chunk 0) or from chunks of that many bytes.
std::vector<DecodedBlock> DecodeBlocks(DecodeBlockKernel decode, const Bytes& data, int count, size_t chunk)
{
    HuffmanDecoder dc, ac;
    JpegBuildHuffmanDecoder(kDcLuminanceBits, kDcLuminanceValues, 0, 0, dc);
    JpegBuildHuffmanDecoder(kAcLuminanceBits, kAcLuminanceValues, 1, 0, ac);
    BitReader reader;
    ChunkedInput input{&data, 0, chunk};
    // Chunk 0 reads the whole stream as one memory buffer; otherwise the reader starts empty and
    // pulls data through the refill callback.
    if (chunk == 0) {
        JpegBitReaderInit(reader, data.data(), data.size());
    } else {
        JpegBitReaderInit(reader, nullptr, 0);
        reader.refill = ChunkedInput::Refill;
        reader.refillContext = &input;
    }
    std::vector<DecodedBlock> out;
    int32_t predictor = 0;
    for (int i = 0; i < count; ++i) {
        // Each block gets its own 64-value allocation, so a write past 64 values shows under ASan.
        auto block = std::make_unique<int16_t[]>(64);
        const int rc = decode(reader, dc, ac, &predictor, block.get());
        out.push_back({rc, predictor, BlockValues(block.get(), block.get() + 64)});
        // Decoding stops after the first failing block, which stays in the results.
        if (rc < 0)
            break;
    }
    // A final entry records the marker the reader met, so the decoders must agree on it too.
    out.push_back({reader.marker, 0, {}});
    return out;
}

TEST(SimdHuffmanDecoder, SameCoefficientsAsTheGenericDecoderOnValidAndCorruptStreams)
{
    const std::vector<BlockValues> blocks = QuantisedBlocks(600, 21);
    int rc = 0;
    const Bytes valid = EncodeKernelToMemory(JpegEncodeBlock, JpegOutputWriteBytes, blocks, 0, 1 << 20, &rc);
    ASSERT_EQ(rc, 0);
    const auto generic = DecodeBlocks(JpegDecodeBlock, valid, 600, 0);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(generic[i].coefficients, blocks[i]) << i; // the round trip itself
    std::vector<Bytes> streams = {valid};
    std::mt19937 rng(22);
    // 60 damaged streams, four kinds in turn.
    for (int n = 0; n < 60; ++n) {
        Bytes corrupt = valid;
        switch (n % 4) {
        // Truncated to a random length, possibly zero.
        case 0: corrupt.resize(rng() % valid.size()); break; // truncated
        case 1:
            // Eight single-bit flips at random places.
            for (int f = 0; f < 8; ++f)
                corrupt[rng() % corrupt.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 2: // a marker, a stray 0xFF and fill bytes in the data
            // A stray 0xFF over one byte, a fill-byte sequence and an RST3 marker, each at a
            // random place.
            corrupt[rng() % corrupt.size()] = 0xFF;
            corrupt.insert(corrupt.begin() + static_cast<long>(rng() % corrupt.size()), {0xFF, 0xFF, 0x00});
            corrupt.insert(corrupt.begin() + static_cast<long>(rng() % corrupt.size()), {0xFF, 0xD3});
            break;
        default:
            // Entirely random bytes.
            for (auto& b : corrupt)
                b = static_cast<uint8_t>(rng());
            break;
        }
        streams.push_back(corrupt);
    }
    for (size_t s = 0; s < streams.size(); ++s) {
        // Memory, then refills of 1, 5 and 4096 bytes, so codes and stuffing straddle refill
        // boundaries.
        for (size_t chunk : {size_t{0}, size_t{1}, size_t{5}, size_t{4096}}) {
            const auto reference = DecodeBlocks(JpegDecodeBlock, streams[s], 600, chunk);
            const auto narrow = DecodeBlocks(JpegMmxDecodeBlock, streams[s], 600, chunk);
            const auto wide = DecodeBlocks(JpegMmxDecodeBlockWide, streams[s], 600, chunk);
            ASSERT_TRUE(narrow == reference) << s << " " << chunk << " " << FirstDifference(narrow, reference);
            ASSERT_TRUE(wide == reference) << s << " " << chunk << " " << FirstDifference(wide, reference);
            // The DC-only decoders are wrapped in lambdas to fit the kernel signature, then
            // compared with each other.
            const auto dcOnly = DecodeBlocks(
                [](BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* p, int16_t* b) {
                    return JpegDecodeBlockDcOnly(r, dc, ac, p, b);
                },
                streams[s], 600, chunk);
            const auto simdDcOnly = DecodeBlocks(
                [](BitReader& r, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int32_t* p, int16_t* b) {
                    return JpegMmxDecodeBlockDc(r, dc, ac, p, b);
                },
                streams[s], 600, chunk);
            ASSERT_TRUE(simdDcOnly == dcOnly) << s << " " << chunk << " " << FirstDifference(simdDcOnly, dcOnly);
        }
    }
}

} // namespace
} // namespace thermjpeg::test

#endif
