#include "textset/text_file.h"

#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/format.h"
#include "common/int_convert.h"
#include "common/line_list.h"
#include "common/unit_scan.h"
#include "textset/game_text_set.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

// The text file: item headers and string blocks shaped by the structure strings. Positions are
// 1-based, as the messages report them.

namespace textset {

using common::ECreateError;

namespace {

// Leaves string index of item in block of the text the set keeps.
void KeepBlock(TGameText& item, int index, std::u16string_view block)
{
    const auto at = static_cast<std::size_t>(index);
    if (item.Blocks.size() <= at) {
        item.Blocks.resize(std::max(at + 1, item.Messages.size()));
    }
    item.Blocks[at] = block;
}

// True when s holds sub at the 1-based position pos; a comparison that would run past the end
// does not match.
bool StartsAt(const UString& s, int pos, const UString& sub)
{
    if (pos < 1) {
        return false;
    }
    auto from = static_cast<std::size_t>(pos - 1);
    if (from > s.size() || s.size() - from < sub.size()) {
        return false;
    }
    // The structure strings are a few units long: a loop costs less than a call to compare them.
    for (std::size_t k = 0; k < sub.size(); ++k) {
        if (s[from + k] != sub[k]) {
            return false;
        }
    }
    return true;
}

UString Slice(const UString& s, int from, int to)
{
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

} // namespace

int FindFrom(const UString& sub, const UString& s, int start)
{
    std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from > s.size()) {
        return 0;
    }
    // The text file's searches look for a few units among millions: the search looks for the
    // first unit four units at a time.
    std::size_t found = common::FindUnits(s, sub, from);
    return found == UString::npos ? 0 : static_cast<int>(found) + 1;
}

UString RemoveCR(const UString& s)
{
    UString out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c != u'\r') {
            out += c;
        }
    }
    return out;
}

UString TGameTextSet::GetPart(const UString& s, const UString& sep, int partNo)
{
    if (s.empty()) {
        throw ECreateError("GetPart: Empty string!", LogProc);
    }
    std::size_t start = 0;
    for (int part = 1;; ++part) {
        std::size_t found = s.find(sep, start);
        if (part == partNo) {
            return s.substr(start, found == UString::npos ? UString::npos : found - start);
        }
        if (found == UString::npos) {
            return UString();
        }
        start = found + sep.size();
    }
}

UString TGameTextSet::SaveTextToString()
{
    const std::string prefix = common::Utf16ToNarrow(ItemPrefix);
    const std::string delimiter = common::Utf16ToNarrow(ItemInfoDelimiter);
    const std::string postfix = common::Utf16ToNarrow(ItemPostfix);

    // One allocation of the size the text will have: a header never has more code units than
    // its narrow bytes.
    std::size_t reserve = 0;
    for (const auto& item : FItems) {
        reserve += prefix.size() + item->Name.size() + delimiter.size() + 11 + postfix.size();
        for (const auto& message : item->Messages) {
            if (!message.Linked) {
                reserve +=
                    message.TextLength + StringsEndDelimiter.size() + StringsSeparator.size();
            }
        }
    }
    UString text;
    text.reserve(reserve);
    for (const auto& item : FItems) {
        // The header is made as narrow text and converted as a whole, so the name converts with
        // the narrow code page.
        text += common::NarrowToUtf16(
            common::Format("%s%s%s%d%s", {prefix, item->Name, delimiter,
                                          static_cast<std::int64_t>(item->Count()), postfix}));
        for (const auto& message : item->Messages) {
            if (!message.Linked) {
                text += item->TextOf(message);
                text += StringsEndDelimiter;
                text += StringsSeparator;
            }
        }
    }
    return text;
}

std::int64_t TGameTextSet::CheckTextsForSaving()
{
    // The line list ends its text at U+0000, which would silently drop every string after it;
    // such a text is refused instead.
    auto units = [](std::u16string_view text) {
        // A line break grows by at most one unit on disk (LF to CR LF).
        std::int64_t breaks = 0;
        for (char16_t c : text) {
            breaks += (c == u'\n' || c == u'\r' || c == u'\u2028') ? 1 : 0;
        }
        return static_cast<std::int64_t>(text.size()) + breaks;
    };
    const std::int64_t block = units(StringsEndDelimiter) + units(StringsSeparator);
    const std::int64_t frame = units(ItemPrefix) + units(ItemInfoDelimiter) + units(ItemPostfix);
    std::int64_t total = 2;
    for (const auto& item : FItems) {
        // A name takes at most one unit per byte; a count has at most 11 characters.
        total += frame + static_cast<std::int64_t>(item->Name.size()) + 11;
        for (std::size_t j = 0; j < item->Messages.size(); ++j) {
            const TTextMessage& message = item->Messages[j];
            if (message.Linked) {
                continue;
            }
            const std::u16string_view text = item->TextOf(message);
            if (text.find(u'\0') != std::u16string_view::npos) {
                throw ECreateError(
                    "SaveTextToList: String %d of %s holds U+0000, which a text file cannot keep!",
                    {static_cast<std::int64_t>(j), item->Name}, LogProc);
            }
            total += units(text) + block;
        }
    }
    return total;
}

// Writes a text as the line list saves it: the byte order mark, then UTF-16LE in which every
// line break (CR LF, a lone CR, a lone LF, U+2028) is CR LF and the last line is closed by one;
// U+0000 ends the text. The text comes in pieces, and a CR LF pair may span two of them, so the
// result equals that of the whole text without the whole text or its lines in memory.
class TTextFileMaker::TWriter {
public:
    // Room for unitsBound units is reserved, not filled. stringEnd is what PutStringEnd writes.
    TWriter(std::size_t unitsBound, std::u16string_view stringEnd)
        : FStringEnd(stringEnd)
        , FStringEndUnits(Render(stringEnd))
    {
        FUnits.reserve(1 + unitsBound);
        Unit(0xFEFF);
    }

    // What Put writes for a piece that is not empty, from where no CR came last and the text
    // has not ended: the units, and how it leaves the line. Every string of a text file ends
    // with the same piece, which is then copied as it stands.
    struct TRendered {
        std::u16string Units;
        bool AfterCR = false;
        bool OpenLine = false;
        // False for an empty piece and one that holds U+0000.
        bool Usable = false;
    };
    static TRendered Render(std::u16string_view piece)
    {
        TWriter scratch;
        scratch.Put(piece);
        return {std::move(scratch.FUnits), scratch.FAfterCR, scratch.FOpenLine,
                !piece.empty() && !scratch.FEnded};
    }

    // As Put(stringEnd).
    void PutStringEnd()
    {
        if (!FStringEndUnits.Usable || FAfterCR || FEnded) {
            Put(FStringEnd);
            return;
        }
        FUnits.append(FStringEndUnits.Units);
        FAfterCR = FStringEndUnits.AfterCR;
        FOpenLine = FStringEndUnits.OpenLine;
    }

    void Put(std::u16string_view piece)
    {
        std::size_t i = 0;
        while (i < piece.size() && !FEnded) {
            // Most of a text is characters that are written as they are, in one go.
            std::size_t end = i;
            while (end + 4 <= piece.size() && common::AllPlainUnits(piece.data() + end)) {
                end += 4;
            }
            while (end < piece.size() && IsPlain(piece[end])) {
                ++end;
            }
            if (end > i) {
                Units(piece.substr(i, end - i));
                FAfterCR = false;
                FOpenLine = true;
                i = end;
                continue;
            }
            Special(piece[i++]);
        }
    }

    // Whether a U+0000 has ended the text.
    bool Ended() const { return FEnded; }

    // The file's units, each in the file's byte order (little endian) whatever the machine's.
    std::u16string Finish()
    {
        if (FOpenLine) {
            Unit(u'\r');
            Unit(u'\n');
        }
        return std::move(FUnits);
    }

private:
    // A writer of the units of a piece alone, with no byte order mark.
    TWriter() = default;

    static bool IsPlain(char16_t c) { return c > u'\r' && c != u'\u2028'; }

    // A line break, U+0000 or another control character.
    void Special(char16_t c)
    {
        if (FEnded || c == u'\0') {
            FEnded = true;
            return;
        }
        if (c == u'\n' && FAfterCR) {
            FAfterCR = false;
            return;
        }
        FAfterCR = c == u'\r';
        if (c == u'\r' || c == u'\n' || c == u'\u2028') {
            Unit(u'\r');
            Unit(u'\n');
            FOpenLine = false;
        } else {
            Unit(c);
            FOpenLine = true;
        }
    }

    void Units(std::u16string_view units)
    {
        if constexpr (std::endian::native == std::endian::little) {
            FUnits.append(units);
        } else {
            for (const char16_t c : units) {
                Unit(c);
            }
        }
    }

    void Unit(char16_t c)
    {
        if constexpr (std::endian::native == std::endian::little) {
            FUnits += c;
        } else {
            FUnits += static_cast<char16_t>(c << 8 | c >> 8);
        }
    }

    std::u16string FUnits;
    bool FAfterCR = false;
    bool FOpenLine = false;
    bool FEnded = false;
    UString FStringEnd;
    TRendered FStringEndUnits;
};

void TGameTextSet::SaveTextToList(common::TUnicodeLines* list)
{
    if (list == nullptr) {
        throw ECreateError("SaveTextToList: List does not assigned!", LogProc);
    }
    CheckTextsForSaving();
    list->SetText(SaveTextToString());
}

void TGameTextSet::SaveTextToFile(const std::string& fileName)
{
    const std::u16string units = SaveTextToUnits();
    common::WriteFileAtomic(fileName, common::UnitBytes(units));
}

std::string TGameTextSet::SaveTextToBytes()
{
    return std::string(common::UnitBytes(SaveTextToUnits()));
}

std::u16string TGameTextSet::SaveTextToUnits()
{
    // Every unit at most doubles (a line break becomes CR LF); a name takes at most one unit per
    // byte and a count at most 11. The room is only reserved, so the bound may be generous.
    const std::size_t block = StringsEndDelimiter.size() + StringsSeparator.size();
    std::size_t units = 1;
    for (const auto& item : FItems) {
        units += ItemPrefix.size() + item->Name.size() + ItemInfoDelimiter.size() + 11 +
                 ItemPostfix.size();
        for (const TTextMessage& message : item->Messages) {
            units += message.Linked ? 0 : message.TextLength + block;
        }
    }
    TTextFileMaker maker(*this, 2 * units);
    maker.AddItems(0, ItemCount());
    return maker.Finish();
}

TTextFileMaker::TTextFileMaker(TGameTextSet& set, std::size_t unitsBound)
    : FSet(set)
    , FPrefix(common::Utf16ToNarrow(set.ItemPrefix))
    , FDelimiter(common::Utf16ToNarrow(set.ItemInfoDelimiter))
    , FPostfix(common::Utf16ToNarrow(set.ItemPostfix))
    , FWriter(std::make_unique<TWriter>(unitsBound, set.StringsEndDelimiter + set.StringsSeparator))
{
}

TTextFileMaker::~TTextFileMaker() = default;

void TTextFileMaker::AddItems(int from, int to)
{
    TWriter& writer = *FWriter;
    for (int i = from; i < to && FNulItem < 0; ++i) {
        const TGameText& item = FSet.Item(i);
        writer.Put(common::NarrowToUtf16(
            common::Format("%s%s%s%d%s", {FPrefix, item.Name, FDelimiter,
                                          static_cast<std::int64_t>(item.Count()), FPostfix})));
        for (std::size_t j = 0; j < item.Messages.size(); ++j) {
            const TTextMessage& message = item.Messages[j];
            if (message.Linked) {
                continue;
            }
            // The line list ends its text at U+0000, which would silently drop every string
            // after it; such a text is refused instead. The writer meets the U+0000 itself,
            // unless the text has ended before.
            const bool endedBefore = writer.Ended();
            const std::u16string_view text = item.TextOf(message);
            writer.Put(text);
            if (endedBefore ? text.find(u'\0') != std::u16string_view::npos : writer.Ended()) {
                FNulItem = i;
                FNulString = static_cast<int>(j);
                return;
            }
            writer.PutStringEnd();
        }
    }
}

std::u16string TTextFileMaker::Finish()
{
    if (FNulItem >= 0) {
        throw ECreateError(
            "SaveTextToList: String %d of %s holds U+0000, which a text file cannot keep!",
            {FNulString, FSet.Item(FNulItem).Name}, FSet.LogProc);
    }
    return FWriter->Finish();
}

void TGameTextSet::LoadTextFromFile(const std::string& fileName, bool optimized)
{
    if (!common::FileExists(fileName)) {
        throw ECreateError("File does not exist: %s", {fileName}, LogProc);
    }
    std::size_t byteCount = 0;
    std::u16string units = common::ReadFileUnits(fileName, byteCount);
    LoadTextTakingUnits(std::move(units), byteCount, optimized);
}

void TGameTextSet::LoadTextTakingUnits(std::u16string units, std::size_t byteCount, bool optimized)
{
    LoadDecodedText(common::DecodeLfTextInPlace(std::move(units), byteCount), optimized);
}

void TGameTextSet::LoadDecodedText(UString text, bool optimized)
{
    if (!KeepBlocksInText) {
        LoadLfText(text, optimized);
        return;
    }
    // The blocks of an earlier text go with it.
    for (const auto& item : FItems) {
        item->Blocks.clear();
    }
    FBlockText = std::move(text);
    LoadLfText(FBlockText, optimized);
}

void TGameTextSet::LoadTextFromBytes(std::string_view bytes, bool optimized)
{
    // The list's lines joined with LF alone are its text without CRs (a line never holds one).
    LoadLfText(common::DecodeLfText(bytes), optimized);
}

void TGameTextSet::LoadTextFromList(const common::TUnicodeLines* list, bool optimized)
{
    if (list == nullptr) {
        throw ECreateError("LoadTextFromList: List does not assigned!", LogProc);
    }
    LoadTextFromString(list->Text(), optimized);
}

void TGameTextSet::LoadTextFromString(const UString& text, bool optimized)
{
    LoadLfText(RemoveCR(text), optimized);
}

void TGameTextSet::LoadLfText(const UString& content, bool optimized)
{
    if (!CheckStructure()) {
        throw ECreateError("LoadTextFromString: Invalid structure string(s)!", LogProc);
    }
    if (!optimized) {
        Clear();
    }
    // Positions are int, as the messages show them; a larger text cannot be addressed.
    if (content.size() > static_cast<std::size_t>(INT_MAX) - 16) {
        throw ECreateError("LoadTextFromString: Text is too long!", LogProc);
    }
    const int length = static_cast<int>(content.size());
    int pos = 1;
    int headers = 0;
    std::vector<bool> named(optimized ? static_cast<std::size_t>(ItemCount()) : 0);
    while (pos < length) {
        int prefixPos = FindFrom(ItemPrefix, content, pos);
        if (prefixPos == 0) {
            break;
        }
        pos = prefixPos + static_cast<int>(ItemPrefix.size());
        int postfixPos = FindFrom(ItemPostfix, content, pos);
        if (postfixPos == 0) {
            throw ECreateError("Unterminated block header! (Pos: %d)", {prefixPos}, LogProc);
        }
        const UString header = Slice(content, pos, postfixPos);
        pos = postfixPos + static_cast<int>(ItemPostfix.size());
        ++headers;
        if (RefuseDamagedText && optimized && !header.empty()) {
            const std::string name = common::Utf16ToNarrow(GetPart(header, ItemInfoDelimiter, 1));
            int item = -1;
            try {
                item = FindItem(name);
            } catch (const ECreateError&) {
                // The lookup's own message is in the log; where the text went wrong follows it.
                FailDamagedText(content, prefixPos,
                                name + ": the optimize data names no message file of that name "
                                       "(was the header edited?)");
            }
            if (named[static_cast<std::size_t>(item)]) {
                FailDamagedText(content, prefixPos, name + ": the item is named a second time");
            }
            named[static_cast<std::size_t>(item)] = true;
        }
        LoadHeader(header, prefixPos, pos, content, optimized);
    }
    if (RefuseDamagedText) {
        RefuseMissingItems(headers, named);
    }
    // What the optimize data counts and no block gave stays empty, as the lenient loader has
    // always left it; the strict one refused such a text above.
    for (const auto& item : FItems) {
        item->Messages.resize(item->Messages.size() + static_cast<std::size_t>(item->Pending));
        item->Pending = 0;
    }
}

void TGameTextSet::RefuseMissingItems(int headers, const std::vector<bool>& named)
{
    if (headers == 0) {
        throw ECreateError("Damaged text file: it holds no item header (is it empty, or not a "
                           "text file this tool wrote?)",
                           LogProc);
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (!named[i]) {
            throw ECreateError("Damaged text file: it holds no strings for %s, which the optimize "
                               "data names",
                               {FItems[i]->Name}, LogProc);
        }
    }
}

void TGameTextSet::FailDamagedText(const UString& content, int pos, const std::string& what)
{
    const auto end =
        content.begin() +
        std::min<std::ptrdiff_t>(std::max(pos, 1) - 1, static_cast<std::ptrdiff_t>(content.size()));
    const auto line = static_cast<std::int64_t>(std::count(content.begin(), end, u'\n')) + 1;
    throw ECreateError("Damaged text file at line %d: %s", {line, what}, LogProc);
}

void TGameTextSet::LoadHeader(const UString& header, int headerPos, int& pos,
                              const UString& content, bool optimized)
{
    const std::string name = common::Utf16ToNarrow(GetPart(header, ItemInfoDelimiter, 1));
    const std::string countText = common::Utf16ToNarrow(GetPart(header, ItemInfoDelimiter, 2));
    int code = 0;
    const std::int32_t count = common::StrToIntCode(countText, code);
    if (code != 0) {
        LogFmt("Invalid integer string: \"%s\", Code: %d", {countText, code}, common::ErrorLevel);
        if (RefuseDamagedText) {
            FailDamagedText(content, headerPos,
                            name + ": the header's string count is no number (did the header lose "
                                   "its empty line?)");
        }
    }
    int current = 0;
    if (optimized) {
        current = FindItem(name);
    } else {
        AddItem(name);
        current = ItemCount() - 1;
    }
    FBlockString = 0;
    FBlockIndex = 0;
    FBlockPos = pos;
    try {
        LoadItem(content, pos, current, optimized);
    } catch (const ECreateError& error) {
        if (error.LoggedText().rfind("Damaged text file", 0) == 0) {
            throw;
        }
        // The cause is already in the log; the load as a whole fails with one verdict.
        if (!RefuseDamagedText) {
            throw ECreateError("Invalid Structure!", LogProc);
        }
        LogError("Invalid Structure!");
        FailDamagedText(content, FBlockPos,
                        common::Format("%s, string %d: ", {name, FBlockIndex}) +
                            (error.LoggedText().find("Too many") != std::string::npos
                                 ? "the item holds more strings than the optimize data gives it"
                                 : "the string has no end mark"));
    }
    // In optimized mode, the strings the optimize data counts, whether read or still pending.
    const int expected = Item(current).Count() + Item(current).Pending;
    if (count != expected) {
        LogFmt("Different strings count in %s: %d != %d", {name, count, expected},
               common::WarningLevel);
        if (RefuseDamagedText) {
            std::string what =
                common::Format("%s: its header counts %s, the %s %d",
                               {name, common::Counted(count, "string", "strings"),
                                optimized ? "optimize data" : "text holds", expected});
            if (!optimized && count > expected) {
                what += " (a text extracted with optimize data builds only with that optimize "
                        "data file: is it missing?)";
            }
            FailDamagedText(content, headerPos, what);
        }
    }
    if (RefuseDamagedText && optimized) {
        int unlinked = Item(current).Pending;
        for (const TTextMessage& message : Item(current).Messages) {
            unlinked += message.Linked ? 0 : 1;
        }
        if (FBlockString < unlinked) {
            FailDamagedText(
                content, FBlockPos,
                common::Format(
                    "%s: the item holds %s, the optimize data expects %d",
                    {name, common::Counted(FBlockString, "string", "strings"), unlinked}));
        }
    }
}

void TGameTextSet::LoadItem(const UString& text, int& pos, int item, bool optimized)
{
    if (item < 0 || item >= ItemCount()) {
        throw ECreateError("LoadItem: Items out of bounds!", LogProc);
    }
    const int length = static_cast<int>(text.size());
    if (pos < 0 || pos > length) {
        return;
    }
    const int endLength = static_cast<int>(StringsEndDelimiter.size());
    // Only the text the set keeps outlives the load for its blocks to stay in it.
    const bool keep = KeepBlocksInText && &text == &FBlockText;
    int last = -1;
    while (pos < length) {
        if (length - pos < endLength) {
            // Too short for a block; a few characters typed there (a short string without its
            // end mark) would be left out without a word, so only blank lines may stand there.
            const auto rest = std::u16string_view(text).substr(static_cast<std::size_t>(pos - 1));
            if (RefuseDamagedText && rest.find_first_not_of(u"\n\r\t ") != rest.npos) {
                const int next = optimized ? NextParent(item, last) : -1;
                FailDamagedText(
                    text, pos,
                    common::Format("%s, string %d: the string has no end mark",
                                   {Item(item).Name, next < 0 ? Item(item).Count() : next}));
            }
            break;
        }
        if (StartsAt(text, pos, ItemPrefix)) {
            break;
        }
        if (StartsAt(text, pos, StringsSeparator) &&
            StartsAt(text, pos + static_cast<int>(StringsSeparator.size()), ItemPrefix)) {
            break;
        }
        FBlockPos = pos;
        // The next string the optimize data leaves to the text: it is the one this block fills.
        const int next = optimized ? NextParent(item, last) : -1;
        if (optimized) {
            FBlockIndex = next < 0 ? Item(item).Count() : next;
        } else {
            FBlockIndex = Item(item).Count();
        }
        int endPos = FindFrom(StringsEndDelimiter, text, pos);
        if (endPos == 0) {
            throw ECreateError("LoadItem: Unterminated string block!", LogProc);
        }
        const std::u16string_view block = std::u16string_view(text).substr(
            static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(endPos - pos));
        if (optimized) {
            last = next;
            if (last == -1 && Item(item).Pending > 0) {
                Item(item).Messages.emplace_back();
                --Item(item).Pending;
                last = Item(item).Count() - 1;
            }
            if (last == -1) {
                throw ECreateError("LoadItem: Too many strings in %s!", {Item(item).Name}, LogProc);
            }
            if (BlockSink) {
                BlockSink(item, last, block);
            } else if (keep) {
                KeepBlock(Item(item), last, block);
            } else {
                Item(item).SetText(last, block);
            }
        } else if (BlockSink) {
            AddString(item, std::u16string_view());
            BlockSink(item, Item(item).Count() - 1, block);
        } else if (keep) {
            AddString(item, std::u16string_view());
            KeepBlock(Item(item), Item(item).Count() - 1, block);
        } else {
            AddString(item, block);
        }
        ++FBlockString;
        pos = endPos + endLength;
        if (StartsAt(text, pos, StringsSeparator)) {
            pos += static_cast<int>(StringsSeparator.size());
        } else {
            LogError("LoadItem: Structure is damaged!");
            if (RefuseDamagedText) {
                FailDamagedText(text, endPos + 1,
                                common::Format("%s, string %d: its end mark {E} is not followed by "
                                               "an empty line",
                                               {Item(item).Name, FBlockIndex}));
            }
        }
    }
}

int TGameTextSet::NextParent(int item, int after) const
{
    const TGameText& owner = Item(item);
    for (int i = after < 0 ? 0 : after + 1; i < owner.Count(); ++i) {
        if (!owner.IsLinked(i)) {
            return i;
        }
    }
    return -1;
}

} // namespace textset
