/*
 * Holds the strings of message files as items, each keeping every text in one UTF-16 block with
 * small records that point into it. AddItem appends an item and files its name in an
 * open-addressing index that keeps the first item of each name. AddString decodes game bytes into
 * the last item, using the set itself as the coding table, or appends ready text. SetLink and
 * SetLinkToItem mark a string as a duplicate and store its parent's name once as an id. StoredAt
 * and StringView follow one level of link and raise logged errors, while PeekStoredAt follows the
 * same link quietly and only reports false.
 */
#include "textset/game_text_set.h"

#include "common/errors.h"
#include "common/int_convert.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace textset {

using common::ECreateError;

// For example, at 10 and end 25 give TextAt 10 and TextLength 15. A length that does not fit the
// 32-bit field throws before either field is written, so the message keeps its earlier values.
void TGameText::EndText(TTextMessage& message, std::size_t at, std::size_t end)
{
    if (end - at > UINT32_MAX) {
        throw std::length_error("a string's text is longer than 4,294,967,295 units");
    }
    message.TextAt = at;
    message.TextLength = static_cast<std::uint32_t>(end - at);
}

void TGameText::Add(std::u16string_view text)
{
    // The new text starts where the block ends now. The append may move the block, so views given
    // out earlier by Text or TextOf stop being valid.
    const std::size_t at = FTexts.size();
    FTexts.append(text);
    Messages.emplace_back();
    EndText(Messages.back(), at, FTexts.size());
}

void TGameText::SetText(int index, std::u16string_view text)
{
    // The new text also goes at the end, even when it is shorter than the old one, so the offsets
    // of other strings never shift. The index is not checked here.
    const std::size_t at = FTexts.size();
    FTexts.append(text);
    EndText(Messages[static_cast<std::size_t>(index)], at, FTexts.size());
}

std::size_t TGameText::Import(codingtable::TTable& table, const std::uint8_t* data,
                              std::size_t size, const TLeadBytes& leadBytes, int maxLen,
                              bool* stopped)
{
    // The string is in place before decoding starts, so a decoding error leaves it behind with
    // whatever was decoded. The decoding appends to the item's texts.
    Messages.emplace_back();
    const std::size_t at = FTexts.size();
    try {
        const std::size_t consumed =
            table.ImportText(data, size, FTexts, leadBytes, maxLen, stopped);
        EndText(Messages.back(), at, FTexts.size());
        return consumed;
    } catch (...) {
        // The end is clamped so that EndText cannot throw length_error inside the handler and
        // replace the decoding error. For example, 5,000,000,000 units decoded from at 0 are
        // recorded as UINT32_MAX units.
        EndText(Messages.back(), at, std::min(FTexts.size(), at + UINT32_MAX));
        throw;
    }
}

void TItemNameIndex::Add(std::string_view name, int index)
{
    // At most half full, so that a lookup of a missing name meets a free slot soon.
    if (2 * (FUsed + 1) > FSlots.size()) {
        // For example, a 16-slot table takes 8 names. The 9th gives 2 * 9 = 18 > 16 and doubles
        // the table to 32. An empty table gives 2 > 0 and gets its first 16 slots.
        Grow();
    }
    const std::size_t hash = std::hash<std::string_view>()(name);
    // The mask works because the size is always 16 times a power of two. Probing walks forward one
    // slot at a time and wraps at the end.
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
        TSlot& slot = FSlots[pos];
        if (slot.Item < 0) {
            slot.Name = name;
            slot.Hash = hash;
            slot.Item = index;
            ++FUsed;
            return;
        }
        // A repeated name keeps the index of its first item and is not counted again.
        if (slot.Hash == hash && slot.Name == name) {
            return;
        }
    }
}

int TItemNameIndex::Find(std::string_view name) const
{
    // With no slots, size - 1 would wrap around, so the empty table is answered here. Otherwise
    // the table is at most half full, so a free slot always ends the probe.
    if (FSlots.empty()) {
        return -1;
    }
    const std::size_t hash = std::hash<std::string_view>()(name);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
        const TSlot& slot = FSlots[pos];
        if (slot.Item < 0) {
            return -1;
        }
        if (slot.Hash == hash && slot.Name == name) {
            return slot.Item;
        }
    }
}

void TItemNameIndex::Clear()
{
    // Releases the slots, so the next Add grows the table back to 16.
    FSlots.clear();
    FUsed = 0;
}

void TItemNameIndex::Grow()
{
    // Rehashes using each slot's stored hash, so no name is hashed again. Slots are never removed
    // one by one, so free slots need no markers.
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.clear();
    FSlots.resize(old.empty() ? 16 : 2 * old.size());
    const std::size_t mask = FSlots.size() - 1;
    for (TSlot& slot : old) {
        if (slot.Item < 0) {
            continue;
        }
        std::size_t pos = slot.Hash & mask;
        // The new table is larger than the number of names moved into it, so this probe always
        // finds a free slot.
        while (FSlots[pos].Item >= 0) {
            pos = (pos + 1) & mask;
        }
        FSlots[pos] = std::move(slot);
    }
}

TGameTextSet::TGameTextSet(common::TLogProc logProc)
{
    SetLogProc(std::move(logProc));
    SetByteMask(UString(codingtable::TextToolByteMask));
    // Moved in from strings of their own: assigned from the literals, the cross compiler's
    // string code trips a false overlap warning.
    ItemPrefix = UString(u"[@");
    ItemPostfix = CppToString(u"]\\n\\n");
    ItemInfoDelimiter = UString(u",");
    StringsEndDelimiter = CppToString(u"\\n{E}");
    StringsSeparator = CppToString(u"\\n\\n");
}

TGameTextSet::~TGameTextSet() = default;

void TGameTextSet::AddItem(const std::string& name)
{
    auto item = std::make_unique<TGameText>();
    item->Name = name;
    FItems.push_back(std::move(item));
    // The item is pushed first, so ItemCount() - 1 is its own index.
    FNameIndex.Add(name, ItemCount() - 1);
}

bool TGameTextSet::AddString(const std::uint8_t* data, std::size_t size, int maxLen,
                             const TLeadBytes& leadBytes, std::size_t* consumed)
{
    if (FItems.empty()) {
        throw ECreateError("TGameTextSet.AddString: Nowhere to add!", LogProc);
    }
    bool stopped = false;
    // The set itself is the coding table that decodes the bytes, into the last item added.
    const std::size_t used = FItems.back()->Import(*this, data, size, leadBytes, maxLen, &stopped);
    if (consumed != nullptr) {
        *consumed = used;
    }
    return stopped;
}

void TGameTextSet::AddString(int index, std::u16string_view text)
{
    if (index < 0 || index >= ItemCount()) {
        throw ECreateError("TGameTextSet.AddString: Array out of bounds! (%d/%d)",
                           {index, ItemCount() - 1}, LogProc);
    }
    Item(index).Add(text);
}

int TGameTextSet::FindItemByName(const std::string& name)
{
    const int found = FNameIndex.Find(name);
    if (found < 0) {
        throw ECreateError("FindItem: Not found!", LogProc);
    }
    return found;
}

int TGameTextSet::FindItem(const std::string& name)
{
    if (FItems.empty()) {
        throw ECreateError("FindItem: Nowhere to find!", LogProc);
    }
    if (name.empty()) {
        throw ECreateError("FindItem: Nothing to find!", LogProc);
    }
    // Names without a leading '#' are looked up by name. Otherwise the '#' becomes '+' so the rest
    // parses as a signed integer: "#12" becomes "+12", which gives 12 and is then checked against
    // ItemCount().
    if (name[0] != '#') {
        return FindItemByName(name);
    }
    std::string number = name;
    number[0] = '+';
    int code = 0;
    std::int32_t value = common::StrToIntCode(number, code);
    // Any nonzero code from the conversion is taken as failure.
    if (code != 0) {
        throw ECreateError("FindItem: Can not convert String to Integer! (String: %s, Code: %d)",
                           {number, code}, LogProc);
    }
    if (value < 0 || value >= ItemCount()) {
        throw ECreateError("FindItem: Invalid index: %d", {value}, LogProc);
    }
    return value;
}

const TTextMessage& TGameTextSet::LinkedMessage(int parentItem, int index)
{
    const TGameText& parent = Item(parentItem);
    // Only the string index is checked here. parentItem comes from FindItem or from the name
    // index, both of which give valid items.
    if (index < 0 || index >= parent.Count()) {
        throw ECreateError("GetLinkedText: Array out of bounds! (%d/%d)",
                           {index, parent.Count() - 1}, LogProc);
    }
    return parent.Messages[static_cast<std::size_t>(index)];
}

std::u16string_view TGameTextSet::LinkedTextRef(const std::string& parentName, int index)
{
    const int parent = FindItem(parentName);
    return Item(parent).TextOf(LinkedMessage(parent, index));
}

UString TGameTextSet::GetLinkedText(const std::string& parentName, int index)
{
    return UString(LinkedTextRef(parentName, index));
}

std::int32_t TGameTextSet::LinkNameId(std::string_view name, bool findItem)
{
    // Name ids are handed out densely in the order names first appear: the first name gets 0, the
    // next 1. FLinkItems grows in step, so one ParentNameId indexes both FLinkNames and
    // FLinkItems.
    const int found = FLinkNameIds.Find(name);
    if (found >= 0) {
        return found;
    }
    const auto id = static_cast<std::int32_t>(FLinkNames.size());
    FLinkNames.emplace_back(name);
    FLinkNameIds.Add(name, id);
    // Names starting with '#', empty names and calls with findItem false record -1, so the parent
    // is later resolved by FindItem.
    FLinkItems.push_back(findItem && !name.empty() && name[0] != '#' ? FNameIndex.Find(name) : -1);
    return id;
}

const std::string& TGameTextSet::ParentNameOf(const TTextMessage& message) const
{
    // A static empty string lets a reference be returned for a string that was never linked.
    static const std::string none;
    return message.ParentNameId < 0 ? none
                                    : FLinkNames[static_cast<std::size_t>(message.ParentNameId)];
}

void TGameTextSet::SetLink(int item, int index, std::string_view parentName, int parentIndex)
{
    TTextMessage& message = Item(item).Messages[static_cast<std::size_t>(index)];
    message.Linked = true;
    message.ParentNameId = LinkNameId(parentName, true);
    message.ParentIndex = parentIndex;
}

void TGameTextSet::SetLinkToItem(int item, int index, int parentItem, int parentIndex)
{
    TGameText& parent = Item(parentItem);
    // The id is fetched once per parent item; later links to the same item reuse it without
    // hashing the name.
    if (parent.FLinkNameId < 0) {
        // The search may run while another thread adds items, so the name's first item is left
        // to be looked up.
        parent.FLinkNameId = LinkNameId(parent.Name, false);
    }
    TTextMessage& message = Item(item).Messages[static_cast<std::size_t>(index)];
    message.Linked = true;
    message.ParentNameId = parent.FLinkNameId;
    message.ParentIndex = parentIndex;
}

UString TGameTextSet::GetString(int item, int index)
{
    return UString(StringView(item, index));
}

std::pair<int, int> TGameTextSet::StoredAt(int item, int index)
{
    if (item < 0 || item >= ItemCount()) {
        throw ECreateError("Items out of bounds! (%d/%d)", {item, ItemCount() - 1}, LogProc);
    }
    const TGameText& owner = Item(item);
    if (index < 0 || index >= owner.Count()) {
        throw ECreateError("Strings out of bounds! (%d/%d)", {index, owner.Count() - 1}, LogProc);
    }
    const TTextMessage& message = owner.Messages[static_cast<std::size_t>(index)];
    if (!message.Linked) {
        return {item, index};
    }
    const std::string& parentName = ParentNameOf(message);
    const int known = KnownParentItem(message);
    // A cached first item is used when one is known. Otherwise FindItem resolves the name,
    // including "#n", and raises a logged error on failure.
    const int parentItem = known >= 0 ? known : FindItem(parentName);
    // LinkedMessage checks ParentIndex against the parent's string count.
    const TTextMessage& parent = LinkedMessage(parentItem, message.ParentIndex);
    // A text file read for a build holds no text for a linked string, so a link to one would
    // build an empty string without a word. The extract never writes such a link.
    if (parent.Linked && RefuseDamagedText) {
        throw ECreateError("Optimize data: %s, string %d links to %s, string %d, which is itself "
                           "a link!",
                           {owner.Name, index, parentName, message.ParentIndex}, LogProc);
    }
    return {parentItem, message.ParentIndex};
}

std::u16string_view TGameTextSet::StringView(int item, int index)
{
    const auto [storedItem, storedIndex] = StoredAt(item, index);
    return StoredText(storedItem, storedIndex);
}

bool TGameTextSet::PeekStoredAt(int item, int index, int& storedItem, int& storedIndex) const
{
    // Each failure here returns false instead of raising, so nothing is logged.
    if (item < 0 || item >= ItemCount() || index < 0 || index >= Item(item).Count()) {
        return false;
    }
    const TTextMessage& message = Item(item).Messages[static_cast<std::size_t>(index)];
    if (!message.Linked) {
        storedItem = item;
        storedIndex = index;
        return true;
    }
    int parent = KnownParentItem(message);
    if (parent < 0) {
        const std::string& parentName = ParentNameOf(message);
        // Parents named "#n" are not parsed here, so they fail the peek.
        if (parentName.empty() || parentName[0] == '#') {
            return false;
        }
        parent = ItemNamed(parentName);
    }
    // ItemNamed gives -1 for an unknown name, which is caught here. Unlike StoredAt, a parent that
    // is itself a link is accepted.
    if (parent < 0 || message.ParentIndex < 0 || message.ParentIndex >= Item(parent).Count()) {
        return false;
    }
    storedItem = parent;
    storedIndex = message.ParentIndex;
    return true;
}

const TTextMessage* TGameTextSet::PeekStoredString(int item, int index) const
{
    int storedItem = 0;
    int storedIndex = 0;
    return PeekStoredAt(item, index, storedItem, storedIndex)
               ? &Item(storedItem).Messages[static_cast<std::size_t>(storedIndex)]
               : nullptr;
}

void TGameTextSet::Clear()
{
    // Items, the name index and the link tables are reset together, so no id or item number
    // outlives the items it refers to.
    FItems.clear();
    FNameIndex.Clear();
    FLinkNames.clear();
    FLinkNameIds.Clear();
    FLinkItems.clear();
}

std::int64_t TGameTextSet::StringCount() const
{
    // The count is 64-bit because the sum of many int counts can exceed the range of int.
    std::int64_t count = 0;
    for (const auto& item : FItems) {
        count += item->Count();
    }
    return count;
}

bool TGameTextSet::CheckStructure()
{
    // The flag is cleared first so that an earlier error does not make this check fail.
    ErrorFlag = false;
    if (ItemPrefix.empty()) {
        LogError("Item prefix does not exist!");
    }
    if (ItemPostfix.empty()) {
        LogError("Item postfix does not exist!");
    }
    if (ItemInfoDelimiter.empty()) {
        LogError("Item info delimeter does not exists!");
    }
    if (StringsEndDelimiter.empty()) {
        LogError("Strings end delimeter does not exists!");
    }
    return !ErrorFlag;
}

} // namespace textset
