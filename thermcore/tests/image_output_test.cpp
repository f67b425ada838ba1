// The false-colour image as a BMP file image, a BMP file, raw pixels and a
// JPEG file, and the converters of camera files: BMPs are read by PIL and
// must hold the palette entries of the frame's grays; JPEGs are decoded by
// djpeg and compared with cjpeg at the same quality.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "extract_support.h"
#include "test_support.h"

using namespace thermcore_test;
namespace tj = thermjpeg::test;

namespace {

// Every render and converter in this file uses this fixture file as the colour ruler.
std::string palette() { return fixtureFile("palette.bmp"); }

// The frame after the border repair: the counts (top, bottom, left, right)
// are 2, 3, 3, 4 for 320-wide frames, else 0, 0, 1, 1; border rows and
// columns copy the nearest one inside.
std::vector<uint16_t> repaired(std::vector<uint16_t> f, int w, int h) {
    // Only a width of exactly 320 picks the wide counts; any other width, including 640, repairs
    // one column on each side and no rows.
    const bool wide = w == 320;
    const int top = wide ? 2 : 0, bottom = wide ? 3 : 0, left = wide ? 3 : 1, right = wide ? 4 : 1;
    auto at = [&](int x, int y) -> uint16_t& { return f[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        // Rows are repaired first. For a 240-row wide frame, rows 0 and 1 copy row 2, rows 237 to
        // 239 copy row 236, and every other row copies itself.
        const int from = y < top ? top : y >= h - bottom ? h - bottom - 1 : y;
        for (int x = 0; x < w; ++x) at(x, y) = at(x, from);
    }
    // Columns are repaired after rows, so each corner takes the value of the inner corner. For w =
    // 320, columns 0 to 2 copy column 3 and columns 316 to 319 copy column 315; for w = 15, column
    // 0 copies 1 and column 14 copies 13.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < left; ++x) at(x, y) = at(left, y);
        for (int x = w - right; x < w; ++x) at(x, y) = at(w - right - 1, y);
    }
    return f;
}

// The colours are listed row by row from the top. The first failing ASSERT returns from this
// helper, so one bad pixel reports only its own position.
void expectPicture(const Picture& p, int w, int h, const std::vector<uint32_t>& colours,
                   const std::string& what) {
    ASSERT_EQ(p.width, w) << what;
    ASSERT_EQ(p.height, h) << what;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(p.at(x, y), colours[static_cast<size_t>(y) * w + x]) << what << " at " << x << "," << y;
        }
    }
}

// A handle with the palette set and its first frame read.
struct Rendered : OpenFile {
    // These are EXPECTs because gtest's fatal assertions cannot stop a constructor; a failed setup
    // is recorded and the object is still built.
    explicit Rendered(const std::string& file) : OpenFile(file) {
        EXPECT_EQ(IFR_SetColorRuler(get(), palette().c_str()), 0);
        EXPECT_EQ(IFR_Next(get()), 0);
    }
    Bytes dib() const {
        // The expected byte count comes from ThermcoreDibFileSize. The call must fill exactly that
        // many bytes and report the same count through its size argument.
        const int n = ThermcoreDibFileSize(width(), height());
        Bytes b(static_cast<size_t>(n));
        int size = 0;
        EXPECT_EQ(IFR_OutputDIB(get(), b.data(), &size, 3), 0);
        EXPECT_EQ(size, n);
        return b;
    }
    // The colour image as R, G, B rows, through IFR_MemSaveToBuff.
    tj::Image pixels() const {
        tj::Image im{width(), height(), 3, {}};
        // The raw buffer holds 4 bytes per pixel.
        Bytes raw(static_cast<size_t>(width()) * height() * 4);
        EXPECT_EQ(IFR_MemSaveToBuff(get(), raw.data(), static_cast<int>(raw.size())), 0);
        for (size_t i = 0; i < raw.size(); i += 4) {
            // Each 4-byte pixel arrives as blue, green, red, pad; it is reordered to R, G, B and
            // the pad byte is dropped.
            im.pixels.insert(im.pixels.end(), {raw[i + 2], raw[i + 1], raw[i]});
        }
        return im;
    }
};

TEST(Dib, PixelsArePaletteEntriesOfTheRepairedFrame) {
    ScratchDir dir;
    // The 15-wide file exercises row padding. The 320-wide file exercises the wide border repair.
    for (const char* file : {"k4.vni", "x_w15.vni", "k4_320.vni"}) {
        Rendered h(file);
        const int w = h.width(), ht = h.height();
        const Bytes dib = h.dib();
        const Picture p = decodeBmp(dir.write("ir.bmp", dib));
        // The colour bar's entry at each gray's temperature.
        std::vector<uint32_t> colours;
        // The expected colours come from the generated frame after the border repair. Each gray
        // goes through the bar entry, using the handle's histogram extremes as the bar's ends.
        for (const uint16_t g : repaired(generatedFrame(w, ht, false), w, ht)) {
            colours.push_back(paletteEntry(
                barEntryOfGray(h, g, IFR_GetHistogramMinGray(h), IFR_GetHistogramMaxGray(h))));
        }
        expectPicture(p, w, ht, colours, file);
        // Header fields, and rows padded with zeros to 4 bytes.
        const size_t row = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
        // In the BMP header, offset 2 holds the file size, offset 10 the offset of the pixel data,
        // and offset 34 the size of the pixel data.
        EXPECT_EQ(le32(dib, 2), dib.size()) << file;
        EXPECT_EQ(le32(dib, 10), 54u);
        EXPECT_EQ(le32(dib, 34), row * ht);
        for (int y = 0; y < ht; ++y) {
            // The bytes from 3 * w to the end of each row are padding and must all be zero.
            for (size_t k = 54 + y * row + 3 * w; k < 54 + (y + 1) * row; ++k) ASSERT_EQ(dib[k], 0) << file;
        }
    }
}

TEST(Dib, TheFileHelperSizesTheBuffer) {
    // The size is 54 header bytes plus padded rows: 320 and 640 need no padding, 15 rounds up to
    // 48-byte rows, and a zero width yields 0.
    EXPECT_EQ(ThermcoreDibFileSize(320, 240), 54 + 320 * 240 * 3);
    EXPECT_EQ(ThermcoreDibFileSize(640, 480), 54 + 640 * 480 * 3);
    EXPECT_EQ(ThermcoreDibFileSize(15, 7), 54 + 48 * 7);
    EXPECT_EQ(ThermcoreDibFileSize(0, 7), 0);
    Rendered h("x_w15.vni");
    // Eight 0xEE guard bytes follow the exact size, so any write past the DIB shows up.
    Bytes b(static_cast<size_t>(ThermcoreDibFileSize(15, 7)) + 8, 0xEE);
    // A null size pointer is accepted, and so is format 0.
    EXPECT_EQ(IFR_OutputDIB(h, b.data(), nullptr, 0), 0);
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), Bytes(8, 0xEE));  // nothing beyond
    EXPECT_EQ(IFR_OutputDIB(h, nullptr, nullptr, 0), -1);
    EXPECT_EQ(IFR_OutputDIB(nullptr, b.data(), nullptr, 0), -1);
}

TEST(Bmp, MemSaveWritesTheImageAsRenderedLast) {
    ScratchDir dir;
    const std::string target = dir.path("image.bmp");
    {
        // Nothing rendered yet: a black picture.
        OpenFile h("k4.vni");
        // The handle's first frame has not been read, so the saved 16 x 12 picture is all black.
        ASSERT_EQ(IFR_MemSaveToBMP(h, target.c_str()), 0);
        const Picture p = decodeBmp(target);
        expectPicture(p, 16, 12, std::vector<uint32_t>(16 * 12, 0), "unrendered");
    }
    for (const char* file : {"k4.vni", "x_w15.vni"}) {
        Rendered h(file);
        const Bytes dib = h.dib();
        ASSERT_EQ(IFR_MemSaveToBMP(h, target.c_str()), 0);
        // The saved file must match the bytes of IFR_OutputDIB exactly.
        EXPECT_EQ(readBytes(target), dib) << file;
    }
    Rendered h("k4.vni");
    // A target in a directory that does not exist fails with -1, with no directory created.
    EXPECT_EQ(IFR_MemSaveToBMP(h, dir.path("missing/image.bmp").c_str()), -1);
    EXPECT_EQ(IFR_MemSaveToBMP(h, nullptr), -1);
}

TEST(Buffer, CopiesTheColourPixels) {
    Rendered h("x_w15.vni");
    const Bytes dib = h.dib();
    // The whole image is 15 * 7 * 4 = 420 bytes. A size one larger, a negative size and a null
    // buffer are each refused with -1.
    const int n = 15 * 7 * 4;
    Bytes raw(n + 1, 0xEE);
    EXPECT_EQ(IFR_MemSaveToBuff(h, raw.data(), n + 1), -1);
    EXPECT_EQ(IFR_MemSaveToBuff(h, raw.data(), -1), -1);
    EXPECT_EQ(IFR_MemSaveToBuff(h, nullptr, 4), -1);
    ASSERT_EQ(IFR_MemSaveToBuff(h, raw.data(), n), 0);
    // The byte after the image is untouched.
    EXPECT_EQ(raw[n], 0xEE);
    // Pixel (x, y): blue, green, red, 0 as in row 6 - y of the DIB.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 15; ++x) {
            const size_t p = (static_cast<size_t>(y) * 15 + x) * 4;
            // The DIB stores rows bottom up, so buffer row y reads DIB row 6 - y. For y = 0, x = 2
            // that is byte 54 + 288 + 6 = 348.
            const size_t d = 54 + static_cast<size_t>(6 - y) * 48 + 3 * x;
            ASSERT_EQ(Bytes(raw.begin() + p, raw.begin() + p + 4), Bytes({dib[d], dib[d + 1], dib[d + 2], 0}));
        }
    }
    Bytes part(5, 0xEE);
    // A size smaller than the image is accepted and copies only that many bytes, here the first 5.
    ASSERT_EQ(IFR_MemSaveToBuff(h, part.data(), 5), 0);
    EXPECT_EQ(Bytes(part.begin(), part.begin() + 5), Bytes(raw.begin(), raw.begin() + 5));
}

// --- JPEG

bool haveJpegTools() { return tj::HaveTool("djpeg") && tj::HaveTool("cjpeg"); }

// PSNR of cjpeg at the quality and its default sampling (2 x 2) on the image.
double cjpegPsnr(const tj::Image& image, int quality, const tj::TempDir& dir) {
    // The reference path writes the image as PPM, encodes it with cjpeg at the given quality,
    // decodes it, and measures PSNR against the same image.
    tj::WritePnm(dir.Path("ref.ppm"), image);
    const auto jpg = dir.Path("ref.jpg");
    EXPECT_EQ(tj::Run("cjpeg -quality " + std::to_string(quality) + " -outfile " + quoted(jpg.string()) + " " +
                      quoted(dir.Path("ref.ppm").string())),
              0);
    return tj::Psnr(tj::Decode(tj::ReadFileBytes(jpg), dir, "ref"), image);
}

double jpegPsnr(const std::string& path, const tj::Image& image, const tj::TempDir& dir) {
    // Our file is decoded the same way under a different name tag, so the two PSNRs are
    // comparable.
    return tj::Psnr(tj::Decode(tj::ReadFileBytes(path), dir, "ours"), image);
}

TEST(Jpeg, QualityOutsideOneToHundredIsEighty) {
    ScratchDir dir;
    Rendered h("k4.vni");
    // Quality 80 is the baseline that every out-of-range quality must reproduce byte for byte.
    ASSERT_EQ(IFR_MemSaveToJPG(h, dir.path("q80.jpg").c_str(), 80), 0);
    const Bytes q80 = readBytes(dir.path("q80.jpg"));
    for (int q : {0, 150, -5, 101}) {
        const std::string path = dir.path("q.jpg");
        ASSERT_EQ(IFR_MemSaveToJPG(h, path.c_str(), q), 0) << q;
        EXPECT_EQ(readBytes(path), q80) << q;
    }
    ASSERT_EQ(IFR_MemSaveToJPG(h, dir.path("q50.jpg").c_str(), 50), 0);
    // Quality 50 must give different bytes, which shows the quality argument takes effect when it
    // is in range.
    EXPECT_NE(readBytes(dir.path("q50.jpg")), q80);
    // An unopenable target gives JPEG_INVALID_FILE_NAME rather than the -1 of the handle checks.
    EXPECT_EQ(IFR_MemSaveToJPG(h, dir.path("missing/q.jpg").c_str(), 80), JPEG_INVALID_FILE_NAME);
    EXPECT_EQ(IFR_MemSaveToJPG(nullptr, dir.path("q.jpg").c_str(), 80), -1);
}

TEST(Jpeg, WithinHalfADecibelOfCjpegFromOneByOneTo640By480) {
    if (!haveJpegTools()) GTEST_SKIP() << "djpeg/cjpeg missing";
    tj::TempDir dir;
    const std::string out = dir.Path("save.jpg").string();
    // Our JPEG must be within 0.5 dB of cjpeg at the same quality on the same image.
    auto check = [&](IfrHandle h, const tj::Image& image, const std::string& what) {
        ASSERT_EQ(IFR_MemSaveToJPG(h, out.c_str(), 80), 0) << what;
        const double ours = jpegPsnr(out, image, dir);
        const double ref = cjpegPsnr(image, 80, dir);
        EXPECT_NEAR(ours, ref, 0.5) << what;
    };
    for (const char* file : {"k8_640.vni", "k4_320.vni", "k4.vni", "x_w15.vni"}) {
        Rendered h(file);
        // IFR_OutputDIB runs, with its size checks, before the colour buffer is read; its bytes
        // are discarded.
        h.dib();
        check(h, h.pixels(), file);
    }
    // Live images of odd sizes.
    for (const auto& [w, ht] : {std::pair{1, 1}, std::pair{33, 17}, std::pair{2, 9}}) {
        // A live handle with no window is sized here and fed a generated frame; it holds no file.
        IfrHandle h = IFR_Init(nullptr, w, ht);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(IFR_SetColorRuler(h, palette().c_str()), 0);
        const std::vector<uint16_t> frame = generatedFrame(w, ht, false);
        // The histogram pass sets the display range, and then the frame is rendered into the
        // colour image.
        IFR_DoHistogramProcess(h, frame.data());
        IFR_DoIfrProcess(h, frame.data());
        tj::Image image{w, ht, 3, {}};
        for (const uint32_t c : expectedColours(frame)) {
            // The colours are packed as 0xRRGGBB: red is bits 16 to 23, green 8 to 15, blue 0 to
            // 7.
            image.pixels.insert(image.pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        check(h, image, std::to_string(w) + "x" + std::to_string(ht));
        IFR_Free(h);
    }
}

// --- converters

struct ConvertCase {
    const char* file;
    // The kind is passed unchanged to both converters; 7 matches no kind.
    int kind;
    // This is the return code expected from both the BMP and the JPG converter.
    int result;
    // Width and height are read only when the result is 0.
    int width = 0;
    int height = 0;
};
// This names the case in gtest's failure messages.
std::ostream& operator<<(std::ostream& os, const ConvertCase& c) {
    return os << c.file << " as kind " << c.kind;
}

class Converter : public testing::TestWithParam<ConvertCase> {};

TEST_P(Converter, RendersTheFirstFrameThroughThePalette) {
    const ConvertCase& c = GetParam();
    ScratchDir dir;
    const std::string bmp = dir.path("out.bmp");
    const std::string source = cameraFile(c.file);
    // Both converters must return the same code for the same case.
    ASSERT_EQ(IFR_InfraredFileToBMP(palette().c_str(), c.kind, source.c_str(), bmp.c_str()), c.result);
    const std::string jpg = dir.path("out.jpg");
    ASSERT_EQ(IFR_InfraredFileToJPG(palette().c_str(), c.kind, source.c_str(), jpg.c_str(), 80), c.result);
    if (c.result != 0) return;
    // A sequence frame is generated for kind IFR_KIND_SEQUENCE, and also for kind-2 files whose
    // name contains "seq".
    const bool sequence = c.kind == IFR_KIND_SEQUENCE || std::string(c.file).find("seq") != std::string::npos;
    // No border repair is applied to the expected frame here.
    const std::vector<uint32_t> colours = expectedColours(generatedFrame(c.width, c.height, sequence));
    // The JPEG is only compared with cjpeg when both tools are present; the BMP check above always
    // runs.
    expectPicture(decodeBmp(bmp), c.width, c.height, colours, c.file);
    if (!haveJpegTools()) return;
    tj::Image image{c.width, c.height, 3, {}};
    for (const uint32_t col : colours) {
        image.pixels.insert(image.pixels.end(), {uint8_t(col >> 16), uint8_t(col >> 8), uint8_t(col)});
    }
    tj::TempDir tmp;
    EXPECT_NEAR(jpegPsnr(jpg, image, tmp), cjpegPsnr(image, 80, tmp), 0.5) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Extracts, Converter,
    testing::Values(
        ConvertCase{"k4.vni", 0, 0, 16, 12}, ConvertCase{"k8_640.vni", 0, 0, 640, 480},
        ConvertCase{"seq_l0.vnv", 1, 0, 16, 12}, ConvertCase{"seq_l1.vnv", 1, 0, 16, 12},
        ConvertCase{"seq_l2.vnv", 1, 0, 16, 12}, ConvertCase{"seq_l3.vnv", 1, 0, 16, 12},
        ConvertCase{"x_seq_l2.vnv", 1, 0, 16, 12}, ConvertCase{"jpg_still.jpg", 2, 0, 16, 12},
        ConvertCase{"jpg_seq.jpg", 2, 0, 16, 12}, ConvertCase{"jpg_seq_l0.jpg", 2, 0, 16, 12},
        ConvertCase{"jpg_seq_l2.jpg", 2, 0, 16, 12},
        // Damaged or foreign files.
        ConvertCase{"no_such_file.vni", 0, -1}, ConvertCase{"k4.vni", 7, -1},
        ConvertCase{"bad_lowercase.vni", 0, -2}, ConvertCase{"bad_width0.vni", 0, -2},
        ConvertCase{"bad_frame_missing.vni", 0, -2}, ConvertCase{"k4.vni", 1, -2},
        ConvertCase{"seqbad_layout4.vnv", 1, -2}, ConvertCase{"seqbad_l1_width0.vnv", 1, -2},
        ConvertCase{"seqbad_l0_no_frame.vnv", 1, -2}, ConvertCase{"x_late_gray.vnv", 1, -1},
        ConvertCase{"x_jpg_late_gray.jpg", 2, -2}, ConvertCase{"seqbad_jpg_no_soi.jpg", 2, -1},
        ConvertCase{"seqbad_jpg_no_tag.jpg", 2, -1}),
    [](const auto& info) {
        // Every non-alphanumeric character becomes '_', so "k4.vni" as kind 0 is named
        // "k4_vni_kind0". The kind suffix keeps the three "k4.vni" cases apart.
        std::string n = std::string(info.param.file) + "_kind" + std::to_string(info.param.kind);
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(Converters, PaletteAndTargetFailures) {
    ScratchDir dir;
    const std::string source = cameraFile("k4.vni");
    const std::string missing = dir.path("none.bmp");
    // A missing palette file and a null palette both fail with -1.
    EXPECT_EQ(IFR_InfraredFileToBMP(missing.c_str(), 0, source.c_str(), dir.path("a.bmp").c_str()), -1);
    EXPECT_EQ(IFR_InfraredFileToJPG(nullptr, 0, source.c_str(), dir.path("a.jpg").c_str(), 80), -1);
    // A target in a missing directory gives -1 from the BMP converter but JPEG_INVALID_FILE_NAME
    // from the JPG converter.
    EXPECT_EQ(IFR_InfraredFileToBMP(palette().c_str(), 0, source.c_str(), dir.path("no/a.bmp").c_str()), -1);
    EXPECT_EQ(IFR_InfraredFileToJPG(palette().c_str(), 0, source.c_str(), dir.path("no/a.jpg").c_str(), 80),
              JPEG_INVALID_FILE_NAME);
    // A null source and a null target fail with -1.
    EXPECT_EQ(IFR_InfraredFileToBMP(palette().c_str(), 0, nullptr, dir.path("a.bmp").c_str()), -1);
    EXPECT_EQ(IFR_InfraredFileToBMP(palette().c_str(), 0, source.c_str(), nullptr), -1);
}

// The names in a folder.
std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    // A folder that cannot be opened yields an empty set.
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            // The "." and ".." entries are left out, so only real files are compared.
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        }
        closedir(d);
    }
    return names;
}

// A picture written at a name that holds a pipe is refused at once: the pipe
// stays a pipe and nothing is left beside it. A write killed before its end
// leaves its temporary file (its process gone): the next write of that
// picture removes it, and leaves every other name alone.
TEST(Converters, APictureNeverReplacesAPipeAndTheNextWriteRemovesAKilledOnesTemporary) {
    const std::string source = cameraFile("k4.vni");
    struct Writer {
        const char* name;
        std::function<int(const std::string&)> write;
    };
    const Writer writers[] = {
        {"bmp",
         [&](const std::string& out) {
             return IFR_InfraredFileToBMP(palette().c_str(), 0, source.c_str(), out.c_str());
         }},
        {"jpg",
         [&](const std::string& out) {
             return IFR_InfraredFileToJPG(palette().c_str(), 0, source.c_str(), out.c_str(), 80);
         }},
    };
    // A process that has ended.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    // The test's own process number stands for a writer that is still running.
    const std::string alive = std::to_string(getpid());
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        ScratchDir dir;
        const std::string pipe = dir.path(std::string("pipe.") + w.name);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        const std::set<std::string> before = entries(dir.path(""));
        // Writing to a named pipe must fail without blocking.
        EXPECT_NE(w.write(pipe), 0);
        struct stat st {};
        // lstat checks the name itself, so a replacement by a link or a file would show.
        ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // The failed write must leave no new entry, not even a temporary file.
        EXPECT_EQ(entries(dir.path("")), before);

        const std::string out = std::string("out.") + w.name;
        // The leftover temporary file is named out.tmp<pid>-<count> with the ended process's
        // number; only a name of exactly this shape is to be removed.
        const std::string leftover = out + ".tmp" + dead + "-3";
        const std::vector<std::string> kept = {
            out + ".tmp" + alive + "-0",    // a write of a running process
            out + ".tmpx-1",                // no process number
            out + ".tmp" + dead + "-3x",    // not a number after it
            "other.bmp.tmp" + dead + "-3",  // another picture's (its own write removes it)
            out + ".tmp" + dead,            // no count
        };
        // Each near miss of the pattern is created with dummy bytes and must survive the write.
        for (const std::string& name : kept) dir.write(name, {1, 2, 3});
        dir.write(leftover, {1, 2, 3});
        // The successful write must remove the dead process's leftover, keep every near miss, and
        // create the picture itself.
        ASSERT_EQ(w.write(dir.path(out)), 0);
        const std::set<std::string> after = entries(dir.path(""));
        EXPECT_EQ(after.count(leftover), 0u);
        for (const std::string& name : kept) EXPECT_EQ(after.count(name), 1u) << name;
        EXPECT_EQ(after.count(out), 1u);
    }
}

}  // namespace
