// An object that keeps no colour image (ThermcoreKeepColourImage(h, 0), as
// the report designer's images are opened) makes the pictures and reads the
// temperatures of one that keeps everything, and holds, once its picture is
// made, what it held before: no colour image, no tables and no copy of the
// frame its memory image holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "thermcore.h"

using thermcore_test::bits;
using thermcore_test::fixtureFile;
using thermcore_test::palettePath;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes picture(IfrHandle h) {
    int w = 0, ht = 0;
    IFR_GetImageWidthHeight(h, &w, &ht);
    Bytes bmp(size_t(ThermcoreDibFileSize(w, ht)));
    int size = 0;
    EXPECT_EQ(IFR_OutputDIB(h, bmp.data(), &size, 3), 0);
    return bmp;
}

// Every pixel's read-out, as bit patterns.
std::vector<uint32_t> readOut(IfrHandle h) {
    int w = 0, ht = 0;
    IFR_GetImageWidthHeight(h, &w, &ht);
    std::vector<uint32_t> t;
    for (int y = 0; y < ht; ++y) {
        for (int x = 0; x < w; ++x) t.push_back(bits(IFR_GetPointTemp(h, x, y)));
    }
    return t;
}

// The file's infrared data as a report holds it (a JPEG container's
// without its picture).
Bytes infraredData(const char* file) {
    const std::string name = fixtureFile(file);
    const std::string ext = name.substr(name.size() - 3);
    const int kind = ext == "vnv" ? IFR_KIND_SEQUENCE : ext == "jpg" ? IFR_KIND_JPEG : IFR_KIND_IMAGE;
    IfrHandle h = IFR_LoadFile(nullptr, name.c_str(), kind, nullptr, nullptr);
    if (h == nullptr) return {};
    Bytes bytes(size_t(std::max(0, IFR_GetFileLen(h))));
    IFR_GetFileBuff(h, bytes.data());
    thermcore_test::release(h);
    return bytes;
}

enum class Opening { kCopy, kBorrowed };

IfrHandle open(const Bytes& bytes, Opening how, bool keep) {
    IfrHandle h = how == Opening::kCopy ? IFR_LoadBuffer(nullptr, bytes.data(), int(bytes.size()))
                                        : IFR_LoadBufferRef(nullptr, bytes.data(), int(bytes.size()));
    if (h == nullptr) return nullptr;
    EXPECT_EQ(ThermcoreKeepColourImage(h, keep ? 1 : 0), 0);
    EXPECT_EQ(IFR_Next(h), 0);
    EXPECT_EQ(IFR_SetColorRuler(h, palettePath().c_str()), 0);
    return h;
}

// The display as a report sets it between pictures: level and span over
// the middle of the display grays, and an isotherm.
void narrowDisplay(IfrHandle h) {
    const int lo = IFR_GetHistogramMinGray(h), hi = IFR_GetHistogramMaxGray(h);
    IFR_SetAGCStatus(h, 0);
    IFR_SetHistogramMinGray(h, lo + (hi - lo) / 4);
    IFR_SetHistogramMaxGray(h, hi - (hi - lo) / 4);
    const float a = IFR_GrayToTemp(h, lo + (hi - lo) / 3), b = IFR_GrayToTemp(h, lo + (hi - lo) / 2);
    IFR_SetIsothermTemp(h, 1, std::min(a, b), std::max(a, b), 0x0000FF, 0);
}

// 320-wide frames are repaired on every side, others on the left and right
// column; sequences and containers hold their frames apart from the file.
const char* const kFiles[] = {"k4.vni", "k4_320.vni", "k8.vni", "k11.vni", "seq_l1.vnv", "jpg_still.jpg"};

TEST(PictureMemory, PicturesAndReadoutsAreThoseOfAnObjectThatKeepsItsColourImage) {
    for (const char* file : kFiles) {
        // Under ThreadSanitizer only the files whose reading starts threads
        // (a still image is read on the caller's thread alone); the
        // AddressSanitizer run checks every file.
        if (thermcore_test::kThreadSanitizer && std::string(file).ends_with(".vni")) continue;
        const Bytes bytes = infraredData(file);
        ASSERT_FALSE(bytes.empty()) << file;
        for (const Opening how : {Opening::kCopy, Opening::kBorrowed}) {
            SCOPED_TRACE(std::string(file) + (how == Opening::kCopy ? " copied" : " borrowed"));
            IfrHandle keeping = open(bytes, how, true);
            IfrHandle lean = open(bytes, how, false);
            ASSERT_NE(keeping, nullptr);
            ASSERT_NE(lean, nullptr);
            // Before any picture both read the frame as it lies.
            EXPECT_EQ(readOut(lean), readOut(keeping)) << "before the picture";
            EXPECT_EQ(picture(lean), picture(keeping)) << "first picture";
            // The border repair the picture made is what the read-out gives.
            EXPECT_EQ(readOut(lean), readOut(keeping)) << "after the picture";
            narrowDisplay(keeping);
            narrowDisplay(lean);
            EXPECT_EQ(picture(lean), picture(keeping)) << "picture after the read-out";
            EXPECT_EQ(picture(lean), picture(keeping)) << "picture made again";
            EXPECT_EQ(readOut(lean), readOut(keeping)) << "after the pictures";
            thermcore_test::release(keeping);
            thermcore_test::release(lean);
        }
    }
}

TEST(PictureMemory, AnObjectThatKeepsNoColourImageHoldsWhatItHeldBeforeItsPicture) {
    for (const char* file : {"k4_320.vni", "k8_640.vni"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = infraredData(file);
        IfrHandle keeping = open(bytes, Opening::kBorrowed, true);
        IfrHandle lean = open(bytes, Opening::kBorrowed, false);
        ASSERT_NE(keeping, nullptr);
        ASSERT_NE(lean, nullptr);
        int w = 0, h = 0;
        IFR_GetImageWidthHeight(lean, &w, &h);
        const long long frameBytes = 2LL * w * h, colourBytes = 4LL * w * h;
        const long long opened = ThermcoreHeldBytes(lean);
        // Borrowed bytes are the caller's: the frame lies in them.
        EXPECT_LT(opened, frameBytes);
        picture(keeping);
        picture(lean);
        EXPECT_LE(ThermcoreHeldBytes(lean), opened);
        EXPECT_GE(ThermcoreHeldBytes(keeping), opened + colourBytes + frameBytes);
        // A read-out takes the repaired frame; the next picture lets it go.
        IFR_GetPointTemp(lean, 0, h / 2);
        EXPECT_GE(ThermcoreHeldBytes(lean), opened + frameBytes);
        picture(lean);
        EXPECT_LE(ThermcoreHeldBytes(lean), opened);
        // Kept again: the next picture's colour image stays.
        EXPECT_EQ(ThermcoreKeepColourImage(lean, 1), 0);
        picture(lean);
        EXPECT_GE(ThermcoreHeldBytes(lean), opened + colourBytes);
        thermcore_test::release(keeping);
        thermcore_test::release(lean);
    }
    EXPECT_EQ(ThermcoreKeepColourImage(nullptr, 0), -1);
    EXPECT_EQ(ThermcoreHeldBytes(nullptr), -1);
}

}  // namespace
