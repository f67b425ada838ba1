// The AVX2 block encoder (x86-64 only; installed where JpegHaveAvx2Bmi2
// says so): the symbols, bit strings and bytes of the generic encoder
// (huffman_encoder.h, encodeBlock), a missing code giving -6.
#ifndef THERMJPEG_AVX2_ENTROPY_ENCODER_H
#define THERMJPEG_AVX2_ENTROPY_ENCODER_H

#include <cstdint>

#include "codec_state.h"

namespace thermjpeg {

// Whether the processor has AVX2, BMI1 and BMI2.
bool JpegHaveAvx2Bmi2();

#if defined(__x86_64__)
int JpegAvx2EncodeBlock(OutputRecord& out, const HuffmanEncoder& dc, const HuffmanEncoder& ac, int16_t* dcPredictor,
                        const int16_t* block);
#endif

} // namespace thermjpeg

#endif
