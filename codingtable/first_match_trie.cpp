#include "codingtable/first_match_trie.h"

#include <algorithm>
#include <utility>

namespace codingtable {

namespace {

// A node below the root with more children than this gets a direct table over every unit
// value; only byte tries do it, since a table over UTF-16 units takes 256 KiB.
constexpr std::uint32_t DenseFromChildren = 16;

template <typename Unit> constexpr std::size_t UnitValues = std::size_t{1} << (8 * sizeof(Unit));

} // namespace

template <typename Unit>
void TFirstMatchTrie<Unit>::Build(const std::vector<std::span<const Unit>>& keys)
{
    std::vector<std::int32_t> order;
    order.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].empty()) {
            order.push_back(static_cast<std::int32_t>(i));
        }
    }
    // In sorted key order every node's children arrive in ascending unit order, and a key's
    // path always continues through its parent's newest child, so the trie grows at its right
    // edge only.
    std::stable_sort(order.begin(), order.end(), [&keys](std::int32_t a, std::int32_t b) {
        const auto& ka = keys[static_cast<std::size_t>(a)];
        const auto& kb = keys[static_cast<std::size_t>(b)];
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end());
    });

    struct TBuildNode {
        std::int32_t Best = NoEntry;
        std::vector<std::pair<Unit, std::int32_t>> Children;
    };
    std::vector<TBuildNode> build(1);
    for (std::int32_t entry : order) {
        std::size_t node = 0;
        for (Unit unit : keys[static_cast<std::size_t>(entry)]) {
            auto& children = build[node].Children;
            if (children.empty() || children.back().first != unit) {
                children.emplace_back(unit, static_cast<std::int32_t>(build.size()));
                build.emplace_back();
            }
            node = static_cast<std::size_t>(build[node].Children.back().second);
        }
        // Equal keys sort by entry number, so the first to arrive is the lowest.
        build[node].Best = std::min(build[node].Best, entry);
    }

    FNodes.assign(build.size(), TNode{});
    FEdgeUnits.clear();
    FEdgeLinks.clear();
    FDense.clear();
    // Children always have higher numbers than their parent, so one backward pass sees every
    // subtree complete before its root.
    for (std::size_t n = build.size(); n-- > 0;) {
        TNode& node = FNodes[n];
        node.Best = build[n].Best;
        node.SubMin = node.Best;
        for (const auto& child : build[n].Children) {
            node.SubMin =
                std::min(node.SubMin, FNodes[static_cast<std::size_t>(child.second)].SubMin);
        }
    }
    auto linkTo = [this](std::int32_t child) {
        const TNode& node = FNodes[static_cast<std::size_t>(child)];
        return node.SubMin == node.Best ? -2 - node.Best : child;
    };
    FRoot.assign(UnitValues<Unit>, NoChild);
    for (const auto& child : build[0].Children) {
        FRoot[static_cast<std::size_t>(child.first)] = linkTo(child.second);
    }
    for (std::size_t n = 1; n < build.size(); ++n) {
        TNode& node = FNodes[n];
        const auto& children = build[n].Children;
        if (sizeof(Unit) == 1 && children.size() > DenseFromChildren) {
            node.Dense = static_cast<std::int32_t>(FDense.size() / UnitValues<Unit>);
            const std::size_t base = FDense.size();
            FDense.resize(base + UnitValues<Unit>, NoChild);
            for (const auto& child : children) {
                FDense[base + static_cast<std::size_t>(child.first)] = linkTo(child.second);
            }
        } else {
            node.First = static_cast<std::uint32_t>(FEdgeUnits.size());
            node.Count = static_cast<std::uint32_t>(children.size());
            for (const auto& child : children) {
                FEdgeUnits.push_back(child.first);
                FEdgeLinks.push_back(linkTo(child.second));
            }
        }
    }
}

template class TFirstMatchTrie<std::uint8_t>;
template class TFirstMatchTrie<char16_t>;

} // namespace codingtable
