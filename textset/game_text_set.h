#pragma once

#include "codingtable/table.h"
#include "common/line_list.h"
#include "common/types.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace textset {

using codingtable::TLeadBytes;
using common::TProgressFunc;
using common::UString;

class TGameTextSet;

// One string of a message file. Its text lies in its item's texts (TGameText::Text), TextLength
// units from TextAt. A linked string duplicates string ParentIndex of the item whose name the set
// holding it keeps under ParentNameId (TGameTextSet::ParentNameOf): its own text is never written
// to the text file nor encoded.
struct TTextMessage {
    std::size_t TextAt = 0;
    std::uint32_t TextLength = 0;
    // -1 for a string that was never linked.
    std::int32_t ParentNameId = -1;
    std::int32_t ParentIndex = 0;
    // After ParentIndex, so that the flag takes no padding of its own.
    bool Linked = false;
};
// A big game holds a million strings, the extract two sets of them, and every fresh megabyte of
// them costs time to map: the texts of an item therefore lie in one block of its own, not in a
// string each, and the parent's name is kept once by the set, not in each link.
static_assert(sizeof(TTextMessage) <= 24, "a string's record takes no more than 24 bytes");

using TTextMessages = std::vector<TTextMessage>;

// The strings of one message file, in the order of its entry table. Name is the file's name
// without directory (the file system's bytes).
class TGameText {
public:
    std::string Name;
    TTextMessages Messages;
    // Strings at the end of the item that its optimize data header counts and that no line has
    // given yet. The optimized text file's blocks add them one at a time, so that a header's count
    // reserves nothing ahead of what is read. They are neither in Messages nor in Count().
    std::int32_t Pending = 0;
    // When the set keeps the blocks of a loaded text in it (TGameTextSet::KeepBlocksInText), the
    // text of each string as that text holds it, by index; a string past its end has its own.
    // Empty otherwise.
    std::vector<std::u16string_view> Blocks;

    // Appends a string holding text.
    void Add(std::u16string_view text);
    // Appends a string, then decodes game bytes from data (size bytes available) into it with
    // table's codec. Returns the bytes consumed; *stopped tells whether stop data ended the
    // string. Decoding errors pass through; the appended string stays with what was decoded.
    std::size_t Import(codingtable::TTable& table, const std::uint8_t* data, std::size_t size,
                       const TLeadBytes& leadBytes, int maxLen, bool* stopped = nullptr);
    int Count() const { return static_cast<int>(Messages.size()); }
    // The caller passes a valid index.
    bool IsLinked(int index) const { return Messages[static_cast<std::size_t>(index)].Linked; }
    // The text string index holds (a link is not followed). Valid until a text of the item is
    // set or added; the caller passes a valid index.
    std::u16string_view Text(int index) const
    {
        return TextOf(Messages[static_cast<std::size_t>(index)]);
    }
    // The text of message, one of this item's Messages.
    std::u16string_view TextOf(const TTextMessage& message) const
    {
        return std::u16string_view(FTexts.data() + message.TextAt, message.TextLength);
    }
    // Gives string index (a valid index) text; its old text stays unused in the item's block.
    void SetText(int index, std::u16string_view text);
    // Room for units more units of text, so that the item's block is not moved while they come.
    void ReserveText(std::size_t units) { FTexts.reserve(FTexts.size() + units); }
    // The units the item's texts take, old texts included.
    std::size_t TextUnits() const { return FTexts.size(); }

private:
    friend class TGameTextSet;
    // Every text of the item, one after the other.
    UString FTexts;
    // The id the set keeps this item's name under for links, or -1 before the first link to it:
    // the duplicate search links hundreds of thousands of strings to a few items' names.
    std::int32_t FLinkNameId = -1;

    // Points message at the units of FTexts from at to its end.
    static void EndText(TTextMessage& message, std::size_t at, std::size_t end);
};

using TGameTextArray = std::vector<std::unique_ptr<TGameText>>;

// The first item of every name, for looking items up by name: a flat table of names and item
// numbers, compact enough to stay in the cache while millions of linked strings look their
// parents up (short names are held in the slot itself).
class TItemNameIndex {
public:
    // Records index under name unless an earlier item has that name.
    void Add(std::string_view name, int index);
    // The first item named name, or -1.
    int Find(std::string_view name) const;
    void Clear();

private:
    struct TSlot {
        std::string Name;
        std::size_t Hash = 0;
        // -1 marks a free slot.
        std::int32_t Item = -1;
    };
    std::vector<TSlot> FSlots;
    std::size_t FUsed = 0;

    void Grow();
};

// The hash the duplicate search files a text under. Equal texts must give equal hashes; unequal
// texts may share one, as the search compares the texts themselves before it links.
using TTextHash = std::size_t (*)(std::u16string_view text);
// std::hash of the text: what Optimize uses unless told otherwise.
std::size_t DefaultTextHash(std::u16string_view text);

// The strings of every message file of a run, held by the coding table that converts them. Every
// error is logged at level 3 through LogProc and raised as common::ECreateError; warnings are
// logged at level 2. Item names must not change once the item is added: FindItem keeps an index
// of them, and SetLinkToItem the id the item's name has for links.
class TGameTextSet : public codingtable::TTable {
public:
    // The structure strings of the text file. Nothing changes them after construction.
    UString ItemPrefix;
    UString ItemPostfix;
    UString ItemInfoDelimiter;
    UString StringsEndDelimiter;
    UString StringsSeparator;
    // When set, the text loader refuses a text file that is not the text file it expects: no
    // item header, a header whose count does not convert or differs from the strings found, a
    // damaged string block, and in optimized mode an item missing, named twice or holding more
    // or fewer strings than its unlinked ones. The messages of the lenient loader come first,
    // then an error naming the line of the text file, the item and the string.
    bool RefuseDamagedText = false;
    // When set, the text loader hands every string block it reads to BlockSink instead of
    // storing it: the item, the string's index and the block, a view into the text being loaded
    // that lives as long as that text. The string's own text stays as it was (empty for a string
    // that plain mode adds), and every check of the loader runs as without a sink.
    std::function<void(int item, int index, std::u16string_view block)> BlockSink;
    // When set, LoadTextTakingUnits (and LoadTextFromFile) keeps the decoded text until the next
    // such load and leaves each string's text in it (TGameText::Blocks) instead of copying it
    // into the string's own, which stays empty: a build that only encodes the strings then
    // holds a big text once. StringView and StoredText give the texts either way.
    bool KeepBlocksInText = false;

    // Installs logProc, the byte mask "{%2x}" and the default structure strings. The coding
    // table itself is loaded later with LoadTableFromFile.
    explicit TGameTextSet(common::TLogProc logProc);
    ~TGameTextSet() override;

    // The items in the order added; the set owns them.
    const TGameTextArray& Items() const { return FItems; }
    // The caller passes a valid index.
    TGameText& Item(int index) { return *FItems[static_cast<std::size_t>(index)]; }
    const TGameText& Item(int index) const { return *FItems[static_cast<std::size_t>(index)]; }

    // Appends an item with no strings. Names are not checked: empty and repeated names are kept.
    void AddItem(const std::string& name);
    // Room for count items: until they are added, adding one moves no other.
    void ReserveItems(std::size_t count) { FItems.reserve(count); }
    // Decodes a new string of the last item from data (size bytes available). Returns whether
    // stop data ended it, and *consumed (when given) how many bytes it took. Error
    // "TGameTextSet.AddString: Nowhere to add!" without items.
    bool AddString(const std::uint8_t* data, std::size_t size, int maxLen,
                   const TLeadBytes& leadBytes, std::size_t* consumed = nullptr);
    // Appends text to item index; error "TGameTextSet.AddString: Array out of bounds! (%d/%d)".
    void AddString(int index, std::u16string_view text);
    // The index of the first item named name, or of item n for "#n" (any integer form). Never
    // negative: every failure is an error.
    int FindItem(const std::string& name);
    // The first item named name, or -1; a "#n" name is looked up as a name. Logs nothing.
    int ItemNamed(const std::string& name) const { return FNameIndex.Find(name); }
    // The stored text of string index of the item parentName names; a link is not followed.
    UString GetLinkedText(const std::string& parentName, int index);
    // Marks string index of item item as a duplicate; its text stays. Callers pass valid indices.
    void SetLink(int item, int index, std::string_view parentName, int parentIndex);
    // The same with the name of item parentItem (a valid index) as parentName, without looking
    // the name up again once the item's name is kept for links.
    void SetLinkToItem(int item, int index, int parentItem, int parentIndex);
    // The name a linked string names its parent by; empty for a string never linked.
    const std::string& ParentNameOf(const TTextMessage& message) const;
    // The text to encode for a string: its parent's stored text when it is linked.
    UString GetString(int item, int index);
    // The same text without a copy, in its item's texts or in the kept text that holds it; valid
    // until the set changes. With RefuseDamagedText, a link to a string that is itself a link is
    // an error.
    std::u16string_view StringView(int item, int index);
    // The item and index of the string whose stored text StringView gives (the string itself, or
    // the one it links to), with StringView's errors.
    std::pair<int, int> StoredAt(int item, int index);
    // The text string index of item holds, in its block of the kept text or its own; a link is
    // not followed. The caller passes valid indices.
    std::u16string_view StoredText(int item, int index) const
    {
        const TGameText& owner = Item(item);
        const auto at = static_cast<std::size_t>(index);
        return at < owner.Blocks.size() ? owner.Blocks[at] : owner.TextOf(owner.Messages[at]);
    }
    // The string whose text StringView gives for string index of item, or nullptr where StringView
    // would fail or the parent is named by number. Logs nothing, so that loops may look strings
    // up ahead of their turn and fetch them into the cache.
    const TTextMessage* PeekStoredString(int item, int index) const;
    // The item and index of that string, in storedItem and storedIndex; false where
    // PeekStoredString gives nullptr.
    bool PeekStoredAt(int item, int index, int& storedItem, int& storedIndex) const;
    void Clear();

    int ItemCount() const { return static_cast<int>(FItems.size()); }
    std::int64_t StringCount() const;
    // Logs each empty structure string (the separator excepted) through LogError; true when none
    // is empty.
    bool CheckStructure();

    // Text file. The writer gives every item header and every unlinked string; the reader either
    // makes new items (plain) or fills the unlinked strings of existing ones (optimized).
    UString SaveTextToString();
    // Error "SaveTextToList: List does not assigned!" for a null list; a text holding U+0000
    // (which would end the list's text there) is an error naming the string and its item.
    void SaveTextToList(common::TUnicodeLines* list);
    // The bytes SaveTextToList and the list's writer would give, made straight from the items
    // so that the whole text never sits in memory as lines. Written through a temporary file and
    // a rename; file errors pass through.
    void SaveTextToFile(const std::string& fileName);
    // The bytes SaveTextToFile writes.
    std::string SaveTextToBytes();
    // The same bytes held as the units of the file, each in the file's byte order (UnitBytes
    // gives their bytes), so that they may be decoded again where they lie.
    std::u16string SaveTextToUnits();
    // Error "File does not exist: %s" when fileName is missing.
    void LoadTextFromFile(const std::string& fileName, bool optimized);
    // The text file's bytes, read as LoadTextFromFile reads the file.
    void LoadTextFromBytes(std::string_view bytes, bool optimized);
    // The same for the first byteCount bytes held in the memory of units, as
    // common::ReadFileUnits gives them, decoded where they lie so that a big text is not held
    // twice while it is read.
    void LoadTextTakingUnits(std::u16string units, std::size_t byteCount, bool optimized);
    // The same for the text those units decode to, as common::DecodeLfTextInPlace gives it.
    void LoadDecodedText(UString text, bool optimized);
    // Error "LoadTextFromList: List does not assigned!" for a null list.
    void LoadTextFromList(const common::TUnicodeLines* list, bool optimized);
    void LoadTextFromString(const UString& text, bool optimized);
    // A text whose lines all end in LF alone, as common::DecodeLfText gives it.
    void LoadLfText(const UString& content, bool optimized);
    // Reads the string blocks of item item from the 1-based position pos of text (CR already
    // removed); pos moves past what was read.
    void LoadItem(const UString& text, int& pos, int item, bool optimized);
    // The first unlinked string of item item after index after, or -1.
    int NextParent(int item, int after) const;
    // Piece partNo (1-based) of s cut at every sep; empty when s has fewer pieces. Error
    // "GetPart: Empty string!" for an empty s.
    UString GetPart(const UString& s, const UString& sep, int partNo);

    // Optimization: links every string to the first earlier string of equal text, in time linear
    // in the number of strings. progress is called once per item and may ask to stop. hash only
    // decides where texts are filed: the links are the same with any hash.
    void Optimize(const TProgressFunc& progress, TTextHash hash = DefaultTextHash);
    // Error "TGameText.SaveOptimDataToList: List does not assigned!" for a null list.
    void SaveOptimDataToList(common::TNarrowLines* list, bool append);
    // Any failure to write the file is the error "Error saving file!".
    void SaveOptimData(const std::string& fileName);
    // The bytes SaveOptimData writes.
    std::string SaveOptimDataToBytes();
    // File errors pass through unlogged. unlinkedBudget as for LoadOptimDataFromList.
    void LoadOptimData(const std::string& fileName, std::int64_t unlinkedBudget = NoBudget);
    // The optimize data file's bytes, read as LoadOptimData reads the file.
    void LoadOptimDataFromBytes(std::string_view bytes, std::int64_t unlinkedBudget = NoBudget);
    // Replaces the items with those the lines describe: each holds the strings up to its last
    // link line, and its header's count is kept as Pending strings for the optimized text file to
    // give. A count or index that is no number ends the load with common::EConvertError. The
    // strings the headers count beyond their link lines must fit unlinkedBudget (the text blocks
    // that can fill them), else the error "Optimize data: the header %s counts more strings than
    // the text file holds!". Under a budget each item reserves room for its count at once.
    void LoadOptimDataFromList(const common::TNarrowLines& list,
                               std::int64_t unlinkedBudget = NoBudget);
    static constexpr std::int64_t NoBudget = INT64_MAX;

private:
    TGameTextArray FItems;
    // The text the items' Blocks are views into (KeepBlocksInText).
    UString FBlockText;
    // First index of every name, for FindItem; extended as items are added.
    TItemNameIndex FNameIndex;
    // Every name a link gives, once, in the order first given: a TTextMessage's ParentNameId
    // indexes FLinkNames. FLinkNameIds finds a name's id.
    std::vector<std::string> FLinkNames;
    TItemNameIndex FLinkNameIds;
    // For each name of FLinkNames, the first item of that name when one was known as the name was
    // first given, else -1: building looks up the parent of every linked string, and items are
    // only ever appended, so a first item once found stays the first. -1 says nothing; the name
    // is then looked up as before. A "#n" name is always looked up.
    std::vector<std::int32_t> FLinkItems;

    // The id of name in FLinkNames, added when new. findItem tells whether a new name's item may
    // be looked up: not while another thread may be adding items.
    std::int32_t LinkNameId(std::string_view name, bool findItem);
    // The item ParentNameOf(message) names as FindItem finds it, when known; else -1.
    int KnownParentItem(const TTextMessage& message) const
    {
        return message.ParentNameId < 0
                   ? -1
                   : FLinkItems[static_cast<std::size_t>(message.ParentNameId)];
    }

    int FindItemByName(const std::string& name);
    const TTextMessage& LinkedMessage(int parentItem, int index);
    std::u16string_view LinkedTextRef(const std::string& parentName, int index);
    // Refuses a text holding U+0000; returns at least the UTF-16 units of the text file.
    std::int64_t CheckTextsForSaving();
    void LoadHeader(const UString& header, int headerPos, int& pos, const UString& content,
                    bool optimized);
    // The errors of a strict load that no single item shows: a text without any item header, or
    // an item of the optimize data that the text never names.
    void RefuseMissingItems(int headers, const std::vector<bool>& named);
    // Logs nothing more; raises the located error of a damaged text file.
    [[noreturn]] void FailDamagedText(const UString& content, int pos, const std::string& what);

    // Where LoadItem is: the blocks it has read, the index of the string it reads and where its
    // block starts, for the errors of a damaged text file.
    int FBlockString = 0;
    int FBlockIndex = 0;
    int FBlockPos = 0;
    // The optimize data's lines that are not empty, from lines.Next(std::string_view&); a copy
    // of lines reads ahead.
    template <typename TLines> void LoadOptimLines(TLines lines, std::int64_t unlinkedBudget);
    bool LoadOptimHeader(std::string_view line, std::int64_t links, std::int64_t& unlinkedBudget);
    void LoadOptimLink(std::string_view line, int current);
};

} // namespace textset
