// The optimize data reader. What loads must save into a file that loads back to the same items
// and links, and the file written must be the lines the list writer gives.
#include "common/errors.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_set_check.h"
#include "textset/game_text_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    common::TNarrowLines lines;
    lines.LoadFromBytes(input);
    if (fuzz::AsksForHugeItems(lines)) {
        return 0;
    }
    const std::string inputFile = fuzz::ScratchFile("input.opt");
    fuzz::WriteBytes(inputFile, input);

    fuzz::TLogRecorder log;
    textset::TGameTextSet loaded(log.Proc());
    try {
        loaded.LoadOptimData(inputFile);
    } catch (const common::EConvertError&) {
        return 0;
    }
    textset::TGameTextSet fromList(nullptr);
    fromList.LoadOptimDataFromList(lines);
    FUZZ_CHECK(fuzz::SameItems(loaded, fromList));
    for (int i = 0; i < loaded.ItemCount(); ++i) {
        for (const textset::TTextMessage& message : loaded.Item(i).Messages) {
            FUZZ_CHECK(message.TextLength == 0);
        }
    }

    const std::string saved = fuzz::ScratchFile("saved.opt");
    loaded.SaveOptimData(saved);
    common::TNarrowLines savedLines;
    loaded.SaveOptimDataToList(&savedLines, false);
    FUZZ_CHECK(fuzz::ReadBytes(saved) == savedLines.SaveToBytes());

    // A name holding "]" lets the header's count be read from inside the name, which the saved
    // header then gives differently (or not at all); such files do not come back.
    if (!fuzz::NamesKeepTheirHeaders(loaded)) {
        return 0;
    }
    fuzz::TLogRecorder reloadLog;
    textset::TGameTextSet reloaded(reloadLog.Proc());
    reloaded.LoadOptimData(saved);
    FUZZ_CHECK(!reloadLog.Has(common::WarningLevel));
    FUZZ_CHECK(fuzz::SameItems(loaded, reloaded));
    return 0;
}
