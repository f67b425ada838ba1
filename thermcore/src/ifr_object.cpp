#include "ifr_object.h"

#include <algorithm>

#include "memory_prefault.h"
#include "param_block.h"
#include "sequence.h"

namespace thermcore {

IfrObject::IfrObject() : block(defaultParamBlock()) {}

IfrObject::~IfrObject() {
    // The playback and index threads write the frame: they end first.
    releaseSequence(*this);
    gray.release();  // nothing reads it again: no copy at the close
    closeFile();
    magic = 0;
}

int IfrObject::initDisplay(void* win, int w, int h) {
    imaging::IM_Init();
    if (!imaging) {
        imaging.reset(imaging::IM_AllocResource());
        if (imaging) imaging::IM_KeepTables(imaging.get(), keepsColourImage);
    }
    if (!imaging) return -1;
    imaging::IM_SetImageResolution(imaging.get(), w, h);
    window = win;
    width = w;
    height = h;
    gray.resizeZeroed(pixelCount());
    // The surface is 32 bits per pixel whatever shows it; it is allocated
    // when a frame is first rendered into it.
    screenDepth = 32;
    return 0;
}

uint32_t* IfrObject::renderTarget() {
    if (surface.pixels != nullptr && surface.pixels == rgb.data()) {
        surfacePixels.assign(rgb.begin(), rgb.end());
        surface.pixels = surfacePixels.data();
    }
    const size_t had = rgb.capacity();
    rgb.resize(pixelCount());
    // New storage is written whole by the render that follows.
    if (rgb.capacity() != had) prefaultForWriting(rgb.data(), rgb.size() * sizeof(uint32_t));
    return rgb.data();
}

size_t IfrObject::heldBytes() const {
    return memoryImage.capacity() + fileCopy.capacity() + gray.ownBytes() +
           rgb.capacity() * sizeof(uint32_t) + surfacePixels.capacity() * sizeof(uint32_t) +
           pictureColours.capacity() * sizeof(uint32_t) + lineTable.capacity() + delicacyLine.capacity() +
           zeroLine.capacity() + imaging::IM_HeldBytes(imaging.get());
}

uint32_t* IfrObject::colourBuffer() {
    const size_t had = rgb.size();
    uint32_t* pixels = renderTarget();
    if (rgb.size() > had) std::fill(rgb.begin() + static_cast<ptrdiff_t>(had), rgb.end(), 0u);
    return pixels;
}

void IfrObject::allocateImageBuffers() {
    // The colour buffer is sized when a frame is first rendered.
    if (isMemoryImage()) {
        gray.zeros(pixelCount());
    } else {
        gray.resizeZeroed(pixelCount());
    }
}

void IfrObject::closeFile() {
    releaseSequence(*this);  // both threads stopped and joined first
    // A frame read in place in a memory image outlives its bytes.
    gray.keepOwnCopy();
    indexStop = 1;
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    memoryBytes = {};
    memoryImage.clear();
    memoryImage.shrink_to_fit();
    // Borrowed bytes are the caller's again: nothing of them is read after
    // the close, so the photo and sound inside them go too.
    if (!borrowedCopy.empty()) {
        borrowedCopy = {};
        photo = {};
        sound = {};
    }
    calibration.reset();
}

}  // namespace thermcore
