#include "textset/message_file.h"

#include "common/errors.h"
#include "common/format.h"
#include "common/prefetch.h"

#include <algorithm>
#include <cstring>

namespace textset {

using common::ECreateError;

namespace {

// Multi-byte character codes of the game start with a byte from 80 up: a lead byte that the
// table does not know keeps its second byte raw too.
const TLeadBytes& GameLeadBytes()
{
    static const TLeadBytes leadBytes = [] {
        TLeadBytes bytes;
        for (std::size_t b = 0x80; b <= 0xFF; ++b) {
            bytes.set(b);
        }
        return bytes;
    }();
    return leadBytes;
}

std::uint32_t ReadWord(const std::uint8_t* data, std::size_t offset)
{
    return static_cast<std::uint32_t>(data[offset]) |
           static_cast<std::uint32_t>(data[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data[offset + 3]) << 24;
}

void WriteWord(common::TByteArray& buffer, std::size_t offset, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i) {
        buffer[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::string CurrentItemName(const TGameTextSet& set)
{
    return set.ItemCount() > 0 ? set.Item(set.ItemCount() - 1).Name : std::string();
}

} // namespace

std::size_t MessageStringCount(const std::uint8_t* data, std::size_t size)
{
    if (size < MessageHeaderSize) {
        return 0;
    }
    const std::uint64_t words = std::uint64_t{data[8]} * (ReadWord(data, 8) >> 8);
    return MessageHeaderSize + 4 * words > size ? 0 : static_cast<std::size_t>((words + 2) / 4);
}

void ExtractMessageFile(TGameTextSet& set, const std::uint8_t* data, std::size_t size,
                        std::vector<std::string_view>* strings)
{
    if (size < MessageHeaderSize) {
        throw ECreateError("ExtractMessageFile: %s is shorter than its header!",
                           {CurrentItemName(set)}, set.LogProc);
    }
    // Only WordsPerEntry and EntryCount are read; the magic and FileSize are not trusted or
    // needed. The words read are word 1 of every group of four, up to WordsPerEntry * EntryCount.
    const std::uint64_t wordsPerEntry = data[8];
    const std::uint64_t entryCount = ReadWord(data, 8) >> 8;
    const std::uint64_t words = wordsPerEntry * entryCount;
    if (MessageHeaderSize + 4 * words > size) {
        throw ECreateError("ExtractMessageFile: %s is shorter than its entry table!",
                           {CurrentItemName(set)}, set.LogProc);
    }
    if (set.ItemCount() > 0) {
        const std::size_t entries = static_cast<std::size_t>((words + 2) / 4);
        TGameText& item = set.Item(set.ItemCount() - 1);
        item.Messages.reserve(entries);
        // The texts are decoded into the item's block, which should neither move while they come
        // nor hold much room that stays unused: it is sized by the strings of the item before,
        // which are of the same game, with an eighth more.
        if (set.ItemCount() > 1) {
            const TGameText& before = set.Item(set.ItemCount() - 2);
            if (before.Count() > 0) {
                const double perString = static_cast<double>(before.TextUnits()) / before.Count();
                item.ReserveText(static_cast<std::size_t>(
                    std::min(perString * 1.125 * static_cast<double>(entries) + 16.0,
                             static_cast<double>(size))));
            }
        }
    }
    for (std::uint64_t w = 1; w < words; w += 4) {
        const std::uint32_t offset = ReadWord(data, MessageHeaderSize + 4 * w);
        const auto entry = static_cast<std::int64_t>(w / 4);
        if (offset >= size) {
            throw ECreateError("ExtractMessageFile: Text offset out of file in %s! (Entry: %d, "
                               "Offset: %d)",
                               {CurrentItemName(set), entry, static_cast<std::int64_t>(offset)},
                               set.LogProc);
        }
        std::size_t consumed = 0;
        const bool stopped =
            set.AddString(data + offset, size - offset, 0, GameLeadBytes(), &consumed);
        if (strings != nullptr) {
            strings->emplace_back(reinterpret_cast<const char*>(data + offset), consumed);
        }
        if (!stopped) {
            throw ECreateError("ExtractMessageFile: No stop data before the end of %s! (Entry: %d)",
                               {CurrentItemName(set), entry}, set.LogProc);
        }
    }
}

std::string MessageLayoutDifference(const std::uint8_t* data, std::size_t size,
                                    const std::vector<std::string_view>& strings,
                                    std::string_view stop)
{
    const std::int64_t wordsPerEntry = data[8];
    const std::int64_t entryCount = ReadWord(data, 8) >> 8;
    if (wordsPerEntry != 4) {
        std::string reason = "its entries have " + common::Counted(wordsPerEntry, "word", "words") +
                             ", where the build writes 4";
        const auto read = static_cast<std::int64_t>(strings.size());
        if (read < entryCount) {
            const std::int64_t left = entryCount - read;
            reason += common::Format(", so that %d of its %d entries %s left out",
                                     {left, entryCount, left == 1 ? "is" : "are"});
        }
        return reason;
    }
    if (ReadWord(data, 0) != 0 || std::memcmp(data + 4, "TEXT", 4) != 0 ||
        ReadWord(data, 12) != size) {
        return "its header is not the one the build writes (its first word, the mark \"TEXT\" or "
               "the file's size)";
    }
    // The build's layout: the entry table, then each entry's empty first string (the stop data
    // alone) right before its text.
    std::uint64_t at = MessageHeaderSize + MessageEntrySize * strings.size();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::size_t entry = MessageHeaderSize + MessageEntrySize * i;
        const std::uint32_t first = ReadWord(data, entry);
        if (first > size || size - first < stop.size() ||
            std::memcmp(data + first, stop.data(), stop.size()) != 0) {
            return common::Format(
                "the first string of entry %d is not empty, and the build writes it empty",
                {static_cast<std::int64_t>(i)});
        }
        const auto text = static_cast<std::uint64_t>(
            reinterpret_cast<const std::uint8_t*>(strings[i].data()) - data);
        if (first != at || ReadWord(data, entry + 8) != first || text != at + stop.size() ||
            ReadWord(data, entry + 12) != text) {
            return "its strings do not follow one another in the order of its entries, as the "
                   "build writes them";
        }
        at = text + strings[i].size();
    }
    if (at < size) {
        return "it holds " +
               common::Counted(static_cast<std::int64_t>(size - at), "byte", "bytes") +
               " after its last string, which the build leaves out";
    }
    return {};
}

std::size_t BuildMessageFile(TGameTextSet& set, common::TByteArray& buffer, int item,
                             std::vector<int>* defaulted)
{
    if (defaulted != nullptr) {
        defaulted->clear();
    }
    if (item < 0 || item >= set.ItemCount()) {
        throw ECreateError("Items out of bounds! (%d/%d)", {item, set.ItemCount() - 1},
                           set.LogProc);
    }
    const TGameText& owner = set.Item(item);
    const int count = owner.Count();
    if (count > MaxMessageEntries) {
        // The header would keep only the low 24 bits and the file would lose strings.
        throw ECreateError("BuildMessageFile: Too many strings in %s! (%d)", {owner.Name, count},
                           set.LogProc);
    }
    const auto entries = static_cast<std::size_t>(count);
    // A linked string's text lies anywhere in the set. Strings are looked up ahead of their turn
    // and fetched in two steps, the string first, then its text, so that the encoder does not
    // wait for memory one string at a time. A string is looked up once: the second step takes
    // what the first one found from a ring of the strings between them.
    constexpr std::size_t StringAhead = 16;
    constexpr std::size_t TextAhead = 8;
    static_assert(TextAhead < StringAhead);
    // Where each string of the ring is stored; Item is -1 where it cannot be looked up.
    struct TStored {
        int Item = -1;
        int Index = 0;
    };
    TStored ahead[StringAhead] = {};
    auto fetchString = [&set, &ahead, item, entries](std::size_t i) {
        TStored& stored = ahead[i % StringAhead];
        if (i >= entries ||
            !set.PeekStoredAt(item, static_cast<int>(i), stored.Item, stored.Index)) {
            stored.Item = -1;
            return;
        }
        // The encoding looks at the stored string itself (a link to a link is refused), then
        // at where its text is.
        const TGameText& storedItem = set.Item(stored.Item);
        const auto at = static_cast<std::size_t>(stored.Index);
        common::Prefetch(&storedItem.Messages[at]);
        if (at < storedItem.Blocks.size()) {
            common::Prefetch(&storedItem.Blocks[at]);
        }
    };
    auto fetchText = [&set, &ahead](std::size_t i) {
        const TStored& stored = ahead[i % StringAhead];
        if (stored.Item >= 0) {
            common::Prefetch(set.StoredText(stored.Item, stored.Index).data());
        }
    };
    for (std::size_t i = 0; i < StringAhead; ++i) {
        fetchString(i);
        if (i < TextAhead) {
            fetchText(i);
        }
    }
    buffer.assign(MessageHeaderSize + MessageEntrySize * entries, 0);
    buffer[4] = 'T';
    buffer[5] = 'E';
    buffer[6] = 'X';
    buffer[7] = 'T';
    WriteWord(buffer, 8, 4u | static_cast<std::uint64_t>(count) << 8);
    common::TByteArray emptyString;
    for (std::size_t i = 0; i < entries; ++i) {
        fetchString(i + StringAhead);
        fetchText(i + TextAhead);
        const std::size_t entry = MessageHeaderSize + MessageEntrySize * i;
        WriteWord(buffer, entry, buffer.size());
        WriteWord(buffer, entry + 8, buffer.size());
        // Every entry starts with an empty string, whose bytes (the stop data) are the same each
        // time: they are encoded for the first entry and copied for the others.
        if (i == 0) {
            const std::size_t before = buffer.size();
            set.ExportString(&buffer, UString(), true);
            emptyString.assign(buffer.begin() + static_cast<std::ptrdiff_t>(before), buffer.end());
        } else {
            buffer.insert(buffer.end(), emptyString.begin(), emptyString.end());
        }
        WriteWord(buffer, entry + 4, buffer.size());
        WriteWord(buffer, entry + 12, buffer.size());
        bool usedDefault = false;
        set.ExportString(&buffer, set.StringView(item, static_cast<int>(i)), true, &usedDefault);
        if (usedDefault && defaulted != nullptr) {
            defaulted->push_back(static_cast<int>(i));
        }
        if (buffer.size() > 0xFFFFFFFFu) {
            throw ECreateError("BuildMessageFile: %s would pass 4 GiB!", {owner.Name}, set.LogProc);
        }
    }
    WriteWord(buffer, 12, buffer.size());
    return buffer.size();
}

} // namespace textset
