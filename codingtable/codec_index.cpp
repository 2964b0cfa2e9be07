/*
 * Keeps the decoding and encoding cells in step with one state of the table: Build fills both and
 * records the table's storage, count and capacity, which IsCurrent compares cheaply and Matches
 * checks entry by entry.
 */
#include "codingtable/codec_index.h"

namespace codingtable {

bool TCodecIndex::IsCurrent(const TCodeTable& table) const
{
    return FBuilt && FData == table.data() && FSize == table.size() &&
           FCapacity == table.capacity();
}

bool TCodecIndex::Matches(const TCodeTable& table) const
{
    return FBuilt && FDecode.Matches(table) && FEncode.Matches(table);
}

void TCodecIndex::Build(const TCodeTable& table)
{
    FFirstStop = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].Stop) {
            FFirstStop = static_cast<int>(i);
            break;
        }
    }
    FDecode.Build(table);
    FEncode.Build(table);
    FData = table.data();
    FSize = table.size();
    FCapacity = table.capacity();
    FBuilt = true;
}

} // namespace codingtable
