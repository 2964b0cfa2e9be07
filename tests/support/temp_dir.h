#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed with everything in it when the
// object goes.
class TTempDir {
public:
    TTempDir()
    {
#ifdef _WIN32
        // Windows has no mkdtemp: random names until one is new.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                                    ("gametext_test_" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                FPath = candidate;
            }
        }
        if (FPath.empty()) {
            throw std::runtime_error("cannot make a temporary folder");
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gametext_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        FPath = pattern;
#endif
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const
    {
        return FPath;
    }
    std::string File(const std::string& name) const
    {
        return (FPath / name).string();
    }

private:
    std::filesystem::path FPath;
};

// The whole content of a file, or "" when it cannot be read.
inline std::string ReadAll(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& fileName, const std::string& bytes)
{
    std::ofstream(fileName, std::ios::binary) << bytes;
}

// Every file and folder under dir, with the bytes of each file: what a failed write must leave
// exactly as it was. A FIFO or a device is named by its kind, not read.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = std::filesystem::relative(entry.path(), dir).string();
        if (entry.is_directory()) {
            entries[name] = "<folder>";
        } else if (entry.is_fifo()) {
            entries[name] = "<fifo>";
        } else if (entry.is_character_file() || entry.is_block_file()) {
            entries[name] = "<device>";
        } else {
            entries[name] = ReadAll(entry.path().string());
        }
    }
    return entries;
}

} // namespace testsupport
