#pragma once

#include "codingtable/byte_mask.h"
#include "codingtable/table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codingtable {

// A trie over keys of code units (bytes or UTF-16 units) that answers, for a position in the
// input, which key of the lowest number is a prefix of the input there. Keys are numbered by
// table position, so the answer is the entry a walk in table order would meet first: not the
// longest match. Empty keys are left out; they never match.
template <typename Unit> class TFirstMatchTrie {
public:
    static constexpr std::int32_t NoEntry = INT32_MAX;

    // keys[i] is the key of entry i.
    void Build(const std::vector<std::span<const Unit>>& keys);

    // The lowest entry number whose key is a prefix of input[0, size), or -1. Reads no unit at
    // or past input + size.
    std::int32_t FirstMatch(const Unit* input, std::size_t size) const;

private:
    struct TNode {
        std::int32_t Best = NoEntry;   // lowest entry whose key ends here
        std::int32_t SubMin = NoEntry; // lowest entry ending here or anywhere below
        std::int32_t Dense = -1;       // block of FDense holding every child, or -1
        std::uint32_t First = 0;       // sorted children in FEdgeUnits/FEdgeNodes otherwise
        std::uint32_t Count = 0;
    };

    std::int32_t Child(const TNode& node, Unit unit) const;

    std::vector<TNode> FNodes;
    std::vector<Unit> FEdgeUnits;
    std::vector<std::int32_t> FEdgeNodes;
    std::vector<std::int32_t> FDense;
};

// The text each of the 256 bytes decodes to when no entry covers it, rebuilt when the mask
// fields it derives from change.
class TRawByteTexts {
public:
    const std::array<UString, 256>& For(const TTable& table);

private:
    bool FBuilt = false;
    UString FByteFormat;
    UString FPrefix;
    UString FSuffix;
    std::uint8_t FKind = 0;
    std::array<UString, 256> FTexts;
};

// The lookup structures of the codec over one state of TTable::Table. The entries are copied in
// (keys into the tries, texts and bytes into flat buffers), so decoding and encoding touch only
// compact memory.
class TCodecIndex {
public:
    // True when the index was built for this table and the table's storage, count and capacity
    // are unchanged since. Edits of entries in place that keep all three are not seen; the
    // loader calls Invalidate for its own changes.
    bool IsCurrent(const TCodeTable& table) const;
    // True when every entry still has the keys, values and stop flag the index was built
    // from. Costs a pass over the table, so only checks call it.
    bool Matches(const TCodeTable& table) const;
    void Build(const TCodeTable& table);
    void Invalidate() { FBuilt = false; }

    // As TTable::ImportText; the table is the one the index was built for.
    std::size_t Decode(const TTable& table, const std::uint8_t* data, std::size_t size,
                       UString& text, const TLeadBytes& leadBytes, int maxLen, bool& stopped);
    // As the text part of TTable::ExportString.
    std::size_t Encode(const TTable& table, const UString& text, TByteArray& dest) const;

private:
    struct TValue {
        std::uint32_t KeyLength = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        bool Stop = false;
    };

    bool FBuilt = false;
    const TTableRecord* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;

    TFirstMatchTrie<std::uint8_t> FByteTrie;
    std::vector<TValue> FDecodeValues;
    std::vector<char16_t> FTexts;

    TFirstMatchTrie<char16_t> FTextTrie;
    std::vector<TValue> FEncodeValues;
    std::vector<std::uint8_t> FBytes;

    TRawByteTexts FRawTexts;
};

} // namespace codingtable
