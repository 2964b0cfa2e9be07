#include "common/errors.h"
#include "common/format.h"
#include "common/int_convert.h"
#include "textset/game_text_set.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Duplicate removal and the optimize data file that records the links.

namespace textset {

using common::ECreateError;

namespace {

struct TOccurrence {
    int Item;
    int Index;
};

// The first occurrence of every text seen so far, in one flat open-addressing table: a slot holds
// the high half of the text's hash and the number of its occurrence (0 marks a free slot), so a
// lookup touches one slot and compares texts only when the hash halves agree.
class TFirstOccurrences {
public:
    TFirstOccurrences(const TGameTextSet& set, std::size_t strings)
        : FSet(set)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * strings) {
            capacity *= 2;
        }
        FSlots.assign(capacity, 0);
        FOccurrences.reserve(strings);
    }

    // The first occurrence of text, or {-1, -1} after recording (item, index) as the first.
    TOccurrence FindOrAdd(const UString& text, int item, int index)
    {
        const std::size_t hash = std::hash<std::u16string_view>()(text);
        const auto tag = static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
            const std::uint64_t slot = FSlots[pos];
            if (slot == 0) {
                FOccurrences.push_back({item, index});
                FSlots[pos] = static_cast<std::uint64_t>(tag) << 32 | FOccurrences.size();
                return {-1, -1};
            }
            if (static_cast<std::uint32_t>(slot >> 32) == tag) {
                const TOccurrence& first = FOccurrences[(slot & 0xFFFFFFFFu) - 1];
                if (FSet.Item(first.Item).Messages[static_cast<std::size_t>(first.Index)].Text ==
                    text) {
                    return first;
                }
            }
        }
    }

private:
    const TGameTextSet& FSet;
    std::vector<std::uint64_t> FSlots;
    std::vector<TOccurrence> FOccurrences;
};

} // namespace

void TGameTextSet::Optimize(const TProgressFunc& progress)
{
    // Items are visited in order, so the occurrence a text finds is the earliest string with that
    // text: the one a full search would find. Linking does not touch any Text, so the texts the
    // table points at stay as they were.
    TFirstOccurrences first(*this, static_cast<std::size_t>(StringCount()));
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TGameText& item = Item(i);
        if (progress && progress(i, count, item.Name)) {
            return;
        }
        for (int j = 0; j < item.Count(); ++j) {
            const TOccurrence found =
                first.FindOrAdd(item.Messages[static_cast<std::size_t>(j)].Text, i, j);
            if (found.Item >= 0) {
                SetLink(i, j, Item(found.Item).Name, found.Index);
            }
        }
    }
}

void OptimizeByFullSearch(TGameTextSet& set, const TProgressFunc& progress)
{
    const int count = set.ItemCount();
    for (int i = 0; i < count; ++i) {
        const TGameText& item = set.Item(i);
        if (progress && progress(i, count, item.Name)) {
            return;
        }
        for (int j = 0; j < item.Count(); ++j) {
            const UString& text = item.Messages[static_cast<std::size_t>(j)].Text;
            bool linked = false;
            for (int k = 0; k <= i && !linked; ++k) {
                const TGameText& earlier = set.Item(k);
                const int end = k < i ? earlier.Count() : j;
                for (int l = 0; l < end; ++l) {
                    if (earlier.Messages[static_cast<std::size_t>(l)].Text == text) {
                        set.SetLink(i, j, earlier.Name, l);
                        linked = true;
                        break;
                    }
                }
            }
        }
    }
}

std::string GetCharPart(const std::string& s, std::string_view delimiters, int partNo, int start,
                        int end)
{
    const int length = static_cast<int>(s.size());
    if (start < 1) {
        start = 1;
    }
    if (end < 1 || end > length) {
        end = length;
    }
    std::string piece;
    int part = 1;
    for (int pos = start; pos <= end; ++pos) {
        const char c = s[static_cast<std::size_t>(pos - 1)];
        if (delimiters.find(c) != std::string_view::npos) {
            if (part == partNo) {
                return piece;
            }
            ++part;
        } else if (part == partNo) {
            piece += c;
        }
    }
    return part == partNo ? piece : std::string();
}

void TGameTextSet::SaveOptimDataToList(common::TNarrowLines* list, bool append)
{
    if (list == nullptr) {
        throw ECreateError("TGameText.SaveOptimDataToList: List does not assigned!", LogProc);
    }
    if (!append) {
        list->Lines.clear();
    }
    for (const auto& item : FItems) {
        list->Lines.push_back(
            common::Format("[@%s,%d]", {item->Name, static_cast<std::int64_t>(item->Count())}));
        for (int j = 0; j < item->Count(); ++j) {
            const TTextMessage& message = item->Messages[static_cast<std::size_t>(j)];
            if (message.Linked) {
                list->Lines.push_back(
                    common::Format("%d,%s,%d", {j, message.ParentName, message.ParentIndex}));
            }
        }
        list->Lines.emplace_back();
    }
}

void TGameTextSet::SaveOptimData(const std::string& fileName)
{
    common::TNarrowLines list;
    SaveOptimDataToList(&list, false);
    try {
        list.SaveToFile(fileName);
    } catch (const std::exception&) {
        throw ECreateError("Error saving file!", LogProc);
    }
}

void TGameTextSet::LoadOptimData(const std::string& fileName)
{
    common::TNarrowLines list;
    list.LoadFromFile(fileName);
    LoadOptimDataFromList(list);
}

void TGameTextSet::LoadOptimDataFromList(const common::TNarrowLines& list)
{
    Clear();
    // Index of the item that link lines apply to; -1 before the first header and after a
    // header that was refused.
    int current = -1;
    for (const std::string& line : list.Lines) {
        if (line.empty()) {
            continue;
        }
        if (line[0] == '[') {
            current = LoadOptimHeader(line) ? ItemCount() - 1 : -1;
        } else {
            LoadOptimLink(line, current);
        }
    }
}

bool TGameTextSet::LoadOptimHeader(const std::string& line)
{
    // Deliberate: the second character is not looked at and the last one is dropped from the
    // name, whatever they are.
    const int length = static_cast<int>(line.size());
    const std::string name = GetCharPart(line, ",", 1, 3, length - 1);
    const std::int32_t count = common::StrToInt(GetCharPart(line, ",]", 2, 1, 0));
    if (count < 0) {
        LogFmt("Invalid strings count in line %s!", {line}, common::ErrorLevel);
        return false;
    }
    AddItem(name);
    FItems.back()->Messages.resize(static_cast<std::size_t>(count));
    return true;
}

void TGameTextSet::LoadOptimLink(const std::string& line, int current)
{
    if (current < 0) {
        LogFmt("No item for link line %s!", {line}, common::ErrorLevel);
        return;
    }
    TGameText& item = Item(current);
    const std::int32_t index = common::StrToInt(GetCharPart(line, ",", 1, 1, 0));
    if (index < 0 || index >= item.Count()) {
        LogFmt("Invalid string number in line %s!", {line}, common::ErrorLevel);
        return;
    }
    TTextMessage& message = item.Messages[static_cast<std::size_t>(index)];
    message.Linked = true;
    message.ParentName = GetCharPart(line, ",", 2, 1, 0);
    message.ParentIndex = common::StrToInt(GetCharPart(line, ",", 3, 1, 0));
}

} // namespace textset
