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
#include <cstdint>
#include <iterator>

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

// What an image object says it holds (CDrawIR::HeldBytes: the holder, the
// library's object, the listed files and the picture): a report read from
// its file holds each camera file once, with a little more (the image's
// records and the library's own), its picture while it is wanted, and
// nothing the picture was made with. Each camera file's size is the truth.
TEST(HeldMemory, AnImageHoldsItsCameraFileAndItsPictureWhileWantedAndNothingItWasMadeWith)
{
    constexpr double kAim = 1.15; // held after the open, per camera file's byte
    const char* const files[] = {"k8_640.vni", "k4_320.vni"};
    TestEnvironment env;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.rpt"));
    {
        CDI_RptDoc doc(&env, &Registry());
        for (const char* file : files) {
            auto* image = static_cast<CDrawIR*>(
                doc.AddNoUndo(std::make_unique<CDrawIR>(nullptr, DocRect(700, -700, 7100, -5500))));
            ASSERT_TRUE(image->LoadIRFile(Fixture(file))) << file;
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CDI_RptDoc reopened(&env, &Registry());
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << reopened.GetLastError().toStdString();
    ASSERT_EQ(reopened.GetObjects().size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i]);
        auto* image = static_cast<CDrawIR*>(reopened.GetObjects()[i]);
        const std::int64_t file = ReadAll(Fixture(files[i])).size();
        const std::int64_t frame = std::int64_t(image->ImageWidth()) * image->ImageHeight() * 2;
        const std::int64_t opened = image->HeldBytes();
        EXPECT_GE(opened, file);
        EXPECT_LE(double(opened), kAim * double(file)) << "a report read from its file";
        const QByteArray dib = image->Dib();
        ASSERT_GT(dib.size(), frame);
        // The library keeps neither the colours (four bytes a pixel) nor a
        // copy of the frame (two) once the picture is made.
        EXPECT_EQ(image->HeldBytes(), opened + dib.size()) << "the picture made";
        image->DropDrawingPreparation();
        EXPECT_EQ(image->HeldBytes(), opened) << "the picture let go of";
        // Made again, the same.
        EXPECT_EQ(image->Dib(), dib);
        EXPECT_EQ(image->HeldBytes(), opened + dib.size()) << "the picture made again";
    }
}

} // namespace
