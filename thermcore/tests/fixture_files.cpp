/*
 * Resolves fixture paths under the folder named by THERMCORE_FIXTURE_DIR, or "fixtures/thermcore"
 * relative to the working directory. It reads files as bytes, gives the palette's expected entries
 * and lists the .vni fixtures. ScratchDir makes a unique temporary folder with mkdtemp and removes
 * it with everything in it on destruction.
 */
#include "fixture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace thermcore_test {

namespace {
std::string fixtureDir() {
    const char* dir = std::getenv("THERMCORE_FIXTURE_DIR");
    return dir != nullptr ? dir : "fixtures/thermcore";
}
}  // namespace

std::string fixturePath(const std::string& name) { return fixtureDir() + "/" + name + ".vni"; }

std::string fixtureFile(const std::string& fileName) { return fixtureDir() + "/" + fileName; }

std::string largeFixtureFile(const std::string& fileName) {
    const char* dir = std::getenv("THERMCORE_LARGE_FIXTURE_DIR");
    return std::string(dir != nullptr ? dir : "fixtures/thermcore_large") + "/" + fileName;
}

// A file that cannot be opened records a test failure but still returns, yielding an empty vector.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> fixtureBytes(const std::string& name) { return readBytes(fixturePath(name)); }

std::string palettePath() { return fixtureFile("palette.bmp"); }

// Red is (3k) & 0xFF, green is 255 - k and blue is k, so k = 2 gives 0x06FD02. Entry 0 is fixed
// instead of the formula's 0x00FF00.
uint32_t paletteEntry(int k) {
    if (k == 0) return 0x302010;
    return uint32_t((3 * k) & 0xFF) << 16 | uint32_t(255 - k) << 8 | uint32_t(k);
}

// Keeps only .vni files, without their extension, and sorts them so the order does not depend on
// directory listing order.
std::vector<std::string> allFixtures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fixtureDir())) {
        if (entry.path().extension() == ".vni") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// mkdtemp replaces the XXXXXX in place, so dir_ takes the filled-in name.
ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "thermcore-test-XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    dir_ = tmpl;
}

// The error_code overload keeps removal failures from throwing out of the destructor.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Truncates any file already there and returns its full path.
std::string ScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

}  // namespace thermcore_test
