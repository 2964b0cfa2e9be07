// Every file the font editor writes (font, palettes, coding table, bitmaps) goes to a temporary
// file beside its target and is renamed over it. A write that fails must report the error, leave
// an existing file byte for byte as it was and leave no temporary file behind. The tests run as
// root, where permission bits stop no write, so failures are made otherwise: a file size limit in
// a child process, a target name that is a folder, a folder that does not exist.
#include "common/errors.h"
#include "fontdata/bitmap8.h"
#include "fontdata/font_file.h"
#include "fontdata/font_state.h"
#include "fontdata/palette.h"
#include "fontdata/palette_file.h"
#include "fontdata/table_export.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fontdata {
namespace {

using testsupport::ReadAll;
using testsupport::TTempDir;
using testsupport::WriteAll;

std::string AsString(const common::TByteArray& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One writer: the file name it is given, what it writes, and the bytes it should write.
struct TWriter {
    const char* Name;
    const char* FileName;
    std::function<void(const std::string& fileName)> Write;
    std::function<std::string()> Bytes;
};

std::vector<TWriter> Writers()
{
    static TFontState font;
    static fontdata::TBitmap8 bitmap = [] {
        fontdata::TBitmap8 made(16, 16);
        made.ColorTable() = ApplyPalette(DefaultFontPalette());
        made.Row(3)[5] = 2;
        return made;
    }();
    static std::array<std::int16_t, 128> asciiMap{};
    return {
        {"font", "font.fnt", [](const std::string& f) { SaveFontFile(font, f); },
         [] { return AsString(BuildFontFile(font)); }},
        {"colour table palette", "colours.act",
         [](const std::string& f) {
             SavePaletteFile(f, TPaletteFormat::Act, DefaultFontPalette());
         },
         [] { return AsString(PaletteToBytes(DefaultFontPalette(), TPaletteFormat::Act)); }},
        {"GBA palette", "colours.rgb",
         [](const std::string& f) {
             SavePaletteFile(f, TPaletteFormat::Rgb, DefaultFontPalette());
         },
         [] { return AsString(PaletteToBytes(DefaultFontPalette(), TPaletteFormat::Rgb)); }},
        {"coding table", "font.tbl", [](const std::string& f) { SaveTableFile(f, asciiMap); },
         [] { return ExportTableText(asciiMap); }},
        {"bitmap", "glyph.bmp", [](const std::string& f) { bitmap.SaveToBmpFile(f); },
         [] { return AsString(bitmap.ToBmpFile()); }},
    };
}

using testsupport::Snapshot;

// What a write run in a child process came to.
enum class TChildOutcome { Written, InOutError, OtherError, Died };

// Runs write in a child process whose files may grow to limit bytes at most, so the write of any
// longer file fails part way.
TChildOutcome WriteWithSizeLimit(const std::function<void()>& write, rlim_t limit)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Past the limit a write then fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            _exit(int(TChildOutcome::Died));
        }
        try {
            write();
            _exit(int(TChildOutcome::Written));
        } catch (const common::EInOutError&) {
            _exit(int(TChildOutcome::InOutError));
        } catch (...) {
            _exit(int(TChildOutcome::OtherError));
        }
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return TChildOutcome::Died;
    }
    return static_cast<TChildOutcome>(WEXITSTATUS(status));
}

// Longer than anything written here, so a writer that wrote into the old file in place, even a
// prefix of it, shows.
const std::string OldContent = std::string(3000, 'o') + " the old file\n";

TEST(SafeWriteTest, AWriteCutShortKeepsTheOldFile)
{
    for (const TWriter& writer : Writers()) {
        SCOPED_TRACE(writer.Name);
        TTempDir dir;
        const std::string target = dir.File(writer.FileName);
        WriteAll(target, OldContent);
        const std::string expected = writer.Bytes();
        ASSERT_GT(expected.size(), 16u);
        const auto before = Snapshot(dir.File(""));

        EXPECT_EQ(WriteWithSizeLimit([&] { writer.Write(target); }, 16), TChildOutcome::InOutError);
        EXPECT_EQ(Snapshot(dir.File("")), before);

        // Without the limit the same write replaces the whole file, leaving no tail of it.
        writer.Write(target);
        EXPECT_EQ(ReadAll(target), expected);
        EXPECT_EQ(Snapshot(dir.File("")).size(), 1u);
    }
}

TEST(SafeWriteTest, ANameThatIsAFolderOrLiesInNoFolderIsRefused)
{
    for (const TWriter& writer : Writers()) {
        SCOPED_TRACE(writer.Name);
        TTempDir dir;
        const std::string folder = dir.File(writer.FileName);
        std::filesystem::create_directory(folder);
        WriteAll(folder + "/kept", OldContent);
        const auto before = Snapshot(dir.File(""));

        EXPECT_THROW(writer.Write(folder), common::EInOutError);
        EXPECT_THROW(writer.Write(dir.File("missing/") + writer.FileName), common::EInOutError);
        EXPECT_EQ(Snapshot(dir.File("")), before);
    }
}

} // namespace
} // namespace fontdata
