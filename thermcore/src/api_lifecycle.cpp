// Constructors and destructors of the interface.
#include "api_frame.h"
#include "file_open.h"
#include "sequence.h"

using namespace thermcore;

namespace {

// A new object opened by open(object); the index thread of a sequence
// starts once the object is set up. NULL when anything fails.
template <typename Open>
IfrHandle openNew(void* window, Open&& open) {
    // Any failure, or any exception, closes whatever was opened and destroys the object, so the
    // caller gets either a fully set-up handle or null.
    IfrObject* obj = createObject();
    if (obj == nullptr) return nullptr;
    try {
        // The order matters. open sets width and height, which initDisplay then uses, and the
        // index thread starts only once both steps succeeded. Short-circuiting stops at the first
        // failure.
        if (open(*obj) >= 0 && obj->initDisplay(window, obj->width, obj->height) == 0 &&
            startIndexThread(*obj)) {
            return obj;
        }
    } catch (...) {
    }
    obj->closeFile();
    destroyObject(obj);
    return nullptr;
}

}  // namespace

extern "C" {

IfrHandle IFR_Init(void* window, int width, int height) {
    // Each side must lie between 1 and kMaxImageSide; anything else returns null before an object
    // is created.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    IfrObject* obj = createObject();
    if (obj == nullptr) return nullptr;
    try {
        obj->width = width;
        obj->height = height;
        obj->allocateImageBuffers();
        obj->initDisplay(window, width, height);
        return obj;
    } catch (...) {
        destroyObject(obj);
        return nullptr;
    }
}

IfrHandle IFR_LoadFile(void* window, const char* path, int kind, int* firstTime, int* lastTime) {
    return openNew(window, [&](IfrObject& o) {
        return openFile(o, path, kind, window, firstTime, lastTime);
    });
}

IfrHandle IFR_LoadBuffer(void* window, const void* data, int length) {
    return openNew(window,
                   [&](IfrObject& o) { return openMemoryImage(o, window, data, length); });
}

IfrHandle IFR_LoadBufferRef(void* window, const void* data, int length) {
    return openNew(window, [&](IfrObject& o) {
        return openMemoryImage(o, window, data, length, true);
    });
}

// Only the file is closed; the handle stays valid until IFR_Free destroys it.
int IFR_CloseFile(IfrHandle h) {
    return withObject(h, -1, [](IfrObject& o) {
        o.closeFile();
        return 0;
    });
}

void IFR_Free(IfrHandle h) { destroyObject(h); }

}  // extern "C"
