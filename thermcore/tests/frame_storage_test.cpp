// Storage of frame buffers: zeroed, aligned, shared regions packed and given
// back, huge pages advised, and (under the address sanitizer) every byte
// past a frame or of a freed frame out of reach.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_storage.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace thermcore;

namespace {

constexpr size_t kGray640 = 640 * 480 * 2;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Whether the mapping holding p is advised for huge pages ("hg" among the
// flags /proc/self/smaps gives it).
bool advisedHuge(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool holds = false;
    while (std::getline(smaps, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(" rw") != std::string::npos) {
            holds = from <= address(p) && address(p) < to;
        } else if (holds && line.compare(0, 8, "VmFlags:") == 0) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

bool allZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST(FrameStorage, EverySizeReadsZeroHoldsWhatIsWrittenAndLiesAligned) {
    struct Case {
        size_t size;
        size_t alignment;
        bool huge;
    };
    const Case cases[] = {
        {0, 1, false},
        {100, 1, false},
        {kSharedFrameMin - 2, 1, false},
        {kSharedFrameMin, 4096, true},
        {320 * 240 * 2, 4096, true},
        {kGray640, 4096, true},
        {kSharedFrameMax, 4096, true},
        {kSharedFrameMax + 2, kHugePageBytes, false},  // its own region, too little of a huge page
        {3 * kHugePageBytes / 4, kHugePageBytes, true},
        {1024 * 768 * 2, kHugePageBytes, true},
        {2 * kHugePageBytes + 10, kHugePageBytes, true},
    };
    const bool system = std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto* p = static_cast<uint8_t*>(allocateFrameStorage(c.size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(address(p) % c.alignment, 0u);
        EXPECT_TRUE(allZero(p, c.size));
        for (size_t i = 0; i < c.size; ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
        for (size_t i = 0; i < c.size; i += 4093) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7 + 1));
        if (system && c.huge) {
            EXPECT_TRUE(advisedHuge(p)) << "advised for huge pages";
        }
#if defined(__SANITIZE_ADDRESS__)
        if (c.size >= kSharedFrameMin) {
            EXPECT_TRUE(__asan_address_is_poisoned(p + c.size)) << "the byte past it";
        }
#endif
        freeFrameStorage(p, c.size);
    }
    EXPECT_LE(sharedFrameRegions(), 1u) << "every shared region but one empty one given back";
}

// Three 640 x 480 gray frames share one 2 MiB region, the fourth starts
// another; a frame made after one was freed is fresh (zero); an emptied
// region is kept for the next frames, which read zero there too, while a
// second emptied one goes back.
TEST(FrameStorage, GrayFramesShareRegionsAndGiveThemBack) {
    std::vector<uint8_t*> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(static_cast<uint8_t*>(allocateFrameStorage(kGray640)));
        std::fill(frames.back(), frames.back() + kGray640, uint8_t{0xA5});
    }
    const auto regionOf = [](const uint8_t* p) { return address(p) / kHugePageBytes; };
    EXPECT_EQ(regionOf(frames[0]), regionOf(frames[1]));
    EXPECT_EQ(regionOf(frames[0]), regionOf(frames[2]));
    EXPECT_NE(regionOf(frames[0]), regionOf(frames[3]));
    EXPECT_EQ(sharedFrameRegions(), 2u);
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_GE(address(frames[i + 1]) - address(frames[i]), kGray640) << "frames " << i << " and " << i + 1;
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(frames[0] + kGray640)) << "the guard between two frames";
#endif

    // The middle one and the last one placed in the first region.
    freeFrameStorage(frames[1], kGray640);
    freeFrameStorage(frames[2], kGray640);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(frames[1])) << "a freed frame";
    EXPECT_FALSE(__asan_address_is_poisoned(frames[0] + kGray640 - 1));
#endif
    auto* again = static_cast<uint8_t*>(allocateFrameStorage(kGray640));
    EXPECT_TRUE(allZero(again, kGray640)) << "not placed where a frame was freed";
    EXPECT_EQ(regionOf(again), regionOf(frames[3])) << "placed after the fourth";
    EXPECT_EQ(frames[0][kGray640 - 1], 0xA5) << "the frame beside them keeps its grays";

    freeFrameStorage(frames[0], kGray640);
    EXPECT_EQ(sharedFrameRegions(), 2u) << "the first region, empty, is kept";
    auto* kept = static_cast<uint8_t*>(allocateFrameStorage(kGray640));
    EXPECT_EQ(regionOf(kept), regionOf(frames[0])) << "placed in the kept region";
    EXPECT_TRUE(allZero(kept, kGray640)) << "cleared where the earlier frame lay";
    freeFrameStorage(kept, kGray640);

    freeFrameStorage(frames[3], kGray640);
    freeFrameStorage(again, kGray640);
    EXPECT_EQ(sharedFrameRegions(), 1u) << "the second empty region went back";
}

// Frames made and freed on several threads at once (as the .docx export
// renders several images together) keep their own grays.
TEST(FrameStorage, ThreadsMakeAndFreeFramesTogether) {
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < 20; ++round) {
                auto* a = static_cast<uint8_t*>(allocateFrameStorage(kGray640));
                auto* b = static_cast<uint8_t*>(allocateFrameStorage(kSharedFrameMin));
                std::fill(a, a + kGray640, static_cast<uint8_t>(t + 1));
                std::fill(b, b + kSharedFrameMin, static_cast<uint8_t>(t + 11));
                if (a[kGray640 / 2] != t + 1 || b[kSharedFrameMin - 1] != t + 11) ++faults[static_cast<size_t>(t)];
                freeFrameStorage(a, kGray640);
                freeFrameStorage(b, kSharedFrameMin);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
    EXPECT_LE(sharedFrameRegions(), 1u);
}

}  // namespace
