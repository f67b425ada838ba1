// thermjpeg-tool: decode and encode through the codec's interface, and the
// codec's refusal as exit 1 with its code and text.
#include <gtest/gtest.h>

#include "decoder_support.h"
#include "test_path.h"

#include <chrono>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace thermjpeg::test {
namespace {

// The tool's path quoted for the shell.
std::string Tool() {
    std::string quoted = "'";
    quoted += suite::test::testPath(THERMJPEG_TOOL);
    quoted += '\'';
    return quoted;
}

TEST(ThermjpegTool, EncodesDecodesAndReportsRefusals)
{
    TempDir dir;
    const Image image = MakeImage(50, 30, 3, 12);
    WritePnm(dir.Path("in.ppm"), image);
    const std::string in = dir.Path("in.ppm").string(), jpg = dir.Path("out.jpg").string(),
                      ppm = dir.Path("back.ppm").string(), err = dir.Path("err.txt").string();
    ASSERT_EQ(test::Run(Tool() + " encode '" + in + "' '" + jpg + "' -quality 90 -sample 2x1 -restart 2"), 0);
    ASSERT_EQ(test::Run(Tool() + " decode '" + jpg + "' '" + ppm + "'"), 0);
    const Bytes jpeg = ReadFileBytes(jpg);
    const ReadResult direct = ReadJpeg(jpeg, JPEG_COLOUR_RGB, 3);
    ASSERT_EQ(direct.rc, 0);
    const Image back = ReadPnm(ppm);
    EXPECT_EQ(back.pixels, direct.image.pixels);
    EXPECT_GT(Psnr(back, image), 30.0);

    // A gray PGM round trip.
    WritePnm(dir.Path("gray.pgm"), MakeImage(20, 10, 1, 3));
    ASSERT_EQ(test::Run(Tool() + " encode '" + dir.Path("gray.pgm").string() + "' '" + jpg + "' -progressive"), 0);
    ASSERT_EQ(test::Run(Tool() + " decode '" + jpg + "' '" + ppm + "'"), 0);
    EXPECT_EQ(ReadPnm(ppm).channels, 1);

    // Not a JPEG: exit 1 and the codec's code and text.
    ASSERT_EQ(test::Run(Tool() + " decode '" + in + "' '" + ppm + "' 2> '" + err + "'"), 1);
    const Bytes message = ReadFileBytes(err);
    EXPECT_NE(std::string(message.begin(), message.end()).find("-13 Not JPEG"), std::string::npos);
    EXPECT_EQ(test::Run(Tool() + " frobnicate 2>/dev/null"), 2);
}

// The tool streams a strip of rows at a time; what it writes is what the
// codec makes of the whole picture in memory, for pictures of several strips.
TEST(ThermjpegTool, OutputEqualsTheCodecInMemory)
{
    TempDir dir;
    struct Case {
        const char* options;
        int channels;
        std::function<void(JPEG_PROPERTIES&)> setup;
    };
    const Case cases[] = {
        {"", 3, [](JPEG_PROPERTIES&) {}},
        {"-quality 90 -sample 1x1 -restart 5", 3,
         [](JPEG_PROPERTIES& p) {
             p.Quality = 90;
             p.JpegSampling = JPEG_SAMPLING_444;
             p.RestartInterval = 5;
         }},
        {"-sample 2x1 -progressive", 3,
         [](JPEG_PROPERTIES& p) {
             p.JpegSampling = JPEG_SAMPLING_422;
             p.Progressive = 1;
         }},
        {"-quality 60", 1,
         [](JPEG_PROPERTIES& p) {
             p.Quality = 60;
             p.JpegChannels = 1;
             p.JpegColour = JPEG_COLOUR_GRAY;
             p.JpegSampling = JPEG_SAMPLING_444;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const Image image = MakeImage(70, 101, c.channels, 21);
        const std::string in = dir.Path(c.channels == 1 ? "in.pgm" : "in.ppm").string();
        const std::string jpg = dir.Path("out.jpg").string(), ppm = dir.Path("back.ppm").string();
        WritePnm(in, image);
        ASSERT_EQ(test::Run(Tool() + " encode '" + in + "' '" + jpg + "' " + c.options), 0);
        const Bytes expected = Encode(image, c.channels == 1 ? JPEG_COLOUR_GRAY : JPEG_COLOUR_RGB, c.setup);
        EXPECT_EQ(ReadFileBytes(jpg), expected);

        ASSERT_EQ(test::Run(Tool() + " decode '" + jpg + "' '" + ppm + "'"), 0);
        const ReadResult direct =
            ReadJpeg(expected, c.channels == 1 ? JPEG_COLOUR_GRAY : JPEG_COLOUR_RGB, c.channels);
        ASSERT_EQ(direct.rc, 0);
        const Image back = ReadPnm(ppm);
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.pixels, direct.image.pixels);
    }
}

// Four-component files (Adobe CMYK stored as it is, and YCCK) are written
// as R, G, B within the read's usual distance of djpeg's PPM of the same
// stream, whether they go out in strips, through the coefficient store, or
// in one read (a second full scan after the first).
TEST(ThermjpegTool, FourComponentFilesComeOutAsDjpegsRgb)
{
    if (!HaveTool("djpeg"))
        GTEST_SKIP() << "djpeg not installed";
    TempDir dir;
    struct Case {
        const char* name;
        int jpegColour;
        int sampling;
        bool progressive;
        bool secondScan;
    };
    const Case cases[] = {
        {"CMYK 4:4:4", JPEG_COLOUR_INV_RGBA, JPEG_SAMPLING_444, false, false},
        {"YCCK 4:4:4", JPEG_COLOUR_YCCK, JPEG_SAMPLING_444, false, false},
        {"YCCK 2x2", JPEG_COLOUR_YCCK, JPEG_SAMPLING_4220, false, false},
        {"CMYK progressive", JPEG_COLOUR_INV_RGBA, JPEG_SAMPLING_444, true, false},
        {"YCCK progressive 2x2", JPEG_COLOUR_YCCK, JPEG_SAMPLING_4220, true, false},
        {"YCCK, the scan twice", JPEG_COLOUR_YCCK, JPEG_SAMPLING_444, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = MakeImage(83, 77, 4, 31);
        Bytes jpeg = Encode(image, JPEG_COLOUR_INV_RGBA, [&](JPEG_PROPERTIES& p) {
            p.JpegColour = c.jpegColour;
            p.JpegChannels = 4;
            p.JpegSampling = c.sampling;
            p.Progressive = c.progressive ? 1 : 0;
        });
        ASSERT_FALSE(jpeg.empty());
        const Image reference = Djpeg(jpeg, "-dct int -nosmooth");
        ASSERT_EQ(reference.channels, 3) << "djpeg gave no RGB picture";
        if (c.secondScan) {
            // The scan repeated before EOI: the same pixels, read whole.
            size_t sos = 0;
            for (size_t i = 0; i + 1 < jpeg.size(); ++i)
                if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
                    sos = i;
                    break;
                }
            ASSERT_GT(sos, 0u);
            const Bytes scan(jpeg.begin() + static_cast<long>(sos), jpeg.end() - 2);
            jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
        }
        const std::string jpg = dir.Path("in.jpg").string(), ppm = dir.Path("out.ppm").string();
        WriteFileBytes(jpg, jpeg);
        ASSERT_EQ(test::Run(Tool() + " decode '" + jpg + "' '" + ppm + "'"), 0);
        const Image ours = ReadPnm(ppm);
        ASSERT_EQ(ours.channels, 3);
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        const ChannelDifference d = Compare(ours, reference, 3);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_LE(d.maximum[ch], 3) << "channel " << ch;
            EXPECT_LT(d.mean[ch], 1.0) << "channel " << ch;
        }
    }
}

// Bad input: the codec's code and text, or the PNM message, as before the
// tool streamed; a failed decode leaves an existing output file as it was.
// (A stream that merely ends early is decoded: see below.)
TEST(ThermjpegTool, BadInputKeepsCodesAndOutputFile)
{
    TempDir dir;
    const Image image = MakeImage(64, 96, 3, 22);
    const Bytes jpeg = Encode(image, JPEG_COLOUR_RGB);
    const std::string out = dir.Path("out.ppm").string(), err = dir.Path("err.txt").string();
    const Bytes previous = {'k', 'e', 'e', 'p'};
    auto message = [&] {
        const Bytes text = ReadFileBytes(err);
        return std::string(text.begin(), text.end());
    };

    // A second frame after the picture's data, met once every strip has been
    // written: the codec's code and text, the old file kept.
    const std::string twoFrames = dir.Path("two-frames.jpg").string();
    {
        Bytes stream(jpeg.begin(), jpeg.end() - 2);
        size_t sof = 0;
        while (!(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
            ++sof;
        const size_t sofLength = static_cast<size_t>(jpeg[sof + 2] << 8 | jpeg[sof + 3]) + 2;
        stream.insert(stream.end(), jpeg.begin() + static_cast<long>(sof), jpeg.begin() + static_cast<long>(sof + sofLength));
        stream.insert(stream.end(), {0xFF, 0xD9});
        WriteFileBytes(twoFrames, stream);
    }
    WriteFileBytes(out, previous);
    EXPECT_EQ(test::Run(Tool() + " decode '" + twoFrames + "' '" + out + "' 2> '" + err + "'"), 1);
    EXPECT_NE(message().find(std::to_string(JPEG_MULTIPLE_FRAMES) + " " + JpegErrorText(JPEG_MULTIPLE_FRAMES)),
              std::string::npos)
        << message();
    EXPECT_EQ(ReadFileBytes(out), previous);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "out.ppm" || name.find("out.ppm") == std::string::npos) << "left behind: " << entry;
    }

    // A PPM shorter than its header says, and one with another maximum value.
    Bytes ppm = ReadFileBytes([&] {
        WritePnm(dir.Path("in.ppm"), image);
        return dir.Path("in.ppm");
    }());
    const std::string shortPpm = dir.Path("short.ppm").string(), deepPpm = dir.Path("deep.ppm").string();
    WriteFileBytes(shortPpm, Bytes(ppm.begin(), ppm.end() - 1));
    std::string deep = "P6\n64 96\n65535\n";
    WriteFileBytes(deepPpm, Bytes(deep.begin(), deep.end()));
    for (const std::string& bad : {shortPpm, deepPpm, dir.Path("missing.ppm").string()}) {
        SCOPED_TRACE(bad);
        const std::string jpg = dir.Path("bad.jpg").string();
        EXPECT_EQ(test::Run(Tool() + " encode '" + bad + "' '" + jpg + "' 2> '" + err + "'"), 2);
        EXPECT_NE(message().find(bad + " is not an 8-bit PPM or PGM"), std::string::npos) << message();
        EXPECT_FALSE(std::filesystem::exists(jpg));
    }
}

// An encode that fails (its input ends early through a pipe, the codec
// refuses a setting) leaves the file that stood at its output name as it
// was, and nothing beside it; a device named as the output is written
// directly and stays.
TEST(ThermjpegTool, AFailedEncodeKeepsTheFileAtItsOutputName)
{
    TempDir dir;
    const Image image = MakeImage(64, 96, 3, 23);
    WritePnm(dir.Path("in.ppm"), image);
    const Bytes ppm = ReadFileBytes(dir.Path("in.ppm"));
    const std::string shortPpm = dir.Path("short.ppm").string();
    WriteFileBytes(shortPpm, Bytes(ppm.begin(), ppm.end() - 100));
    const std::string in = dir.Path("in.ppm").string(), out = dir.Path("out.jpg").string();
    const Bytes previous = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* what;
        std::string command;
        int status;
    };
    const Case cases[] = {
        {"an input that ends early, through a pipe", "cat '" + shortPpm + "' | " + Tool() + " encode /dev/stdin '" + out + "'",
         2},
        {"a setting the codec refuses", Tool() + " encode '" + in + "' '" + out + "' -restart 70000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(out, previous);
        EXPECT_EQ(test::Run(c.command + " 2> /dev/null"), c.status);
        EXPECT_EQ(ReadFileBytes(out), previous);
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "out.jpg" || name.find("out.jpg") == std::string::npos) << "left behind: " << entry;
        }
    }
    // A whole encode replaces it.
    ASSERT_EQ(test::Run(Tool() + " encode '" + in + "' '" + out + "'"), 0);
    const Bytes written = ReadFileBytes(out);
    ASSERT_GT(written.size(), 4u);
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[1], 0xD8);
    // A device takes the stream and stays what it was (reached through a
    // link here, so that a tool that removed it would remove only the link).
    const std::string device = dir.Path("device").string();
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    struct stat st {};
    EXPECT_EQ(test::Run(Tool() + " encode '" + in + "' '" + device + "'"), 0);
    EXPECT_EQ(test::Run("cat '" + shortPpm + "' | " + Tool() + " encode /dev/stdin '" + device + "' 2> /dev/null"), 2);
    EXPECT_EQ(::lstat(device.c_str(), &st), 0);
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The scratch files of the decodes in folder now, by name: named as every
// writer of the suite names them.
std::vector<std::string> ScratchFilesOf(const std::filesystem::path& folder) {
    static const std::regex scratch(R"(\.out\.ppm\.[A-Za-z]{6}\.part\.ppm)");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), scratch)) names.push_back(entry.path().filename());
    }
    return names;
}

// A decode killed while it writes leaves its scratch file beside the
// target, named as every writer of the suite names its scratch files; the
// next write in that folder removes it, and leaves one a running writer
// holds open and the user's own files.
TEST(ThermjpegTool, WhatAKilledDecodeLeftGoesWithTheNextWriteThere)
{
    TempDir dir;
    const std::string big = dir.Path("big.jpg").string(), out = dir.Path("out.ppm").string();
    WriteFileBytes(big, Encode(MakeImage(2048, 2048, 3, 5), JPEG_COLOUR_RGB));
    const std::string tool = suite::test::testPath(THERMJPEG_TOOL);
    const char* argv[] = {tool.c_str(), "decode", big.c_str(), out.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ScratchFilesOf(dir.Path("")).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the decode ended before it was killed";
    const std::vector<std::string> killed = ScratchFilesOf(dir.Path(""));
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out));

    const std::string held = dir.Path(".out.ppm.HeLdOp.part.ppm").string();
    const std::vector<std::string> users = {dir.Path("out.ppm.abcdef").string(), dir.Path(".out.ppm.part").string(),
                                            dir.Path("notes.ppm.AbCdEf.part.ppm").string()};
    for (const std::string& file : users)
        WriteFileBytes(file, {'m', 'i', 'n', 'e'});
    WriteFileBytes(held, {'b', 'u', 's', 'y'});
    const int holding = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holding, 0);
    WriteFileBytes(dir.Path("small.jpg").string(), Encode(MakeImage(16, 8, 3, 2), JPEG_COLOUR_RGB));
    EXPECT_EQ(test::Run(Tool() + " decode '" + dir.Path("small.jpg").string() + "' '" + out + "'"), 0);
    EXPECT_EQ(ReadPnm(out).width, 16);
    EXPECT_EQ(ScratchFilesOf(dir.Path("")), std::vector<std::string>{".out.ppm.HeLdOp.part.ppm"});
    for (const std::string& file : users)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    ::close(holding);
}

// A 4 KB stream whose frame claims 65535 x 65535 pixels is refused before
// the 12 GB picture is allocated: exit 2, the bound in the message, no file.
TEST(ThermjpegTool, RefusesAFrameBeyondThePictureBound)
{
    TempDir dir;
    const std::string out = dir.Path("huge.ppm").string(), err = dir.Path("err.txt").string();
    ASSERT_EQ(test::Run(Tool() + " decode '" +
                        suite::test::testPath(THERMJPEG_FIXTURES "/frame-65535x65535.jpg") + "' '" +
                        out + "' 2> '" + err + "'"),
              2);
    const Bytes message = ReadFileBytes(err);
    EXPECT_NE(std::string(message.begin(), message.end()).find("65535 x 65535 pixels is beyond the limit"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A stream that ends early, whichever way, is decoded to what its data held
// and reported: the picture written at its full size (the rows the data did
// not reach black), the reason on stderr, exit 3. Baseline and progressive
// (the progressive one puts out what its coefficients hold).
TEST(ThermjpegTool, AStreamThatEndsEarlyIsWrittenWithWhatItsDataHeldAndReported)
{
    TempDir dir;
    const Image image = MakeImage(64, 96, 3, 23);
    const std::string jpg = dir.Path("in.jpg").string(), out = dir.Path("out.ppm").string(),
                      err = dir.Path("err.txt").string();
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> make;
        int exit;
        const char* reason;
        int height, wholeRows; // of the output; rows equal to the complete stream's
    };
    const auto taller = [](const Bytes& s) {
        Bytes t = s;
        size_t sof = 0;
        while (!(t[sof] == 0xFF && (t[sof + 1] == 0xC0 || t[sof + 1] == 0xC2)))
            ++sof;
        t[sof + 5] = 0;
        t[sof + 6] = 192; // twice the rows the data holds
        return t;
    };
    const Case cases[] = {
        {"complete", [](const Bytes& s) { return s; }, 0, nullptr, 96, 96},
        {"no EOI", [](const Bytes& s) { return Bytes(s.begin(), s.end() - 2); }, 3, "no end-of-image marker", 96, 96},
        {"frame taller than its data", taller, 3, "its data ran out before the last row", 192, 96},
        {"cut in the data", [](const Bytes& s) { return Bytes(s.begin(), s.begin() + static_cast<long>(s.size() * 2 / 3)); },
         3, "no end-of-image marker", 96, 16},
    };
    for (const bool progressive : {false, true}) {
        const Bytes whole = Encode(image, JPEG_COLOUR_RGB, [&](JPEG_PROPERTIES& p) { p.Progressive = progressive; });
        const ReadResult complete = ReadJpeg(whole, JPEG_COLOUR_RGB, 3);
        ASSERT_EQ(complete.rc, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (progressive ? ", progressive" : ", baseline"));
            const Bytes stream = c.make(whole);
            WriteFileBytes(jpg, stream);
            std::filesystem::remove(out);
            ASSERT_EQ(test::Run(Tool() + " decode '" + jpg + "' '" + out + "' 2> '" + err + "'"), c.exit);
            const Bytes text = ReadFileBytes(err);
            const std::string message(text.begin(), text.end());
            if (c.reason != nullptr) {
                EXPECT_NE(message.find(jpg + ": the stream ended early (" + c.reason + ")"), std::string::npos) << message;
            } else {
                EXPECT_EQ(message, "");
            }
            const Image back = ReadPnm(out);
            ASSERT_EQ(back.width, 64);
            ASSERT_EQ(back.height, c.height);
            const size_t rowBytes = 64 * 3;
            if (!progressive || c.wholeRows == 96) {
                EXPECT_TRUE(std::equal(back.pixels.begin(), back.pixels.begin() + static_cast<long>(rowBytes * c.wholeRows),
                                       complete.image.pixels.begin()));
            }
            // The codec in memory gives the same picture and says the same.
            const ReadResult direct = ReadJpeg(stream, JPEG_COLOUR_RGB, 3, JPEG_MODE_READ_MEMORY, [](JPEG_PROPERTIES&) {},
                                               64, c.height);
            EXPECT_EQ(direct.endedEarly, c.exit == 3 ? 1 : 0);
            if (!progressive && c.height == 192) {
                EXPECT_EQ(Bytes(back.pixels.begin() + static_cast<long>(rowBytes * 96), back.pixels.end()),
                          Bytes(rowBytes * 96, 0)) << "the rows below the data are black";
            }
        }
    }
}

} // namespace
} // namespace thermjpeg::test
