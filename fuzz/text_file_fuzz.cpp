// The text file reader in plain mode, and what the extract run does with what it read. The input
// is a text file. Reading it from the file and from a line list must agree; the fast writer must
// give the bytes of the line list's writer; saving and loading again must give the same items;
// the linear duplicate search must link what the full search links; the optimize data file with
// the optimized text file must build every string back to its text; and the extract's check must
// name exactly the strings that do not come back (the seeds named lost_* each lose some).
#include "common/errors.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_set_check.h"
#include "textset/game_text_set.h"
#include "textset/optim_data.h"

namespace {

using textset::TGameTextSet;

void LoadOrFail(TGameTextSet& set, const std::string& fileName, bool optimized,
                const fuzz::TLogRecorder& log)
{
    try {
        set.LoadTextFromFile(fileName, optimized);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, log);
        FUZZ_CHECK(false && "a file the program wrote itself did not load");
    }
}

void CheckDuplicateSearch(const std::string& saved, int stopAt)
{
    TGameTextSet linear(nullptr);
    TGameTextSet full(nullptr);
    linear.LoadTextFromFile(saved, false);
    full.LoadTextFromFile(saved, false);
    const common::TProgressFunc progress = [stopAt](int index, int, const std::string&) {
        return index == stopAt;
    };
    linear.Optimize(progress);
    textset::OptimizeByFullSearch(full, progress);
    FUZZ_CHECK(fuzz::SameItems(linear, full));
}

// The extract run with optimize data, then the build run's loading: every string must come
// back with its text, a linked one through its parent.
void CheckOptimizedRoundTrip(const TGameTextSet& original, const std::string& saved)
{
    TGameTextSet optimized(nullptr);
    optimized.LoadTextFromFile(saved, false);
    optimized.Optimize(nullptr);
    const std::string optimData = fuzz::ScratchFile("optimized.opt");
    const std::string optimText = fuzz::ScratchFile("optimized.txt");
    optimized.SaveOptimData(optimData);
    optimized.SaveTextToFile(optimText);

    fuzz::TLogRecorder log;
    TGameTextSet built(log.Proc());
    built.LoadOptimData(optimData);
    LoadOrFail(built, optimText, true, log);
    FUZZ_CHECK(!log.Has(common::WarningLevel));
    FUZZ_CHECK(built.ItemCount() == original.ItemCount());
    for (int i = 0; i < original.ItemCount(); ++i) {
        FUZZ_CHECK(built.Item(i).Count() == original.Item(i).Count());
        for (int j = 0; j < original.Item(i).Count(); ++j) {
            FUZZ_CHECK(built.GetString(i, j) == original.Item(i).Text(j));
        }
    }
}

// The extract's round trip over the strings read, plain and optimized, with a small table whose
// marks and escapes the texts may hold. Each string's original bytes are its own encoding, and the
// set holds it twice over: once with the text as read, and once, as an extract reads a game,
// with the text the table decodes from those bytes (escapes become the characters they stand for,
// so a decoded text can begin with the item prefix, hold the end mark or a carriage return, read
// back as a raw-byte escape, or take the other code of a text that two codes share).
void CheckRoundTrip(const TGameTextSet& loaded)
{
    TGameTextSet set(nullptr);
    TGameTextSet decoded(nullptr);
    common::TUnicodeLines table;
    // The characters of the text file's own marks, and two that may share text with them.
    table.LoadFromBytes(".format\n00!=\n0A=\\n\n0D=\\r\n41=A\n42=B\n7B={\n7D=}\n5B=[\n40=@\n"
                        "45=E\n5D=]\n2C=,\n60=E\n");
    for (TGameTextSet* each : {&set, &decoded}) {
        each->LoadTable(&table, false);
        each->TextToBytes(u"?", each->DefaultBytes);
    }
    std::vector<std::vector<std::string>> encoded(std::size_t(loaded.ItemCount()));
    std::vector<std::vector<std::string_view>> originals(encoded.size());
    std::vector<std::vector<std::string_view>> decodedOriginals(encoded.size());
    for (int i = 0; i < loaded.ItemCount(); ++i) {
        set.AddItem(loaded.Item(i).Name);
        for (int j = 0; j < loaded.Item(i).Count(); ++j) {
            const std::u16string_view text = loaded.Item(i).Text(j);
            if (text.find(u'\0') != std::u16string_view::npos) {
                return;
            }
            set.AddString(i, text);
            common::TByteArray string;
            set.ExportString(&string, text, true);
            encoded[std::size_t(i)].emplace_back(string.begin(), string.end());
        }
    }
    for (int i = 0; i < loaded.ItemCount(); ++i) {
        decoded.AddItem(loaded.Item(i).Name);
        for (const std::string& string : encoded[std::size_t(i)]) {
            originals[std::size_t(i)].push_back(string);
            // What the extract keeps of a string is what decoding it consumed, up to its stop data.
            std::size_t consumed = 0;
            decoded.AddString(reinterpret_cast<const std::uint8_t*>(string.data()), string.size(),
                              0, {}, &consumed);
            decodedOriginals[std::size_t(i)].push_back(
                std::string_view(string).substr(0, consumed));
        }
    }
    fuzz::CheckLostStrings(set, false, originals);
    set.Optimize(nullptr);
    fuzz::CheckLostStrings(set, true, originals);
    fuzz::CheckLostStrings(decoded, false, decodedOriginals);
    decoded.Optimize(nullptr);
    fuzz::CheckLostStrings(decoded, true, decodedOriginals);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string inputFile = fuzz::ScratchFile("input.txt");
    fuzz::WriteBytes(inputFile, input);

    fuzz::TLogRecorder log;
    TGameTextSet loaded(log.Proc());
    common::TUnicodeLines lines;
    lines.LoadFromBytes(input);
    TGameTextSet fromList(nullptr);
    try {
        loaded.LoadTextFromFile(inputFile, false);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, log);
        try {
            fromList.LoadTextFromList(&lines, false);
            FUZZ_CHECK(false && "the line list read what the file reader refused");
        } catch (const common::ECreateError&) {
        }
        return 0;
    }
    fromList.LoadTextFromList(&lines, false);
    FUZZ_CHECK(fuzz::SameItems(loaded, fromList));

    const std::string saved = fuzz::ScratchFile("saved.txt");
    loaded.SaveTextToFile(saved);
    common::TUnicodeLines savedLines;
    loaded.SaveTextToList(&savedLines);
    FUZZ_CHECK(fuzz::ReadBytes(saved) == savedLines.SaveToBytes());

    fuzz::TLogRecorder reloadLog;
    TGameTextSet reloaded(reloadLog.Proc());
    LoadOrFail(reloaded, saved, false, reloadLog);
    FUZZ_CHECK(!reloadLog.Has(common::WarningLevel));
    FUZZ_CHECK(fuzz::SameItems(loaded, reloaded));

    CheckDuplicateSearch(saved,
                         loaded.ItemCount() == 0 ? 0 : static_cast<int>(size) % loaded.ItemCount());
    if (fuzz::NamesFindable(loaded)) {
        CheckOptimizedRoundTrip(loaded, saved);
        CheckRoundTrip(loaded);
    }
    return 0;
}
