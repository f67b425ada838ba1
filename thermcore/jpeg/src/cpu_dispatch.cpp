// Processor detection and kernel dispatch. The set is chosen once per
// JpegInit and recorded in the table (setName) and in CpuCode. The USECPU
// environment variable (0..6) forces a code, so the plain path can be
// selected on any machine. Every set is complete. On x86-64 the four
// processor sets (codes 3 to 6) hold the SSE2 kernels of the simd_* files
// where they exist and the generic kernels elsewhere; other targets install
// the generic kernels under every set's name.
#include <cstdlib>

#include "avx2_entropy_encoder.h"
#include "avx2_sample_converters.h"
#include "avx2_transforms.h"
#include "bit_output.h"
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
#include "simd_transforms.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace thermjpeg {
namespace {

void JpegClearSimdStateGeneric() {}

// Reads CPUID on x86 targets only. Elsewhere, or when CPUID reports nothing, the record keeps its
// default-constructed fields.
CpuRecord QueryCpuOnce()
{
    CpuRecord cpu;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0 returns the highest supported leaf in eax and the 12-byte vendor text in ebx, edx and
    // ecx, in that order.
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return cpu;
    const unsigned maxLeaf = eax;
    const unsigned parts[3] = {ebx, edx, ecx};
    // Each register gives four characters, low byte first: vendor[0..3] come from ebx, [4..7] from
    // edx and [8..11] from ecx.
    for (int p = 0; p < 3; ++p) {
        for (int b = 0; b < 4; ++b)
            cpu.vendor[p * 4 + b] = static_cast<char>((parts[p] >> (8 * b)) & 0xFF);
    }
    // Without leaf 1, only the vendor text is filled in and the family, model and feature fields
    // keep their defaults.
    if (maxLeaf < 1)
        return cpu;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    cpu.brandIndex = ebx & 0xFF;
    // Leaf 1 eax packs stepping in bits 0-3, model in bits 4-7, family in bits 8-11 and type in
    // bits 12-13. For eax = 0x6A9 this gives stepping 9, model 10, family 6 and type 0. The
    // extended family and model fields are not read.
    cpu.processorType = (eax >> 12) & 0x3;
    cpu.family = (eax >> 8) & 0xF;
    cpu.model = (eax >> 4) & 0xF;
    cpu.stepping = eax & 0xF;
    // edx holds the feature flags that JpegCpuCodeFromRecord tests against the kCpuFeature masks.
    cpu.features = edx;
#endif
    return cpu;
}

} // namespace

const CpuRecord& JpegQueryCpu()
{
    // The local static is initialised on the first call only, with thread-safe initialisation
    // under C++11 rules, so CPUID runs once per process however many times JpegInit calls this.
    static const CpuRecord cpu = QueryCpuOnce();
    return cpu;
}

int JpegCpuCodeFromRecord(const CpuRecord& cpu)
{
    const bool mmx = (cpu.features & kCpuFeatureMmx) != 0;
    const bool sse = (cpu.features & kCpuFeatureSse) != 0;
    const bool sse2 = (cpu.features & kCpuFeatureSse2) != 0;
    // Only base families 5, 6 and 15 reach a processor set. For example, family 6 with MMX and SSE
    // gives 5 (the "sse" set), and family 6 without MMX gives 2. JpegFillKernels sends codes 1 and
    // 2 to the generic table.
    switch (cpu.family) {
    case 5:
        return mmx ? 3 : 1;
    case 6:
        if (mmx && !sse)
            return 4;
        if (mmx && sse)
            return 5;
        return 2;
    case 15:
        return sse2 ? 6 : 0;
    default:
        return 0;
    }
}

int JpegReadUseCpu()
{
    const char* text = std::getenv("USECPU");
    // Exactly one digit 0..6; anything else (signs, spaces, other numbers)
    // means detect.
    if (text == nullptr || text[0] < '0' || text[0] > '6' || text[1] != '\0')
        return -1;
    // For example, "4" gives 4, while "12" or " 4" give -1 and detection runs.
    return text[0] - '0';
}

int JpegDetectCpu()
{
    const int forced = JpegReadUseCpu();
    // A forced code skips JpegQueryCpu, so CPUID is not read at all.
    if (forced >= 0)
        return forced;
    return JpegCpuCodeFromRecord(JpegQueryCpu());
}

void JpegFillKernelsGeneric(KernelTable& t)
{
    // Resetting to KernelTable{} first means no entry from an earlier fill survives a refill of
    // the same table.
    t = KernelTable{};
    t.setName = "generic";
    t.clearSimdState = JpegClearSimdStateGeneric;
    t.fdctFast = JpegFdctFast;
    t.fdctAccurate = JpegFdctAccurate;
    t.fdctQuantizeAccurate2 = JpegFdctQuantizeAccurate2;
    // No set assigns this entry; the processor sets inherit it unchanged from here.
    t.fdctQuantizeCurrent2 = nullptr;
    t.outputInit = JpegOutputInit;
    t.outputWriteBytes = JpegOutputWriteBytes;
    t.samplesGray = JpegSamplesGray;
    t.samplesRgb = JpegSamplesRgb;
    t.samplesRgbH2V1 = JpegSamplesRgbH2V1;
    t.samplesRgbH2V2 = JpegSamplesRgbH2V2;
    t.samplesBgr = JpegSamplesBgr;
    t.samplesBgrH2V1 = JpegSamplesBgrH2V1;
    t.samplesBgrH2V2 = JpegSamplesBgrH2V2;
    t.samplesYcc = JpegSamplesYcc;
    t.samplesYccH2V1 = JpegSamplesYccH2V1;
    t.samplesYccH2V2 = JpegSamplesYccH2V2;
    t.samplesYcbycr = JpegSamplesYcbycr;
    t.samplesInvRgbA = JpegSamplesInvRgbA;
    t.samplesInvRgbAH2V1 = JpegSamplesInvRgbAH2V1;
    t.samplesInvRgbAH2V2 = JpegSamplesInvRgbAH2V2;
    t.samples4 = JpegSamples4;
    t.encodeBlock = JpegEncodeBlock;
    // quantizeFast and quantizeCurrent share JpegQuantize, while the accurate entry uses the
    // unsigned quantiser.
    t.quantizeFast = JpegQuantize;
    t.quantizeAccurate = JpegQuantizeUnsigned;
    t.quantizeCurrent = JpegQuantize;
    t.idctFast = JpegIdctFast;
    t.idctFast4 = JpegIdctFast4;
    t.idctFast2 = JpegIdctFast2;
    t.idctFast1 = JpegIdctFast1;
    t.idctAccurate = JpegIdctAccurate;
    t.idctAccurate4 = JpegIdctAccurate4;
    t.idctAccurate2 = JpegIdctAccurate2;
    t.idctAccurate1 = JpegIdctAccurate1;
    t.dequantIdctAccurate = JpegDequantIdctAccurate;
    t.dequantIdctAccurate2 = JpegDequantIdctAccurate2;
    t.decodeBlock = JpegDecodeBlock;
    t.decodeBlockDc = JpegDecodeBlockDcOnly;
    t.dequantizeFast = JpegDequantizeFast;
    t.dequantizeAccurate = JpegDequantize;
    t.dequantizeCurrent = JpegDequantizeFast;
    JpegFillPixelKernels(t);
    // fdctCurrent, idctCurrent and its reduced companions, dequantizeCurrent,
    // prepareMcu and writeMcu are set per image.
}

#if defined(__x86_64__)
namespace {

// The entries every processor set shares; the caller then sets the entries
// in which the sets differ.
void FillProcessorSet(KernelTable& t, const char* name)
{
    // Starting from the generic table means every entry not overwritten below keeps its generic
    // kernel, which keeps each processor set complete.
    JpegFillKernelsGeneric(t);
    t.setName = name;
    t.fdctFast = JpegMmxFdctFast;
    t.fdctAccurate = JpegSse2FdctAccurate;
    // AVX2 support is tested when the table is filled, so one set name can carry either the AVX2
    // or the SSE2 kernel depending on the machine.
    t.fdctQuantizeAccurate2 = JpegHaveAvx2() ? JpegAvx2FdctQuantizeAccurate2 : JpegSse2FdctQuantizeAccurate2;
    t.idctFast = JpegMmxIdctFast;
    t.idctAccurate = JpegSse2IdctAccurate;
    t.dequantIdctAccurate = JpegSse2DequantIdctAccurate;
    t.dequantIdctAccurate2 = JpegHaveAvx2() ? JpegAvx2DequantIdctAccurate2 : JpegSse2DequantIdctAccurate2;
    t.quantizeFast = JpegMmxQuantize;
    t.quantizeCurrent = JpegMmxQuantize;
    t.quantizeAccurate = JpegSse2QuantizeUnsigned;
    t.dequantizeAccurate = JpegSse2Dequantize;
    t.outputWriteBytes = JpegMmxWriteBytes;
    t.encodeBlock = JpegHaveAvx2Bmi2() ? JpegAvx2EncodeBlock : JpegMmxEncodeBlock;
    t.decodeBlock = JpegMmxDecodeBlockWide;
    t.decodeBlockDc = JpegMmxDecodeBlockDc;
    t.samplesGray = JpegMmxSamplesGray;
    t.samplesRgb = JpegMmxSamplesRgb;
    t.samplesRgbH2V1 = JpegMmxSamplesRgbH2V1;
    t.samplesRgbH2V2 = JpegMmxSamplesRgbH2V2;
    t.samplesBgr = JpegMmxSamplesBgr;
    t.samplesBgrH2V1 = JpegMmxSamplesBgrH2V1;
    t.samplesBgrH2V2 = JpegMmxSamplesBgrH2V2;
    t.samplesYcbycr = JpegSseSamplesYcbycr;
    // These assignments come after the MMX ones, so on AVX2 machines they replace them. The gray
    // and inverse RGBA converters stay MMX.
    if (JpegHaveAvx2()) {
        t.samplesRgb = JpegAvx2SamplesRgb;
        t.samplesRgbH2V1 = JpegAvx2SamplesRgbH2V1;
        t.samplesRgbH2V2 = JpegAvx2SamplesRgbH2V2;
        t.samplesBgr = JpegAvx2SamplesBgr;
        t.samplesBgrH2V1 = JpegAvx2SamplesBgrH2V1;
        t.samplesBgrH2V2 = JpegAvx2SamplesBgrH2V2;
    }
    t.samplesInvRgbA = JpegMmxSamplesInvRgbA;
    t.samplesInvRgbAH2V1 = JpegMmxSamplesInvRgbAH2V1;
    t.samplesInvRgbAH2V2 = JpegMmxSamplesInvRgbAH2V2;
    // This runs after JpegFillPixelKernels, which the generic fill called, so any entry it sets
    // replaces the generic one.
    JpegFillSimdPixelKernels(t);
}

} // namespace

void JpegFillKernelsMmx5(KernelTable& t)
{
    FillProcessorSet(t, "mmx5");
    // This is the only difference between mmx5 and mmx6: mmx5 uses JpegMmxDecodeBlock instead of
    // the wide decoder.
    t.decodeBlock = JpegMmxDecodeBlock;
}
void JpegFillKernelsMmx6(KernelTable& t) { FillProcessorSet(t, "mmx6"); }
void JpegFillKernelsSse(KernelTable& t)
{
    FillProcessorSet(t, "sse");
    // This is the only difference between sse and sse2: the block encoder used when AVX2 with BMI2
    // is absent.
    t.encodeBlock = JpegHaveAvx2Bmi2() ? JpegAvx2EncodeBlock : JpegSseEncodeBlock;
}
void JpegFillKernelsSse2(KernelTable& t) { FillProcessorSet(t, "sse2"); }
#else
// Other targets have only the generic kernels; the codes stay, so USECPU
// still selects among the sets by name.
static void FillProcessorSet(KernelTable& t, const char* name)
{
    // On these targets every code's table is the generic one with only setName changed.
    JpegFillKernelsGeneric(t);
    t.setName = name;
}

void JpegFillKernelsMmx5(KernelTable& t) { FillProcessorSet(t, "mmx5"); }
void JpegFillKernelsMmx6(KernelTable& t) { FillProcessorSet(t, "mmx6"); }
void JpegFillKernelsSse(KernelTable& t) { FillProcessorSet(t, "sse"); }
void JpegFillKernelsSse2(KernelTable& t) { FillProcessorSet(t, "sse2"); }
#endif

int JpegFillKernels(KernelTable& table, int cpuCode)
{
    // Codes 0, 1 and 2, and any value outside 0..6, take the generic set.
    switch (cpuCode) {
    case 3:
        JpegFillKernelsMmx5(table);
        break;
    case 4:
        JpegFillKernelsMmx6(table);
        break;
    case 5:
        JpegFillKernelsSse(table);
        break;
    case 6:
        JpegFillKernelsSse2(table);
        break;
    default:
        JpegFillKernelsGeneric(table);
        break;
    }
    // The result is 1 for every code, because an unknown code still gets the generic table.
    return 1;
}

} // namespace thermjpeg
