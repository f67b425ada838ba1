// Extracts and conversions: voice note, photo, remark, the false-colour image
// as BMP, DIB, raw pixels or JPEG, and the two converters of a camera file.
#include <cstdio>

#include "api_frame.h"
#include "extracts.h"
#include "file_io.h"
#include "picture_colours.h"

using namespace thermcore;

namespace {

// Renders the first frame of a camera file through the palette on a
// temporary object and hands that object to save; the object goes after.
template <typename Save>
int convertCameraFile(const char* rulerPath, int kind, const char* source, Save save) {
    // A null source or a file that will not open gives -1; in this converter -1 also covers a
    // failed object creation, display setup, ruler load or any exception, while -2 marks only a
    // failed frame read.
    if (source == nullptr) return -1;
    std::FILE* f = openRegularFile(source);
    if (f == nullptr) return -1;
    // Closer and Destroyer release the file and the object on every return path; as locals they
    // are destroyed in reverse order, so the object is destroyed before the file is closed.
    struct Closer {
        std::FILE* f = nullptr;
        ~Closer() { std::fclose(f); }
    } closer{f};
    const CameraFrame frame = locateCameraFrame(f, kind);
    // A non-zero result from locating the frame is returned unchanged, so the caller sees that
    // code rather than -1.
    if (frame.result != 0) return frame.result;

    IfrObject* obj = createObject();
    if (obj == nullptr) return -1;
    struct Destroyer {
        IfrObject* obj = nullptr;
        ~Destroyer() { destroyObject(obj); }
    } destroyer{obj};
    try {
        if (obj->initDisplay(nullptr, frame.width, frame.height) != 0) return -1;
        if (IFR_SetColorRuler(obj, rulerPath) != 0) return -1;
        // The frame is read into the object only after the display is sized to the frame's width
        // and height and the ruler is set.
        if (readCameraFrame(f, frame, *obj) != 0) return -2;
        // Colours are prepared from the gray buffer before the histogram step writes the colour
        // buffer, and save runs only after both.
        preparePictureColours(*obj, obj->gray.data(), true);
        imaging::IM_DoHistogramAndIfrProcess(obj->imaging.get(), obj->gray.data(), obj->colourBuffer(), nullptr);
        return save(static_cast<IfrHandle>(obj));
    } catch (...) {
        return -1;
    }
}

}  // namespace

extern "C" {

int IFR_ExistSound(IfrHandle h) { return withObjectCounting(h, existSound); }
int IFR_ExistCCD(IfrHandle h) { return withObjectCounting(h, existPhoto); }
int IFR_ExistRemark(IfrHandle h) { return withObjectCounting(h, existRemark); }

int IFR_GetSoundFile(IfrHandle h, const char* path) {
    return withObject(h, -1, [path](IfrObject& o) { return writeSoundFile(o, path); });
}

int IFR_SaveCCDFile(IfrHandle h, const char* path, int* kind) {
    return withObject(h, -1, [&](IfrObject& o) { return writePhotoFile(o, path, kind); });
}

// The trailing int is ignored; a null buffer pointer is passed on as a null buffer instead of
// being dereferenced.
int IFR_OutputCCDDIB(IfrHandle h, unsigned char** buffer, int* size, int) {
    return withObject(h, -1, [&](IfrObject& o) {
        return photoToDib(o, buffer != nullptr ? *buffer : nullptr, size);
    });
}

int IFR_SaveRemarkFile(IfrHandle h, const char* path) {
    return withObject(h, -1, [path](IfrObject& o) { return writeRemarkFile(o, path); });
}

// The trailing int is ignored here as well.
int IFR_OutputDIB(IfrHandle h, unsigned char* buffer, int* size, int) {
    return withObject(h, -1, [&](IfrObject& o) { return renderDib(o, buffer, size); });
}

int ThermcoreKeepColourImage(IfrHandle h, int keep) {
    // Any non-zero keep counts as true.
    return withObject(h, -1, [keep](IfrObject& o) { return keepColourImage(o, keep != 0); });
}

long long ThermcoreHeldBytes(IfrHandle h) {
    // The fallback is given as -1LL so that it matches the long long return type.
    return withObject(h, -1LL, [](IfrObject& o) { return static_cast<long long>(o.heldBytes()); });
}

int IFR_MemSaveToBMP(IfrHandle h, const char* path) {
    return withObject(h, -1, [path](IfrObject& o) { return saveColourBmp(o, path); });
}

int IFR_MemSaveToJPG(IfrHandle h, const char* path, int quality) {
    return withObject(h, -1, [&](IfrObject& o) { return saveColourJpeg(o, path, quality); });
}

int IFR_MemSaveToBuff(IfrHandle h, void* buffer, int length) {
    return withObject(h, -1, [&](IfrObject& o) { return copyColourPixels(o, buffer, length); });
}

int IFR_InfraredFileToJPG(const char* rulerPath, int kind, const char* source, const char* target,
                          int quality) {
    // target and quality are captured by reference; this holds only because save runs before
    // convertCameraFile returns.
    return convertCameraFile(rulerPath, kind, source,
                             [&](IfrHandle h) { return IFR_MemSaveToJPG(h, target, quality); });
}

int IFR_InfraredFileToBMP(const char* rulerPath, int kind, const char* source, const char* target) {
    return convertCameraFile(rulerPath, kind, source,
                             [&](IfrHandle h) { return IFR_MemSaveToBMP(h, target); });
}

}  // extern "C"
