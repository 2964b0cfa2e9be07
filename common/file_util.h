#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The names of the entries of folder dir ("" for the current one) that wanted takes and that are
// files or lead to one, in no set order. A folder that cannot be read is EInOutError "cannot open
// directory", and so is an entry whose kind cannot be told: a run never takes a folder it could
// not read for one without message files. On Windows, a folder whose path is longer than the
// system's short limit is read whole too.
std::vector<std::string> ListFiles(const std::string& dir,
                                   const std::function<bool(const std::string& name)>& wanted);
// True when both names reach the same existing file (through links and differing spellings too).
bool SameFile(const std::string& a, const std::string& b);

// The whole content of a file. Throws EInOutError naming the file and the system's reason; a
// FIFO or a device is refused at once, neither waited for nor read without end.
std::string ReadFileBytes(const std::string& fileName);
// The same bytes held in the memory of UTF-16 units (the last one half filled for an odd count),
// with room for a unit more, so that the text they hold may be decoded in place:
// DecodeLfTextInPlace(units, byteCount).
std::u16string ReadFileUnits(const std::string& fileName, std::size_t& byteCount);

// One key per file: two names give the same key exactly when they reach the same file, through
// links and differing spellings too. A name of no existing file keys by its resolved path, so an
// output that does not exist yet still meets another name of itself.
std::string FileKey(const std::string& fileName);

// Files replaced together or not at all. Stage writes a file's new bytes to a temporary file
// beside it (beside the file a symbolic link leads to, so the link stays a link), with the old
// file's permission bits and, where the process may set it, its owner; Commit renames every
// staged file over its target. Whatever was not committed is removed when the object goes, and
// also when the process is stopped by SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE or SIGQUIT (on
// Windows: Ctrl+C, Ctrl+Break or its console closed). A target that is a folder, a FIFO or a
// device, or may not be written (no write permission, checked even where the process could write
// anyway; another user's file in a folder with the sticky bit) is refused. Every failure is
// EInOutError naming the file and the reason. A stop that comes during Commit waits for it; when
// every file is then replaced, the stop is dropped: the run it would stop is done.
class TFileReplacement {
public:
    TFileReplacement();
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    void Stage(const std::string& fileName, std::string_view bytes);
    void Commit();

private:
    struct TStaged {
        std::string FileName;
        std::string Target;
        std::string Temporary;
    };
    std::vector<TStaged> FStaged;
};

// Once a run's files are replaced, nothing is left for a stop to protect: a reader of the console
// that has gone (a pager quit, "| head") no longer stops the process, whose last lines are then
// lost, so that the run still ends as done.
void IgnoreGoneOutputFromNowOn();

// For a program that holds work a failed save must not take with it (an editor): a write past the
// file-size limit ("ulimit -f") then fails as a write to a full disk does ("File too large"),
// rather than ending the process with SIGXFSZ.
void FailWritesPastFileSizeLimit();

// For threads that help a run while another one stages and commits files: keeps the stop
// signals that remove staged files from the calling thread, so that they reach the thread that
// changes the list of those files, and wait while it does.
void KeepStopSignalsFromThisThread();

// One file replaced as TFileReplacement does, so a failed write leaves an existing file whole.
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
