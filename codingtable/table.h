#pragma once

#include "common/format.h"
#include "common/line_list.h"
#include "common/types.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace codingtable {

using common::TByteArray;
using common::TLogProc;
using common::UString;

// One entry of a coding table: the game bytes, the text they stand for, and whether they are
// stop data (they end a string when decoding; the first such entry ends every encoded string).
struct TTableRecord {
    UString Text;
    TByteArray Bytes;
    bool Stop = false;
};

// The entries in table order: file order, with an included file's entries where its include
// line stands. Never sorted or merged; lookups take the first match in this order.
using TCodeTable = std::vector<TTableRecord>;

// The byte mask of the text tool's strings: bytes that no entry covers travel as "{0A}". Whatever
// encodes text as the text tool does installs it.
inline constexpr std::u16string_view TextToolByteMask = u"{%2x}";

// A set of byte values, bit n for byte n.
using TLeadBytes = std::bitset<256>;

class TCodecIndex;

// A coding table: loads table files with their directives and includes, and converts between
// game bytes and text. Messages go through LogProc; errors that stop the work are logged at
// level 3 and raised as common::ECreateError.
class TTable {
public:
    std::string FileName;
    UString MaskPrefix;
    UString MaskSuffix;
    std::int32_t MaskWidth = 0;
    std::uint8_t MaskKind = 0;
    TByteArray DefaultBytes;
    bool ErrorFlag = false;
    // The codec looks entries up through an index over this table. The index is rebuilt when
    // the table is loaded and when its entry count or storage changes (push_back, erase,
    // assigning a table of another size); after editing entries in place, or replacing them by
    // as many others, call TableChanged. Debug builds assert that no change went unnoticed.
    TCodeTable Table;
    TLogProc LogProc;
    // Every file LoadTableFromFile has read into the table, the top-level table first, as named.
    std::vector<std::string> LoadedFiles;
    UString ByteMask;
    UString ByteFormat;

    TTable();
    virtual ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    virtual void SetLogProc(TLogProc proc);

    // Includes nest at most this deep: deeper chains are an error, long before the stack runs out.
    static constexpr int MaxIncludeDepth = 64;
    // One load reads a file at most this often: files that each include the next one twice
    // would otherwise read the last one 2 to the power of their count times.
    static constexpr int MaxLoadsOfOneFile = 64;

    // Loads a table file. include is false for the top-level table (the table is emptied
    // first) and true for included files (entries are appended). Throws ECreateError "File does
    // not exist: %s"; a file that includes itself, directly or not, or includes nested deeper
    // than MaxIncludeDepth, or a file read more than MaxLoadsOfOneFile times, is an ECreateError
    // too; file errors pass through as EInOutError.
    void LoadTableFromFile(const std::string& fileName, bool include);
    // Reads table lines; unless append is true the table is emptied first. A null list is the
    // error "TGameText.LoadTable: List does not assigned!".
    void LoadTable(const common::TUnicodeLines* list, bool append);
    // Expands backslash escapes; a lone trailing backslash is logged at level 3 and dropped.
    UString CppToString(const UString& s);

    void LogFmt(const std::string& fmt, std::initializer_list<common::TFormatArg> args,
                std::uint8_t level);
    // Logs msg at level 3 when a callback is set, then sets ErrorFlag.
    void LogError(const std::string& msg);

    // Installs a byte mask such as "{%2x}"; an invalid mask raises ECreateError.
    void SetByteMask(const UString& mask);

    // Decodes game bytes from data (size bytes available), appending to text, until stop data,
    // until at least maxLen bytes are consumed when maxLen > 0, or until the data ends. Returns
    // the bytes consumed. *stopped (when given) tells whether stop data ended the string. Never
    // reads past data + size. An empty table raises ECreateError.
    std::size_t ImportText(const std::uint8_t* data, std::size_t size, UString& text,
                           const TLeadBytes& leadBytes, int maxLen, bool* stopped = nullptr);

    // Encodes text and appends its bytes to *dest (and the first stop entry's bytes when addStop
    // is true). Returns the number of bytes appended. A null dest raises "ExportString: Pointer
    // does not assigned!"; addStop without a stop entry raises "ExportString: Stop data not
    // found!" after the text's bytes were appended. *defaulted (when given) is set once some
    // character of text took DefaultBytes, and left as it was otherwise.
    std::size_t ExportString(TByteArray* dest, std::u16string_view text, bool addStop,
                             bool* defaulted = nullptr);

    // Index of the first entry at or after from whose Stop is set, or -1. A negative from raises
    // "StopData: Table out of bounds!".
    int StopData(int from);

    // The bytes of the first entry whose text equals text, or DefaultBytes when none does.
    void TextToBytes(const UString& text, TByteArray& bytes);

    // Tells the codec that entries of Table were changed in a way it cannot see (see Table).
    void TableChanged();

private:
    void ReadDirectiveLine(const UString& line, bool& formatMode);
    void ReadEntryLine(const UString& line, bool formatMode);
    // Where an include line's name leads: beside the file being loaded, or as it stands when
    // the lines did not come from a file.
    std::string ResolveIncludePath(const std::string& name) const;
    TCodecIndex& CurrentIndex();

    // Lookup structures over Table, rebuilt whenever Table has changed since they were built.
    std::unique_ptr<TCodecIndex> FIndex;
    // The files being loaded (by common::FileKey), to catch a table that includes itself.
    std::unordered_set<std::string> FOpenFiles;
    // How often each file (by common::FileKey) was read in the current load.
    std::unordered_map<std::string, int> FLoadCounts;
};

// Finds the characters of a text that table cannot encode (those it gives DefaultBytes for). A
// character with an entry of its own is always encoded, so only texts holding others take the
// encoder's full walk. The table must not change while the check lives.
class TEncodeCheck {
public:
    explicit TEncodeCheck(const TTable& table);
    // The characters of text the table cannot encode, each once, in the order they first occur.
    UString Unencodable(const UString& text) const;

private:
    const TTable& FTable;
    // Non-zero at u when some entry's whole text is the unit u (bytes: faster to test than bits).
    std::vector<std::uint8_t> FAlone;
    // The entries whose text starts with each unit, in table order, so the walk tries only those.
    std::vector<std::vector<std::int32_t>> FStartingWith;
};

} // namespace codingtable
