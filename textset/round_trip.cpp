#include "textset/round_trip.h"

#include "common/encoding.h"
#include "common/line_list.h"
#include "common/on_exit.h"
#include "common/prefetch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace textset {

namespace {

// Why a string's text does not come back, in the translator's words. readBack is empty when the
// read-back text holds nothing in its place.
std::string LostReason(const TGameTextSet& set, std::u16string_view text,
                       const std::optional<std::u16string_view>& readBack, bool readable)
{
    if (text.rfind(set.ItemPrefix, 0) == 0 ||
        text.rfind(set.StringsSeparator + set.ItemPrefix, 0) == 0) {
        return "it begins with \"" + common::Utf16ToNarrow(set.ItemPrefix) +
               "\", which the text file takes for the start of a message file";
    }
    if (text.find(set.StringsEndDelimiter) != UString::npos) {
        return "it holds the end mark \"" +
               common::Utf16ToNarrow(set.StringsEndDelimiter.substr(1)) +
               "\" at the start of a line, which the text file takes for the end of the string";
    }
    if (text.find(u'\r') != UString::npos) {
        return "it holds a carriage return, which the text file turns into a line break";
    }
    if (text.find(u'\u2028') != UString::npos) {
        return "it holds a line separator (U+2028), which the text file turns into a line break";
    }
    if (!readable) {
        return "another string breaks the text file, so that the build refuses it";
    }
    if (!readBack) {
        return "an earlier string breaks the text file, so that this one is lost";
    }
    if (*readBack != text) {
        return "the text file does not carry its text unchanged";
    }
    if (!set.MaskPrefix.empty() && text.find(set.MaskPrefix) != UString::npos) {
        return "the table gives other bytes for its text: it holds text that reads as a "
               "raw-byte escape, or two codes of the table share one text";
    }
    return "the table gives other bytes for its text: two codes of the table share one text, "
           "or the string ends with other stop data than the table's first";
}

// Whether a string whose text is lost moves the strings after it too: its text, as the text file
// reads it back (CR LF, a carriage return alone and a line separator each become a line break),
// starts a message file or ends its block early.
bool BreaksTheTextFile(const TGameTextSet& set, std::u16string_view text)
{
    const UString lines = common::WithLfBreaks(text);
    return lines.rfind(set.ItemPrefix, 0) == 0 ||
           lines.rfind(set.StringsSeparator + set.ItemPrefix, 0) == 0 ||
           lines.find(set.StringsEndDelimiter) != UString::npos;
}

bool SameBytes(std::string_view original, const common::TByteArray& bytes)
{
    return original.size() == bytes.size() &&
           (bytes.empty() || std::memcmp(original.data(), bytes.data(), bytes.size()) == 0);
}

// What the round trip keeps of one string of the read-back set: where its block stands in the
// text, and whether the block's bytes are known to equal the original bytes of the string at the
// same place in the set's item of that name. Strings that come back need nothing more, so the
// read-back strings are neither copied nor encoded a second time.
struct TReadBackString {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    bool Filled = false;
    bool SameAsOriginal = false;
};

} // namespace

// The read-back set as the build holds it, with the strings' texts left in the text they were
// read from. The reading only notes where each block lies; which blocks give their original
// bytes is found after it, on two threads (a block whose text differs from the set's own is
// encoded then).
class TReadBack {
public:
    TReadBack(const TGameTextSet& set, const std::vector<std::vector<std::string_view>>& originals)
        : FBack(nullptr)
        , FEncoder(nullptr)
        , FSet(set)
        , FOriginals(originals)
        , FStringCount(set.StringCount())
    {
        // Both encode as the build does: with the set's table, and its question mark where the
        // table has no entry.
        for (TGameTextSet* encoder : {&FBack, &FEncoder}) {
            encoder->Table = set.Table;
            encoder->TableChanged();
            common::TByteArray questionMark;
            encoder->TextToBytes(u"?", questionMark);
            encoder->DefaultBytes = questionMark;
        }
        // The build writes each item to the file of its name; the first item of a name is the
        // one compared.
        for (int i = set.ItemCount() - 1; i >= 0; --i) {
            FSetItems[set.Item(i).Name] = i;
        }
        for (const auto& [name, i] : FSetItems) {
            if (static_cast<std::size_t>(i) < FOriginals.size()) {
                FOwnItems.push_back(i);
            }
        }
        FEncodesBack.resize(FOriginals.size());
        FBack.BlockSink = [this](int item, int index, std::u16string_view block) {
            Keep(item, index, block);
        };
        ReadyToEncode();
    }

    // The read-back set's sink points here.
    TReadBack(const TReadBack&) = delete;
    TReadBack& operator=(const TReadBack&) = delete;

    // Encodes every unlinked string of the set from its own text, so that a block that reads
    // back as that text needs no encoding of its own (a linked string has no block of its own in
    // the text). Reads the set without changing it, and touches nothing else that the set's owner
    // or the reading back uses meanwhile: it has an encoder of its own. Two threads may call it
    // at once: each takes the items the other has not. Returns early, leaving items to a later
    // call, once until (when given) is true.
    void EncodeOwnTexts(const std::atomic<bool>* until)
    {
        common::TByteArray bytes;
        for (std::size_t k = 0; (until == nullptr || !until->load()) &&
                                (k = FNextOwnItem.fetch_add(1)) < FOwnItems.size();) {
            const int i = FOwnItems[k];
            const TGameText& item = FSet.Item(i);
            const std::vector<std::string_view>& originals =
                FOriginals[static_cast<std::size_t>(i)];
            std::vector<bool>& encodesBack = FEncodesBack[static_cast<std::size_t>(i)];
            encodesBack.resize(std::min(item.Messages.size(), originals.size()));
            for (std::size_t j = 0; j < encodesBack.size(); ++j) {
                if (item.Messages[j].Linked) {
                    continue;
                }
                try {
                    bytes.clear();
                    FEncoder.ExportString(&bytes, item.TextOf(item.Messages[j]), true);
                    encodesBack[j] = SameBytes(originals[j], bytes);
                } catch (const std::exception&) {
                    // Left to the comparison, which meets the same failure.
                }
            }
        }
    }

    // Reads the optimize data as the build does, once; a failure is kept for Load.
    void LoadOptimData(std::string_view optimData)
    {
        if (FOptimData != TOptimData::NotRead) {
            return;
        }
        try {
            // Every unlinked string has one block in the text, so the set's strings bound what
            // the headers may count.
            FBack.LoadOptimDataFromBytes(optimData, FStringCount);
            FOptimData = TOptimData::Read;
        } catch (const std::exception&) {
            FOptimData = TOptimData::Refused;
        }
    }

    // Reads the files as the build does, after LoadOptimData, when it was called (EncodeOwnTexts
    // may run meanwhile); false when the build would refuse them. lfText must stay while the
    // read-back set is asked about its strings.
    bool Load(const UString& lfText, bool optimized, std::string_view optimData)
    {
        FText = &lfText;
        if (optimized) {
            LoadOptimData(optimData);
            if (FOptimData == TOptimData::Refused) {
                return false;
            }
        }
        try {
            FBack.LoadLfText(lfText, optimized);
        } catch (const std::exception&) {
            return false;
        }
        for (int i = FBack.ItemCount() - 1; i >= 0; --i) {
            FBackItems[FBack.Item(i).Name] = i;
        }
        return true;
    }

    // After a Load that succeeded: finds which kept blocks give their original bytes, on this
    // thread and, with beside, on the thread it gives, an item at a time.
    void Settle(const TRunBeside& beside)
    {
        std::atomic<std::size_t> next(0);
        common::ShareWithBeside(
            [this, &next] {
                common::TByteArray bytes;
                for (std::size_t i = 0; (i = next.fetch_add(1)) < FKept.size();) {
                    SettleItem(i, bytes);
                }
            },
            FKept.size() > 1 ? beside : TRunBeside());
    }

    // The read-back item holding the strings of the set's item called name, or -1.
    int BackItem(const std::string& name) const
    {
        const auto found = FBackItems.find(name);
        return found == FBackItems.end() ? -1 : found->second;
    }

    int Count(int backItem) const { return FBack.Item(backItem).Count(); }

    // Builds the lookups that encoding makes on first use, so that several threads may then
    // encode with the read-back set at once.
    void ReadyToEncode()
    {
        common::TByteArray none;
        FBack.ExportString(&none, std::u16string_view(), false);
        FEncoder.ExportString(&none, std::u16string_view(), false);
    }

    // Where the text the build encodes for string index of backItem is kept: the string itself
    // or its parent. Item is -1 where a link leads nowhere or names its item by number, which
    // ComesBack then looks into the way the build does.
    struct TSlot {
        int Item = -1;
        int Index = 0;
    };
    TSlot Resolve(int backItem, int index) const
    {
        TSlot slot;
        if (!FBack.PeekStoredAt(backItem, index, slot.Item, slot.Index)) {
            slot.Item = -1;
        }
        return slot;
    }

    // Whether string index of backItem (kept in slot, from Resolve), as the build encodes it,
    // gives original. readBack gets the text the build encodes for it; it stays empty when the
    // build has none (a link to a missing string) or cannot encode it. encoded is the caller's
    // room for the encoding, one per thread; nothing else here changes, and nothing is logged.
    bool ComesBack(int backItem, int index, TSlot slot, std::string_view original,
                   std::optional<std::u16string_view>& readBack, common::TByteArray& encoded)
    {
        try {
            if (slot.Item < 0) {
                const auto [item, at] = FBack.StoredAt(backItem, index);
                slot = {item, at};
            }
            const TReadBackString kept = Kept(slot.Item, slot.Index);
            readBack = kept.Filled ? std::u16string_view(*FText).substr(kept.Offset, kept.Length)
                                   : std::u16string_view();
            if (kept.SameAsOriginal) {
                const std::string_view bytes = Original(slot);
                return (bytes.data() == original.data() && bytes.size() == original.size()) ||
                       bytes == original;
            }
            encoded.clear();
            FBack.ExportString(&encoded, *readBack, true);
            return SameBytes(original, encoded);
        } catch (const std::exception&) {
            readBack.reset();
            return false;
        }
    }

    // Fetches into the cache what ComesBack will read for slot: its kept entry and where its
    // original bytes are when ahead is true, else, once those have come, the original bytes. A
    // linked string's are anywhere in memory.
    void Fetch(TSlot slot, bool ahead) const
    {
        const auto i = static_cast<std::size_t>(slot.Item);
        const auto j = static_cast<std::size_t>(slot.Index);
        if (slot.Item < 0 || i >= FKept.size() || j >= FKept[i].size() || FOriginalOf[i] < 0 ||
            j >= FOriginals[static_cast<std::size_t>(FOriginalOf[i])].size()) {
            return;
        }
        if (ahead) {
            common::Prefetch(&FKept[i][j]);
            common::Prefetch(&Original(slot));
        } else {
            common::Prefetch(Original(slot).data());
        }
    }

private:
    // The original bytes that a kept string with SameAsOriginal set is known to give.
    const std::string_view& Original(TSlot slot) const
    {
        return FOriginals[static_cast<std::size_t>(FOriginalOf[static_cast<std::size_t>(
            slot.Item)])][static_cast<std::size_t>(slot.Index)];
    }

    TReadBackString Kept(int item, int index) const
    {
        const auto i = static_cast<std::size_t>(item);
        const auto j = static_cast<std::size_t>(index);
        return i < FKept.size() && j < FKept[i].size() ? FKept[i][j] : TReadBackString();
    }

    void Keep(int item, int index, std::u16string_view block)
    {
        const auto i = static_cast<std::size_t>(item);
        const auto j = static_cast<std::size_t>(index);
        if (i >= FKept.size()) {
            FKept.resize(i + 1);
            FOriginalOf.resize(i + 1, Unknown);
        }
        if (FOriginalOf[i] == Unknown) {
            const auto found = FSetItems.find(FBack.Item(item).Name);
            FOriginalOf[i] = found == FSetItems.end() ? None : found->second;
        }
        std::vector<TReadBackString>& kept = FKept[i];
        if (j >= kept.size()) {
            kept.resize(std::max(j + 1, static_cast<std::size_t>(FBack.Item(item).Count())));
        }
        TReadBackString& entry = kept[j];
        entry.Offset = static_cast<std::uint32_t>(block.data() - FText->data());
        entry.Length = static_cast<std::uint32_t>(block.size());
        entry.Filled = true;
        entry.SameAsOriginal = false;
    }

    // Finds, for the kept strings of read-back item i, whether their blocks give the original
    // bytes; bytes is the calling thread's room for encoding. Items are independent of each
    // other, and of nothing else that changes meanwhile.
    void SettleItem(std::size_t i, common::TByteArray& bytes)
    {
        const int original = FOriginalOf[i];
        if (original < 0) {
            return;
        }
        const std::vector<std::string_view>& originals =
            FOriginals[static_cast<std::size_t>(original)];
        const std::vector<bool>& encodesBack = FEncodesBack[static_cast<std::size_t>(original)];
        const TGameText& own = FSet.Item(original);
        std::vector<TReadBackString>& kept = FKept[i];
        for (std::size_t j = 0; j < kept.size() && j < originals.size(); ++j) {
            TReadBackString& entry = kept[j];
            if (!entry.Filled) {
                continue;
            }
            const std::u16string_view block =
                std::u16string_view(*FText).substr(entry.Offset, entry.Length);
            // A block that reads back as the set's own text gives the bytes found for that text.
            if (j < encodesBack.size() && block == own.TextOf(own.Messages[j])) {
                entry.SameAsOriginal = encodesBack[j];
                continue;
            }
            try {
                bytes.clear();
                FBack.ExportString(&bytes, block, true);
                entry.SameAsOriginal = SameBytes(originals[j], bytes);
            } catch (const std::exception&) {
                // Left to the comparison, which meets the same failure.
            }
        }
    }

    static constexpr int Unknown = -2;
    static constexpr int None = -1;
    enum class TOptimData { NotRead, Read, Refused };

    TGameTextSet FBack;
    // The encoder of the set's own texts, the read-back set's twin but for its strings.
    TGameTextSet FEncoder;
    const TGameTextSet& FSet;
    const UString* FText = nullptr;
    const std::vector<std::vector<std::string_view>>& FOriginals;
    const std::int64_t FStringCount;
    TOptimData FOptimData = TOptimData::NotRead;
    // Per item of the set that is the first of its name: whether each string's own text is known
    // to encode to its original bytes (false for a linked string, which is not encoded).
    std::vector<std::vector<bool>> FEncodesBack;
    std::unordered_map<std::string, int> FSetItems;
    // Those items, and the next of them that EncodeOwnTexts gives a thread.
    std::vector<int> FOwnItems;
    std::atomic<std::size_t> FNextOwnItem{0};
    std::unordered_map<std::string, int> FBackItems;
    // Per read-back item: its strings, and the set's item of its name (None, or Unknown before
    // its first block).
    std::vector<std::vector<TReadBackString>> FKept;
    std::vector<int> FOriginalOf;
};

namespace {

// The text a string of set keeps for the build, found the way StringView finds it, where that
// cannot fail and so log nothing; false otherwise.
bool QuietStringView(const TGameTextSet& set, int item, int index, std::u16string_view& text)
{
    int storedItem = 0;
    int storedIndex = 0;
    if (!set.PeekStoredAt(item, index, storedItem, storedIndex) ||
        (set.RefuseDamagedText && set.Item(storedItem).IsLinked(storedIndex))) {
        return false;
    }
    text = set.StoredText(storedItem, storedIndex);
    return true;
}

// Compares the strings of the set's item i with what comes back, adding the lost ones to lost in
// string order; bytes is this thread's room for encoding. When quiet, gives up (adding nothing)
// where a lost string's text could only be had through the set's log, or anything failed: the
// caller then compares the item loudly, on its own thread. Items are independent of each other,
// so that several threads may compare items at once.
bool CompareItem(TGameTextSet& set, const std::vector<std::vector<std::string_view>>& originals,
                 TReadBack& back, bool readable, int i, common::TByteArray& bytes,
                 std::vector<TLostString>& lost, bool quiet)
{
    {
        const std::size_t itemStart = lost.size();
        try {
            const TGameText& item = set.Item(i);
            const std::vector<std::string_view>& itemOriginals =
                originals[static_cast<std::size_t>(i)];
            const int backItem = readable ? back.BackItem(item.Name) : -1;
            // Once a string breaks the text file's structure, the later strings of its item are
            // read from the wrong places: a loss among them is blamed on the break.
            bool broken = false;
            const int count = std::min(item.Count(), static_cast<int>(itemOriginals.size()));
            // Strings are resolved a few ahead of their turn and what they read is fetched in two
            // steps, so that the memory of linked strings does not keep the loop waiting.
            constexpr int Ahead = 16;
            constexpr int Near = 8;
            std::array<TReadBack::TSlot, 2 * Ahead> slots;
            auto slot = [&slots](int j) -> TReadBack::TSlot& {
                return slots[static_cast<std::size_t>(j % (2 * Ahead))];
            };
            auto resolve = [&](int j) {
                if (backItem >= 0 && j < count) {
                    slot(j) = back.Resolve(backItem, j);
                    back.Fetch(slot(j), true);
                }
            };
            auto fetchNear = [&](int j) {
                if (backItem >= 0 && j < count) {
                    back.Fetch(slot(j), false);
                }
            };
            for (int j = 0; j < Ahead; ++j) {
                resolve(j);
            }
            for (int j = 0; j < Near; ++j) {
                fetchNear(j);
            }
            for (int j = 0; j < count; ++j) {
                resolve(j + Ahead);
                fetchNear(j + Near);
                std::optional<std::u16string_view> readBack;
                if (backItem >= 0 && j < back.Count(backItem) &&
                    back.ComesBack(backItem, j, slot(j), itemOriginals[static_cast<std::size_t>(j)],
                                   readBack, bytes)) {
                    continue;
                }
                std::u16string_view text;
                if (!quiet) {
                    text = set.StringView(i, j);
                } else if (!QuietStringView(set, i, j, text)) {
                    lost.resize(itemStart);
                    return false;
                }
                std::string reason =
                    LostReason(set, text, broken ? std::nullopt : readBack, readable);
                broken = broken || BreaksTheTextFile(set, text);
                lost.push_back({i, j, std::move(reason)});
            }
        } catch (...) {
            if (!quiet) {
                throw;
            }
            lost.resize(itemStart);
            return false;
        }
    }
    return true;
}

// The items not yet taken, [first, last), which two threads take from either end.
class TItemEnds {
public:
    explicit TItemEnds(int items)
        : FEnds(Pack(0, items))
    {
    }

    // The first item left, or -1 when none is.
    int TakeFirst()
    {
        std::uint64_t ends = FEnds.load();
        do {
            if (First(ends) >= Last(ends)) {
                return -1;
            }
        } while (!FEnds.compare_exchange_weak(ends, Pack(First(ends) + 1, Last(ends))));
        return First(ends);
    }

    // The last item left, or -1 when none is.
    int TakeLast()
    {
        std::uint64_t ends = FEnds.load();
        do {
            if (First(ends) >= Last(ends)) {
                return -1;
            }
        } while (!FEnds.compare_exchange_weak(ends, Pack(First(ends), Last(ends) - 1)));
        return Last(ends) - 1;
    }

    // Leaves the item TakeLast gave last to TakeFirst; the one that calls TakeLast only.
    void GiveBackLast()
    {
        std::uint64_t ends = FEnds.load();
        while (!FEnds.compare_exchange_weak(ends, Pack(First(ends), Last(ends) + 1))) {
        }
    }

private:
    static std::uint64_t Pack(int first, int last)
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32 |
               static_cast<std::uint32_t>(last);
    }
    static int First(std::uint64_t ends) { return static_cast<int>(ends >> 32); }
    static int Last(std::uint64_t ends) { return static_cast<int>(ends & 0xFFFFFFFFU); }

    std::atomic<std::uint64_t> FEnds;
};

} // namespace

TRoundTrip::TRoundTrip(TGameTextSet& set,
                       const std::vector<std::vector<std::string_view>>& originals)
    : FSet(set)
    , FOriginals(originals)
    , FReadBack(std::make_unique<TReadBack>(set, originals))
{
}

TRoundTrip::~TRoundTrip() = default;

void TRoundTrip::EncodeOwnTexts(const std::atomic<bool>* until)
{
    FReadBack->EncodeOwnTexts(until);
}

void TRoundTrip::LoadOptimData(std::string_view optimData)
{
    FReadBack->LoadOptimData(optimData);
}

void TRoundTrip::ReadText(const UString& lfText, bool optimized, std::string_view optimData)
{
    FReadable = FReadBack->Load(lfText, optimized, optimData);
    FRead = true;
}

std::vector<TLostString> TRoundTrip::Check(const UString& lfText, bool optimized,
                                           std::string_view optimData, const TRunBeside& beside)
{
    TReadBack& back = *FReadBack;
    if (!FRead) {
        ReadText(lfText, optimized, optimData);
    }
    // What earlier calls left.
    back.EncodeOwnTexts(nullptr);
    const bool readable = FReadable;
    if (readable) {
        back.Settle(beside);
    }
    const int items =
        static_cast<int>(std::min(static_cast<std::size_t>(FSet.ItemCount()), FOriginals.size()));
    std::vector<TLostString> lost;
    common::TByteArray bytes;
    if (!beside || items < 2) {
        for (int i = 0; i < items; ++i) {
            CompareItem(FSet, FOriginals, back, readable, i, bytes, lost, false);
        }
        return lost;
    }
    // This thread takes the items from the first on, the task beside from the last back, one at a
    // time, until they meet: later items link more often and take longer, so neither thread may
    // be given a fixed half. The task compares quietly and hands back an item it gives up on,
    // so that whatever the set would log is logged here, in order.
    TItemEnds ends(items);
    std::vector<TLostString> laterLost;
    common::TByteArray laterBytes;
    std::atomic<bool> stop(false);
    std::future<void> later;
    {
        // However this scope ends, the task beside ends before what it uses goes.
        const common::TOnExit wait([&stop, &later] {
            stop = true;
            if (later.valid()) {
                later.wait();
            }
        });
        try {
            later = beside([&] {
                for (int i = 0;
                     !stop.load(std::memory_order_relaxed) && (i = ends.TakeLast()) >= 0;) {
                    if (!CompareItem(FSet, FOriginals, back, readable, i, laterBytes, laterLost,
                                     true)) {
                        ends.GiveBackLast();
                        break;
                    }
                }
            });
        } catch (const std::exception&) {
            // Without a task beside, this thread compares every item.
        }
        for (int i = 0; (i = ends.TakeFirst()) >= 0;) {
            CompareItem(FSet, FOriginals, back, readable, i, bytes, lost, false);
        }
        if (later.valid()) {
            try {
                later.get();
            } catch (const std::exception&) {
                // The quiet comparison throws nothing, so a task that failed took no item it did
                // not compare or give back.
            }
        }
    }
    // What the task gave back, or took and never compared, comes between the two ranges.
    for (int i = 0; (i = ends.TakeFirst()) >= 0;) {
        CompareItem(FSet, FOriginals, back, readable, i, bytes, lost, false);
    }
    // The task's items came last first, each one's strings in order.
    std::stable_sort(laterLost.begin(), laterLost.end(),
                     [](const TLostString& a, const TLostString& b) { return a.Item < b.Item; });
    lost.insert(lost.end(), std::make_move_iterator(laterLost.begin()),
                std::make_move_iterator(laterLost.end()));
    return lost;
}

std::vector<TLostString>
FindLostStrings(TGameTextSet& set, std::string_view text, bool optimized,
                std::string_view optimData,
                const std::vector<std::vector<std::string_view>>& originals)
{
    return FindLostStringsInLfText(set, common::DecodeLfText(text), optimized, optimData,
                                   originals);
}

std::vector<TLostString>
FindLostStringsInLfText(TGameTextSet& set, const UString& lfText, bool optimized,
                        std::string_view optimData,
                        const std::vector<std::vector<std::string_view>>& originals)
{
    TRoundTrip roundTrip(set, originals);
    roundTrip.EncodeOwnTexts();
    return roundTrip.Check(lfText, optimized, optimData);
}

} // namespace textset
