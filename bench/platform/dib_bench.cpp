// Pictures converted to images: a camera-sized (640 x 480) DIB in each depth
// a picture is drawn from, beside the reference of copying its pixel bytes
// into an image of the same size (what no conversion can beat).
#include "platform/dib.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace platform;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

QByteArray CameraDib(int bits)
{
    QImage source(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            source.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (x + y * 3) & 0xFF, (x ^ y) & 0xFF));
    }
    if (bits == 8)
        return BitmapToDIB(source.convertToFormat(QImage::Format_Indexed8), 8);
    return BitmapToDIB(source, 24);
}

void BM_DibToImage(benchmark::State& state)
{
    const QByteArray dib = CameraDib(int(state.range(0)));
    for (auto _ : state) {
        QImage image = DibToImage(dib);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * dib.size());
}
BENCHMARK(BM_DibToImage)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// The reference: the DIB's pixel bytes copied into a new image of the size
// DibToImage makes.
void BM_DibBytesCopied(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const QByteArray dib = CameraDib(bits);
    const std::size_t at = FindDIBBits(dib);
    for (auto _ : state) {
        QImage image(kWidth, kHeight, bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        std::memcpy(image.bits(), dib.constData() + at, std::size_t(dib.size()) - at);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * dib.size());
}
BENCHMARK(BM_DibBytesCopied)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace
