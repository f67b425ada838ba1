// A file's conversions do not depend on what was converted before: the same
// gray gives the same temperature, and the same temperature the same gray,
// whether the file was just opened or has converted other values, and
// whatever other files were opened and converted meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "thermcore.h"

using namespace thermcore_test;

namespace {

struct Source {
    const char* file;  // fixture file name
    int kind;
};

// One model family or file layout each: the own line-table model, the
// radiometric model of each camera, the plane model, and the sequences that
// carry a calibration block.
const Source kSources[] = {
    {"k4.vni", IFR_KIND_IMAGE},          {"k4_320.vni", IFR_KIND_IMAGE},
    {"k8.vni", IFR_KIND_IMAGE},          {"k8_640.vni", IFR_KIND_IMAGE},
    {"k9.vni", IFR_KIND_IMAGE},          {"k10.vni", IFR_KIND_IMAGE},
    {"k11.vni", IFR_KIND_IMAGE},         {"seq_l2.vnv", IFR_KIND_SEQUENCE},
    {"seq_l3.vnv", IFR_KIND_SEQUENCE},
};

const int kGrays[] = {200, 2686, 4000, 9000, 14000};
const float kTemps[] = {-17.54f, 7.92f, 36.5f, 150.0f};

class Opened {
public:
    explicit Opened(const Source& s)
        : h_(IFR_LoadFile(nullptr, fixtureFile(s.file).c_str(), s.kind, nullptr, nullptr)) {
        EXPECT_NE(h_, nullptr) << s.file;
        if (h_ != nullptr) {
            EXPECT_EQ(IFR_Next(h_), 0) << s.file;
        }
    }
    ~Opened() {
        if (h_ == nullptr) return;
        IFR_CloseFile(h_);
        IFR_Free(h_);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    IfrHandle handle() const { return h_; }

private:
    IfrHandle h_;
};

// Converts every value of the tables, in an order of its own.
void convertEverything(IfrHandle h, bool temperaturesFirst) {
    if (temperaturesFirst) {
        for (float t : kTemps) IFR_TempToGray(h, t);
    }
    for (int g : kGrays) IFR_GrayToTemp(h, g);
    if (!temperaturesFirst) {
        for (float t : kTemps) IFR_TempToGray(h, t);
    }
}

// Each value's conversion on a handle that has converted nothing before it.
struct FirstConversions {
    std::vector<uint32_t> temps;
    std::vector<int> grays;
};

FirstConversions firstConversions(const Source& s) {
    FirstConversions first;
    for (int g : kGrays) {
        Opened o(s);
        first.temps.push_back(bits(IFR_GrayToTemp(o.handle(), g)));
    }
    for (float t : kTemps) {
        Opened o(s);
        first.grays.push_back(IFR_TempToGray(o.handle(), t));
    }
    return first;
}

void expectFirstConversions(IfrHandle h, const FirstConversions& first, const std::string& what) {
    for (size_t i = 0; i < std::size(kGrays); ++i) {
        EXPECT_EQ(bits(IFR_GrayToTemp(h, kGrays[i])), first.temps[i]) << what << ", gray " << kGrays[i];
    }
    for (size_t i = 0; i < std::size(kTemps); ++i) {
        EXPECT_EQ(IFR_TempToGray(h, kTemps[i]), first.grays[i]) << what << ", temperature " << kTemps[i];
    }
}

TEST(ConversionHistory, SameValueAfterOtherConversionsOfTheFile) {
    for (const Source& s : kSources) {
        const FirstConversions first = firstConversions(s);
        for (bool temperaturesFirst : {false, true}) {
            Opened o(s);
            convertEverything(o.handle(), temperaturesFirst);
            // Each value just after a conversion of every other one.
            for (size_t i = 0; i < std::size(kGrays); ++i) {
                for (int other : kGrays) IFR_GrayToTemp(o.handle(), other);
                EXPECT_EQ(bits(IFR_GrayToTemp(o.handle(), kGrays[i])), first.temps[i])
                    << s.file << ", gray " << kGrays[i];
            }
            for (size_t i = 0; i < std::size(kTemps); ++i) {
                for (int other : kGrays) {
                    IFR_GrayToTemp(o.handle(), other);
                    EXPECT_EQ(IFR_TempToGray(o.handle(), kTemps[i]), first.grays[i])
                        << s.file << ", temperature " << kTemps[i] << " after gray " << other;
                }
            }
            expectFirstConversions(o.handle(), first, std::string(s.file) + " converted again");
        }
    }
}

TEST(ConversionHistory, SameValueAfterOtherFilesWereOpenedAndConverted) {
    for (const Source& s : kSources) {
        const FirstConversions first = firstConversions(s);
        Opened o(s);
        convertEverything(o.handle(), false);
        for (const Source& other : kSources) {
            Opened p(other);
            convertEverything(p.handle(), true);
            expectFirstConversions(o.handle(), first, std::string(s.file) + " after " + other.file);
        }
        // A file opened after all the others converts as one opened first.
        Opened late(s);
        expectFirstConversions(late.handle(), first, std::string(s.file) + " opened again");
    }
}

}  // namespace
