// Every file the text tool writes (text file, optimize data file, message files) goes to a
// temporary file beside its target and is renamed over it. A write that fails must end the run
// with status 1 and an error line, leave every old file byte for byte as it was and leave no
// temporary file behind. The tests run as root, where permission bits stop no write, so failures
// are made otherwise: a file size limit on the program, or a target name that is a folder.
#include "scrivox_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace scrivox::test {
namespace {

using testsupport::Snapshot;

std::string ReadPipe(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

// The exit status of the child pid, or 128 plus the signal that stopped it; -1 when it could not
// be waited for.
int WaitForRun(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "cannot run " << SCRIVOX_EXE;
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program as RunScrivox does, but with every file it writes limited to limit bytes, so
// the write of any longer file fails part way. Output goes through pipes, which the limit does
// not reach.
// With stopBySignal the program gets SIGXFSZ as it comes (a signal in the middle of a write)
// instead of a failing write.
TRunResult RunWithFileSizeLimit(const std::vector<std::string>& args, const std::string& workDir,
                                rlim_t limit, bool stopBySignal = false)
{
    std::vector<std::string> argv = {SCRIVOX_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& arg : argv) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Past the limit a write then fails with EFBIG instead of killing the program.
        std::signal(SIGXFSZ, stopBySignal ? SIG_DFL : SIG_IGN);
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || chdir(workDir.c_str()) != 0 ||
            dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) {
            _exit(127);
        }
        close(out[0]);
        close(err[0]);
        execv(argp[0], argp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    TRunResult result;
    // The program says little: its output fits the pipe, so reading one pipe after the other
    // cannot stall it.
    result.Out = ReadPipe(out[0]);
    result.Err = ReadPipe(err[0]);
    result.Status = WaitForRun(pid);
    return result;
}

// Runs the program as RunScrivox does, but with standard output a pipe that nobody reads any
// more, as when the program's output goes to a pager that was quit: its first full buffer of
// console lines stops it with SIGPIPE.
TRunResult RunWithoutReader(const std::vector<std::string>& args, const std::string& workDir)
{
    std::vector<std::string> argv = {SCRIVOX_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp = CStrings(argv);
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return {};
    }
    close(out[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        if (chdir(workDir.c_str()) != 0 || dup2(out[1], 1) < 0) {
            _exit(127);
        }
        execv(argp[0], argp.data());
        _exit(127);
    }
    close(out[1]);
    TRunResult result;
    result.Status = WaitForRun(pid);
    return result;
}

// One file the program writes: the run that writes it, the file, and the error class the
// program names when the write fails.
struct TWrite {
    const char* Name;
    std::vector<std::string> Args;
    const char* Target;
    const char* ErrorClass;
    // The error class when the write is cut short, where an earlier write fails first.
    const char* CutShortClass = nullptr;
};

const TWrite Writes[] = {
    {"text file", {"-e", "game", "game/game.tbl", "out/new.txt"}, "out/new.txt", "EInOutError"},
    // The optimize data file is written first, so its failure ends the run.
    {"optimize data file",
     {"-e", "game", "game/game.tbl", "out/new.txt", "out/game.opt"},
     "out/game.opt",
     "ECreateError"},
    // The text file comes after the optimize data: neither file may change.
    {"text file after optimize data",
     {"-e", "game", "game/game.tbl", "out/new.txt", "out/old.opt"},
     "out/new.txt",
     "EInOutError",
     "ECreateError"},
    // The first message file the build writes.
    {"message file",
     {"-b", "game", "game/game.tbl", "out/game.txt"},
     "game/battle.msg",
     "EInOutError"},
    // The last message file the build writes: none of the others may change either.
    {"last message file",
     {"-b", "game", "game/game.tbl", "out/game.txt"},
     "game/town.msg",
     "EInOutError"},
};

class SafeWriteTest : public ::testing::Test {
protected:
    // The sample game in game/, and its text file, extracted as usual, in out/game.txt.
    SafeWriteTest()
    {
        std::filesystem::create_directory(Dir.File("game"));
        std::filesystem::create_directory(Dir.File("out"));
        WriteAll(Dir.File("out/old.opt"), "[@old.msg,0]\r\n\r\n");
        for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".msg") || name.ends_with(".tbl")) {
                std::filesystem::copy_file(entry.path(), Dir.File("game/" + name));
            }
        }
        const TRunResult extract =
            RunScrivox({"-e", "game", "game/game.tbl", "out/game.txt"}, Dir.Path().string());
        EXPECT_EQ(extract.Status, 0) << extract.Err;
    }

    void ExpectRunFailed(const TRunResult& run, const TWrite& write, bool cutShort = false)
    {
        const char* errorClass =
            cutShort && write.CutShortClass != nullptr ? write.CutShortClass : write.ErrorClass;
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err.rfind(errorClass, 0), 0u) << run.Err;
    }

    TTempDir Dir;
};

TEST_F(SafeWriteTest, AWriteCutShortKeepsTheOldFiles)
{
    for (const TWrite& write : Writes) {
        SCOPED_TRACE(write.Name);
        // An old file longer than anything the run writes, so that a write into it in place, even
        // of a prefix, shows.
        WriteAll(Dir.File(write.Target), std::string(4000, 'o') + " the old file\n");
        const auto before = Snapshot(Dir.Path());

        ExpectRunFailed(RunWithFileSizeLimit(write.Args, Dir.Path().string(), 16), write, true);
        EXPECT_EQ(Snapshot(Dir.Path()), before);
    }
}

// Renaming over a folder fails, and renaming over a FIFO or a device would replace it with a
// plain file: each is refused before anything is written, and stays.
TEST_F(SafeWriteTest, ANameThatIsAFolderAFifoOrADeviceIsRefused)
{
    enum class TKind { Folder, Fifo, Device };
    for (const TKind kind : {TKind::Folder, TKind::Fifo, TKind::Device}) {
        for (const TWrite& write : Writes) {
            SCOPED_TRACE(write.Name);
            SCOPED_TRACE(static_cast<int>(kind));
            const std::string target = Dir.File(write.Target);
            std::filesystem::remove(target);
            if (kind == TKind::Folder) {
                std::filesystem::create_directory(target);
                WriteAll(target + "/kept", "kept\n");
            } else if (kind == TKind::Fifo) {
                ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
            } else if (mknod(target.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
                // The device of /dev/null; a system that lets no test make one skips it.
                continue;
            }
            const auto before = Snapshot(Dir.Path());

            ExpectRunFailed(RunScrivox(write.Args, Dir.Path().string()), write);
            EXPECT_EQ(Snapshot(Dir.Path()), before);
            std::filesystem::remove_all(target);
            if (std::string(write.Target).starts_with("game/")) {
                std::filesystem::copy_file(std::string(SAMPLE_GAME_DIR) + "/" +
                                               std::string(write.Target).substr(5),
                                           target);
            }
        }
    }
}

// A name the file system cannot hold takes its temporary file all the same (the temporary's name
// is short and lies in a folder that exists); only its rename would fail, after the files staged
// before it were replaced. It is refused before anything is replaced.
TEST_F(SafeWriteTest, ANameTheFileSystemCannotHoldChangesNothing)
{
    const std::string tooLong(300, 'n');
    // The sample's text and one item more, without a second byte order mark.
    WriteAll(Dir.File("out/long.txt"),
             testsupport::ReadAll(Dir.File("out/game.txt")) +
                 Utf16File("[@" + tooLong + ".msg,1]\n\nB\n{E}\n\n").substr(2));
    const TWrite writes[] = {
        {"text file name too long after the optimize data",
         {"-e", "game", "game/game.tbl", "out/" + tooLong + ".txt", "out/old.opt"},
         "",
         "EInOutError"},
        {"empty text file name after the optimize data",
         {"-e", "game", "game/game.tbl", "", "out/old.opt"},
         "",
         "EInOutError"},
        {"message file name too long after the others",
         {"-b", "game", "game/game.tbl", "out/long.txt"},
         "",
         "EInOutError"},
    };
    for (const TWrite& write : writes) {
        SCOPED_TRACE(write.Name);
        const auto before = Snapshot(Dir.Path());
        ExpectRunFailed(RunScrivox(write.Args, Dir.Path().string()), write);
        EXPECT_EQ(Snapshot(Dir.Path()), before);
    }
}

TEST_F(SafeWriteTest, AReadOnlyFileIsRefusedEvenForRoot)
{
    namespace fs = std::filesystem;
    for (const TWrite& write : Writes) {
        SCOPED_TRACE(write.Name);
        const std::string target = Dir.File(write.Target);
        WriteAll(target, "read-only\n");
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
        const auto before = Snapshot(Dir.Path());

        const TRunResult run = RunScrivox(write.Args, Dir.Path().string());
        ExpectRunFailed(run, write);
        // The optimize data's own message names neither the file nor the cause: both follow it.
        if (std::string(write.ErrorClass) == "ECreateError") {
            const std::vector<std::string> lines = run.Lines();
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(
                std::vector<std::string>(lines.end() - 2, lines.end()),
                (std::vector<std::string>{"***ERROR: Error saving file!",
                                          "***ERROR: cannot write \"" + std::string(write.Target) +
                                              "\": Permission denied"}));
        }
        EXPECT_EQ(Snapshot(Dir.Path()), before);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::group_read);
        fs::permissions(target, fs::perms::owner_all);
        fs::remove(target);
        if (std::string(write.Target).starts_with("game/")) {
            fs::copy_file(std::string(SAMPLE_GAME_DIR) + "/" + std::string(write.Target).substr(5),
                          target);
        }
    }
}

TEST_F(SafeWriteTest, ASignalInTheMiddleOfAWriteLeavesNoTemporary)
{
    for (const TWrite& write : Writes) {
        SCOPED_TRACE(write.Name);
        WriteAll(Dir.File(write.Target), std::string(4000, 'o') + " the old file\n");
        const auto before = Snapshot(Dir.Path());

        const TRunResult run = RunWithFileSizeLimit(write.Args, Dir.Path().string(), 16, true);
        EXPECT_EQ(run.Status, 128 + SIGXFSZ) << run.Out << run.Err;
        EXPECT_EQ(Snapshot(Dir.Path()), before);
    }
}

// The build writes a console line before each message file: with hundreds of files the lines
// fill the output buffer while files are staged, and a reader that has gone stops the run there.
// The old files stay and no temporary is left.
TEST_F(SafeWriteTest, AReaderThatHasGoneLeavesNoTemporary)
{
    std::filesystem::create_directory(Dir.File("many"));
    for (int i = 0; i < 1000; ++i) {
        std::filesystem::copy_file(Dir.File("game/title.msg"),
                                   Dir.File("many/title" + std::to_string(i) + ".msg"));
    }
    const TRunResult extract =
        RunScrivox({"-e", "many", "game/game.tbl", "out/many.txt"}, Dir.Path().string());
    ASSERT_EQ(extract.Status, 0) << extract.Err;
    // A new text, so that a file replaced shows.
    std::string text = ReadAll(Dir.File("out/many.txt"));
    for (std::size_t at = text.find(std::string("N\0e\0w\0", 6)); at != std::string::npos;
         at = text.find(std::string("N\0e\0w\0", 6), at)) {
        text.replace(at, 6, std::string("O\0l\0d\0", 6));
    }
    WriteAll(Dir.File("out/many.txt"), text);
    const auto before = Snapshot(Dir.Path());

    const TRunResult run =
        RunWithoutReader({"-b", "many", "game/game.tbl", "out/many.txt"}, Dir.Path().string());
    EXPECT_EQ(run.Status, 128 + SIGPIPE);
    EXPECT_EQ(Snapshot(Dir.Path()), before);
}

// A replaced file stays what it was besides its bytes: a symbolic link stays a link to the same
// file, permission bits stay, and a name as long as a folder entry may be is written too.
TEST_F(SafeWriteTest, AReplacedFileKeepsItsLinkItsModeAndItsLongName)
{
    namespace fs = std::filesystem;
    const std::string expected = ReadAll(Dir.File("out/game.txt"));
    fs::create_directory(Dir.File("real"));
    WriteAll(Dir.File("real/text.txt"), "old");
    fs::create_symlink("../real/text.txt", Dir.File("out/link.txt"));
    const TRunResult viaLink =
        RunScrivox({"-e", "game", "game/game.tbl", "out/link.txt"}, Dir.Path().string());
    EXPECT_EQ(viaLink.Status, 0) << viaLink.Err;
    EXPECT_TRUE(fs::is_symlink(Dir.File("out/link.txt")));
    EXPECT_EQ(ReadAll(Dir.File("real/text.txt")), expected);

    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(Dir.File("real/text.txt"), mode);
    EXPECT_EQ(
        RunScrivox({"-e", "game", "game/game.tbl", "real/text.txt"}, Dir.Path().string()).Status,
        0);
    EXPECT_EQ(fs::status(Dir.File("real/text.txt")).permissions(), mode);

    const std::string longName = "out/" + std::string(246, 'n') + ".txt";
    const TRunResult longRun =
        RunScrivox({"-e", "game", "game/game.tbl", longName}, Dir.Path().string());
    EXPECT_EQ(longRun.Status, 0) << longRun.Err;
    EXPECT_EQ(ReadAll(Dir.File(longName)), expected);
}

} // namespace
} // namespace scrivox::test
