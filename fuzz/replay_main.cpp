// Runs a fuzz target's entry point once for each input file, in a fixed order, without libFuzzer,
// so that the test run checks the committed seeds and the kept crash inputs the same way every
// time:
//   fuzz_replay_<target> folder... [--kept folder...]
// Every file in the named folders is an input, in name order; an empty input runs first. A folder
// before --kept must exist and hold at least one file, so that a corpus that went astray fails
// instead of passing with nothing run; the folders after it (crash inputs kept for good) may be
// absent. A failed property or a sanitizer report ends the process like a crash would.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The regular files directly in folder, sorted by name; the entries of a folder come in no
// fixed order.
std::vector<fs::path> InputsIn(const fs::path& folder)
{
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Runs the entry point on a buffer of exactly size bytes, as libFuzzer does, so that a read
// past the end of the input meets the address sanitizer; never a null pointer, even when empty.
void Run(const std::vector<char>& bytes)
{
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
}

bool ReadFile(const fs::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    bool kept = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--kept") {
            kept = true;
            continue;
        }
        std::error_code ec;
        if (!fs::is_directory(arg, ec)) {
            if (kept) {
                continue;
            }
            std::fprintf(stderr, "no such folder: %s\n", arg.c_str());
            return 2;
        }
        const std::vector<fs::path> found = InputsIn(arg);
        if (found.empty() && !kept) {
            std::fprintf(stderr, "no inputs in %s\n", arg.c_str());
            return 2;
        }
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s folder... [--kept folder...]\n", argv[0]);
        return 2;
    }

    Run({});
    for (const fs::path& path : inputs) {
        std::vector<char> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
            return 2;
        }
        // Named before it runs, so that a crash report shows which input caused it.
        std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
        std::fflush(stdout);
        Run(bytes);
    }
    std::printf("replayed %zu inputs and the empty one\n", inputs.size());
    return 0;
}
