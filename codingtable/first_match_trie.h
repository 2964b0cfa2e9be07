#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codingtable {

// A trie over keys of code units (bytes or UTF-16 units) that answers, for a position in the
// input, which key of the lowest number is a prefix of the input there. Keys are numbered by
// table position, so the answer is the entry a walk in table order would meet first: not the
// longest match. Empty keys are left out; they never match.
//
// Below the first unit a node stands only where a key ends or keys part, and the units between
// two nodes are kept once, as the label of the lower one: a key of a few million units costs a
// node and its units, not a node per unit.
template <typename Unit> class TFirstMatchTrie {
public:
    static constexpr std::int32_t NoEntry = INT32_MAX;
    // A link to a child is its node number; NoChild when there is none; or, for a child one unit
    // below its parent below which no earlier entry ends, -2 - that child's entry, so the walk
    // can stop without visiting the node.
    static constexpr std::int32_t NoChild = -1;

    // keys[i] is the key of entry i.
    void Build(const std::vector<std::span<const Unit>>& keys);

    // The link for the first unit of a match, from a table over every unit value.
    std::int32_t RootLink(Unit unit) const { return FRoot[static_cast<std::size_t>(unit)]; }
    static bool IsFinal(std::int32_t link) { return link < NoChild; }
    static std::int32_t FinalEntry(std::int32_t link) { return -2 - link; }

    // Goes on from the node that RootLink(input[0]) named: the lowest entry whose key is a
    // prefix of input[0, size), or -1; keyLength gets that key's length. Reads no unit at or
    // past input + size.
    std::int32_t FirstMatchFrom(std::int32_t node, const Unit* input, std::size_t size,
                                std::size_t& keyLength) const;

private:
    struct TNode {
        std::int32_t Best = NoEntry;   // lowest entry whose key ends here
        std::int32_t SubMin = NoEntry; // lowest entry ending here or anywhere below
        std::int32_t Dense = -1;       // block of FDense holding every child link, or -1
        std::uint32_t First = 0;       // sorted child links in FEdgeUnits/FEdgeLinks otherwise
        std::uint32_t Count = 0;
        // The units between the parent's edge unit and this node, in FLabels.
        std::uint32_t LabelLength = 0;
        std::size_t LabelOffset = 0;
    };

    std::int32_t Child(const TNode& node, Unit unit) const;

    std::vector<std::int32_t> FRoot;
    std::vector<TNode> FNodes;
    std::vector<Unit> FEdgeUnits;
    std::vector<std::int32_t> FEdgeLinks;
    std::vector<std::int32_t> FDense;
    std::vector<Unit> FLabels;
};

// The walk is defined here so that the codec's loops can inline it.
template <typename Unit>
inline std::int32_t TFirstMatchTrie<Unit>::Child(const TNode& node, Unit unit) const
{
    if (node.Dense >= 0) {
        return FDense[static_cast<std::size_t>(node.Dense) *
                          (std::size_t{1} << (8 * sizeof(Unit))) +
                      static_cast<std::size_t>(unit)];
    }
    const Unit* first = FEdgeUnits.data() + node.First;
    const Unit* last = first + node.Count;
    const Unit* found = last;
    if (node.Count <= 8) {
        found = std::find(first, last, unit);
    } else {
        found = std::lower_bound(first, last, unit);
        if (found != last && *found != unit) {
            found = last;
        }
    }
    return found == last ? NoChild
                         : FEdgeLinks[static_cast<std::size_t>(found - FEdgeUnits.data())];
}

template <typename Unit>
inline std::int32_t TFirstMatchTrie<Unit>::FirstMatchFrom(std::int32_t nodeIndex, const Unit* input,
                                                          std::size_t size,
                                                          std::size_t& keyLength) const
{
    const TNode* node = &FNodes[static_cast<std::size_t>(nodeIndex)];
    std::int32_t best = node->Best;
    keyLength = 1;
    // i counts the units matched so far.
    for (std::size_t i = 1; i < size;) {
        const std::int32_t link = Child(*node, input[i]);
        if (link == NoChild) {
            break;
        }
        if (IsFinal(link)) {
            if (FinalEntry(link) < best) {
                best = FinalEntry(link);
                keyLength = i + 1;
            }
            break;
        }
        const TNode* child = &FNodes[static_cast<std::size_t>(link)];
        // Nothing at or below this node comes earlier in the table than what we have.
        if (child->SubMin >= best) {
            break;
        }
        if (child->LabelLength != 0) {
            const std::size_t length = child->LabelLength;
            if (size - i - 1 < length || !std::equal(input + i + 1, input + i + 1 + length,
                                                     FLabels.data() + child->LabelOffset)) {
                break;
            }
        }
        i += 1 + child->LabelLength;
        node = child;
        if (node->Best < best) {
            best = node->Best;
            keyLength = i;
        }
    }
    return best == NoEntry ? -1 : best;
}

} // namespace codingtable
