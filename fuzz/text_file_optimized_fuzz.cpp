// The text file reader in optimized mode. The input is an optimize data file and a text file,
// cut at the part marker. What loads must save into an optimize data file and a text file that
// load back to the same items, links and texts.
#include "common/errors.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_set_check.h"
#include "textset/game_text_set.h"

namespace {

using textset::TGameTextSet;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<fuzz::TBytes> parts = fuzz::SplitInput(data, size, 2);
    common::TNarrowLines optimLines;
    optimLines.LoadFromBytes(fuzz::AsChars(parts[0]));
    if (fuzz::AsksForHugeItems(optimLines)) {
        return 0;
    }
    const std::string textFile = fuzz::ScratchFile("input.txt");
    fuzz::WriteBytes(textFile, parts.size() > 1 ? fuzz::AsChars(parts[1]) : std::string_view());

    fuzz::TLogRecorder log;
    TGameTextSet loaded(log.Proc());
    try {
        loaded.LoadOptimDataFromList(optimLines);
    } catch (const common::EConvertError&) {
        return 0;
    }
    const int items = loaded.ItemCount();
    try {
        loaded.LoadTextFromFile(textFile, true);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, log);
        return 0;
    }
    // The text file fills items; it never adds any.
    FUZZ_CHECK(loaded.ItemCount() == items);
    if (!fuzz::NamesFindable(loaded)) {
        return 0;
    }

    const std::string optimData = fuzz::ScratchFile("saved.opt");
    const std::string savedText = fuzz::ScratchFile("saved.txt");
    loaded.SaveOptimData(optimData);
    loaded.SaveTextToFile(savedText);
    fuzz::TLogRecorder reloadLog;
    TGameTextSet reloaded(reloadLog.Proc());
    reloaded.LoadOptimData(optimData);
    try {
        reloaded.LoadTextFromFile(savedText, true);
    } catch (const common::ECreateError& error) {
        fuzz::CheckErrorLogged(error, reloadLog);
        FUZZ_CHECK(false && "files the program wrote itself did not load");
    }
    FUZZ_CHECK(!reloadLog.Has(common::WarningLevel));
    FUZZ_CHECK(fuzz::SameItems(loaded, reloaded));
    return 0;
}
