// The false-colour image as a BMP file image in memory, a BMP file and raw
// 32-bit pixels.
//
// The colour buffer holds 0x00RRGGBB pixels, rows from the top; its first
// three bytes in memory order are blue, green, red, which is what a BMP row
// holds. Before any frame was rendered the image is black.
#include <algorithm>

#include "bmp_writer.h"
#include "uninitialised_vector.h"
#include "extracts.h"
#include "file_io.h"
#include "measure.h"
#include "picture_colours.h"

namespace thermcore {

namespace {

// Bytes of the colour image's BMP file; 0 for an object without an image.
size_t colourBmpSize(const IfrObject& obj) {
    return static_cast<size_t>(ThermcoreDibFileSize(obj.width, obj.height));
}

void putColourBmp(const IfrObject& obj, const uint32_t* pixels, ByteWriter& w) {
    const auto width = static_cast<uint32_t>(obj.width);
    const auto height = static_cast<uint32_t>(obj.height);
    putBmpFileHeader(w, width, height);
    putBmpInfoHeader(w, width, height);
    putBmpRows(w, width, height, [pixels, width](uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; });
}

// The memory a thread makes the pictures of objects that keep no colour
// image in: the repaired grays and the colours of the last one, reused by
// the next (a thread making pictures of many objects holds one of each).
struct PictureScratch {
    UninitialisedVector<uint16_t> grays;
    UninitialisedVector<uint32_t> colours;
};

PictureScratch& pictureScratch() {
    thread_local PictureScratch scratch;
    return scratch;
}

// The repaired frame the picture is made from, and where it is coloured.
struct PictureFrame {
    const uint16_t* grays = nullptr;
    uint32_t* colours = nullptr;
};

PictureFrame pictureFrame(IfrObject& obj) {
    obj.gray.resizeZeroed(obj.pixelCount());
    if (obj.keepsColourImage || !obj.imaging) {
        repairBorders(obj);
        return {obj.gray.data(), obj.imaging ? obj.renderTarget() : obj.colourBuffer()};
    }
    PictureScratch& scratch = pictureScratch();
    scratch.colours.resize(obj.pixelCount());
    // Grays read in place in a memory image stay there, their repair made
    // on a copy of the thread's for the picture (and by the frame itself
    // when a measurement first reads it).
    if (obj.gray.repairLater(&repairBorderGrays, obj.width, obj.height)) {
        scratch.grays.assign(obj.gray.unrepaired(), obj.gray.unrepaired() + obj.gray.size());
        repairBorderGrays(scratch.grays.data(), obj.width, obj.height);
        return {scratch.grays.data(), scratch.colours.data()};
    }
    repairBorders(obj);
    return {obj.gray.data(), scratch.colours.data()};
}

}  // namespace

int renderDib(IfrObject& obj, uint8_t* buffer, int* size) {
    const size_t n = colourBmpSize(obj);
    if (buffer == nullptr || n == 0) return -1;
    const PictureFrame frame = pictureFrame(obj);
    preparePictureColours(obj, frame.grays, false);
    imaging::IM_DoIfrProcess(obj.imaging.get(), frame.grays, frame.colours);
    dropPictureColours(obj);
    ByteWriter w({buffer, n});
    putColourBmp(obj, frame.colours, w);
    if (size != nullptr) *size = static_cast<int>(n);
    return 0;
}

int keepColourImage(IfrObject& obj, bool keep) {
    obj.keepsColourImage = keep;
    if (obj.imaging) imaging::IM_KeepTables(obj.imaging.get(), keep);
    if (!keep && (obj.surface.pixels == nullptr || obj.surface.pixels != obj.rgb.data()))
        decltype(obj.rgb)().swap(obj.rgb);
    return 0;
}

int saveColourBmp(IfrObject& obj, const char* path) {
    const size_t n = colourBmpSize(obj);
    if (path == nullptr || n == 0) return -1;
    std::vector<uint8_t> bytes(n);
    ByteWriter w(bytes);
    putColourBmp(obj, obj.colourPixels(), w);
    return writeFileReplacing(path, bytes) ? 0 : -1;
}

int copyColourPixels(IfrObject& obj, void* buffer, int length) {
    if (length < 0 || static_cast<uint64_t>(length) > uint64_t{obj.pixelCount()} * 4) return -1;
    if (buffer == nullptr && length > 0) return -1;
    obj.colourPixels();
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < static_cast<size_t>(length); ++i) {
        out[i] = static_cast<uint8_t>(obj.rgb[i / 4] >> (8 * (i % 4)));
    }
    return 0;
}

}  // namespace thermcore
