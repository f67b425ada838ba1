// The zeroed vector of the frame buffers: every element a resize adds reads
// 0, whether the storage is new or regained within the capacity.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "uninitialised_vector.h"

using namespace thermcore;

namespace {

TEST(ZeroedVector, EveryAddedElementIsZeroAndKeptOnesStay) {
    struct Step {
        const char* what;
        size_t size;
    };
    // Written over in full after each step, so that a step that regains
    // elements finds them dirty.
    const Step steps[] = {
        {"new storage", 300000},
        {"shrunk", 1000},
        {"regained within the capacity", 250000},
        {"grown past the capacity", 900000},
        {"emptied", 0},
        {"regained from empty", 900000},
    };
    ZeroedVector<uint16_t> v;
    size_t kept = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        resizeZeroed(v, s.size);
        ASSERT_EQ(v.size(), s.size);
        for (size_t i = 0; i < s.size; ++i) {
            const uint16_t want = i < kept ? static_cast<uint16_t>(i * 7 + 1) : 0;
            if (v[i] != want) {
                ADD_FAILURE() << "element " << i << " is " << v[i] << ", not " << want;
                break;
            }
        }
        for (size_t i = 0; i < s.size; ++i) v[i] = static_cast<uint16_t>(i * 7 + 1);
        kept = s.size;
    }
}

}  // namespace
