#pragma once

#include "codingtable/decode_cells.h"
#include "codingtable/encode_cells.h"
#include "codingtable/table.h"

#include <cstddef>
#include <cstdint>

namespace codingtable {

// The lookup structures of the codec over one state of TTable::Table: the entries are copied
// in (keys into tries, texts and bytes into flat buffers), so decoding and encoding touch only
// compact memory. Each direction keeps its own (TDecodeCells, TEncodeCells).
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
                       UString& text, const TLeadBytes& leadBytes, int maxLen, bool& stopped)
    {
        return FDecode.Decode(table, data, size, text, leadBytes, maxLen, stopped);
    }
    // As the text part of TTable::ExportString.
    std::size_t Encode(const TTable& table, std::u16string_view text, TByteArray& dest,
                       bool* defaulted = nullptr) const
    {
        return FEncode.Encode(table, text, dest, defaulted);
    }
    // The index of the first stop entry, or -1: TTable::StopData(0) without the walk.
    int FirstStop() const { return FFirstStop; }

private:
    bool FBuilt = false;
    const TTableRecord* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    int FFirstStop = -1;

    TDecodeCells FDecode;
    TEncodeCells FEncode;
};

} // namespace codingtable
