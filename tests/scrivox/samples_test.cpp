#include "scrivox_fixture.h"
#include "tools/gamegen/sample_game.h"

namespace scrivox::test {
namespace {

const std::string SampleDir = SAMPLE_GAME_DIR;

TEST(SampleGameTest, IsWhatTheGeneratorMakes)
{
    for (const gamegen::TGeneratedFile& file : gamegen::SampleGameFiles()) {
        EXPECT_EQ(ReadAll(SampleDir + "/" + file.Name), file.Bytes) << file.Name;
    }
}

// Extract, delete the message files, build: every file comes back byte for byte, with and
// without optimize data.
TEST(SampleGameTest, ExtractAndBuildGiveBackTheSameFiles)
{
    const std::vector<gamegen::TGeneratedFile> files = gamegen::SampleGameFiles();
    for (bool optimized : {true, false}) {
        SCOPED_TRACE(optimized ? "optimized" : "plain");
        TTempDir dir;
        std::filesystem::create_directory(dir.File("game"));
        for (const gamegen::TGeneratedFile& file : files) {
            std::filesystem::copy_file(SampleDir + "/" + file.Name, dir.File("game/" + file.Name));
        }
        // The table is named with the program's own separator, as a user of its platform would.
        const std::string table = std::string("game") + Target.Separator + "game.tbl";
        std::vector<std::string> extract = {"-e", "game", table, "game.txt"};
        std::vector<std::string> build = {"-b", "game", table, "game.txt"};
        if (optimized) {
            extract.push_back("game.opt");
            build.push_back("game.opt");
        }
        const TRunResult extracted = RunScrivox(extract, dir.File(""));
        ASSERT_EQ(extracted.Status, 0) << extracted.Out << extracted.Err;
        for (const auto& line : extracted.OutLines()) {
            EXPECT_EQ(line.find("***"), std::string::npos) << line;
        }
        if (optimized) {
            // The sample repeats strings across files, so some strings are linked.
            EXPECT_NE(ReadAll(dir.File("game.opt")).find(",battle.msg,"), std::string::npos);
        }
        for (const gamegen::TGeneratedFile& file : files) {
            if (file.Name.ends_with(".msg")) {
                std::filesystem::remove(dir.File("game/" + file.Name));
            }
        }
        const TRunResult built = RunScrivox(build, dir.File(""));
        ASSERT_EQ(built.Status, 0) << built.Out << built.Err;
        for (const gamegen::TGeneratedFile& file : files) {
            EXPECT_EQ(ReadAll(dir.File("game/" + file.Name)), file.Bytes) << file.Name;
        }
    }
}

} // namespace
} // namespace scrivox::test
