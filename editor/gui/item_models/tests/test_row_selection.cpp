/*
 * Tests two helpers that turn loose indices into row selections. row_ranges merges neighbouring
 * rows under one parent into ranges; change_selected_rows adds and removes rows of a selection
 * model in a single step. Both run on a small two-level tree, and results are compared as parent
 * and row numbers, so the way ranges are cut matters only where a test asks for it.
 */
#include <set>

#include <QItemSelectionModel>
#include <QSignalSpy>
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
            // The items are handed over by appendRow, and the model deletes them.
            auto parent = new QStandardItem(QString("parent %1").arg(p));
            for ( int r = 0; r < 10; r++ )
                parent->appendRow(new QStandardItem(QString("child %1").arg(r)));
            model.appendRow(parent);
        }
    }

    // Gives the column 0 index; other columns are reached from it through siblingAtColumn.
    QModelIndex child(int parent, int row) const
    {
        return model.index(row, 0, model.index(parent, 0));
    }

    QStandardItemModel model;
};

} // namespace

TEST(RowRanges, NeighbouringRowsShareOneRangePerParent)
{
    TwoParents tree;
    // Out of order, with a duplicate, a gap, another parent and an invalid index.
    QItemSelection ranges =
        row_ranges({tree.child(0, 3), tree.child(0, 1), tree.child(0, 2), tree.child(0, 2),
                    tree.child(0, 7), tree.child(1, 0), tree.child(1, 1), QModelIndex()});
    // Rows 1, 2 and 3 merge despite their order and the repeated 2, row 7 stands alone after the
    // gap, and rows 0 and 1 of the other parent form the third range.
    ASSERT_EQ(ranges.size(), 3);
    std::vector<std::tuple<int, int, int>> found; // parent row, top, bottom
    for ( const QItemSelectionRange& range : ranges )
        found.emplace_back(range.parent().row(), range.top(), range.bottom());
    // Sorting first leaves the order of the returned ranges open.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::tuple<int, int, int>>{{0, 1, 3}, {0, 7, 7}, {1, 0, 1}}));
    EXPECT_TRUE(row_ranges({}).isEmpty());
}

TEST(RowRanges, SelectsExactlyTheGivenRows)
{
    TwoParents tree;
    std::vector<QModelIndex> chosen;
    // Makes a lone first row, a run from 2 to 4 and a lone last row, so both ends of the parent
    // and the gaps between are covered.
    for ( int r : {0, 2, 3, 4, 9} )
        chosen.push_back(tree.child(1, r));
    QItemSelectionModel selection(&tree.model);
    selection.select(row_ranges(chosen), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Goes through all ten rows, so a range stretched over a gap fails as surely as a missing row.
    for ( int r = 0; r < 10; r++ )
        EXPECT_EQ(selection.isSelected(tree.child(1, r)),
                  std::count(chosen.begin(), chosen.end(), tree.child(1, r)) == 1)
            << r;
    EXPECT_FALSE(selection.isSelected(tree.child(0, 0)));
}

namespace {

/// The rows of a selection as (parent row, row) pairs, each row once, asking nothing of how
/// its ranges are cut.
std::set<std::pair<int, int>> rows_of(const QItemSelection& selection)
{
    std::set<std::pair<int, int>> rows;
    for ( const QItemSelectionRange& range : selection )
        for ( int row = range.top(); row <= range.bottom(); row++ )
            rows.insert({range.parent().row(), row});
    return rows;
}

} // namespace

// A change of a selection is one replacement, told once, with just the rows that changed,
// each across all its columns; a row held in part ends whole or not at all.
TEST(ChangeSelectedRows, OneNoticeHoldingJustTheRowsThatChanged)
{
    using kelvane::gui::item_models::change_selected_rows;
    using Rows = std::set<std::pair<int, int>>;
    TwoParents tree;
    // Three columns make a whole row differ from a single cell; the width checks below depend on
    // it.
    for ( int p = 0; p < 2; p++ )
        tree.model.item(p)->setColumnCount(3);
    QItemSelectionModel selection(&tree.model);
    auto rows = [&](std::initializer_list<std::pair<int, int>> list) {
        std::vector<QModelIndex> indices;
        for ( auto [parent, row] : list )
            indices.push_back(tree.child(parent, row));
        return indices;
    };
    // The first two lists are the input; gained and lost are the rows that the signal must report.
    // The cases run in order on one selection, so a new case has to start from what the one before
    // it leaves.
    struct Case
    {
        const char* name;
        std::vector<QModelIndex> selected;
        std::vector<QModelIndex> deselected;
        Rows gained;
        Rows lost;
    };
    // In "rows out and in at once", for example, rows 0/1, 0/3, 0/4, 1/5 and 1/9 are held
    // beforehand. Asking for 1/6 to go has no effect as it was not held, so only 0/3 and 1/5 are
    // lost.
    const Case cases[] = {
        {"scattered rows from nothing",
         rows({{0, 1}, {0, 3}, {1, 5}}),
         {},
         {{0, 1}, {0, 3}, {1, 5}},
         {}},
        {"more rows, some held already", rows({{0, 3}, {0, 4}, {1, 9}}), {}, {{0, 4}, {1, 9}}, {}},
        {"rows out and in at once",
         rows({{0, 0}}),
         rows({{0, 3}, {1, 5}, {1, 6}}),
         {{0, 0}},
         {{0, 3}, {1, 5}}},
        {"nothing that changes anything", rows({{0, 0}}), rows({{1, 7}}), {}, {}},
        {"all out",
         {},
         rows({{0, 0}, {0, 1}, {0, 4}, {1, 9}}),
         {},
         {{0, 0}, {0, 1}, {0, 4}, {1, 9}}},
        {"a run of rows, out of order",
         rows({{1, 3}, {1, 0}, {1, 6}, {1, 1}, {1, 2}, {1, 5}, {1, 4}}),
         {},
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}},
         {}},
        {"rows out of the middle of a run, one in beside its end",
         rows({{1, 7}}),
         rows({{1, 2}, {1, 3}, {1, 9}}),
         {{1, 7}},
         {{1, 2}, {1, 3}}},
        {"a row both in and out stays, its neighbours go",
         rows({{1, 4}}),
         rows({{1, 4}, {1, 0}, {1, 5}}),
         {},
         {{1, 0}, {1, 5}}},
        {"the rest out",
         {},
         rows({{1, 1}, {1, 4}, {1, 6}, {1, 7}}),
         {},
         {{1, 1}, {1, 4}, {1, 6}, {1, 7}}},
    };
    // Declared once for all cases, so it is cleared at the start of each to count that case's
    // signals alone.
    QSignalSpy told(&selection, &QItemSelectionModel::selectionChanged);
    Rows held;
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        told.clear();
        change_selected_rows(&selection, c.selected, c.deselected);
        // A request that changes nothing must stay silent, so the expected number of signals is
        // then zero.
        const bool changes = !c.gained.empty() || !c.lost.empty();
        ASSERT_EQ(told.size(), changes ? 1 : 0);
        // Keeps the expected selection by hand from the table, apart from the selection model, so
        // it can be compared after each case.
        for ( const auto& row : c.lost )
            held.erase(row);
        held.insert(c.gained.begin(), c.gained.end());
        EXPECT_EQ(rows_of(selection.selection()), held);
        // Every range left in the selection spans all three columns, so no row is held in part.
        for ( const QItemSelectionRange& range : selection.selection() )
            EXPECT_EQ(range.width(), 3);
        // No signal was recorded in this case, so there are no arguments to read.
        if ( !changes )
            continue;
        // The first argument of selectionChanged holds what was newly selected, the second what
        // was deselected.
        const auto gained = told[0][0].value<QItemSelection>();
        const auto lost = told[0][1].value<QItemSelection>();
        EXPECT_EQ(rows_of(gained), c.gained);
        EXPECT_EQ(rows_of(lost), c.lost);
        for ( const QItemSelection& part : {gained, lost} )
            for ( const QItemSelectionRange& range : part )
                EXPECT_EQ(range.width(), 3);
    }

    // One cell of a row, as a click on it holds it: the row ends whole, and all of it is told.
    selection.select(tree.child(1, 2).siblingAtColumn(1), QItemSelectionModel::Select);
    // Drops the signal sent by selecting the single cell. The last case emptied the selection, so
    // that cell is all that is held now.
    told.clear();
    change_selected_rows(&selection, rows({{1, 2}, {0, 8}}), {});
    ASSERT_EQ(told.size(), 1);
    // Row 2 is reported as gained although one of its cells was already selected.
    EXPECT_EQ(rows_of(told[0][0].value<QItemSelection>()), (Rows{{0, 8}, {1, 2}}));
    EXPECT_EQ(rows_of(selection.selection()), (Rows{{0, 8}, {1, 2}}));
}
