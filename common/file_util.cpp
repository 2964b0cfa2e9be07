#include "common/file_util.h"

#include "common/encoding.h"
#include "common/errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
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

// A short name in the folder of target: a fixed prefix and a few random characters, so that a
// target whose name is as long as the file system allows still has room for its temporary.
std::string TemporaryNameBeside(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    char name[24];
    std::snprintf(name, sizeof name, ".sx%08llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
    return ExtractFilePath(target) + name;
}

#ifndef _WIN32
// The temporary files of this process that are not committed yet, for the signal handler. The
// list changes only while the signals it serves are blocked, so the handler never sees it half
// changed.
std::vector<char*>& PendingTemporaries()
{
    static std::vector<char*> pending;
    return pending;
}

// SIGPIPE among them: a run whose output goes to a reader that has gone (a pager quit, "| head")
// is stopped by its next console line, which may come while files are staged.
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE, SIGQUIT};

extern "C" void RemoveTemporariesAndStop(int signal)
{
    for (char* name : PendingTemporaries()) {
        unlink(name);
    }
    // The signal then does what it would have done without this handler.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Blocks the cleaned signals for as long as it lives.
class TSignalBlock {
public:
    TSignalBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : CleanedSignals) {
            sigaddset(&set, signal);
        }
        pthread_sigmask(SIG_BLOCK, &set, &FOld);
    }
    TSignalBlock(const TSignalBlock&) = delete;
    TSignalBlock& operator=(const TSignalBlock&) = delete;
    ~TSignalBlock() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }

private:
    sigset_t FOld{};
};

void InstallSignalCleanup()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (int signal : CleanedSignals) {
        struct sigaction old {};
        // A signal the process ignores, or handles itself, is left as it is.
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
            (old.sa_flags & SA_SIGINFO) == 0) {
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndStop;
            sigemptyset(&action.sa_mask);
            for (int other : CleanedSignals) {
                sigaddset(&action.sa_mask, other);
            }
            sigaction(signal, &action, nullptr);
        }
    }
}

void AddPending(const std::string& temporary)
{
    InstallSignalCleanup();
    char* copy = strdup(temporary.c_str());
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    TSignalBlock block;
    try {
        PendingTemporaries().push_back(copy);
    } catch (...) {
        std::free(copy);
        throw;
    }
}

void DropPending(const std::string& temporary)
{
    TSignalBlock block;
    auto& pending = PendingTemporaries();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (temporary == *it) {
            std::free(*it);
            pending.erase(it);
            return;
        }
    }
}

// Where writing fileName really goes: the file at the end of its chain of symbolic links (which
// need not exist yet), so that replacing it keeps every link a link.
std::string FollowLinks(const std::string& fileName)
{
    std::string current = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            Fail("cannot write", fileName, errno);
        }
        target.resize(static_cast<std::size_t>(length));
        current = !target.empty() && target[0] == '/' ? target : ExtractFilePath(current) + target;
    }
    Fail("cannot write", fileName, ELOOP);
}

// The machine's physical memory in bytes; unbounded when the system does not tell.
unsigned long long MemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return ~0ull;
    }
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Holds the stop signals back while it lives: a stop waits until a commit ends.
using TStopHold = TSignalBlock;
#else
// A stop from the console (Ctrl+C, Ctrl+Break, the console window closed) runs the handler below
// on a thread of its own. The list of temporary files not committed yet changes, and a commit
// runs, only while this lock is held, so that the handler waits for both.
std::recursive_mutex& StopLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<std::wstring>& PendingTemporaries()
{
    static std::vector<std::wstring> pending;
    return pending;
}

// Commits that replaced every file; a stop that waited for a commit and finds this changed came
// too late to stop anything.
std::atomic<unsigned> CommitsEnded{0};

BOOL WINAPI RemoveTemporariesAndStop(DWORD /*event*/)
{
    const unsigned before = CommitsEnded.load();
    std::unique_lock<std::recursive_mutex> lock(StopLock(), std::try_to_lock);
    if (!lock.owns_lock()) {
        lock.lock();
        if (CommitsEnded.load() != before) {
            // Every file is new: the run is done, and ends as done.
            return TRUE;
        }
    }
    // A file still being written goes when the process closes it (it is open for deletion).
    for (const std::wstring& name : PendingTemporaries()) {
        DeleteFileW(name.c_str());
    }
    // As the system ends a process that does not handle the stop; the lock stays held, so that
    // no other thread starts a file meanwhile.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

void AddPending(const std::string& temporary)
{
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(RemoveTemporariesAndStop, TRUE); });
    const std::lock_guard<std::recursive_mutex> lock(StopLock());
    PendingTemporaries().push_back(ToPath(temporary).native());
}

void DropPending(const std::string& temporary)
{
    const std::lock_guard<std::recursive_mutex> lock(StopLock());
    auto& pending = PendingTemporaries();
    const std::wstring name = ToPath(temporary).native();
    const auto found = std::find(pending.begin(), pending.end(), name);
    if (found != pending.end()) {
        pending.erase(found);
    }
}

// Holds a stop from the console back while it lives: a stop waits until a commit ends.
class TStopHold {
public:
    TStopHold()
        : FLock(StopLock())
    {
    }

private:
    std::lock_guard<std::recursive_mutex> FLock;
};
#endif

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

namespace {

[[noreturn]] void FailDirectory(const std::string& dir, const std::error_code& ec)
{
    throw EInOutError("cannot open directory \"" + dir + "\": " + ec.message());
}

#ifdef _WIN32
// A path (of a folder or a file; "" for the current folder) in the form that lifts the system's
// limit of 260 characters on a path: absolute, with "\\?\" before it (a network path's "\\"
// becomes "\\?\UNC\"), as the system names a file it has open.
std::wstring LongPathForm(const std::string& name)
{
    const std::wstring path = ToPath(name.empty() ? std::string(".") : name).native();
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) {
        return path;
    }
    full.resize(
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// A system error as the run time library names it, for the errors a folder's reading meets.
std::error_code FromSystemError(DWORD err)
{
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    default:
        return {static_cast<int>(err), std::system_category()};
    }
}

// Fail for a system error.
[[noreturn]] void FailWithSystemError(const char* what, const std::string& fileName, DWORD err)
{
    throw EInOutError(std::string(what) + " \"" + fileName +
                      "\": " + FromSystemError(err).message());
}
#endif

} // namespace

std::vector<std::string> ListFiles(const std::string& dir,
                                   const std::function<bool(const std::string& name)>& wanted)
{
    std::vector<std::string> names;
#ifdef _WIN32
    // The system's own search: the run time library's folder reading cuts a long path short
    // without a word, and then reads another folder or none.
    std::wstring pattern = LongPathForm(dir);
    if (!pattern.empty() && pattern.back() != L'\\') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // No entry at all (the root of an empty drive) is a folder without files.
        const std::wstring folder = pattern.substr(0, pattern.size() - 1);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (err == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return names;
        }
        FailDirectory(dir, FromSystemError(err));
    }
    for (;;) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            std::string name = FromPath(fs::path(std::wstring(entry.cFileName)));
            if (wanted(name)) {
                names.push_back(std::move(name));
            }
        }
        if (!FindNextFileW(find, &entry)) {
            const DWORD err = GetLastError();
            FindClose(find);
            if (err != ERROR_NO_MORE_FILES) {
                FailDirectory(dir, FromSystemError(err));
            }
            break;
        }
    }
#else
    const fs::path path = ToPath(dir.empty() ? std::string(".") : dir);
    std::error_code ec;
    fs::directory_iterator entries(path, ec);
    if (ec) {
        FailDirectory(dir, ec);
    }
    for (; entries != fs::directory_iterator(); entries.increment(ec)) {
        std::string name = FromPath(entries->path().filename());
        if (!wanted(name)) {
            continue;
        }
        std::error_code typeError;
        const bool file = entries->is_regular_file(typeError);
        // A link that leads nowhere (or round in a loop) is no file; any other entry whose kind
        // is hidden stops the listing rather than go missing from it.
        if (typeError && typeError != std::errc::no_such_file_or_directory &&
            typeError != std::errc::too_many_symbolic_link_levels) {
            throw EInOutError("cannot read \"" + FromPath(entries->path()) +
                              "\": " + typeError.message());
        }
        if (file) {
            names.push_back(std::move(name));
        }
    }
    if (ec) {
        FailDirectory(dir, ec);
    }
#endif
    return names;
}

bool FileExists(const std::string& fileName)
{
    std::error_code ec;
    return !fileName.empty() && fs::exists(ToPath(fileName), ec) &&
           !fs::is_directory(ToPath(fileName), ec);
}

bool SameFile(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    // The file's identity, as FileKey takes it: a hard link or another spelling of the path is
    // the same file too.
    return FileExists(a) && FileExists(b) && FileKey(a) == FileKey(b);
#else
    std::error_code ec;
    const bool same = fs::equivalent(ToPath(a), ToPath(b), ec);
    return !ec && same;
#endif
}

#ifndef _WIN32
// Reads the whole file into the room that room(size) makes for its size bytes, and returns how
// many it read.
template <typename TRoom> std::size_t ReadWholeFile(const std::string& fileName, TRoom room)
{
    // Opened without waiting for a writer: a FIFO would otherwise hold the run for good. Only a
    // regular file has a size to read up to; a FIFO or a device (a terminal, /dev/zero) has no
    // end the run could wait for, and is refused.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot open", fileName, errno);
    }
    struct stat info {};
    int err = fstat(fd, &info) != 0 ? errno : 0;
    if (err == 0 && S_ISDIR(info.st_mode)) {
        err = EISDIR;
    }
    // The whole file is held in memory, and the run needs more beside it: a file larger than
    // the machine's memory (a sparse file of a terabyte) is refused before its room is asked for.
    if (err == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) > MemorySize()) {
        err = EFBIG;
    }
    if (err != 0) {
        close(fd);
        Fail("cannot read", fileName, err);
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        throw EInOutError("cannot read \"" + fileName + "\": not a regular file");
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    char* bytes = nullptr;
    try {
        bytes = room(size);
    } catch (...) {
        close(fd);
        throw;
    }
    // A file that shrinks meanwhile gives what it still holds; what it grows by is not read.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, bytes + got, size - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            err = errno;
            close(fd);
            Fail("cannot read", fileName, err);
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    close(fd);
    return got;
}
#else
template <typename TRoom> std::size_t ReadWholeFile(const std::string& fileName, TRoom room)
{
    std::ifstream in(ToPath(fileName), std::ios::binary);
    if (!in) {
        Fail("cannot open", fileName, errno);
    }
    std::error_code ec;
    if (fs::is_directory(ToPath(fileName), ec)) {
        Fail("cannot read", fileName, EISDIR);
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::size_t got = 0;
    if (size > 0) {
        in.read(room(static_cast<std::size_t>(size)), size);
        got = static_cast<std::size_t>(in.gcount());
    } else {
        room(0);
    }
    if (in.bad()) {
        Fail("cannot read", fileName, errno);
    }
    return got;
}

#endif

std::string ReadFileBytes(const std::string& fileName)
{
    std::string bytes;
    bytes.resize(ReadWholeFile(fileName, [&bytes](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    }));
    return bytes;
}

std::u16string ReadFileUnits(const std::string& fileName, std::size_t& byteCount)
{
    std::u16string units;
    byteCount = ReadWholeFile(fileName, [&units](std::size_t size) {
        // A unit more than the bytes need, for the LF that may close a decoded text's last line.
        units.reserve(size / 2 + 2);
        units.resize((size + 1) / 2);
        return reinterpret_cast<char*>(units.data());
    });
    units.resize((byteCount + 1) / 2);
    return units;
}

TFileReplacement::TFileReplacement() = default;

TFileReplacement::~TFileReplacement()
{
    for (const TStaged& staged : FStaged) {
        std::error_code ec;
        fs::remove(ToPath(staged.Temporary), ec);
        DropPending(staged.Temporary);
    }
}

void KeepStopSignalsFromThisThread()
{
#ifndef _WIN32
    sigset_t set;
    sigemptyset(&set);
    for (int signal : CleanedSignals) {
        sigaddset(&set, signal);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
#endif
}

#ifndef _WIN32
void TFileReplacement::Stage(const std::string& fileName, std::string_view bytes)
{
    // A name that cannot be renamed to must fail here, before the files staged with it are
    // replaced: an empty name, a name longer than the file system holds, a folder part that is
    // a file.
    if (fileName.empty()) {
        Fail("cannot create", fileName, ENOENT);
    }
    const std::string target = FollowLinks(fileName);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        Fail("cannot write", fileName, errno);
    }
    if (exists && S_ISDIR(old.st_mode)) {
        Fail("cannot write", fileName, EISDIR);
    }
    // A FIFO or a device would be renamed over and so replaced by a plain file: a device node
    // gone, a reader waiting in vain.
    if (exists && !S_ISREG(old.st_mode)) {
        throw EInOutError("cannot write \"" + fileName + "\": not a regular file");
    }
    // Root may write anything, so the permission bits are looked at here: a file nobody may
    // write stays as it is, whoever runs the program.
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        Fail("cannot write", fileName, EACCES);
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        // Such as a file system mounted read-only.
        Fail("cannot write", fileName, errno);
    }
    // In a folder with the sticky bit (such as /tmp) only the file's owner, the folder's owner
    // and root may rename over a file. Refused here, before anything is written: a commit of
    // several files would fail there, after keeping the old files under second names that it
    // may not remove either.
    if (exists && geteuid() != 0 && old.st_uid != geteuid()) {
        const std::string folder = ExtractFilePath(target);
        struct stat dir {};
        if (stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 &&
            (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != geteuid()) {
            Fail("cannot write", fileName, EPERM);
        }
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(target);
        // Listed before it exists, so that no moment passes in which a signal would leave it.
        AddPending(temporary);
        // The new bytes of an existing file are for its owner alone until it gets the old
        // file's rights below: a private file's text is never readable by others meanwhile.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0) {
            const int err = errno;
            DropPending(temporary);
            if (err != EEXIST || attempt == 100) {
                Fail("cannot create", fileName, err);
            }
        }
    }
    FStaged.push_back({fileName, target, temporary});
    int err = WriteAll(fd, bytes);
    if (err == 0 && exists) {
        // The new file takes the place of the old one with the same rights; an owner the process
        // may not give is left as it comes.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            err = 0;
        }
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            err = errno;
        }
    }
    if (close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        unlink(temporary.c_str());
        DropPending(temporary);
        FStaged.pop_back();
        Fail("cannot write", fileName, err);
    }
}

#else

namespace {

// Where writing fileName really goes: an existing file reached through a symbolic link is
// replaced where it lies, so that the link stays a link and the file gets the new bytes. The
// name as given where it names the file itself (or no file yet).
std::string FollowLinks(const std::string& fileName)
{
    const HANDLE file = CreateFileW(ToPath(fileName).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return fileName;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                             FILE_NAME_NORMALIZED);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (length == 0 || length >= final.size()) {
        return fileName;
    }
    final.resize(length);
    // The system names the file in its long form ("\\?\C:\..."); the same path as given, in
    // any letter case, is no link.
    const std::wstring given = LongPathForm(fileName);
    if (CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()), given.c_str(),
                             static_cast<int>(given.size()), TRUE) == CSTR_EQUAL) {
        return fileName;
    }
    return FromPath(fs::path(final));
}

} // namespace

void TFileReplacement::Stage(const std::string& fileName, std::string_view bytes)
{
    std::error_code ec;
    const fs::path path = ToPath(fileName);
    if (fs::is_directory(path, ec)) {
        Fail("cannot write", fileName, EISDIR);
    }
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        Fail("cannot write", fileName, EACCES);
    }
    const std::string target = FollowLinks(fileName);
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        // A stop waits until the file listed exists, so that it never removes the name before
        // the file is made.
        const TStopHold hold;
        for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
            temporary = TemporaryNameBeside(target);
            // Listed before it exists, so that no moment passes in which a stop would leave it.
            // It is open for deletion too: a stop that comes while it is written removes it.
            AddPending(temporary);
            file = CreateFileW(ToPath(temporary).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                const DWORD err = GetLastError();
                DropPending(temporary);
                if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt == 100) {
                    FailWithSystemError("cannot create", fileName, err);
                }
            }
        }
    }
    FStaged.push_back({fileName, target, temporary});
    DWORD err = ERROR_SUCCESS;
    for (std::string_view rest = bytes; !rest.empty() && err == ERROR_SUCCESS;) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, rest.data(), chunk, &written, nullptr)) {
            err = GetLastError();
        } else if (written == 0) {
            err = ERROR_WRITE_FAULT;
        }
        rest.remove_prefix(written);
    }
    if (!CloseHandle(file) && err == ERROR_SUCCESS) {
        err = GetLastError();
    }
    if (err != ERROR_SUCCESS) {
        fs::remove(ToPath(temporary), ec);
        DropPending(temporary);
        FStaged.pop_back();
        FailWithSystemError("cannot write", fileName, err);
    }
}

#endif

namespace {

// Moves the file from over the file to (replacing it); why it failed, or nothing.
std::string MoveOver(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    if (MoveFileExW(ToPath(from).c_str(), ToPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return {};
    }
    const DWORD err = GetLastError();
    // What the run time library would call an input or output error is most often a file that
    // another program (an emulator, an editor) holds open.
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
        return "the file is in use by another program";
    }
    return FromSystemError(err).message();
#else
    if (rename(from.c_str(), to.c_str()) != 0) {
        return Reason(errno);
    }
    return {};
#endif
}

void RemoveQuietly(const std::string& fileName)
{
    std::error_code ec;
    fs::remove(ToPath(fileName), ec);
}

// An old file kept under a second name while the files replaced with it go in, so that it can be
// put back.
struct TKeptFile {
    // Empty while there is no second name (or no old file).
    std::string Name;
    // No hard link is given: the old file is to be moved aside just before its replacement.
    bool MoveAside = false;
    // The old file left its own name for Name, rather than Name being a second link to it.
    bool Moved = false;
};

// A second name beside target for the file there now, as a hard link, so that the target keeps
// its name meanwhile.
TKeptFile KeepUnderSecondName(const std::string& target)
{
#ifndef _WIN32
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameBeside(target);
        if (link(target.c_str(), name.c_str()) == 0) {
            return {name};
        }
        if (errno == ENOENT) {
            return {};
        }
        if (errno != EEXIST) {
            break;
        }
    }
#else
    (void)target;
#endif
    return {{}, true};
}

} // namespace

void TFileReplacement::Commit()
{
    // A stop waits until every file is replaced: the renames take a moment, and a run stopped
    // among them would leave the files half old, half new.
    const TStopHold hold;
    // Several files go in together or not at all: each old one keeps a second name until every
    // rename has succeeded, so that a rename that fails (a file another program holds open, a
    // folder the run may not change) puts back the ones already replaced. One file needs none:
    // its failed rename changes nothing.
    const bool several = FStaged.size() > 1;
    std::vector<TKeptFile> kept;
    if (several) {
        kept.reserve(FStaged.size());
        for (const TStaged& staged : FStaged) {
            kept.push_back(KeepUnderSecondName(staged.Target));
        }
    }
    std::size_t done = 0;
    std::string failure;
    for (; done < FStaged.size(); ++done) {
        const TStaged& staged = FStaged[done];
        if (several && kept[done].MoveAside) {
            // Only a file is moved aside: a folder that took the file's place since it was
            // staged stays where it is, and the rename below fails on it.
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(ToPath(staged.Target), ec))) {
                std::string aside = TemporaryNameBeside(staged.Target);
                while (fs::exists(ToPath(aside), ec)) {
                    aside = TemporaryNameBeside(staged.Target);
                }
                failure = MoveOver(staged.Target, aside);
                if (!failure.empty()) {
                    break;
                }
                kept[done].Name = aside;
                kept[done].Moved = true;
            }
        }
        failure = MoveOver(staged.Temporary, staged.Target);
        if (!failure.empty()) {
            break;
        }
        DropPending(staged.Temporary);
    }
    if (!failure.empty()) {
        // The files already replaced get their old files back (one that did not exist before
        // goes again), and so does the failed one where it was moved aside; the other second
        // names go.
        std::string unrestored;
        for (std::size_t i = kept.size(); i-- > 0;) {
            const TStaged& staged = FStaged[i];
            const TKeptFile& old = kept[i];
            if (i < done || (i == done && old.Moved)) {
                if (old.Name.empty()) {
                    RemoveQuietly(staged.Target);
                } else if (!MoveOver(old.Name, staged.Target).empty()) {
                    unrestored +=
                        "; the old \"" + staged.FileName + "\" is left as \"" + old.Name + "\"";
                }
            } else if (!old.Name.empty()) {
                RemoveQuietly(old.Name);
            }
        }
        // The temporary files not renamed are removed when the object goes.
        FStaged.erase(FStaged.begin(), FStaged.begin() + static_cast<std::ptrdiff_t>(done));
        throw EInOutError("cannot replace \"" + FStaged.front().FileName + "\": " + failure +
                          unrestored);
    }
    for (const TKeptFile& file : kept) {
        if (!file.Name.empty()) {
            RemoveQuietly(file.Name);
        }
    }
    FStaged.clear();
#ifdef _WIN32
    ++CommitsEnded;
#else
    // A stop signal that came while the files were replaced came too late to stop anything:
    // every file is new, and the process goes on to end as done, not as stopped before it.
    sigset_t pending;
    if (sigpending(&pending) == 0) {
        for (int signal : CleanedSignals) {
            if (sigismember(&pending, signal) == 1) {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, signal);
                const timespec now{};
                sigtimedwait(&one, nullptr, &now);
            }
        }
    }
#endif
}

void IgnoreGoneOutputFromNowOn()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void FailWritesPastFileSizeLimit()
{
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes)
{
    TFileReplacement replacement;
    replacement.Stage(fileName, bytes);
    replacement.Commit();
}

std::string FileKey(const std::string& fileName)
{
    std::error_code ec;
#ifdef _WIN32
    // A path names a file in many ways on Windows (letter case, short names, hard links, links,
    // other mounts of the volume); the volume's serial number and the file's index on it do not.
    const HANDLE file = CreateFileW(ToPath(fileName).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        if (known) {
            return std::to_string(info.dwVolumeSerialNumber) + ":" +
                   std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                                  info.nFileIndexLow);
        }
    }
    // A file that does not exist yet: its resolved path, in one letter case, as Windows names
    // are.
    const std::wstring path =
        fs::weakly_canonical(fs::absolute(ToPath(fileName), ec), ec).lexically_normal().native();
    std::wstring upper(path.size(), L'\0');
    if (!path.empty() && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(),
                                       static_cast<int>(path.size()), upper.data(),
                                       static_cast<int>(upper.size()), nullptr, nullptr, 0) == 0) {
        upper = path;
    }
    return FromPath(fs::path(upper));
#else
    struct stat info {};
    if (stat(fileName.c_str(), &info) == 0) {
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    // A symbolic link to no file yet keys by the path it leads to, where writing it creates the
    // file: that file is then no other output's.
    std::string resolved = fileName;
    try {
        resolved = FollowLinks(fileName);
    } catch (const EInOutError&) {
        // A loop of links: the name itself, which writing then refuses.
    }
    const fs::path absolute = fs::absolute(ToPath(resolved), ec);
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    // A path the system cannot resolve (a loop of links in it) keys as it is spelt.
    return FromPath((ec ? absolute : canonical).lexically_normal());
#endif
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
