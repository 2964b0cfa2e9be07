#include "common/file_util.h"

#include "common/encoding.h"
#include "common/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace common {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err)
{
    return std::strerror(err);
}

[[noreturn]] void Fail(const char* what, const std::string& fileName, int err)
{
    throw EInOutError(std::string(what) + " \"" + fileName + "\": " + Reason(err));
}

std::string TemporaryNameBeside(const std::string& fileName)
{
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
    return fileName + suffix;
}

} // namespace

fs::path ToPath(const std::string& fileName)
{
#ifdef _WIN32
    const std::u16string wide = NarrowToUtf16(fileName);
    return fs::path(std::wstring(wide.begin(), wide.end()));
#else
    return fs::path(fileName);
#endif
}

std::string FromPath(const fs::path& path)
{
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
#else
    return path.string();
#endif
}

char PathSeparator()
{
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

bool IsPathSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

bool FileExists(const std::string& fileName)
{
    std::error_code ec;
    return !fileName.empty() && fs::exists(ToPath(fileName), ec) &&
           !fs::is_directory(ToPath(fileName), ec);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(ToPath(a), ToPath(b), ec);
    return !ec && same;
}

std::string ReadFileBytes(const std::string& fileName)
{
    std::ifstream in(ToPath(fileName), std::ios::binary);
    if (!in) {
        Fail("cannot open", fileName, errno);
    }
    std::error_code ec;
    if (fs::is_directory(ToPath(fileName), ec)) {
        Fail("cannot read", fileName, EISDIR);
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        Fail("cannot read", fileName, errno);
    }
    return bytes;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes)
{
    std::error_code ec;
    if (fs::is_directory(ToPath(fileName), ec)) {
        Fail("cannot write", fileName, EISDIR);
    }
    const std::string temporary = TemporaryNameBeside(fileName);
    {
        std::ofstream out(ToPath(temporary), std::ios::binary | std::ios::trunc);
        if (!out) {
            Fail("cannot create", fileName, errno);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            int err = errno;
            out.close();
            fs::remove(ToPath(temporary), ec);
            Fail("cannot write", fileName, err);
        }
    }
    fs::rename(ToPath(temporary), ToPath(fileName), ec);
    if (ec) {
        fs::remove(ToPath(temporary), ec);
        Fail("cannot replace", fileName, EACCES);
    }
}

std::string ExpandFileName(const std::string& fileName)
{
    std::error_code ec;
    fs::path path = fs::absolute(ToPath(fileName), ec).lexically_normal();
    return FromPath(path);
}

std::string ExtractFilePath(const std::string& fileName)
{
    std::size_t i = fileName.size();
    while (i > 0 && !IsPathSeparator(fileName[i - 1])) {
        --i;
    }
    return fileName.substr(0, i);
}

std::string ExtractFileName(const std::string& fileName)
{
    return fileName.substr(ExtractFilePath(fileName).size());
}

bool IsAbsolutePath(const std::string& fileName)
{
    return ToPath(fileName).is_absolute();
}

} // namespace common
