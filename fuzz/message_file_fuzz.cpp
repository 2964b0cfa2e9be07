// The message file reader and writer, with the sample game's coding table. A file that reads
// must build into a well-formed message file that reads back to the same strings, and building
// that again must give the same bytes: the sample table decodes its own encoding.
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_set_check.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"
#include "tools/gamegen/sample_game.h"

#include <filesystem>

namespace {

using textset::TGameTextSet;

std::uint32_t Word(const common::TByteArray& file, std::size_t offset)
{
    return std::uint32_t{file[offset]} | std::uint32_t{file[offset + 1]} << 8 |
           std::uint32_t{file[offset + 2]} << 16 | std::uint32_t{file[offset + 3]} << 24;
}

TGameTextSet& SampleGameSet(fuzz::TLogRecorder& log)
{
    static TGameTextSet* set = [&log] {
        const std::string dir = fuzz::ScratchFile("game");
        std::filesystem::create_directory(dir);
        for (const gamegen::TGeneratedFile& file : gamegen::SampleGameFiles()) {
            if (file.Name.ends_with(".tbl")) {
                fuzz::WriteBytes(dir + "/" + file.Name, file.Bytes);
            }
        }
        auto* made = new TGameTextSet(log.Proc());
        made->LoadTableFromFile(dir + "/game.tbl", false);
        // As the build run does: characters no entry encodes become the bytes of "?".
        made->TextToBytes(u"?", made->DefaultBytes);
        return made;
    }();
    return *set;
}

// The layout every built file has: the header, entries whose word copies agree, and for each
// entry its empty first string (the stop byte alone) right before its text string, both after
// the previous entry's text string and its stop byte.
void CheckBuiltLayout(const common::TByteArray& file, int count)
{
    const std::size_t table =
        textset::MessageHeaderSize + textset::MessageEntrySize * static_cast<std::size_t>(count);
    FUZZ_CHECK(file.size() >= table);
    FUZZ_CHECK(Word(file, 0) == 0);
    FUZZ_CHECK(file[4] == 'T' && file[5] == 'E' && file[6] == 'X' && file[7] == 'T');
    FUZZ_CHECK(Word(file, 8) == (4u | static_cast<std::uint32_t>(count) << 8));
    FUZZ_CHECK(Word(file, 12) == file.size());
    std::uint64_t firstFree = table;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const std::size_t entry = textset::MessageHeaderSize + textset::MessageEntrySize * i;
        const std::uint32_t aux = Word(file, entry);
        const std::uint32_t text = Word(file, entry + 4);
        FUZZ_CHECK(Word(file, entry + 8) == aux);
        FUZZ_CHECK(Word(file, entry + 12) == text);
        FUZZ_CHECK(i == 0 ? aux == firstFree : aux >= firstFree && file[aux - 1] == 0);
        FUZZ_CHECK(text == aux + 1 && text < file.size());
        FUZZ_CHECK(file[aux] == 0);
        firstFree = text + 1;
    }
    FUZZ_CHECK(count == 0 || (file.size() >= firstFree && file.back() == 0));
}

// The extract's round trip: the file read as two items (the second all duplicates once
// optimized), checked plain and optimized for the strings that do not come back. The sample
// table brings every string back, so this table loses some: the text file's own marks, a
// carriage return, and two codes that share one text.
void CheckRoundTrip(const fuzz::TBytes& file)
{
    TGameTextSet set(nullptr);
    common::TUnicodeLines table;
    table.LoadFromBytes(".format\n00!=\n0A=\\n\n0D=\\r\n41=A\n45=E\n5B=[\n40=@\n7B={\n7D=}\n"
                        "65=E\n");
    set.LoadTable(&table, false);
    set.TextToBytes(u"?", set.DefaultBytes);
    std::vector<std::vector<std::string_view>> originals(2);
    for (std::size_t i = 0; i < originals.size(); ++i) {
        set.AddItem(i == 0 ? "a.msg" : "b.msg");
        textset::ExtractMessageFile(set, file.data(), file.size(), &originals[i]);
    }
    for (int i = 0; i < set.ItemCount(); ++i) {
        for (int j = 0; j < set.Item(i).Count(); ++j) {
            if (set.Item(i).Text(j).find(u'\0') != std::u16string_view::npos) {
                return;
            }
        }
    }
    fuzz::CheckLostStrings(set, false, originals);
    set.Optimize(nullptr);
    fuzz::CheckLostStrings(set, true, originals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::TLogRecorder log;
    TGameTextSet& set = SampleGameSet(log);
    set.Clear();
    log.Records.clear();

    // An exact copy, so a read past the end meets the sanitizer.
    const fuzz::TBytes file(data, data + size);
    set.AddItem("a.msg");
    std::vector<std::string_view> strings;
    try {
        textset::ExtractMessageFile(set, file.data(), file.size(), &strings);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, log);
        return 0;
    }
    // One string for word 1 of every group of four words, up to WordsPerEntry * EntryCount.
    const std::uint64_t words =
        std::uint64_t{file[8]} *
        (std::uint64_t{file[9]} | std::uint64_t{file[10]} << 8 | std::uint64_t{file[11]} << 16);
    const int count = set.Item(0).Count();
    FUZZ_CHECK(static_cast<std::uint64_t>(count) == (words + 2) / 4);

    common::TByteArray built;
    const std::size_t builtSize = textset::BuildMessageFile(set, built, 0);
    FUZZ_CHECK(builtSize == built.size());
    CheckBuiltLayout(built, count);

    const fuzz::TBytes copy(built.begin(), built.end());
    set.AddItem("b.msg");
    std::vector<std::string_view> builtStrings;
    textset::ExtractMessageFile(set, copy.data(), copy.size(), &builtStrings);
    FUZZ_CHECK(set.Item(1).Count() == count);
    // The file comes back byte for byte exactly where every string does and the extract finds
    // nothing in its layout to tell.
    const auto& stop = set.Table[static_cast<std::size_t>(set.StopData(0))].Bytes;
    const bool laidOutAsBuilt =
        textset::MessageLayoutDifference(
            file.data(), file.size(), strings,
            std::string_view(reinterpret_cast<const char*>(stop.data()), stop.size()))
            .empty();
    FUZZ_CHECK(builtStrings.size() == strings.size());
    if (builtStrings == strings || !laidOutAsBuilt) {
        FUZZ_CHECK((built == common::TByteArray(file.begin(), file.end())) == laidOutAsBuilt);
    }
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(set.Item(1).Text(i) == set.Item(0).Text(i));
    }
    common::TByteArray rebuilt;
    textset::BuildMessageFile(set, rebuilt, 1);
    FUZZ_CHECK(rebuilt == built);
    FUZZ_CHECK(!log.Has(common::WarningLevel));
    CheckRoundTrip(file);
    return 0;
}
