/*
 * Tests the octree quantizer at two levels: the tree that add_pixels() builds from colours and
 * their counts, and the palettes made by folding such a tree down to at most k colours. The tree
 * is checked recursively for its links, colour prefixes and counters. The palette tests use small
 * colour lists whose results can be worked out by hand.
 */
#include "editor/core/utils/quantize_octree.hpp"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvane::utils::quantize;
using namespace kelvane::utils::quantize::detail::octree;

namespace {

struct TreeTotals
{
    int leaves = 0;
    std::uint64_t count = 0;
};

/// Checks the links and counters of every node; returns the totals of the leaves.
TreeTotals check_tree(const Node& node)
{
    // A leaf counts as one leaf itself, so a parent's number is the plain sum over its children.
    if ( node.is_leaf() )
    {
        EXPECT_EQ(node.leaves, 1);
        return {1, node.count};
    }
    TreeTotals totals;
    int children = 0;
    for ( int slot = 0; slot < 8; slot++ )
    {
        const Node* child = node.children[slot].get();
        if ( !child )
            continue;
        children++;
        EXPECT_EQ(child->parent, &node);
        // Levels may be skipped, so the child need only be lower, not exactly one level down.
        EXPECT_LT(child->level, node.level);
        // The child lies inside the node, in the slot given by its colour bits
        int shift = node.level - child->level;
        EXPECT_EQ(child->r >> shift, node.r);
        EXPECT_EQ(child->g >> shift, node.g);
        EXPECT_EQ(child->b >> shift, node.b);
        // The highest bit the node drops picks the slot. With a shift of 2 and a child red of
        // binary 10, the node's red is 0 and bit 1 is set, so red adds 4 to the slot.
        int bit = shift - 1;
        EXPECT_EQ(((child->r >> bit) & 1) * 4 + ((child->g >> bit) & 1) * 2 +
                      ((child->b >> bit) & 1),
                  slot);
        TreeTotals sub = check_tree(*child);
        totals.leaves += sub.leaves;
        totals.count += sub.count;
    }
    EXPECT_EQ(children, node.child_count);
    EXPECT_EQ(totals.leaves, node.leaves);
    EXPECT_EQ(totals.count, node.count);
    return totals;
}

ColorFrequencies random_colors(int n, unsigned seed)
{
    QRandomGenerator rng(seed);
    // The map drops repeated colours, so exactly n distinct ones come out, each with a count from
    // 1 to 500.
    std::unordered_map<QRgb, int> map;
    while ( int(map.size()) < n )
        map[0xff000000u | rng.bounded(0x1000000u)] = 1 + int(rng.bounded(500u));
    return ColorFrequencies(map.begin(), map.end());
}

} // namespace

TEST(Octree, BuiltTreeIsConsistent)
{
    auto list = random_colors(3000, 7);
    auto root = add_pixels(nullptr, list.data(), int(list.size()));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parent, nullptr);
    TreeTotals totals = check_tree(*root);
    EXPECT_EQ(totals.leaves, 3000);
    std::uint64_t pixels = 0;
    for ( const auto& item : list )
        pixels += item.second;
    EXPECT_EQ(totals.count, pixels);
    EXPECT_EQ(add_pixels(nullptr, list.data(), 0), nullptr);
}

TEST(Octree, PaletteDependsOnlyOnTheColors)
{
    auto list = random_colors(2000, 11);
    auto shuffled = list;
    // Reversing and rotating change the order of insertion but keep each colour with its count.
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 700, shuffled.end());
    for ( int k : {2, 16, 256} )
    {
        auto colors = palette(list, k);
        EXPECT_EQ(colors, palette(shuffled, k)) << k;
        EXPECT_LE(int(colors.size()), k);
        // A node has up to eight children, so folding one can remove several colours at once and
        // end below k.
        EXPECT_GE(int(colors.size()), k / 2);
    }
}

TEST(Octree, FewColors)
{
    ColorFrequencies list{{0xff102030, 5}, {0xff405060, 9}, {0xff708090, 1}};
    // Colours that fit come back unchanged, most frequent first (9, 5, 1). For k = 1 the most
    // frequent colour is given, not an average.
    EXPECT_EQ(palette(list, 3), (std::vector<QRgb>{0xff405060, 0xff102030, 0xff708090}));
    EXPECT_EQ(palette(list, 1), (std::vector<QRgb>{0xff405060}));
    EXPECT_THROW(palette(list, -2), std::length_error);
}

TEST(Octree, RareNeighboursFoldIntoTheirAverage)
{
    // (0,0,0) and (0,0,2) branch at level 2; white sits in the other half of the cube
    ColorFrequencies list{{qRgb(0, 0, 0), 1}, {qRgb(0, 0, 2), 1}, {qRgb(255, 255, 255), 100}};
    EXPECT_EQ(palette(list, 2), (std::vector<QRgb>{qRgb(0, 0, 1), qRgb(255, 255, 255)}));

    // Weighted by their counts
    ColorFrequencies weighted{{qRgb(0, 0, 0), 1}, {qRgb(0, 0, 2), 3}, {qRgb(255, 255, 255), 100}};
    // The weighted blue is (0 * 1 + 2 * 3) / 4 = 1.5, which is rounded up to 2.
    EXPECT_EQ(palette(weighted, 2), (std::vector<QRgb>{qRgb(0, 0, 2), qRgb(255, 255, 255)}));
}

TEST(Octree, GreyShadesGiveGreys)
{
    QImage image(16, 4, QImage::Format_RGB32);
    for ( int x = 0; x < 16; x++ )
        for ( int y = 0; y < 4; y++ )
            image.setPixel(x, y, qRgb(x * 17, x * 17, x * 17));
    auto colors = octree(image, 4);
    EXPECT_FALSE(colors.empty());
    EXPECT_LE(colors.size(), 4u);
    // The channels of a grey are equal, so averaging and rounding must treat all three alike to
    // keep them so.
    for ( QRgb c : colors )
    {
        EXPECT_EQ(qRed(c), qGreen(c));
        EXPECT_EQ(qGreen(c), qBlue(c));
    }
}
