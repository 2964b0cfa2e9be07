#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace common {

// A narrow file name as a path of the file system. On POSIX the name's bytes are the path; on
// Windows the name goes through the wide-character API (UTF-8, or the ANSI code page when the
// bytes are not valid UTF-8), so names outside the code page still reach their files.
std::filesystem::path ToPath(const std::string& fileName);
// A path of the file system as a narrow name: its bytes on POSIX, UTF-8 on Windows.
std::string FromPath(const std::filesystem::path& path);

// The platform's path separator: '/' on POSIX, '\\' on Windows.
char PathSeparator();
// True for the separators the platform accepts ('/' everywhere, '\\' on Windows too).
bool IsPathSeparator(char c);

// True when fileName names an existing file that is not a directory.
bool FileExists(const std::string& fileName);
// True when both names reach the same existing file (through links and differing spellings too).
bool SameFile(const std::string& a, const std::string& b);

// The whole content of a file. Throws EInOutError naming the file and the system's reason.
std::string ReadFileBytes(const std::string& fileName);

// Writes bytes to a temporary file beside fileName and renames it over fileName, so that a
// failed write leaves an existing file whole. Throws EInOutError naming the file.
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);

// fileName made absolute against the current directory, with "." and ".." resolved.
std::string ExpandFileName(const std::string& fileName);
// The directory part of a path, with its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& fileName);
// The name part of a path, without its directory.
std::string ExtractFileName(const std::string& fileName);
// True for an absolute path.
bool IsAbsolutePath(const std::string& fileName);

} // namespace common
