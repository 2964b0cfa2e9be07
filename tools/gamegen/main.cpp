/*
 * Command-line entry for the generator: the first argument picks the sample game or the corpus,
 * and the rest are the directory and, for the corpus, positional options that override the
 * TCorpusOptions defaults. The exit status is 0 on success, 2 on a wrong argument count or unknown
 * mode, and 1 on any std::exception.
 */
#include "tools/gamegen/corpus.h"
#include "tools/gamegen/sample_game.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

void PrintUsage()
{
    // Each doubled "%%" prints as a single percent sign through printf.
    std::printf("Usage:\n"
                "  gamegen sample <dir>\n"
                "      the sample game: game.tbl, symbols.tbl and a few message files\n"
                "  gamegen corpus <dir> [files] [strings] [duplicate%%] [table entries] [seed]\n"
                "      a large corpus (defaults 1000 files, 1000000 strings, 30%%, 7000, 1)\n");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "sample" && argc == 3) {
            gamegen::WriteFiles(argv[2], gamegen::SampleGameFiles());
            return 0;
        }
        // Options are positional, so setting the seed needs all four before it. A number stoi
        // cannot read throws, which ends in exit status 1.
        if (mode == "corpus" && argc >= 3 && argc <= 8) {
            gamegen::TCorpusOptions options;
            if (argc > 3) {
                options.Files = std::stoi(argv[3]);
            }
            if (argc > 4) {
                options.Strings = std::stoll(argv[4]);
            }
            if (argc > 5) {
                options.DuplicatePercent = std::stoi(argv[5]);
            }
            if (argc > 6) {
                options.TableEntries = std::stoi(argv[6]);
            }
            if (argc > 7) {
                options.Seed = static_cast<std::uint32_t>(std::stoul(argv[7]));
            }
            const gamegen::TCorpusStats stats = gamegen::WriteCorpus(argv[2], options);
            std::printf("%lld strings (%lld repeated), %lld message bytes, %lld UTF-16 units\n",
                        static_cast<long long>(stats.Strings),
                        static_cast<long long>(stats.Duplicates),
                        static_cast<long long>(stats.MessageBytes),
                        static_cast<long long>(stats.TextUnits));
            return 0;
        }
        PrintUsage();
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gamegen: %s\n", error.what());
        return 1;
    }
}
