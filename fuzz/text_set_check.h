#pragma once

#include "common/encoding.h"
#include "common/int_convert.h"
#include "common/line_list.h"
#include "fuzz/fuzz_support.h"
#include "textset/game_text_set.h"
#include "textset/optim_data.h"
#include "textset/round_trip.h"

#include <algorithm>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Comparisons of text sets for the targets of the text tool's files.
namespace fuzz {

// Same items in the same order: names, string counts, links and texts.
inline bool SameItems(const textset::TGameTextSet& a, const textset::TGameTextSet& b)
{
    if (a.ItemCount() != b.ItemCount()) {
        return false;
    }
    for (int i = 0; i < a.ItemCount(); ++i) {
        const textset::TGameText& x = a.Item(i);
        const textset::TGameText& y = b.Item(i);
        if (x.Name != y.Name || x.Count() != y.Count()) {
            return false;
        }
        for (std::size_t j = 0; j < x.Messages.size(); ++j) {
            const textset::TTextMessage& m = x.Messages[j];
            const textset::TTextMessage& n = y.Messages[j];
            if (x.TextOf(m) != y.TextOf(n) || m.Linked != n.Linked ||
                (m.Linked &&
                 (a.ParentNameOf(m) != b.ParentNameOf(n) || m.ParentIndex != n.ParentIndex))) {
                return false;
            }
        }
    }
    return true;
}

// Whether the item names survive the optimize data file: a name holding "]" lets the header's
// count be read from inside the name, which a saved header then gives differently or not at all.
inline bool NamesKeepTheirHeaders(const textset::TGameTextSet& set)
{
    for (int i = 0; i < set.ItemCount(); ++i) {
        if (set.Item(i).Name.find(']') != std::string::npos) {
            return false;
        }
    }
    return true;
}

// Whether the item names also survive the optimized text file, which finds items again by name:
// unique, not empty, not read as an index ("#n"), free of the characters the two files cut their
// lines and headers at, and valid UTF-8. Other bytes reach the text file as Windows-1252
// characters, which read back as UTF-8: a different name.
inline bool NamesFindable(const textset::TGameTextSet& set)
{
    std::set<std::string> seen;
    for (int i = 0; i < set.ItemCount(); ++i) {
        const std::string& name = set.Item(i).Name;
        if (name.empty() || name[0] == '#' || !common::IsValidUtf8(name) ||
            name.find_first_of(std::string_view(",]\r\n\0", 5)) != std::string::npos ||
            !seen.insert(name).second) {
            return false;
        }
    }
    return true;
}

// Whether an optimize data file asks for items of more strings than a run of a target should
// spend its time and memory on. The loader's own limit is covered by the unit tests.
inline bool AsksForHugeItems(const common::TNarrowLines& lines)
{
    constexpr std::int32_t Plenty = 1 << 16;
    return std::any_of(lines.Lines.begin(), lines.Lines.end(), [](const std::string& line) {
        if (line.empty() || line[0] != '[') {
            return false;
        }
        int code = 0;
        const std::int32_t count =
            common::StrToIntCode(textset::GetCharPart(line, ",]", 2, 1, 0), code);
        return code == 0 && count > Plenty;
    });
}

// Checks that textset::FindLostStrings names exactly the strings of set (its items holding the
// game bytes originals gives) that do not come back, against a second way of finding them: the
// text file (and optimize data) written to disk, read back by a fresh set from the files, and
// every string encoded with set's table on its own. Both files must be writable by set: a text
// holding U+0000 is the caller's to leave out.
inline void CheckLostStrings(textset::TGameTextSet& set, bool optimized,
                             const std::vector<std::vector<std::string_view>>& originals)
{
    const std::string textFile = ScratchFile("lost.txt");
    const std::string optimFile = ScratchFile("lost.opt");
    set.SaveTextToFile(textFile);
    std::string optimData;
    if (optimized) {
        set.SaveOptimData(optimFile);
        optimData = ReadBytes(optimFile);
    }
    const std::string text = ReadBytes(textFile);
    const std::vector<textset::TLostString> lost =
        textset::FindLostStrings(set, text, optimized, optimData, originals);

    textset::TGameTextSet back(nullptr);
    back.Table = set.Table;
    back.TableChanged();
    back.TextToBytes(u"?", back.DefaultBytes);
    bool readable = true;
    try {
        if (optimized) {
            back.LoadOptimData(optimFile);
        }
        back.LoadTextFromFile(textFile, optimized);
    } catch (const std::exception&) {
        readable = false;
    }
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < set.ItemCount() && std::size_t(i) < originals.size(); ++i) {
        int backItem = -1;
        for (int k = 0; readable && k < back.ItemCount() && backItem < 0; ++k) {
            backItem = back.Item(k).Name == set.Item(i).Name ? k : -1;
        }
        for (int j = 0;
             j < set.Item(i).Count() && std::size_t(j) < originals[std::size_t(i)].size(); ++j) {
            bool same = false;
            if (backItem >= 0 && j < back.Item(backItem).Count()) {
                try {
                    common::TByteArray bytes;
                    back.ExportString(&bytes, back.GetString(backItem, j), true);
                    same = std::string(bytes.begin(), bytes.end()) ==
                           originals[std::size_t(i)][std::size_t(j)];
                } catch (const std::exception&) {
                }
            }
            if (!same) {
                expected.emplace_back(i, j);
            }
        }
    }
    FUZZ_CHECK(lost.size() == expected.size());
    for (std::size_t k = 0; k < lost.size(); ++k) {
        FUZZ_CHECK(lost[k].Item == expected[k].first && lost[k].Index == expected[k].second);
        FUZZ_CHECK(!lost[k].Reason.empty());
    }

    // The round trip as the extract runs it, the optimize data read first and the later half of
    // the items compared apart (here when waited for), finds the same strings for the same
    // reasons.
    textset::TRoundTrip roundTrip(set, originals);
    roundTrip.EncodeOwnTexts();
    if (optimized) {
        roundTrip.LoadOptimData(optimData);
    }
    const std::vector<textset::TLostString> halves = roundTrip.Check(
        common::DecodeLfText(text), optimized, optimData, [](std::function<void()> work) {
            return std::async(std::launch::deferred, std::move(work));
        });
    FUZZ_CHECK(halves.size() == lost.size());
    for (std::size_t k = 0; k < lost.size(); ++k) {
        FUZZ_CHECK(halves[k].Item == lost[k].Item && halves[k].Index == lost[k].Index &&
                   halves[k].Reason == lost[k].Reason);
    }
}

} // namespace fuzz
