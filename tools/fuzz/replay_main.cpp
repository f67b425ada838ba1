// Runs a fuzz target's entry point once over every file of the folders (or
// files) named on the command line, without libFuzzer: the kept corpus
// replayed by the test run under the sanitizers of the build. Exit status 0
// when every input ran (a fault aborts the run).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

// A target without set-up leaves out LLVMFuzzerInitialize, as libFuzzer allows.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty input is handed over as libFuzzer hands it, at an address of
    // its own (an empty vector's data() is null), where any read is caught.
    const std::unique_ptr<std::uint8_t[]> empty(new std::uint8_t[0]);
    const auto* data = bytes.empty() ? empty.get() : reinterpret_cast<const std::uint8_t*>(bytes.data());
    LLVMFuzzerTestOneInput(data, bytes.size());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        if (std::filesystem::is_regular_file(root)) {
            inputs += RunFile(root);
            continue;
        }
        if (!std::filesystem::is_directory(root)) {
            std::fprintf(stderr, "replay: %s: no such file or folder\n", argv[i]);
            return 2;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file())
                inputs += RunFile(entry.path());
        }
    }
    std::printf("replay: %d inputs\n", inputs);
    return inputs > 0 ? 0 : 3;
}
