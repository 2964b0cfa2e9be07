#include "common/errors.h"
#include "common/file_util.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace common {
namespace {

namespace fs = std::filesystem;

class FileUtil : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FDir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testsupport::TTempDir FTemp;
    const fs::path& FDir = FTemp.Path();
};

TEST_F(FileUtil, WriteThenReadBackAndReplace)
{
    const std::string file = PathOf("a.bin");
    WriteFileAtomic(file, std::string("one\0two", 7));
    EXPECT_EQ(ReadFileBytes(file), std::string("one\0two", 7));
    WriteFileAtomic(file, "");
    EXPECT_EQ(ReadFileBytes(file), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});
}

TEST_F(FileUtil, ReadingMissingFileNamesItAndTheReason)
{
    const std::string file = PathOf("missing.msg");
    try {
        ReadFileBytes(file);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "cannot open \"" + file + "\": No such file or directory");
    }
}

TEST_F(FileUtil, WritingOverADirectoryFailsAndLeavesIt)
{
    fs::create_directory(FDir / "d");
    EXPECT_THROW(WriteFileAtomic(PathOf("d"), "x"), EInOutError);
    EXPECT_TRUE(fs::is_directory(FDir / "d"));
    EXPECT_EQ(Names(), std::vector<std::string>{"d"});
}

#ifndef _WIN32
// Lowers the file size limit so that writing more fails part-way, as a full disk would.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(FileUtil, FailedWriteLeavesOldFileWholeAndNoTemporary)
{
    const std::string file = PathOf("keep.txt");
    WriteFileAtomic(file, "old content");
    {
        TFileSizeLimit limit(64);
        EXPECT_THROW(WriteFileAtomic(file, std::string(100000, 'n')), EInOutError);
    }
    EXPECT_EQ(ReadFileBytes(file), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
}

// A run stopped while its files are staged leaves the old files and no temporary behind.
TEST_F(FileUtil, AStopSignalRemovesStagedTemporaries)
{
    const std::string file = PathOf("keep.txt");
    WriteFileAtomic(file, "old content");
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
        SCOPED_TRACE(stop);
        const pid_t pid = fork();
        if (pid == 0) {
            // SIGQUIT would leave a core file among the files looked at.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            TFileReplacement replacement;
            replacement.Stage(file, "new content");
            replacement.Stage(PathOf("other.txt"), "other");
            raise(stop);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop) << status;
        EXPECT_EQ(ReadFileBytes(file), "old content");
        EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
    }
}

// An editor's save past the file-size limit fails as a save to a full disk does, and the process
// (with the work it holds) goes on: the old file stays whole and no temporary is left.
TEST_F(FileUtil, PastTheFileSizeLimitASaveFailsAndTheProcessGoesOn)
{
    const std::string file = PathOf("keep.txt");
    WriteFileAtomic(file, "old content");
    const pid_t pid = fork();
    if (pid == 0) {
        FailWritesPastFileSizeLimit();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomic(file, std::string(100000, 'n'));
            _exit(1);
        } catch (const EInOutError& error) {
            _exit(error.Message() == "cannot write \"" + file + "\": File too large" ? 7 : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    EXPECT_EQ(ReadFileBytes(file), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
}

// In a folder with the sticky bit (such as /tmp), another user's file may not be renamed over.
// It is refused before anything is written, so that a commit of several files leaves neither a
// temporary nor a second name of an old file that it may not remove.
TEST_F(FileUtil, AnotherUsersFileInAStickyFolderIsRefusedBeforeAnythingIsWritten)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making another user's file needs root";
    }
    fs::permissions(FDir, fs::perms::all | fs::perms::sticky_bit);
    WriteFileAtomic(PathOf("theirs"), "old");
    fs::permissions(FDir / "theirs", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::group_write |
                                         fs::perms::others_read | fs::perms::others_write);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        try {
            TFileReplacement replacement;
            replacement.Stage(PathOf("mine"), "new");
            replacement.Stage(PathOf("theirs"), "new");
            replacement.Commit();
            _exit(1);
        } catch (const EInOutError& error) {
            _exit(error.Message() ==
                          "cannot write \"" + PathOf("theirs") + "\": Operation not permitted"
                      ? 7
                      : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    EXPECT_EQ(ReadFileBytes(PathOf("theirs")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"theirs"});
}

// A stop signal that comes while the files are replaced waits until all of them are, and is then
// dropped: the run ends as done, with every file new. (Blocked here from before the commit, the
// signal is pending all through it, as one that comes in the middle would be.)
TEST_F(FileUtil, AStopSignalDuringTheCommitComesTooLate)
{
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(stop);
        WriteFileAtomic(PathOf("a"), "old a");
        const pid_t pid = fork();
        if (pid == 0) {
            TFileReplacement replacement;
            replacement.Stage(PathOf("a"), "new a");
            replacement.Stage(PathOf("b"), "new b");
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, stop);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            raise(stop);
            replacement.Commit();
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFileBytes(PathOf("a")), "new a");
        EXPECT_EQ(ReadFileBytes(PathOf("b")), "new b");
        fs::remove(FDir / "b");
    }
}

// A helper thread takes none of the stop signals, so they reach the thread that stages files;
// the thread that asks is the only one changed.
TEST(StopSignals, AHelperThreadKeepsThemFromItself)
{
    auto blocked = [] {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        std::vector<int> signals;
        for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE, SIGQUIT}) {
            if (sigismember(&mask, stop) == 1) {
                signals.push_back(stop);
            }
        }
        return signals;
    };
    std::vector<int> inHelper;
    std::thread helper([&] {
        KeepStopSignalsFromThisThread();
        inHelper = blocked();
    });
    helper.join();
    EXPECT_EQ(inHelper, (std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE, SIGQUIT}));
    EXPECT_TRUE(blocked().empty());
}
#endif

TEST_F(FileUtil, FilesReplacedTogetherOrNotAtAll)
{
    WriteFileAtomic(PathOf("a"), "old a");
    fs::create_directory(FDir / "b");
    {
        TFileReplacement replacement;
        replacement.Stage(PathOf("a"), "new a");
        EXPECT_THROW(replacement.Stage(PathOf("b"), "new b"), EInOutError);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("a")), "old a");
    TFileReplacement replacement;
    replacement.Stage(PathOf("a"), "new a");
    replacement.Stage(PathOf("c"), "new c");
    EXPECT_EQ(ReadFileBytes(PathOf("a")), "old a");
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes(PathOf("a")), "new a");
    EXPECT_EQ(ReadFileBytes(PathOf("c")), "new c");
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

// A rename that fails part-way puts back what was replaced before it: the old files, and no file
// where there was none. Nothing the commit made stays behind.
TEST_F(FileUtil, CommitFailingPartWayChangesNothing)
{
    for (const char* name : {"a", "b", "c"}) {
        WriteFileAtomic(PathOf(name), std::string("old ") + name);
    }
    {
        TFileReplacement replacement;
        for (const char* name : {"a", "new", "b", "c"}) {
            replacement.Stage(PathOf(name), std::string("new ") + name);
        }
        fs::remove(FDir / "b");
        fs::create_directories(FDir / "b" / "full");
        try {
            replacement.Commit();
            ADD_FAILURE() << "the commit went through";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Message().rfind("cannot replace \"" + PathOf("b") + "\": ", 0), 0u)
                << error.Message();
        }
    }
    EXPECT_EQ(ReadFileBytes(PathOf("a")), "old a");
    EXPECT_TRUE(fs::is_directory(FDir / "b" / "full"));
    EXPECT_EQ(ReadFileBytes(PathOf("c")), "old c");
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

#ifndef _WIN32
// A FIFO or a device has no size to read up to and no place a file could be renamed over: it is
// refused as input and as target, and left as it is. A FIFO without a writer is where a blocking
// open would wait for good, so the reading runs in a child that an alarm stops.
TEST_F(FileUtil, FifosAndDevicesAreNeitherReadNorReplaced)
{
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0644), 0);
    // The device of /dev/null, made here: the test must not touch the system's own.
    const bool haveDevice = mknod(PathOf("null").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    std::vector<std::string> specials = {PathOf("fifo"), "/dev/zero"};
    if (haveDevice) {
        specials.push_back(PathOf("null"));
    }
    fs::create_symlink(FDir / "fifo", FDir / "link");
    specials.push_back(PathOf("link"));
    for (const std::string& special : specials) {
        SCOPED_TRACE(special);
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(20);
            try {
                ReadFileBytes(special);
            } catch (const EInOutError& e) {
                _exit(e.Message() == "cannot read \"" + special + "\": not a regular file" ? 0 : 2);
            } catch (...) {
                _exit(3);
            }
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    for (const char* name : {"fifo", "null", "link"}) {
        if (std::string(name) == "null" && !haveDevice) {
            continue;
        }
        SCOPED_TRACE(name);
        TFileReplacement replacement;
        replacement.Stage(PathOf("a"), "new a");
        try {
            replacement.Stage(PathOf(name), "new");
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "cannot write \"" + PathOf(name) + "\": not a regular file");
        }
    }
    EXPECT_TRUE(fs::is_fifo(FDir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(FDir / "link"));
    if (haveDevice) {
        EXPECT_TRUE(fs::is_character_file(FDir / "null"));
    }
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"fifo", "link"};
    if (haveDevice) {
        expected.push_back("null");
    }
    EXPECT_EQ(names, expected);
}
#endif

#ifndef _WIN32
// A sparse file larger than the machine's memory takes no room on disk, but reading it whole
// would ask for all of it at once: it is refused before anything is allocated.
TEST_F(FileUtil, AFileLargerThanMemoryIsRefused)
{
    const auto memory = static_cast<off_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    const std::string file = PathOf("sparse.tbl");
    WriteFileAtomic(file, "41=A\n");
    if (truncate(file.c_str(), memory + 1) != 0) {
        GTEST_SKIP() << "the file system holds no file of " << memory + 1 << " bytes";
    }
    try {
        ReadFileBytes(file);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "cannot read \"" + file + "\": File too large");
    }
}
#endif

TEST_F(FileUtil, ExistenceAndSameFile)
{
    const std::string file = PathOf("t.tbl");
    WriteFileAtomic(file, "41=A");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(PathOf("none.tbl")));
    EXPECT_FALSE(FileExists(FDir.string()));
    EXPECT_FALSE(FileExists(""));

    fs::create_directory(FDir / "sub");
    EXPECT_TRUE(SameFile(file, PathOf("sub/../t.tbl")));
    EXPECT_FALSE(SameFile(file, PathOf("sub")));
    EXPECT_FALSE(SameFile(file, PathOf("none.tbl")));
#ifndef _WIN32
    fs::create_symlink(file, FDir / "link.tbl");
    EXPECT_TRUE(SameFile(file, PathOf("link.tbl")));
#endif
}

#ifndef _WIN32
// Writing through a symbolic link to no file yet creates the file it leads to: its key is that
// file's, however the link spells the way there.
TEST_F(FileUtil, ALinkToNoFileYetKeysAsTheFileItLeadsTo)
{
    fs::create_directory(FDir / "sub");
    fs::create_symlink("later.txt", FDir / "plain");
    fs::create_symlink("../later.txt", FDir / "sub" / "up");
    fs::create_symlink("plain", FDir / "chain");
    const std::string later = FileKey(PathOf("later.txt"));
    for (const char* name : {"plain", "sub/up", "chain"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileKey(PathOf(name)), later);
    }
    EXPECT_NE(FileKey(PathOf("sub/later.txt")), later);
    // A loop of links keys by its own name, without an error.
    fs::create_symlink("loop2", FDir / "loop1");
    fs::create_symlink("loop1", FDir / "loop2");
    EXPECT_NE(FileKey(PathOf("loop1")), FileKey(PathOf("loop2")));
}
#endif

TEST(PathParts, DirectoryAndName)
{
    const std::string sep(1, PathSeparator());
    struct TCase {
        std::string Path;
        std::string Dir;
        std::string Name;
    };
    const TCase cases[] = {
        {"a" + sep + "b" + sep + "c.tbl", "a" + sep + "b" + sep, "c.tbl"},
        {"c.tbl", "", "c.tbl"},
        {sep + "c.tbl", sep, "c.tbl"},
        {"a" + sep, "a" + sep, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ExtractFilePath(c.Path), c.Dir);
        EXPECT_EQ(ExtractFileName(c.Path), c.Name);
    }
    EXPECT_TRUE(IsAbsolutePath(ExpandFileName("x.tbl")));
    EXPECT_EQ(ExtractFileName(ExpandFileName("d" + sep + ".." + sep + "x.tbl")), "x.tbl");
    EXPECT_EQ(ExpandFileName("d" + sep + ".." + sep + "x.tbl"), ExpandFileName("x.tbl"));
}

} // namespace
} // namespace common
