// libFuzzer target: the input bytes opened as a still image, a sequence and
// a JPEG container, and as a memory image, copied and borrowed; each object
// is read, stepped, played, converted to temperatures, rendered, handed out,
// saved and reopened. A memory image is also opened twice over, once keeping
// its colour image and once not (as the report designer opens its images):
// both must make the same pictures and read the same temperatures, before
// and after a picture and a narrowed display, or the run aborts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "thermcore.h"

namespace {

std::string scratchPath(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/thermcore-fuzz-" +
           std::to_string(getpid()) + "-" + name;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Sequence calls: frames forward and back, a jump, a short playback.
void step(IfrHandle h, int first) {
    for (int i = 0; i < 40 && IFR_Next(h) == 0; ++i) {
    }
    for (int i = 0; i < 3; ++i) IFR_Prior(h);
    IFR_GotoTime(h, first);
    IFR_PlaySpeed(h, 3);
    if (IFR_Play(h) == 0) IFR_Next(h);  // ends the playback first
}

void exercise(IfrHandle h, const std::string& savePath) {
    IFR_Next(h);
    int w = 0, ht = 0;
    IFR_GetImageWidthHeight(h, &w, &ht);
    int scheme = 0, version = 0, id = 0, pw = 0, ph = 0;
    IFR_GetFileVer(h, &scheme, &version);
    IFR_GetColorID(h, &id);
    IFR_GetCCDImageWidthHeight(h, &pw, &ph);
    IFR_ResetAGCStatus(h);
    // Temperatures from whatever line table, plane table or calibration
    // block the file carries, and the marks it stores.
    IFR_TempToGray(h, IFR_GrayToTemp(h, 8000));
    IFR_GetRectAverageTemp(h, 0, 0, w - 1, ht - 1);
    IfrPointInfo points[4];
    IfrRectInfo rects[3];
    IfrLineInfo lines[3];
    IFR_GetPointInfo(h, points);
    IFR_GetRectInfo(h, rects);
    IFR_GetLineInfo(h, lines);
    int board[4];
    IFR_GetBoardCoord(h, &board[0], &board[1], &board[2], &board[3]);
    IfrSurface* surface = nullptr;
    std::vector<unsigned short> frame(static_cast<size_t>(w) * static_cast<size_t>(ht), 1234);
    IFR_GetDrawBuffer(h, frame.data(), &surface);
    const int n = IFR_GetFileLen(h);
    if (n > 0) {
        std::vector<uint8_t> copy(static_cast<size_t>(n));
        IFR_GetFileBuff(h, copy.data());
    }
    IFR_MemSaveToVNI(h, savePath.c_str());
}

void release(IfrHandle h) {
    IFR_CloseFile(h);
    IFR_Free(h);
}

using Bytes = std::vector<uint8_t>;

Bytes picture(IfrHandle h) {
    int w = 0, ht = 0;
    IFR_GetImageWidthHeight(h, &w, &ht);
    Bytes bmp(static_cast<size_t>(ThermcoreDibFileSize(w, ht)));
    int size = 0;
    if (bmp.empty() || IFR_OutputDIB(h, bmp.data(), &size, 3) != 0) return {};
    return bmp;
}

// Read-outs that take the frame's grays, as bit patterns: a few points on
// the borders (where the repair works) and inside, and the frame's average.
std::vector<uint32_t> readOut(IfrHandle h) {
    int w = 0, ht = 0;
    IFR_GetImageWidthHeight(h, &w, &ht);
    std::vector<uint32_t> out;
    const auto put = [&out](float t) {
        uint32_t b = 0;
        std::memcpy(&b, &t, sizeof b);
        out.push_back(b);
    };
    for (const int y : {0, 1, ht / 2, ht - 2, ht - 1}) {
        for (const int x : {0, 1, w / 2, w - 2, w - 1}) put(IFR_GetPointTemp(h, x, y));
    }
    put(IFR_GetRectAverageTemp(h, 0, 0, w - 1, ht - 1));
    return out;
}

void narrowDisplay(IfrHandle h) {
    const int lo = IFR_GetHistogramMinGray(h), hi = IFR_GetHistogramMaxGray(h);
    IFR_SetAGCStatus(h, 0);
    IFR_SetHistogramMinGray(h, lo + (hi - lo) / 4);
    IFR_SetHistogramMaxGray(h, hi - (hi - lo) / 4);
}

// The object that keeps no colour image against the one that keeps it. A
// sequence's frames are compared only for crashes: what its reads give
// depends on how far its frame index, built on a thread of its own, has
// come (a chunk past the last time stamp), so two opens of one sequence may
// step differently.
void keepingAndLean(const uint8_t* data, size_t size, bool borrowed) {
    uint32_t first = 0;
    if (size >= sizeof first) std::memcpy(&first, data, sizeof first);
    const bool sequence = size >= sizeof first && first >= 1 && first <= 3;
    const auto same = [sequence](bool equal) {
        if (!equal && !sequence) std::abort();
    };
    const auto open = [&](int keep) {
        IfrHandle h = borrowed ? IFR_LoadBufferRef(nullptr, data, static_cast<int>(size))
                               : IFR_LoadBuffer(nullptr, data, static_cast<int>(size));
        if (h != nullptr) ThermcoreKeepColourImage(h, keep);
        return h;
    };
    IfrHandle keeping = open(1);
    IfrHandle lean = open(0);
    if (keeping != nullptr && lean != nullptr) {
        same(IFR_Next(keeping) == IFR_Next(lean));
        same(readOut(lean) == readOut(keeping));
        same(picture(lean) == picture(keeping));
        same(readOut(lean) == readOut(keeping));
        narrowDisplay(keeping);
        narrowDisplay(lean);
        same(picture(lean) == picture(keeping));
        same(picture(lean) == picture(keeping));
        same(readOut(lean) == readOut(keeping));
        // Stepped on, and kept again.
        same(IFR_Next(keeping) == IFR_Next(lean));
        same(picture(lean) == picture(keeping));
        ThermcoreKeepColourImage(lean, 1);
        same(picture(lean) == picture(keeping));
        same(readOut(lean) == readOut(keeping));
    }
    same((keeping == nullptr) == (lean == nullptr));
    if (keeping != nullptr) release(keeping);
    if (lean != nullptr) release(lean);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = scratchPath("in.vni");
    static const std::string saved = scratchPath("saved.vni");
    if (!writeFile(input, data, size)) return 0;
    for (int kind : {IFR_KIND_IMAGE, IFR_KIND_SEQUENCE, IFR_KIND_JPEG}) {
        int first = 0, last = 0;
        IfrHandle h = IFR_LoadFile(nullptr, input.c_str(), kind, &first, &last);
        if (h == nullptr) continue;
        step(h, first);
        // The IR data handed out opens again from memory.
        const int n = IFR_GetFileLen(h);
        if (n > 0) {
            std::vector<uint8_t> copy(static_cast<size_t>(n));
            IFR_GetFileBuff(h, copy.data());
            IfrHandle fromMemory = IFR_LoadBuffer(nullptr, copy.data(), n);
            if (fromMemory != nullptr) {
                step(fromMemory, 0);
                release(fromMemory);
            }
        }
        exercise(h, saved);
        release(h);
        // What was saved opens again.
        IfrHandle again = IFR_LoadFile(nullptr, saved.c_str(), IFR_KIND_IMAGE, nullptr, nullptr);
        if (again != nullptr) {
            exercise(again, saved);
            release(again);
        }
    }
    IfrHandle fromMemory = IFR_LoadBuffer(nullptr, data, static_cast<int>(size));
    if (fromMemory != nullptr) {
        step(fromMemory, 0);
        release(fromMemory);
    }
    keepingAndLean(data, size, false);
    keepingAndLean(data, size, true);
    // Borrowed, the input is read where it lies: nothing past its end.
    IfrHandle borrowed = IFR_LoadBufferRef(nullptr, data, static_cast<int>(size));
    if (borrowed != nullptr) {
        step(borrowed, 0);
        exercise(borrowed, saved);
        release(borrowed);
    }
    std::remove(input.c_str());
    std::remove(saved.c_str());
    return 0;
}
