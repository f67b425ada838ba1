// Encoding beside libjpeg-turbo's TurboJPEG (tjCompress2, accurate
// transform, 4:2:0), paired: every round encodes the same picture with both,
// in alternating order, so that a busy machine slows both alike; each case
// reports the median of the rounds' ratios (ours / TurboJPEG, aim at most
// 1.0) with its quartiles, both medians in milliseconds and both stream
// sizes. The pictures: a smooth thermal picture (a palette over a warm blob,
// a slope and an edge) and a detailed photograph (texture at every scale,
// hard edges, colour and sensor noise), each at 640 x 480 and 4000 x 3000,
// at qualities 75, 85 and 95. Our codec runs with this processor's kernel
// set (what the programs use).
//
// Beside them, unpaired: encoding with the generic kernels (USECPU=0) and at
// 4:4:4, progressive encoding, decoding beside tjDecompress2
// (TJFLAG_FASTUPSAMPLE, block replication as our default). Run once more
// with JSIMD_FORCENONE=1 in the environment to time libjpeg-turbo's plain C
// path.
//
// The decoder's kernels: Huffman decoding of the picture's baseline scan
// (MB/s of entropy-coded data) and the 8x8 inverse transforms (time per
// block), generic and processor forms; repeated region reads of the lower
// half, which skip the rows above through the restart index after the
// first read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "default_tables.h"
#include "dequantize.h"
#include "huffman_decoder.h"
#include "inverse_dct.h"
#include "simd_transforms.h"
#include "spread.h"
#include "thermjpeg.h"
#include "zigzag.h"

#if THERMJPEG_BENCH_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuality = 80;

// The kernel set of the next JpegInit: "generic" forces the plain kernels,
// "cpu" lets the codec pick this processor's set.
void SelectSet(const char* set)
{
    if (std::strcmp(set, "generic") == 0)
        setenv("USECPU", "0", 1);
    else
        unsetenv("USECPU");
}


// A thermal-camera-like scene: a warm blob on a sloped background, an edge,
// and fine texture, in B, G, R (the 640x480 scene scaled to the size).
std::vector<uint8_t> Scene(int width, int height)
{
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int texture = static_cast<int>((state >> 16) & 15) - 8;
            const int sx = static_cast<int>(int64_t{x} * kWidth / width);
            const int sy = static_cast<int>(int64_t{y} * kHeight / height);
            const int dx = sx - 400, dy = sy - 200;
            const int heat = 255 - std::min(255, (dx * dx + dy * dy) / 150);
            int level = std::max(heat, (sx + sy) / 6) + texture;
            if (sx > 100 && sx < 140)
                level = 240 + texture;
            level = std::clamp(level, 0, 255);
            uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 3];
            q[0] = static_cast<uint8_t>(255 - level);                          // blue
            q[1] = static_cast<uint8_t>(level > 128 ? (level - 128) * 2 : 0); // green
            q[2] = static_cast<uint8_t>(std::min(255, level * 2));           // red
        }
    }
    return p;
}

// Value noise: a lattice of random levels every `cell` pixels, bilinear
// between them.
class ValueNoise {
public:
    ValueNoise(int width, int height, int cell, uint32_t seed)
        : m_cell(cell), m_columns(width / cell + 2), m_levels(static_cast<size_t>(m_columns) * (height / cell + 2))
    {
        std::mt19937 random(seed);
        for (float& level : m_levels)
            level = static_cast<float>(random() % 2001) / 1000.0f - 1.0f;
    }
    float At(int x, int y) const
    {
        const int cx = x / m_cell, cy = y / m_cell;
        const float fx = static_cast<float>(x % m_cell) / static_cast<float>(m_cell);
        const float fy = static_cast<float>(y % m_cell) / static_cast<float>(m_cell);
        const float* row = &m_levels[static_cast<size_t>(cy) * m_columns + cx];
        const float top = row[0] + (row[1] - row[0]) * fx;
        const float bottom = row[m_columns] + (row[m_columns + 1] - row[m_columns]) * fx;
        return top + (bottom - top) * fy;
    }

private:
    int m_cell;
    int m_columns;
    std::vector<float> m_levels;
};

// A detailed photograph, in B, G, R: texture at every scale from 2 pixels to
// half the picture (amplitude growing with the scale, as in natural
// pictures), hard-edged shapes of their own colour and texture, slowly
// varying colour and sensor noise. The shapes stand at the same places of
// the picture at every size; the texture keeps its detail per pixel.
std::vector<uint8_t> Photograph(int width, int height)
{
    std::vector<ValueNoise> octaves;
    std::vector<float> amplitude;
    for (int cell = 2; cell <= std::max(width, height) / 2; cell *= 2) {
        octaves.emplace_back(width, height, cell, 100u + static_cast<uint32_t>(cell));
        amplitude.push_back(6.0f * std::pow(static_cast<float>(cell), 0.55f));
    }
    const ValueNoise tintA(width, height, std::max(8, width / 6), 7), tintB(width, height, std::max(8, width / 9), 8);
    struct Shape {
        float x0, y0, x1, y1; // in parts of the picture
        bool disc;
        int r, g, b;
    };
    std::vector<Shape> shapes;
    std::mt19937 random(42);
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(random() % 1000) / 1000.0f, y = static_cast<float>(random() % 1000) / 1000.0f;
        const float w = 0.02f + static_cast<float>(random() % 200) / 1000.0f;
        const float h = 0.02f + static_cast<float>(random() % 200) / 1000.0f;
        shapes.push_back({x, y, x + w, y + h, random() % 2 == 0, static_cast<int>(random() % 256),
                          static_cast<int>(random() % 256), static_cast<int>(random() % 256)});
    }
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3);
    uint32_t state = 99;
    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(width);
            float texture = 0;
            for (size_t o = 0; o < octaves.size(); ++o)
                texture += amplitude[o] * octaves[o].At(x, y);
            float r = 120 + texture + 40 * tintA.At(x, y), g = 115 + texture, b = 105 + texture + 40 * tintB.At(x, y);
            for (const Shape& shape : shapes) {
                bool inside = fx >= shape.x0 && fx < shape.x1 && fy >= shape.y0 && fy < shape.y1;
                if (inside && shape.disc) {
                    const float dx = (fx - (shape.x0 + shape.x1) / 2) / (shape.x1 - shape.x0);
                    const float dy = (fy - (shape.y0 + shape.y1) / 2) / (shape.y1 - shape.y0);
                    inside = dx * dx + dy * dy < 0.25f;
                }
                if (inside) {
                    r = static_cast<float>(shape.r) + texture * 0.5f;
                    g = static_cast<float>(shape.g) + texture * 0.5f;
                    b = static_cast<float>(shape.b) + texture * 0.5f;
                }
            }
            state = state * 1103515245u + 12345u;
            const float noise = static_cast<float>(static_cast<int>((state >> 16) & 7) - 4);
            uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 3];
            q[0] = static_cast<uint8_t>(std::clamp(b + noise, 0.0f, 255.0f));
            q[1] = static_cast<uint8_t>(std::clamp(g + noise, 0.0f, 255.0f));
            q[2] = static_cast<uint8_t>(std::clamp(r + noise, 0.0f, 255.0f));
        }
    }
    return p;
}

// A picture of each size made by make, made once.
template <std::vector<uint8_t> (*make)(int, int)>
const std::vector<uint8_t>& MadeOnce(int width, int height)
{
    static std::vector<std::pair<std::pair<int, int>, std::vector<uint8_t>>> made;
    for (const auto& s : made) {
        if (s.first == std::make_pair(width, height))
            return s.second;
    }
    made.emplace_back(std::make_pair(width, height), make(width, height));
    return made.back().second;
}

const std::vector<uint8_t>& PhotographOfSize(int width, int height) { return MadeOnce<Photograph>(width, height); }
const std::vector<uint8_t>& SceneOfSize(int width, int height) { return MadeOnce<Scene>(width, height); }

const std::vector<uint8_t>& Picture() { return SceneOfSize(kWidth, kHeight); }

// One encode of a width x height scene into `out`; returns the stream's
// size, or 0.
size_t EncodeScene(std::vector<uint8_t>& out, const std::vector<uint8_t>& scene, int width, int height, int sampling,
                   int progressive, int quality = kQuality)
{
    JPEG_PROPERTIES p{};
    JpegInit(&p);
    p.ImageBytes = const_cast<uint8_t*>(scene.data());
    p.ImageWidth = p.JpegWidth = width;
    p.ImageHeight = p.JpegHeight = height;
    p.ImageChannels = 3;
    p.ImageColour = JPEG_COLOUR_BGR;
    p.JpegChannels = 3;
    p.JpegColour = JPEG_COLOUR_YCBCR;
    p.JpegSampling = sampling;
    p.Quality = quality;
    p.Progressive = progressive;
    p.JpegBytes = out.data();
    p.JpegSize = static_cast<int32_t>(out.size());
    const int rc = JpegWrite(&p, JPEG_MODE_WRITE_MEMORY);
    const size_t size = rc == 0 ? static_cast<size_t>(p.JpegSize) : 0;
    JpegFree(&p);
    return size;
}

size_t EncodePicture(std::vector<uint8_t>& out, int sampling, int progressive)
{
    return EncodeScene(out, Picture(), kWidth, kHeight, sampling, progressive);
}

// The decoding benchmarks' files: quality 80, made by the generic set.
struct DecodeFile {
    int width, height, sampling;
    std::vector<uint8_t> jpeg;
};

const DecodeFile& FileOfSize(int width, int height, int sampling = JPEG_SAMPLING_420)
{
    static std::vector<std::unique_ptr<DecodeFile>> files;
    for (const auto& f : files) {
        if (f->width == width && f->height == height && f->sampling == sampling)
            return *f;
    }
    auto f = std::make_unique<DecodeFile>(DecodeFile{width, height, sampling, {}});
    f->jpeg.resize(static_cast<size_t>(width) * height * 3 + 65536);
    setenv("USECPU", "0", 1);
    f->jpeg.resize(EncodeScene(f->jpeg, SceneOfSize(width, height), width, height, sampling, 0));
    files.push_back(std::move(f));
    return *files.back();
}

void BM_ThermjpegEncodeProgressive(benchmark::State& state, const char* set)
{
    SelectSet(set);
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3 + 65536);
    size_t size = 0;
    for (auto _ : state) {
        size = EncodePicture(out, JPEG_SAMPLING_420, 1);
        if (size == 0)
            state.SkipWithError("JpegWrite failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["Mpixel"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_ThermjpegEncodeProgressive, 420/generic, "generic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegEncodeProgressive, 420/cpu, "cpu")->Unit(benchmark::kMillisecond);

// Huffman decoding of the baseline 4:2:0 scan of the picture with the
// standard tables: every block of every MCU through decodeBlock.
void BM_HuffmanDecodeBaselineScan(benchmark::State& state)
{
    setenv("USECPU", "0", 1);
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3 + 65536);
    const size_t size = EncodePicture(out, JPEG_SAMPLING_420, 0);
    // The scan data: from after the SOS segment to the EOI marker.
    size_t start = 0;
    for (size_t i = 2; i + 3 < size;) {
        const size_t length = static_cast<size_t>(out[i + 2] << 8 | out[i + 3]);
        if (out[i + 1] == 0xDA) {
            start = i + 2 + length;
            break;
        }
        i += 2 + length;
    }
    if (size == 0 || start == 0) {
        state.SkipWithError("no scan");
        return;
    }
    const size_t scanBytes = size - 2 - start;
    using namespace thermjpeg;
    HuffmanDecoder dc[2], ac[2];
    JpegBuildHuffmanDecoder(kDcLuminanceBits, kDcLuminanceValues, 0, 0, dc[0]);
    JpegBuildHuffmanDecoder(kAcLuminanceBits, kAcLuminanceValues, 1, 0, ac[0]);
    JpegBuildHuffmanDecoder(kDcChrominanceBits, kDcChrominanceValues, 0, 1, dc[1]);
    JpegBuildHuffmanDecoder(kAcChrominanceBits, kAcChrominanceValues, 1, 1, ac[1]);
    const int mcus = ((kWidth + 15) / 16) * ((kHeight + 15) / 16);
    alignas(32) int16_t blocks[6 * 64];
    for (auto _ : state) {
        BitReader reader;
        JpegBitReaderInit(reader, out.data() + start, scanBytes + 2); // with the EOI
        int32_t predictors[3] = {};
        for (int m = 0; m < mcus; ++m) {
            for (int b = 0; b < 6; ++b) {
                const int c = b < 4 ? 0 : b - 3;
                const int t = c == 0 ? 0 : 1;
                JpegDecodeBlock(reader, dc[t], ac[t], &predictors[c], blocks + b * 64);
            }
            benchmark::DoNotOptimize(blocks);
        }
        // Every block decoded: what is left before EOI is padding.
        JpegFillBits(reader, 0);
        if (reader.marker != 0xD9 || reader.bitCount >= 8)
            state.SkipWithError("scan not decoded to its end");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scanBytes));
}
BENCHMARK(BM_HuffmanDecodeBaselineScan)->Unit(benchmark::kMillisecond);

// 8x8 inverse transforms over 256 dequantised blocks of typical content.
void BM_InverseDct(benchmark::State& state, void (*transform)(int16_t*), bool fast)
{
    using namespace thermjpeg;
    constexpr int kBlocks = 256;
    std::mt19937 random(3);
    uint16_t q[64];
    for (int k = 0; k < 64; ++k)
        q[k] = static_cast<uint16_t>(std::clamp(2 + k / 2, 1, 255));
    int32_t table[kDequantTableSize];
    (fast ? JpegPrepareDequantFast : JpegPrepareDequantAccurate)(q, table);
    std::vector<int16_t> source(kBlocks * 64, 0);
    for (int b = 0; b < kBlocks; ++b) {
        int16_t* block = &source[static_cast<size_t>(b) * 64];
        block[0] = static_cast<int16_t>(static_cast<int>(random() % 256) - 128);
        for (int k = 1; k < 64; ++k) {
            if (random() % static_cast<unsigned>(2 + k / 4) == 0)
                block[kZigzag[k]] = static_cast<int16_t>(static_cast<int>(random() % 21) - 10);
        }
        (fast ? JpegDequantizeFast : JpegDequantize)(block, table);
    }
    std::vector<int16_t> work(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), source.data(), source.size() * sizeof(int16_t));
        state.ResumeTiming();
        for (int b = 0; b < kBlocks; ++b)
            transform(&work[static_cast<size_t>(b) * 64]);
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["per_block"] =
        benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_InverseDct, accurate, thermjpeg::JpegIdctAccurate, false);
BENCHMARK_CAPTURE(BM_InverseDct, accurate_sse2, thermjpeg::JpegSse2IdctAccurate, false);
BENCHMARK_CAPTURE(BM_InverseDct, fast, thermjpeg::JpegIdctFast, true);

// Encoding a width x height scene (state ranges 0 and 1) into memory.
void BM_ThermjpegEncode(benchmark::State& state, int sampling, const char* set)
{
    SelectSet(set);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::vector<uint8_t>& scene = SceneOfSize(width, height);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3 + 65536);
    size_t size = 0;
    for (auto _ : state) {
        size = EncodeScene(out, scene, width, height, sampling, 0);
        if (size == 0)
            state.SkipWithError("JpegWrite failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["Mpixel"] = benchmark::Counter(double(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_ThermjpegEncode, 420/generic, JPEG_SAMPLING_420, "generic")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegEncode, 444/generic, JPEG_SAMPLING_444, "generic")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegEncode, 444/cpu, JPEG_SAMPLING_444, "cpu")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

#if THERMJPEG_BENCH_TURBOJPEG
enum PictureKind { kThermal, kPhoto };

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ranges: picture, width, height, quality, sampling (0: 4:2:0, 1: 4:4:4).
// Each iteration is one round: both encoders once, in alternating order.
void BM_EncodeBesideTurboJpeg(benchmark::State& state)
{
    const auto picture = static_cast<PictureKind>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const int quality = static_cast<int>(state.range(3));
    const bool full = state.range(4) != 0;
    SelectSet("cpu");
    const std::vector<uint8_t>& pixels = picture == kThermal ? SceneOfSize(width, height) : PhotographOfSize(width, height);
    std::vector<uint8_t> ours(static_cast<size_t>(width) * height * 3 + 65536);
    tjhandle handle = tjInitCompress();
    std::vector<unsigned char> theirs(tjBufSize(width, height, full ? TJSAMP_444 : TJSAMP_420));
    size_t ourSize = 0;
    unsigned long theirSize = 0;
    const auto encodeOurs = [&] {
        ourSize = EncodeScene(ours, pixels, width, height, full ? JPEG_SAMPLING_444 : JPEG_SAMPLING_420, 0, quality);
        benchmark::DoNotOptimize(ours.data());
        return ourSize != 0;
    };
    const auto encodeTheirs = [&] {
        unsigned char* buffer = theirs.data();
        theirSize = theirs.size();
        const bool ok = tjCompress2(handle, pixels.data(), width, 0, height, TJPF_BGR, &buffer, &theirSize,
                                    full ? TJSAMP_444 : TJSAMP_420, quality, TJFLAG_NOREALLOC) == 0;
        benchmark::DoNotOptimize(buffer);
        return ok;
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> oursMs, theirsMs, ratios, processorRatios;
    // One round of each first, uncounted: the pictures and buffers are
    // touched and the code is in the cache for both.
    encodeOurs();
    encodeTheirs();
    for (auto _ : state) {
        double wall[2] = {}, processor[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + static_cast<int>(oursMs.size())) % 2; // 0: ours
            const double c0 = ThreadSeconds();
            const auto t0 = Clock::now();
            const bool ok = which == 0 ? encodeOurs() : encodeTheirs();
            wall[which] = std::chrono::duration<double>(Clock::now() - t0).count();
            processor[which] = ThreadSeconds() - c0;
            if (!ok)
                state.SkipWithError(which == 0 ? "JpegWrite failed" : tjGetErrorStr2(handle));
        }
        state.SetIterationTime(wall[0]);
        oursMs.push_back(wall[0] * 1e3);
        theirsMs.push_back(wall[1] * 1e3);
        ratios.push_back(wall[0] / wall[1]);
        processorRatios.push_back(processor[0] / processor[1]);
    }
    tjDestroy(handle);
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["ratio_q1"] = bench::Quantile(ratios, 0.25);
    state.counters["ratio_q3"] = bench::Quantile(ratios, 0.75);
    state.counters["ratio_aim"] = 1.0;
    state.counters["cpu_ratio"] = bench::Median(processorRatios);
    state.counters["ms"] = bench::Median(oursMs);
    state.counters["turbo_ms"] = bench::Median(theirsMs);
    state.counters["bytes"] = static_cast<double>(ourSize);
    state.counters["turbo_bytes"] = static_cast<double>(theirSize);
}

// The cases of one picture size: both pictures at the three qualities at
// 4:2:0, and at 4:4:4 at quality 85.
void EncodePairs(benchmark::internal::Benchmark* b, int width, int height)
{
    b->ArgNames({"photo", "w", "h", "q", "444"});
    for (int picture : {kThermal, kPhoto}) {
        for (int quality : {75, 85, 95})
            b->Args({picture, width, height, quality, 0});
        b->Args({picture, width, height, 85, 1});
    }
}
BENCHMARK(BM_EncodeBesideTurboJpeg)
    ->Apply([](benchmark::internal::Benchmark* b) { EncodePairs(b, 640, 480); })
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBesideTurboJpeg)
    ->Apply([](benchmark::internal::Benchmark* b) { EncodePairs(b, 4000, 3000); })
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_TurboJpegEncodeProgressive(benchmark::State& state)
{
    tjhandle handle = tjInitCompress();
    std::vector<unsigned char> out(tjBufSize(kWidth, kHeight, TJSAMP_420));
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char* buffer = out.data();
        size = out.size();
        if (tjCompress2(handle, Picture().data(), kWidth, 0, kHeight, TJPF_BGR, &buffer, &size, TJSAMP_420, kQuality,
                        TJFLAG_NOREALLOC | TJFLAG_PROGRESSIVE) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::DoNotOptimize(buffer);
    }
    tjDestroy(handle);
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["Mpixel"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TurboJpegEncodeProgressive)->Name("BM_TurboJpegEncodeProgressive/420")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Decoding a whole file into B, G, R pixels.
void BM_ThermjpegDecode(benchmark::State& state, int sampling, const char* set)
{
    const DecodeFile& file = FileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), sampling);
    SelectSet(set);
    std::vector<uint8_t> jpeg = file.jpeg;
    std::vector<uint8_t> pixels(static_cast<size_t>(file.width) * file.height * 3);
    JPEG_PROPERTIES p{};
    JpegInit(&p);
    p.ImageBytes = pixels.data();
    p.ImageWidth = file.width;
    p.ImageHeight = file.height;
    p.ImageChannels = 3;
    p.ImageColour = JPEG_COLOUR_BGR;
    p.JpegBytes = jpeg.data();
    p.JpegSize = static_cast<int32_t>(jpeg.size());
    for (auto _ : state) {
        if (JpegRead(&p, JPEG_MODE_READ_MEMORY) != 0)
            state.SkipWithError("JpegRead failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    JpegFree(&p);
    state.counters["Mpixel"] = benchmark::Counter(double(file.width) * file.height * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_ThermjpegDecode, 420/generic, JPEG_SAMPLING_420, "generic")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegDecode, 420/cpu, JPEG_SAMPLING_420, "cpu")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegDecode, 444/generic, JPEG_SAMPLING_444, "generic")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThermjpegDecode, 444/cpu, JPEG_SAMPLING_444, "cpu")->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// Repeated region reads of the lower half on one record: after the first,
// the rows above come from the restart index.
void BM_ThermjpegDecodeLowerHalf(benchmark::State& state)
{
    setenv("USECPU", "0", 1);
    const DecodeFile& file = FileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> jpeg = file.jpeg;
    const int half = file.height / 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(file.width) * (file.height - half) * 3);
    JPEG_PROPERTIES p{};
    JpegInit(&p);
    p.ImageBytes = pixels.data();
    p.ImageWidth = file.width;
    p.ImageHeight = file.height - half;
    p.ImageChannels = 3;
    p.ImageColour = JPEG_COLOUR_BGR;
    p.JpegBytes = jpeg.data();
    p.JpegSize = static_cast<int32_t>(jpeg.size());
    p.OutputRegion = {0, half, file.width, file.height};
    for (auto _ : state) {
        if (JpegRead(&p, JPEG_MODE_READ_MEMORY) != JPEG_ROI_SUCCESS)
            state.SkipWithError("JpegRead failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    JpegFree(&p);
}
BENCHMARK(BM_ThermjpegDecodeLowerHalf)->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

#if THERMJPEG_BENCH_TURBOJPEG
void BM_TurboJpegDecode(benchmark::State& state, int sampling)
{
    const DecodeFile& file = FileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), sampling);
    std::vector<uint8_t> pixels(static_cast<size_t>(file.width) * file.height * 3);
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(handle, file.jpeg.data(), static_cast<unsigned long>(file.jpeg.size()), pixels.data(),
                          file.width, 0, file.height, TJPF_BGR, TJFLAG_FASTUPSAMPLE) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
    state.counters["Mpixel"] = benchmark::Counter(double(file.width) * file.height * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_TurboJpegDecode, 420, JPEG_SAMPLING_420)->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TurboJpegDecode, 444, JPEG_SAMPLING_444)->Args({640, 480})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
#endif
