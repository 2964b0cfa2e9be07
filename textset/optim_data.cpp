#include "textset/optim_data.h"

#include "common/errors.h"
#include "common/file_util.h"
#include "common/format.h"
#include "common/int_convert.h"
#include "common/prefetch.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

// Duplicate removal and the optimize data file that records the links.

namespace textset {

using common::ECreateError;
using common::Prefetch;

namespace {

// The first string of one text: where its characters are, and where it stands in the set.
struct TFirst {
    const char16_t* Data;
    std::size_t Length;
    int Item;
    int Index;
};

// The first occurrence of every text seen so far, in one flat open-addressing table. A slot holds
// the high half of the text's hash and the number of its first occurrence (0 marks a free slot),
// so a lookup touches one slot and compares texts only when the hash halves agree.
class TFirstOccurrences {
public:
    explicit TFirstOccurrences(std::size_t strings)
    {
        Size(strings);
        FFirsts.reserve(strings);
    }

    // Brings what a lookup of hash will read into the cache ahead of time, in three steps taken
    // at different distances: the slot, then the first occurrence it names, then its text.
    void PrefetchSlot(std::size_t hash) const { Prefetch(&FSlots[hash & FMask]); }
    void PrefetchFirst(std::size_t hash) const
    {
        const std::uint64_t slot = FSlots[hash & FMask];
        if (slot != 0 && static_cast<std::uint32_t>(slot >> 32) == Tag(hash) &&
            (slot & 0xFFFFFFFFu) <= FFirsts.size()) {
            Prefetch(&FFirsts[(slot & 0xFFFFFFFFu) - 1]);
        }
    }
    void PrefetchText(std::size_t hash) const
    {
        const std::uint64_t slot = FSlots[hash & FMask];
        if (slot != 0 && static_cast<std::uint32_t>(slot >> 32) == Tag(hash) &&
            (slot & 0xFFFFFFFFu) <= FFirsts.size()) {
            Prefetch(FFirsts[(slot & 0xFFFFFFFFu) - 1].Data);
        }
    }

    // The first occurrence of text, or nullptr after recording (item, index) as the first.
    // textHash gives hash for text; it refiles the texts when more come than the table was sized
    // for.
    const TFirst* FindOrAdd(std::u16string_view text, std::size_t hash, int item, int index,
                            TTextHash textHash)
    {
        if (2 * (FFirsts.size() + 1) > FSlots.size()) {
            Grow(textHash);
        }
        const std::uint32_t tag = Tag(hash);
        for (std::size_t pos = hash & FMask;; pos = (pos + 1) & FMask) {
            const std::uint64_t slot = FSlots[pos];
            if (slot == 0) {
                FFirsts.push_back({text.data(), text.size(), item, index});
                FSlots[pos] = static_cast<std::uint64_t>(tag) << 32 | FFirsts.size();
                return nullptr;
            }
            if (static_cast<std::uint32_t>(slot >> 32) == tag) {
                const TFirst& first = FFirsts[(slot & 0xFFFFFFFFu) - 1];
                if (std::u16string_view(first.Data, first.Length) == text) {
                    return &first;
                }
            }
        }
    }

private:
    static std::uint32_t Tag(std::size_t hash)
    {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }

    // At most half full, so that a missing text meets a free slot soon.
    void Size(std::size_t strings)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * strings) {
            capacity *= 2;
        }
        FSlots.assign(capacity, 0);
        FMask = capacity - 1;
    }

    void Grow(TTextHash textHash)
    {
        Size(2 * FFirsts.size() + 2);
        for (std::size_t i = 0; i < FFirsts.size(); ++i) {
            const std::size_t hash =
                textHash(std::u16string_view(FFirsts[i].Data, FFirsts[i].Length));
            std::size_t pos = hash & FMask;
            while (FSlots[pos] != 0) {
                pos = (pos + 1) & FMask;
            }
            FSlots[pos] = static_cast<std::uint64_t>(Tag(hash)) << 32 | (i + 1);
        }
    }

    std::vector<std::uint64_t> FSlots;
    std::size_t FMask = 0;
    std::vector<TFirst> FFirsts;
};

// Walks the texts of items from..to-1 in order.
class TTextCursor {
public:
    TTextCursor(TGameTextSet& set, int from, int to)
        : FSet(set)
        , FItem(from)
        , FEnd(to)
    {
    }

    // The next text in text; false after the last.
    bool Next(std::u16string_view& text)
    {
        while (FItem < FEnd && FIndex >= FSet.Item(FItem).Messages.size()) {
            ++FItem;
            FIndex = 0;
        }
        if (FItem >= FEnd) {
            return false;
        }
        const TGameText& item = FSet.Item(FItem);
        text = item.TextOf(item.Messages[FIndex++]);
        return true;
    }

private:
    TGameTextSet& FSet;
    int FItem;
    int FEnd;
    std::size_t FIndex = 0;
};

// Links the strings of a set to the first earlier string of equal text, a range of items at a
// time, so that the items may be searched while later ones are still being decoded. Items are
// visited in order, so the occurrence a text finds is the earliest string with that text: the one
// a full search would find. Linking touches no text, so the characters the table points at stay
// where they are.
//
// For big games the table is far larger than the cache. Texts are hashed a few strings ahead of
// the search, and what their lookups will read is fetched in steps, so that the memory reads of
// several lookups overlap instead of following one another.
class TOptimizer {
public:
    // strings is what the table is sized for; more may come, at the cost of growing it.
    // Errors are logged through logProc.
    TOptimizer(TGameTextSet& set, std::size_t strings, TTextHash hash, common::TLogProc logProc)
        : FSet(set)
        , FHash(hash)
        , FLogProc(std::move(logProc))
        , FFirst(strings < 0xFFFFFFFFu ? strings : 0)
    {
        if (strings >= 0xFFFFFFFFu) {
            // A slot numbers first occurrences in 32 bits.
            throw ECreateError("Optimize: Too many strings!", FLogProc);
        }
    }

    // Links the strings of items from..to-1, which no one changes meanwhile. progress is called
    // once per item with count as the total; false when it asks to stop.
    bool Run(int from, int to, int count, const TProgressFunc& progress)
    {
        constexpr std::size_t SlotAhead = 32;
        constexpr std::size_t FirstAhead = 16;
        constexpr std::size_t TextAhead = 8;
        constexpr std::size_t Ring = 64;
        std::size_t hashes[Ring];
        std::size_t strings = 0;
        for (int i = from; i < to; ++i) {
            strings += FSet.Item(i).Messages.size();
        }
        if (FSeen + strings >= 0xFFFFFFFFu) {
            throw ECreateError("Optimize: Too many strings!", FLogProc);
        }
        FSeen += strings;
        TTextCursor ahead(FSet, from, to);
        auto hashAhead = [&](std::size_t position) {
            std::u16string_view text;
            if (ahead.Next(text)) {
                hashes[position % Ring] = FHash(text);
                FFirst.PrefetchSlot(hashes[position % Ring]);
            }
        };
        for (std::size_t position = 0; position < SlotAhead; ++position) {
            hashAhead(position);
        }
        std::size_t next = 0;
        for (int i = from; i < to; ++i) {
            TGameText& item = FSet.Item(i);
            if (progress && progress(i, count, item.Name)) {
                return false;
            }
            for (int j = 0; j < item.Count(); ++j, ++next) {
                hashAhead(next + SlotAhead);
                if (next + FirstAhead < strings) {
                    FFirst.PrefetchFirst(hashes[(next + FirstAhead) % Ring]);
                }
                if (next + TextAhead < strings) {
                    FFirst.PrefetchText(hashes[(next + TextAhead) % Ring]);
                }
                const TFirst* found =
                    FFirst.FindOrAdd(item.Text(j), hashes[next % Ring], i, j, FHash);
                if (found != nullptr) {
                    FSet.SetLinkToItem(i, j, found->Item, found->Index);
                }
            }
        }
        return true;
    }

private:
    TGameTextSet& FSet;
    TTextHash FHash;
    common::TLogProc FLogProc;
    TFirstOccurrences FFirst;
    std::size_t FSeen = 0;
};

} // namespace

std::size_t DefaultTextHash(std::u16string_view text)
{
    return std::hash<std::u16string_view>()(text);
}

void TGameTextSet::Optimize(const TProgressFunc& progress, TTextHash hash)
{
    TOptimizer optimizer(*this, static_cast<std::size_t>(StringCount()), hash, LogProc);
    optimizer.Run(0, ItemCount(), ItemCount(), progress);
}

void OptimizeAsItemsCome(TGameTextSet& set, std::size_t strings,
                         const std::function<int(int done)>& itemsReady, TTextHash hash)
{
    TOptimizer optimizer(set, strings, hash, nullptr);
    for (int done = 0;;) {
        const int ready = itemsReady(done);
        if (ready <= done) {
            return;
        }
        optimizer.Run(done, ready, ready, nullptr);
        done = ready;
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
            const std::u16string_view text = item.Text(j);
            bool linked = false;
            for (int k = 0; k <= i && !linked; ++k) {
                const TGameText& earlier = set.Item(k);
                const int end = k < i ? earlier.Count() : j;
                for (int l = 0; l < end; ++l) {
                    if (earlier.Text(l) == text) {
                        set.SetLinkToItem(i, j, k, l);
                        linked = true;
                        break;
                    }
                }
            }
        }
    }
}

std::string GetCharPart(std::string_view s, std::string_view delimiters, int partNo, int start,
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
        list->Lines.push_back(common::Format(
            "[@%s,%d]", {item->Name, static_cast<std::int64_t>(item->Count()) + item->Pending}));
        for (int j = 0; j < item->Count(); ++j) {
            const TTextMessage& message = item->Messages[static_cast<std::size_t>(j)];
            if (message.Linked) {
                list->Lines.push_back(
                    common::Format("%d,%s,%d", {j, ParentNameOf(message), message.ParentIndex}));
            }
        }
        list->Lines.emplace_back();
    }
}

void TGameTextSet::SaveOptimData(const std::string& fileName)
{
    const std::string bytes = SaveOptimDataToBytes();
    try {
        common::WriteFileAtomic(fileName, bytes);
    } catch (const std::exception&) {
        throw ECreateError("Error saving file!", LogProc);
    }
}

std::string TGameTextSet::SaveOptimDataToBytes()
{
    // The lines SaveOptimDataToList makes, each followed by CR LF as the list writes them, made
    // straight into the bytes: a big game has hundreds of thousands of link lines.
    std::size_t size = 0;
    for (const auto& item : FItems) {
        size += item->Name.size() + 20;
        for (const TTextMessage& message : item->Messages) {
            size += message.Linked ? ParentNameOf(message).size() + 26 : 0;
        }
    }
    std::string bytes;
    bytes.reserve(size);
    for (const auto& item : FItems) {
        bytes += "[@";
        bytes += item->Name;
        bytes += ',';
        // The strings still pending count as the header said: a set loaded and saved again
        // writes the same header.
        bytes += std::to_string(static_cast<std::int64_t>(item->Count()) + item->Pending);
        bytes += "]\r\n";
        for (std::size_t j = 0; j < item->Messages.size(); ++j) {
            const TTextMessage& message = item->Messages[j];
            if (message.Linked) {
                bytes += std::to_string(j);
                bytes += ',';
                bytes += ParentNameOf(message);
                bytes += ',';
                bytes += std::to_string(message.ParentIndex);
                bytes += "\r\n";
            }
        }
        bytes += "\r\n";
    }
    return bytes;
}

void TGameTextSet::LoadOptimData(const std::string& fileName, std::int64_t unlinkedBudget)
{
    LoadOptimDataFromBytes(common::ReadFileBytes(fileName), unlinkedBudget);
}

namespace {

// Whether c breaks a line of the optimize data.
bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The lines of optimize data bytes that are not empty, read one at a time as views into the bytes.
// The lines break as TNarrowLines::LoadFromBytes breaks them (CR LF, a lone CR, a lone LF; a NUL
// ends the text), and the loader skips empty lines, so a line is a run of bytes other than CR
// and LF. A copy reads on from where the original is.
class TByteLines {
public:
    explicit TByteLines(std::string_view bytes)
        : FText(bytes.substr(0, bytes.find('\0')))
    {
    }

    // The next line that is not empty; false after the last.
    bool Next(std::string_view& line)
    {
        while (FPos < FText.size() && IsLineBreak(FText[FPos])) {
            ++FPos;
        }
        if (FPos == FText.size()) {
            return false;
        }
        const std::size_t start = FPos;
        while (FPos < FText.size() && !IsLineBreak(FText[FPos])) {
            ++FPos;
        }
        line = FText.substr(start, FPos - start);
        return true;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// The same over the lines of a list.
class TListLines {
public:
    explicit TListLines(const common::TNarrowLines& list)
        : FLines(list.Lines)
    {
    }

    bool Next(std::string_view& line)
    {
        while (FPos < FLines.size() && FLines[FPos].empty()) {
            ++FPos;
        }
        if (FPos == FLines.size()) {
            return false;
        }
        line = FLines[FPos++];
        return true;
    }

private:
    const std::vector<std::string>& FLines;
    std::size_t FPos = 0;
};

} // namespace

void TGameTextSet::LoadOptimDataFromBytes(std::string_view bytes, std::int64_t unlinkedBudget)
{
    // Read in place: a big game's optimize data has hundreds of thousands of lines, which a list
    // would hold as as many strings.
    LoadOptimLines(TByteLines(bytes), unlinkedBudget);
}

void TGameTextSet::LoadOptimDataFromList(const common::TNarrowLines& list,
                                         std::int64_t unlinkedBudget)
{
    LoadOptimLines(TListLines(list), unlinkedBudget);
}

template <typename TLines>
void TGameTextSet::LoadOptimLines(TLines lines, std::int64_t unlinkedBudget)
{
    Clear();
    // Index of the item that link lines apply to; -1 before the first header and after a
    // header that was refused.
    int current = -1;
    std::string_view line;
    while (lines.Next(line)) {
        if (line[0] == '[') {
            // The strings a header counts beyond its link lines must come from text blocks; a
            // count the budget cannot give is refused before any of them is made. Without a
            // budget nothing is refused, and the link lines need no counting.
            std::int64_t links = 0;
            if (unlinkedBudget != NoBudget) {
                TLines ahead = lines;
                std::string_view next;
                while (ahead.Next(next) && next[0] != '[') {
                    ++links;
                }
            }
            current = LoadOptimHeader(line, links, unlinkedBudget) ? ItemCount() - 1 : -1;
        } else {
            LoadOptimLink(line, current);
        }
    }
}

bool TGameTextSet::LoadOptimHeader(std::string_view line, std::int64_t links,
                                   std::int64_t& unlinkedBudget)
{
    // Deliberate: the second character is not looked at and the last one is dropped from the
    // name, whatever they are.
    const int length = static_cast<int>(line.size());
    const std::string name = GetCharPart(line, ",", 1, 3, length - 1);
    const std::int32_t count = common::StrToInt(GetCharPart(line, ",]", 2, 1, 0));
    // A count past what a message file can hold would only make a header of a few bytes claim
    // gigabytes for strings that could never be built.
    if (count < 0 || count > MaxMessageEntries) {
        LogFmt("Invalid strings count in line %s!", {std::string(line)}, common::ErrorLevel);
        return false;
    }
    const std::int64_t unlinked = std::max<std::int64_t>(0, count - links);
    if (unlinked > unlinkedBudget) {
        throw ECreateError("Optimize data: the header %s counts more strings than the text file "
                           "holds!",
                           {std::string(line)}, LogProc);
    }
    AddItem(name);
    FItems.back()->Pending = count;
    // Under a budget the count is known to stand for lines and blocks that exist, so the item's
    // strings get their room at once instead of growing into up to twice of it. Without one
    // (which stays without one) the count reserves nothing.
    if (unlinkedBudget != NoBudget) {
        unlinkedBudget -= unlinked;
        FItems.back()->Messages.reserve(static_cast<std::size_t>(count));
    }
    return true;
}

namespace {

// The first three pieces of line cut at commas, as GetCharPart(line, ",", n, 1, 0) gives them
// for n = 1, 2, 3, found in one pass: optimize data of a big game has hundreds of thousands of
// link lines.
std::array<std::string_view, 3> LinkParts(std::string_view line)
{
    std::array<std::string_view, 3> parts;
    std::size_t start = 0;
    for (std::string_view& part : parts) {
        if (start > line.size()) {
            break;
        }
        const std::size_t comma = line.find(',', start);
        part = line.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                  : comma - start);
        start = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    }
    return parts;
}

} // namespace

void TGameTextSet::LoadOptimLink(std::string_view line, int current)
{
    if (current < 0) {
        LogFmt("No item for link line %s!", {std::string(line)}, common::ErrorLevel);
        return;
    }
    TGameText& item = Item(current);
    const std::array<std::string_view, 3> parts = LinkParts(line);
    const std::int32_t index = common::StrToInt(std::string(parts[0]));
    if (index < 0 || index >= item.Count() + item.Pending) {
        LogFmt("Invalid string number in line %s!", {std::string(line)}, common::ErrorLevel);
        return;
    }
    if (index >= item.Count()) {
        // The strings up to the link are made now; those before it come from text blocks.
        item.Pending -= index + 1 - item.Count();
        item.Messages.resize(static_cast<std::size_t>(index) + 1);
    }
    TTextMessage& message = item.Messages[static_cast<std::size_t>(index)];
    message.Linked = true;
    message.ParentNameId = LinkNameId(parts[1], true);
    message.ParentIndex = common::StrToInt(std::string(parts[2]));
}

} // namespace textset
