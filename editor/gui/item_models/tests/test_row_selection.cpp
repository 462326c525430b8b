#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "editor/gui/item_models/row_selection.hpp"

using kelvane::gui::item_models::row_ranges;

namespace {

/// Two top-level rows with ten children each.
struct TwoParents
{
    TwoParents()
    {
        for ( int p = 0; p < 2; p++ )
        {
            auto parent = new QStandardItem(QString("parent %1").arg(p));
            for ( int r = 0; r < 10; r++ )
                parent->appendRow(new QStandardItem(QString("child %1").arg(r)));
            model.appendRow(parent);
        }
    }

    QModelIndex child(int parent, int row) const { return model.index(row, 0, model.index(parent, 0)); }

    QStandardItemModel model;
};

} // namespace

TEST(RowRanges, NeighbouringRowsShareOneRangePerParent)
{
    TwoParents tree;
    // Out of order, with a duplicate, a gap, another parent and an invalid index.
    QItemSelection ranges = row_ranges({tree.child(0, 3), tree.child(0, 1), tree.child(0, 2), tree.child(0, 2),
                                        tree.child(0, 7), tree.child(1, 0), tree.child(1, 1), QModelIndex()});
    ASSERT_EQ(ranges.size(), 3);
    std::vector<std::tuple<int, int, int>> found; // parent row, top, bottom
    for ( const QItemSelectionRange& range : ranges )
        found.emplace_back(range.parent().row(), range.top(), range.bottom());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::tuple<int, int, int>>{{0, 1, 3}, {0, 7, 7}, {1, 0, 1}}));
    EXPECT_TRUE(row_ranges({}).isEmpty());
}

TEST(RowRanges, SelectsExactlyTheGivenRows)
{
    TwoParents tree;
    std::vector<QModelIndex> chosen;
    for ( int r : {0, 2, 3, 4, 9} )
        chosen.push_back(tree.child(1, r));
    QItemSelectionModel selection(&tree.model);
    selection.select(row_ranges(chosen), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for ( int r = 0; r < 10; r++ )
        EXPECT_EQ(selection.isSelected(tree.child(1, r)), std::count(chosen.begin(), chosen.end(), tree.child(1, r)) == 1) << r;
    EXPECT_FALSE(selection.isSelected(tree.child(0, 0)));
}
