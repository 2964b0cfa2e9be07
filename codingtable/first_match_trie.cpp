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

    // A node spells the first Depth units of key Source.
    struct TBuildNode {
        std::int32_t Best = NoEntry;
        std::int32_t Source = -1;
        std::size_t Depth = 0;
        std::vector<std::int32_t> Children;
    };
    std::vector<TBuildNode> build(1);
    auto addChild = [&build](std::size_t parent, std::int32_t source, std::size_t depth) {
        const auto child = static_cast<std::int32_t>(build.size());
        build.push_back({NoEntry, source, depth, {}});
        build[parent].Children.push_back(child);
        return static_cast<std::size_t>(child);
    };
    // The nodes from the root to the node of the key added last.
    std::vector<std::size_t> path = {0};
    std::span<const Unit> previous;
    for (std::int32_t entry : order) {
        const std::span<const Unit> key = keys[static_cast<std::size_t>(entry)];
        const std::size_t common = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.end(), previous.begin(), previous.end()).first -
            key.begin());
        std::size_t below = 0;
        while (build[path.back()].Depth > common) {
            below = path.back();
            path.pop_back();
        }
        if (build[path.back()].Depth < common) {
            // The key parts from the last one inside the edge down to below: a node goes where.
            const std::size_t parent = path.back();
            const auto middle = static_cast<std::int32_t>(build.size());
            build.push_back(
                {NoEntry, build[below].Source, common, {static_cast<std::int32_t>(below)}});
            build[parent].Children.back() = middle;
            path.push_back(static_cast<std::size_t>(middle));
        }
        if (key.size() > common) {
            // Every first unit has a node of its own, which RootLink names.
            if (common == 0 && key.size() > 1) {
                path.push_back(addChild(0, entry, 1));
            }
            path.push_back(addChild(path.back(), entry, key.size()));
        }
        // Equal keys sort by entry number, so the first to arrive is the lowest.
        build[path.back()].Best = std::min(build[path.back()].Best, entry);
        previous = key;
    }

    // Nodes are numbered depth first, so that children always have higher numbers than their
    // parent, and one backward pass sees every subtree complete before its root.
    std::vector<std::int32_t> number(build.size());
    std::vector<std::size_t> byNumber;
    byNumber.reserve(build.size());
    for (std::vector<std::size_t> stack = {0}; !stack.empty();) {
        const std::size_t n = stack.back();
        stack.pop_back();
        number[n] = static_cast<std::int32_t>(byNumber.size());
        byNumber.push_back(n);
        for (auto child = build[n].Children.rbegin(); child != build[n].Children.rend(); ++child) {
            stack.push_back(static_cast<std::size_t>(*child));
        }
    }
    FNodes.assign(build.size(), TNode{});
    FEdgeUnits.clear();
    FEdgeLinks.clear();
    FDense.clear();
    FLabels.clear();
    for (std::size_t k = byNumber.size(); k-- > 0;) {
        const TBuildNode& from = build[byNumber[k]];
        TNode& node = FNodes[k];
        node.Best = from.Best;
        node.SubMin = node.Best;
        for (const std::int32_t child : from.Children) {
            node.SubMin = std::min(
                node.SubMin,
                FNodes[static_cast<std::size_t>(number[static_cast<std::size_t>(child)])].SubMin);
            // The units past the edge's own, up to the child.
            const TBuildNode& to = build[static_cast<std::size_t>(child)];
            const auto label = keys[static_cast<std::size_t>(to.Source)].subspan(
                from.Depth + 1, to.Depth - from.Depth - 1);
            TNode& childNode =
                FNodes[static_cast<std::size_t>(number[static_cast<std::size_t>(child)])];
            childNode.LabelOffset = FLabels.size();
            childNode.LabelLength = static_cast<std::uint32_t>(label.size());
            FLabels.insert(FLabels.end(), label.begin(), label.end());
        }
    }
    // The link to a child and the unit on the edge to it.
    auto linkTo = [this, &number](std::int32_t child) {
        const std::int32_t n = number[static_cast<std::size_t>(child)];
        const TNode& node = FNodes[static_cast<std::size_t>(n)];
        return node.LabelLength == 0 && node.SubMin == node.Best ? -2 - node.Best : n;
    };
    auto unitTo = [&build, &keys](const TBuildNode& parent, std::int32_t child) {
        const TBuildNode& to = build[static_cast<std::size_t>(child)];
        return keys[static_cast<std::size_t>(to.Source)][parent.Depth];
    };
    FRoot.assign(UnitValues<Unit>, NoChild);
    for (const std::int32_t child : build[0].Children) {
        FRoot[static_cast<std::size_t>(unitTo(build[0], child))] = linkTo(child);
    }
    for (std::size_t k = 1; k < byNumber.size(); ++k) {
        const TBuildNode& from = build[byNumber[k]];
        TNode& node = FNodes[k];
        if (sizeof(Unit) == 1 && from.Children.size() > DenseFromChildren) {
            node.Dense = static_cast<std::int32_t>(FDense.size() / UnitValues<Unit>);
            const std::size_t base = FDense.size();
            FDense.resize(base + UnitValues<Unit>, NoChild);
            for (const std::int32_t child : from.Children) {
                FDense[base + static_cast<std::size_t>(unitTo(from, child))] = linkTo(child);
            }
        } else {
            node.First = static_cast<std::uint32_t>(FEdgeUnits.size());
            node.Count = static_cast<std::uint32_t>(from.Children.size());
            for (const std::int32_t child : from.Children) {
                FEdgeUnits.push_back(unitTo(from, child));
                FEdgeLinks.push_back(linkTo(child));
            }
        }
    }
}

template class TFirstMatchTrie<std::uint8_t>;
template class TFirstMatchTrie<char16_t>;

} // namespace codingtable
