/*
 * Builds a colour palette by growing a tree of colour prefixes and stripping its least important
 * leaves. palette() has add_pixels() merge halves of the frequency list through octreeMerge(),
 * which picks a merge by how the two prefixes relate. ocnodeStrip() then runs with the root's
 * importance as threshold until excess, the leaf count minus k, is no longer positive, and
 * get_colors() averages the leaves left. Leaf importance depends on the parent's level, so it is
 * computed only once the tree is built.
 */
#include "editor/core/utils/quantize_octree.hpp"

#include <stdexcept>

namespace kelvane::utils::quantize {

namespace detail::octree {

namespace {

/// Slot of a node of the given prefix inside a node whose level is `shift` + 1 above it.
int slot_of(int r, int g, int b, int shift)
{
    return ((r >> shift) & 1) * 4 + ((g >> shift) & 1) * 2 + ((b >> shift) & 1);
}

void add_counts(Node& to, const Node& from)
{
    to.count += from.count;
    to.sum_r += from.sum_r;
    to.sum_g += from.sum_g;
    to.sum_b += from.sum_b;
}

/// `inner` lies inside `outer`: folds it into the matching child slot of outer.
std::unique_ptr<Node> merge_inside(Node* parent, std::unique_ptr<Node> outer,
                                   std::unique_ptr<Node> inner)
{
    outer->parent = parent;
    add_counts(*outer, *inner);
    // Zero is never above a threshold, so the next ocnodeStrip() pass enters this node and works
    // out its importance afresh.
    outer->importance = 0;
    int slot = slot_of(inner->r, inner->g, inner->b, outer->level - inner->level - 1);
    std::unique_ptr<Node> child = std::move(outer->children[slot]);
    Node* old = child.get();
    // The old child's leaves come off before the merge and the merged child's go on after it, so
    // equal colours that collapse into one leaf count once.
    if ( child )
        outer->leaves -= child->leaves;
    Node* holder = outer.get();
    // Passing old tells octreeMerge() whether the slot was taken: child_count grows only when it
    // was empty.
    outer->children[slot] = octreeMerge(holder, old, std::move(child), std::move(inner));
    outer->leaves += outer->children[slot]->leaves;
    return outer;
}

/// Both nodes have the same level and prefix.
std::unique_ptr<Node> merge_same(Node* parent, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
{
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->level = a->level;
    node->r = a->r;
    node->g = a->g;
    node->b = a->b;
    add_counts(*node, *a);
    add_counts(*node, *b);
    // Leaves of equal colour become one, so a tree can have fewer leaves than the list has
    // entries.
    if ( a->is_leaf() && b->is_leaf() )
    {
        node->leaves = 1;
        return node;
    }
    for ( int slot = 0; slot < 8; slot++ )
    {
        if ( !a->children[slot] && !b->children[slot] )
            continue;
        node->children[slot] = octreeMerge(node.get(), nullptr, std::move(a->children[slot]),
                                           std::move(b->children[slot]));
        node->leaves += node->children[slot]->leaves;
    }
    return node;
}

/// The two prefixes branch: a new node at the level where they meet holds both.
std::unique_ptr<Node> merge_branch(Node* parent, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
{
    int level = std::max(a->level, b->level);
    auto agrees = [&](int l) {
        int sa = l - a->level, sb = l - b->level;
        return (a->r >> sa) == (b->r >> sb) && (a->g >> sa) == (b->g >> sb) &&
               (a->b >> sa) == (b->b >> sb);
    };
    // octreeMerge() has ruled out equal and nested prefixes, so this climbs at least one level and
    // the two slots below differ. Reds 5 and 7 at level 0, other components equal, become 2 and 3
    // at level 1 and both 1 at level 2: the node gets level 2, and they part on bit 1.
    while ( !agrees(level) )
        level++;

    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->level = level;
    int shift = level - a->level;
    node->r = a->r >> shift;
    node->g = a->g >> shift;
    node->b = a->b >> shift;
    add_counts(*node, *a);
    add_counts(*node, *b);
    node->leaves = a->leaves + b->leaves;
    node->child_count = 2;
    a->parent = node.get();
    b->parent = node.get();
    int slot_a = slot_of(a->r, a->g, a->b, level - a->level - 1);
    int slot_b = slot_of(b->r, b->g, b->b, level - b->level - 1);
    node->children[slot_a] = std::move(a);
    node->children[slot_b] = std::move(b);
    return node;
}

bool inside(const Node& inner, const Node& outer)
{
    if ( inner.level >= outer.level )
        return false;
    int shift = outer.level - inner.level;
    return (inner.r >> shift) == outer.r && (inner.g >> shift) == outer.g &&
           (inner.b >> shift) == outer.b;
}

void make_leaf(Node& node)
{
    node.leaves = 1;
    node.child_count = 0;
    for ( auto& child : node.children )
        child.reset();
    node.compute_leaf_importance();
}

} // namespace

void Node::compute_leaf_importance()
{
    // Each level of the parent multiplies the weight by four: 3 pixels under a parent of level 2
    // give 3 << 4 = 48. A root has no parent to scale by and stays at 0.
    importance = parent ? count << (2 * parent->level) : 0;
}

void Node::get_colors(std::vector<QRgb>& out) const
{
    if ( is_leaf() )
    {
        double n = double(count);
        Color average(round_component(sum_r / n), round_component(sum_g / n),
                      round_component(sum_b / n));
        out.push_back(average.rgb());
        return;
    }
    for ( const auto& child : children )
        if ( child )
            child->get_colors(out);
}

std::unique_ptr<Node> add_pixels(Node* parent, std::pair<QRgb, int>* pixels, int n)
{
    if ( n <= 0 )
        return nullptr;
    if ( n == 1 )
    {
        auto leaf = std::make_unique<Node>();
        Color color(pixels->first);
        leaf->r = color.r;
        leaf->g = color.g;
        leaf->b = color.b;
        leaf->count = std::uint64_t(pixels->second);
        leaf->sum_r = std::int64_t(pixels->second) * color.r;
        leaf->sum_g = std::int64_t(pixels->second) * color.g;
        leaf->sum_b = std::int64_t(pixels->second) * color.b;
        leaf->leaves = 1;
        return leaf;
    }
    int half = n / 2;
    return octreeMerge(parent, nullptr, add_pixels(nullptr, pixels, half),
                       add_pixels(nullptr, pixels + half, n - half));
}

std::unique_ptr<Node> octreeMerge(Node* parent, Node* slot_node, std::unique_ptr<Node> a,
                                  std::unique_ptr<Node> b)
{
    std::unique_ptr<Node> result;
    if ( !a || !b )
    {
        result = a ? std::move(a) : std::move(b);
        if ( result )
            result->parent = parent;
    }
    else if ( inside(*a, *b) )
    {
        result = merge_inside(parent, std::move(b), std::move(a));
    }
    else if ( inside(*b, *a) )
    {
        result = merge_inside(parent, std::move(a), std::move(b));
    }
    else if ( a->level == b->level && a->r == b->r && a->g == b->g && a->b == b->b )
    {
        result = merge_same(parent, std::move(a), std::move(b));
    }
    else
    {
        result = merge_branch(parent, std::move(a), std::move(b));
    }

    if ( result && parent && !slot_node )
        parent->child_count++;
    return result;
}

std::unique_ptr<Node> ocnodeStrip(std::unique_ptr<Node> node, int* excess, std::uint64_t threshold)
{
    if ( !node )
        return nullptr;

    if ( node->is_leaf() )
    {
        // Leaves are built without an importance; the first pass, at threshold 0, fills it in now
        // that parents are final.
        if ( node->importance == 0 )
        {
            if ( !node->parent )
                return nullptr;
            node->compute_leaf_importance();
        }
        if ( node->importance > threshold )
            return node;
        --*excess;
        return nullptr;
    }

    // An inner node's importance is the smallest below it, so no leaf in this subtree can qualify
    // and it is kept whole.
    if ( node->importance > threshold )
        return node;

    // These are rebuilt from the surviving children. count and the sums stay, so a node folded
    // later still averages the pixels of removed leaves.
    node->child_count = 0;
    node->leaves = 0;
    node->importance = 0;
    Node* only = nullptr;
    for ( auto& child : node->children )
    {
        if ( !child )
            continue;
        child = ocnodeStrip(std::move(child), excess, threshold);
        if ( !child )
            continue;
        only = child.get();
        node->leaves += child->leaves;
        node->child_count++;
        if ( node->importance == 0 || child->importance < node->importance )
            node->importance = child->importance;
    }

    if ( node->child_count == 0 )
    {
        make_leaf(*node);
        // Each removed child lowered excess by one; the leaf that now stands for them gives one
        // back.
        ++*excess;
    }
    else if ( node->child_count == 1 )
    {
        // A lone inner child replaces this node, so nodes remain only where colours branch; its
        // prefix extends this one, so it fits the same slot of the parent. A lone leaf is absorbed
        // instead: one leaf before, one after, and excess is unchanged.
        if ( !only->is_leaf() )
        {
            for ( auto& child : node->children )
            {
                if ( child.get() == only )
                {
                    std::unique_ptr<Node> replacement = std::move(child);
                    replacement->parent = node->parent;
                    return replacement;
                }
            }
        }
        make_leaf(*node);
    }
    return node;
}

} // namespace detail::octree

std::vector<QRgb> octree(const QImage& image, int k)
{
    return detail::octree::palette(color_frequencies(image, 128), k);
}

std::vector<QRgb> detail::octree::palette(ColorFrequencies list, int k)
{
    if ( k < 0 )
        throw std::length_error("palette size must not be negative");

    if ( std::size_t(k) >= list.size() || k <= 1 )
        return detail::color_frequencies_to_palette(list, k);

    std::unique_ptr<Node> root = add_pixels(nullptr, list.data(), int(list.size()));
    int excess = root->leaves - k;
    while ( excess > 0 && root )
    {
        // Take reds 5, 7 and 255 (green and blue 0) with 10, 1 and 1 pixels, and k = 2. The first
        // pass, at threshold 0, only finds importances 160, 16 and 65536. The second, at 16, drops
        // the 7, and its level 2 parent becomes a leaf of 11 pixels. Leaves tied at the threshold
        // go in the same pass, so fewer than k colours may remain.
        std::uint64_t threshold = root->importance;
        root = ocnodeStrip(std::move(root), &excess, threshold);
    }

    std::vector<QRgb> colors;
    if ( root )
        root->get_colors(colors);
    return colors;
}

} // namespace kelvane::utils::quantize
