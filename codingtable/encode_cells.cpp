#include "codingtable/encode_cells.h"

#include "codingtable/appender.h"
#include "codingtable/byte_mask.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace codingtable {

void TEncodeCells::Build(const TCodeTable& table)
{
    std::vector<std::span<const char16_t>> keys;
    keys.reserve(table.size());
    FValues.clear();
    FBytes.clear();
    for (const TTableRecord& entry : table) {
        keys.emplace_back(entry.Text.data(), entry.Text.size());
        TEncodeValue value;
        value.Offset = static_cast<std::uint32_t>(FBytes.size());
        value.Length = static_cast<std::uint32_t>(entry.Bytes.size());
        value.KeyLength = static_cast<std::uint32_t>(entry.Text.size());
        FBytes.insert(FBytes.end(), entry.Bytes.begin(), entry.Bytes.end());
        FValues.push_back(value);
    }
    FTextTrie.Build(keys);
    BuildCells(table);
}

bool TEncodeCells::Matches(const TCodeTable& table) const
{
    if (table.size() != FValues.size()) {
        return false;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TTableRecord& entry = table[i];
        const TEncodeValue& value = FValues[i];
        if (entry.Bytes.size() != value.Length || entry.Text.size() != value.KeyLength ||
            !std::equal(entry.Bytes.begin(), entry.Bytes.end(), FBytes.begin() + value.Offset)) {
            return false;
        }
    }
    return true;
}

void TEncodeCells::BuildCells(const TCodeTable& table)
{
    // In table order, the first entry whose text starts with a unit decides its cell: a
    // one-unit text wins for good, and a longer one leaves the choice to the trie.
    FCells.assign(65536, TEncodeCell{});
    for (const TTableRecord& entry : table) {
        if (entry.Text.empty()) {
            continue;
        }
        TEncodeCell& cell = FCells[entry.Text[0]];
        if (cell.Kind != CellNone) {
            continue;
        }
        if (entry.Text.size() > 1) {
            cell.Kind = CellTrie;
        } else if (entry.Bytes.size() <= std::size(cell.Bytes)) {
            cell.Kind = CellShort;
            cell.Count = static_cast<std::uint8_t>(entry.Bytes.size());
            std::copy(entry.Bytes.begin(), entry.Bytes.end(), cell.Bytes);
        } else {
            cell.Kind = CellEntry;
        }
    }
}

std::size_t TEncodeCells::EncodeSettled(const char16_t* units, std::size_t pos, std::size_t size,
                                        char16_t escapeStart, TAppender<TByteArray>& out) const
{
    // Runs of characters, written with no capacity check: room for a run's longest output is
    // made before it.
    constexpr std::size_t RunUnits =
        TAppender<TByteArray>::Capacity / std::size(TEncodeCell{}.Bytes);
    // A local, because the stores through at could otherwise alias the member.
    const TEncodeCell* cells = FCells.data();
    bool settled = true;
    while (settled && pos < size) {
        const std::size_t runEnd = pos + std::min(size - pos, RunUnits);
        std::uint8_t* at = out.Room(std::size(TEncodeCell{}.Bytes) * (runEnd - pos));
        // Two characters a step while both are settled; the loop below takes the rest. Both
        // bytes of a cell are copied whatever its count: a fixed-size copy, no branch.
        for (; pos + 1 < runEnd; pos += 2) {
            const char16_t unit0 = units[pos];
            const char16_t unit1 = units[pos + 1];
            const TEncodeCell& cell0 = cells[unit0];
            const TEncodeCell& cell1 = cells[unit1];
            if (cell0.Kind != CellShort || cell1.Kind != CellShort || unit0 == escapeStart ||
                unit1 == escapeStart) {
                break;
            }
            std::memcpy(at, cell0.Bytes, sizeof(cell0.Bytes));
            at += cell0.Count;
            std::memcpy(at, cell1.Bytes, sizeof(cell1.Bytes));
            at += cell1.Count;
        }
        for (; pos < runEnd; ++pos) {
            const char16_t unit = units[pos];
            const TEncodeCell& cell = cells[unit];
            if (cell.Kind != CellShort || unit == escapeStart) {
                settled = false;
                break;
            }
            std::memcpy(at, cell.Bytes, sizeof(cell.Bytes));
            at += cell.Count;
        }
        out.MoveTo(at);
    }
    return pos;
}

std::size_t TEncodeCells::EncodeStep(const TTable& table, const TByteMaskView& mask, bool mayEscape,
                                     std::u16string_view rest, TAppender<TByteArray>& out,
                                     bool& defaulted) const
{
    // Escapes come before entries.
    if (mayEscape) {
        std::uint8_t byte = 0;
        std::size_t consumed = 0;
        if (MatchByteMask(mask, rest, byte, consumed)) {
            out.Put(byte);
            return consumed;
        }
    }
    const TEncodeCell& cell = FCells[rest[0]];
    if (cell.Kind == CellShort) {
        out.Put(cell.Bytes, cell.Count);
        return 1;
    }
    // The trie's link for the unit is the winning entry, or the node to walk on from.
    using TTrie = TFirstMatchTrie<char16_t>;
    const std::int32_t link = FTextTrie.RootLink(rest[0]);
    std::int32_t entry = -1;
    std::size_t keyLength = 1;
    if (cell.Kind == CellEntry) {
        entry = TTrie::FinalEntry(link);
    } else if (cell.Kind == CellTrie) {
        entry = FTextTrie.FirstMatchFrom(link, rest.data(), rest.size(), keyLength);
    }
    if (entry < 0) {
        defaulted = true;
        out.Put(table.DefaultBytes.data(), table.DefaultBytes.size());
        return 1;
    }
    const TEncodeValue& value = FValues[static_cast<std::size_t>(entry)];
    out.Put(FBytes.data() + value.Offset, value.Length);
    return keyLength;
}

std::size_t TEncodeCells::Encode(const TTable& table, std::u16string_view text, TByteArray& dest,
                                 bool* defaulted) const
{
    bool usedDefault = false;
    const TByteMaskView mask = MaskOf(table);
    // With a prefix, only its first character can start an escape; without one, any can, and
    // every character takes the full step.
    const bool anyCanEscape = mask.Prefix.empty();
    const char16_t escapeStart = anyCanEscape ? u'\0' : mask.Prefix[0];
    const std::size_t start = dest.size();
    {
        TAppender<TByteArray> out(dest);
        const std::u16string_view units = text;
        std::size_t pos = 0;
        while (pos < units.size()) {
            if (!anyCanEscape) {
                pos = EncodeSettled(units.data(), pos, units.size(), escapeStart, out);
                if (pos >= units.size()) {
                    break;
                }
            }
            pos += EncodeStep(table, mask, anyCanEscape || units[pos] == escapeStart,
                              units.substr(pos), out, usedDefault);
        }
        out.Flush();
    }
    if (defaulted != nullptr && usedDefault) {
        *defaulted = true;
    }
    return dest.size() - start;
}

} // namespace codingtable
