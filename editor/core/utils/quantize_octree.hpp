#pragma once

#include "editor/core/utils/quantize.hpp"

#include <array>
#include <memory>

/// Path-compressed colour octree: nodes exist only where colours branch.
namespace kelvane::utils::quantize::detail::octree {

struct Node
{
    Node* parent = nullptr;
    /// Child slot: red bit × 4 + green bit × 2 + blue bit of the colour at bit level − 1.
    std::array<std::unique_ptr<Node>, 8> children;
    int child_count = 0;
    /// Number of low bits dropped: the node covers the colours whose components shifted
    /// right by level equal r, g, b.
    int level = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    /// Pixels of the subtree as built (kept when leaves are folded into the node).
    std::uint64_t count = 0;
    std::int64_t sum_r = 0;
    std::int64_t sum_g = 0;
    std::int64_t sum_b = 0;
    int leaves = 0;
    /// 0 while not computed; a leaf's is its count scaled by its parent's level, an inner
    /// node's the smallest among its children.
    std::uint64_t importance = 0;

    bool is_leaf() const { return child_count == 0; }
    /// Appends the average colours of the leaves, depth first in slot order.
    void get_colors(std::vector<QRgb>& out) const;
    /// Sets importance as a leaf under its parent.
    void compute_leaf_importance();
};

/// The palette of at most k colours for the colour frequencies (octree() after counting).
std::vector<QRgb> palette(ColorFrequencies list, int k);

/// A tree of the n (colour, count) pairs; null when n ≤ 0.
std::unique_ptr<Node> add_pixels(Node* parent, std::pair<QRgb, int>* pixels, int n);

/// A node covering both trees, to be held by parent in the slot that held slot_node.
std::unique_ptr<Node> octreeMerge(Node* parent, Node* slot_node, std::unique_ptr<Node> a,
                                  std::unique_ptr<Node> b);

/// One reduction pass: removes the leaves of importance not above threshold, folding
/// inner nodes that lose their children. excess tracks leaves removed and created.
std::unique_ptr<Node> ocnodeStrip(std::unique_ptr<Node> node, int* excess, std::uint64_t threshold);

} // namespace kelvane::utils::quantize::detail::octree
