// AVX2 forms of the three-byte sample converters (x86-64 only; installed
// where JpegHaveAvx2 says so): the blocks of the generic converters
// (sample_converters.h), reading only the MCU's pixel bytes.
#ifndef THERMJPEG_AVX2_SAMPLE_CONVERTERS_H
#define THERMJPEG_AVX2_SAMPLE_CONVERTERS_H

#include <cstddef>
#include <cstdint>

namespace thermjpeg {

#if defined(__x86_64__)
void JpegAvx2SamplesRgb(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
void JpegAvx2SamplesBgr(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
void JpegAvx2SamplesRgbH2V1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
void JpegAvx2SamplesBgrH2V1(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
void JpegAvx2SamplesRgbH2V2(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
void JpegAvx2SamplesBgrH2V2(const uint8_t* pixels, ptrdiff_t stride, int16_t* mcu);
#endif

} // namespace thermjpeg

#endif
