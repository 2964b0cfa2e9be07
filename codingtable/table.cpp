#include "codingtable/table.h"

#include "codingtable/byte_mask.h"
#include "codingtable/codec_index.h"
#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"

#include <algorithm>
#include <cassert>

namespace codingtable {

using common::ECreateError;

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

std::uint8_t HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return static_cast<std::uint8_t>(c - u'0');
    }
    if (c >= u'a' && c <= u'f') {
        return static_cast<std::uint8_t>(c - u'a' + 10);
    }
    return static_cast<std::uint8_t>(c - u'A' + 10);
}

// Blanks and control characters end a directive word and are trimmed from an include name.
bool IsBlankOrControl(char16_t c)
{
    return c <= u' ';
}

UString TrimBlanks(const UString& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) {
        ++first;
    }
    while (last > first && IsBlankOrControl(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Parses "key=text". False for a line that is no entry: no "=", a key shorter than two
// characters, a character other than a hex digit in the key (but a final "!"), or a key whose
// digits make no whole byte.
bool ParseEntryLine(const UString& line, TTableRecord& entry)
{
    const std::size_t equals = line.find(u'=');
    if (equals == UString::npos || equals < 2) {
        return false;
    }
    const bool stop = line[equals - 1] == u'!';
    const std::size_t digits = stop ? equals - 1 : equals;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!IsHexDigit(line[i])) {
            return false;
        }
    }
    if (digits < 2) {
        return false;
    }
    entry.Bytes.clear();
    // Deliberate: a single hex digit after the last pair adds no byte.
    for (std::size_t i = 0; i + 1 < digits; i += 2) {
        entry.Bytes.push_back(
            static_cast<std::uint8_t>((HexValue(line[i]) << 4) | HexValue(line[i + 1])));
    }
    entry.Stop = stop;
    entry.Text = line.substr(equals + 1);
    return true;
}

// Marks a file as being loaded for as long as it is, so that a file reached again through its
// own includes is caught instead of recursing without end.
class TOpenFileGuard {
public:
    TOpenFileGuard(std::unordered_set<std::string>& openFiles, std::string key)
        : FOpenFiles(openFiles)
        , FKey(std::move(key))
    {
        FOpenFiles.insert(FKey);
    }
    TOpenFileGuard(const TOpenFileGuard&) = delete;
    TOpenFileGuard& operator=(const TOpenFileGuard&) = delete;
    ~TOpenFileGuard() { FOpenFiles.erase(FKey); }

private:
    std::unordered_set<std::string>& FOpenFiles;
    std::string FKey;
};

} // namespace

TTable::TTable() = default;

TTable::~TTable() = default;

void TTable::SetLogProc(TLogProc proc)
{
    LogProc = std::move(proc);
}

void TTable::LoadTableFromFile(const std::string& fileName, bool include)
{
    if (!common::FileExists(fileName)) {
        throw ECreateError("File does not exist: %s", {fileName}, LogProc);
    }
    std::string key = common::FileKey(fileName);
    if (FOpenFiles.count(key) != 0) {
        throw ECreateError("TGameText.LoadTable: Include loop: %s", {fileName}, LogProc);
    }
    if (static_cast<int>(FOpenFiles.size()) >= MaxIncludeDepth) {
        throw ECreateError("TGameText.LoadTable: Includes nested deeper than %d files: %s",
                           {MaxIncludeDepth, fileName}, LogProc);
    }
    if (!include) {
        LoadedFiles.clear();
        FLoadCounts.clear();
    }
    if (++FLoadCounts[key] > MaxLoadsOfOneFile) {
        throw ECreateError("TGameText.LoadTable: Included more than %d times: %s",
                           {MaxLoadsOfOneFile, fileName}, LogProc);
    }
    LoadedFiles.push_back(fileName);
    const std::string kept = FileName;
    FileName = common::ExpandFileName(fileName);
    common::TUnicodeLines list;
    list.LoadFromFile(fileName);
    {
        TOpenFileGuard guard(FOpenFiles, std::move(key));
        LoadTable(&list, include);
    }
    if (include) {
        FileName = kept;
    }
}

void TTable::LoadTable(const common::TUnicodeLines* list, bool append)
{
    if (list == nullptr) {
        throw ECreateError("TGameText.LoadTable: List does not assigned!", LogProc);
    }
    TableChanged();
    if (!append) {
        Table.clear();
    }
    // The mode belongs to this call: an included file starts in normal mode, and what it
    // switches does not carry back to the file that includes it.
    bool formatMode = false;
    for (const UString& line : list->Lines) {
        if (line.empty()) {
            continue;
        }
        if (line[0] == u'.') {
            ReadDirectiveLine(line, formatMode);
        } else {
            ReadEntryLine(line, formatMode);
        }
    }
}

void TTable::ReadDirectiveLine(const UString& line, bool& formatMode)
{
    const auto wordEnd = std::find_if(line.begin(), line.end(), IsBlankOrControl);
    const UString word(line.begin(), wordEnd);
    if (word == u".include") {
        const UString name = line.size() > 9 ? TrimBlanks(line.substr(9)) : UString();
        LoadTableFromFile(ResolveIncludePath(common::Utf16ToNarrow(name)), true);
    } else if (word == u".format") {
        formatMode = true;
    } else if (word == u".normal") {
        formatMode = false;
    }
    // Any other word is ignored without a message: tables use such lines as comments.
}

void TTable::ReadEntryLine(const UString& line, bool formatMode)
{
    TTableRecord entry;
    if (!ParseEntryLine(line, entry)) {
        LogFmt("TGameText.LoadTable: Invalid table line: %s", {common::Utf16ToNarrow(line)},
               common::WarningLevel);
        return;
    }
    if (formatMode) {
        entry.Text = CppToString(entry.Text);
    }
    Table.push_back(std::move(entry));
}

std::string TTable::ResolveIncludePath(const std::string& name) const
{
    const auto resolve = [this](const std::string& written) {
        // An absolute name already reaches its file; rewriting it relative to the including
        // file's directory would only add ".." steps that symbolic links can lead astray.
        if (FileName.empty() || common::IsAbsolutePath(written)) {
            return written;
        }
        return common::ExtractFilePath(FileName) + written;
    };
    const std::string path = resolve(name);
#ifndef _WIN32
    // Tables made on Windows separate the folders of an include's name with "\". Where no file
    // has the name as written, such a table still finds its includes here.
    if (name.find('\\') != std::string::npos && !common::FileExists(path)) {
        std::string slashed = name;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        const std::string other = resolve(slashed);
        if (common::FileExists(other)) {
            return other;
        }
    }
#endif
    return path;
}

UString TTable::CppToString(const UString& s)
{
    UString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            out += s[i];
            continue;
        }
        if (i + 1 == s.size()) {
            LogFmt("TTable.CppToString: Missing terminating character: %s",
                   {common::Utf16ToNarrow(s)}, common::ErrorLevel);
            break;
        }
        const char16_t next = s[++i];
        switch (next) {
        case u'0':
            out += u'\0';
            break;
        case u'a':
            out += u'\a';
            break;
        case u'e':
            out += u'\x1B';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        default:
            // A backslash before anything else, itself included, just drops out.
            out += next;
            break;
        }
    }
    return out;
}

void TTable::LogFmt(const std::string& fmt, std::initializer_list<common::TFormatArg> args,
                    std::uint8_t level)
{
    if (LogProc) {
        LogProc(common::Format(fmt, args), level);
    }
}

void TTable::LogError(const std::string& msg)
{
    if (LogProc) {
        LogProc(msg, common::ErrorLevel);
    }
    ErrorFlag = true;
}

void TTable::SetByteMask(const UString& mask)
{
    TByteMaskParts parts;
    if (!ParseByteMask(mask, parts)) {
        throw ECreateError("Byte mask string is invalid! (%s)", {common::Utf16ToNarrow(mask)},
                           LogProc);
    }
    MaskPrefix = parts.Prefix;
    MaskSuffix = parts.Suffix;
    MaskWidth = parts.Width;
    MaskKind = parts.Kind;
    ByteFormat = MakeByteFormat(parts);
    ByteMask = mask;
}

TCodecIndex& TTable::CurrentIndex()
{
    if (!FIndex) {
        FIndex = std::make_unique<TCodecIndex>();
    }
    if (!FIndex->IsCurrent(Table)) {
        FIndex->Build(Table);
    }
    // Checking every entry on every call would cost more than decoding a typical string, so
    // release builds trust the cheap test; debug builds make sure that trust holds.
    assert(FIndex->Matches(Table) && "Table was edited in place without TableChanged()");
    return *FIndex;
}

void TTable::TableChanged()
{
    if (FIndex) {
        FIndex->Invalidate();
    }
}

std::size_t TTable::ImportText(const std::uint8_t* data, std::size_t size, UString& text,
                               const TLeadBytes& leadBytes, int maxLen, bool* stopped)
{
    if (Table.empty()) {
        throw ECreateError("TGameText.ImportText: Table does not loaded!", LogProc);
    }
    bool stop = false;
    const std::size_t consumed =
        data == nullptr ? 0
                        : CurrentIndex().Decode(*this, data, size, text, leadBytes, maxLen, stop);
    if (stopped != nullptr) {
        *stopped = stop;
    }
    return consumed;
}

std::size_t TTable::ExportString(TByteArray* dest, std::u16string_view text, bool addStop,
                                 bool* defaulted)
{
    if (dest == nullptr) {
        throw ECreateError("ExportString: Pointer does not assigned!", LogProc);
    }
    const std::size_t start = dest->size();
    const TCodecIndex& index = CurrentIndex();
    index.Encode(*this, text, *dest, defaulted);
    if (addStop) {
        // The index knows the first stop entry, so short strings do not pay for a table walk.
        const int stop = index.FirstStop();
        if (stop < 0) {
            throw ECreateError("ExportString: Stop data not found!", LogProc);
        }
        const TByteArray& bytes = Table[static_cast<std::size_t>(stop)].Bytes;
        dest->insert(dest->end(), bytes.begin(), bytes.end());
    }
    return dest->size() - start;
}

int TTable::StopData(int from)
{
    if (from < 0) {
        throw ECreateError("StopData: Table out of bounds!", LogProc);
    }
    for (std::size_t i = static_cast<std::size_t>(from); i < Table.size(); ++i) {
        if (Table[i].Stop) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TTable::TextToBytes(const UString& text, TByteArray& bytes)
{
    for (const TTableRecord& entry : Table) {
        if (entry.Text == text) {
            bytes = entry.Bytes;
            return;
        }
    }
    bytes = DefaultBytes;
}

TEncodeCheck::TEncodeCheck(const TTable& table)
    : FTable(table)
    , FAlone(0x10000, 0)
    , FStartingWith(0x10000)
{
    for (std::size_t i = 0; i < table.Table.size(); ++i) {
        const UString& text = table.Table[i].Text;
        if (text.size() == 1) {
            FAlone[text[0]] = 1;
        }
        if (!text.empty()) {
            FStartingWith[text[0]].push_back(static_cast<std::int32_t>(i));
        }
    }
}

UString TEncodeCheck::Unencodable(const UString& text) const
{
    if (std::all_of(text.begin(), text.end(), [this](char16_t c) { return FAlone[c] != 0; })) {
        return UString();
    }
    // The encoder's own walk: an escape, else the first entry in table order whose text comes
    // next, else the default bytes for one unit.
    const TByteMaskView mask = MaskOf(FTable);
    UString missing;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint8_t byte = 0;
        std::size_t consumed = 0;
        const std::u16string_view rest = std::u16string_view(text).substr(pos);
        if (MatchByteMask(mask, rest, byte, consumed)) {
            pos += consumed;
            continue;
        }
        std::size_t length = 0;
        for (const std::int32_t index : FStartingWith[rest[0]]) {
            const UString& entryText = FTable.Table[static_cast<std::size_t>(index)].Text;
            if (rest.substr(0, entryText.size()) == entryText) {
                length = entryText.size();
                break;
            }
        }
        if (length == 0) {
            // A character beyond U+FFFF is two units, each given the default bytes.
            const bool pair = text[pos] >= 0xD800 && text[pos] < 0xDC00 && pos + 1 < text.size() &&
                              text[pos + 1] >= 0xDC00 && text[pos + 1] < 0xE000;
            const UString character = text.substr(pos, pair ? 2 : 1);
            if (missing.find(character) == UString::npos) {
                missing += character;
            }
            length = character.size();
        }
        pos += length;
    }
    return missing;
}

} // namespace codingtable
