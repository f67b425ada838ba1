// What an image object holds: one copy of its camera file (the list entry,
// the holder and the library share it) and its grays, and its picture only
// once it was wanted; counted by the address sanitizer's allocator, so the
// test runs in the sanitizer build only.
#include "irimage/draw_ir.h"

#include "test_support.h"

#include "document/rpt_doc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define IRIMAGE_COUNTS_ALLOCATIONS 1
#endif

using namespace irtest;

namespace {

#ifdef IRIMAGE_COUNTS_ALLOCATIONS

std::int64_t Allocated() { return std::int64_t(__sanitizer_get_current_allocated_bytes()); }

constexpr int kImages = 4;
constexpr std::int64_t kSlack = 512 * 1024; // records, tables, strings of one image

// Per image of a 640 x 480 camera file held by the documents below.
struct Held {
    std::int64_t file = 0;
    std::int64_t grays = 640 * 480 * 2;
    std::int64_t dib = 640 * 480 * 3 + 40;    // the picture kept
    std::int64_t colours = 640 * 480 * 4;     // the library's rendered frame
    std::int64_t grayColours = 65536 * 4;     // the library's colour of every stored gray
};

TEST(HeldMemory, AnImageHoldsOneCopyOfItsFileAndItsPictureOnlyOnceWanted)
{
    Held h;
    h.file = ReadAll(Fixture("k8_640.vni")).size();
    ASSERT_GT(h.file, 600 * 1024);
    TestEnvironment env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.rpt"));
    {
        CDI_RptDoc doc(&env, &Registry());
        const std::int64_t before = Allocated();
        for (int p = 0; p < kImages; ++p)
            ASSERT_TRUE(doc.AddNoUndo(std::make_unique<CDrawIR>(nullptr, DocRect(700, -700, 7100, -5500))) != nullptr);
        for (CDrawObj* obj : doc.GetObjects())
            ASSERT_TRUE(static_cast<CDrawIR*>(obj)->LoadIRFile(Fixture("k8_640.vni")));
        const std::int64_t loaded = (Allocated() - before) / kImages;
        EXPECT_LE(loaded, h.file + h.grays + kSlack) << "a file loaded in this run";
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CDI_RptDoc reopened(&env, &Registry());
    const std::int64_t before = Allocated();
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << reopened.GetLastError().toStdString();
    ASSERT_EQ(reopened.GetObjects().size(), std::size_t(kImages));
    const std::int64_t opened = (Allocated() - before) / kImages;
    EXPECT_LE(opened, h.file + h.grays + kSlack) << "a report read from its file";
    for (CDrawObj* obj : reopened.GetObjects()) {
        const auto* image = static_cast<const CDrawIR*>(obj);
        EXPECT_TRUE(image->Files()[0].bytes.isSharedWith(image->Image().FileCopy()));
        ASSERT_TRUE(image->HasImage());
        EXPECT_EQ(image->Dib().size(), h.dib);
    }
    const std::int64_t shown = (Allocated() - before) / kImages;
    EXPECT_LE(shown, h.file + h.grays + h.dib + h.colours + h.grayColours + kSlack) << "every picture rendered";
    EXPECT_GE(shown, opened + h.dib) << "the picture is made when it is wanted";
}

#endif

} // namespace
