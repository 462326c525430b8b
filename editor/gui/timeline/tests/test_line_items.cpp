// The row tree of the timeline and the keyframe marks of animated rows.
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/timeline/animatable_item.hpp"
#include "editor/gui/timeline/line_item.hpp"

using namespace kelvane;
using namespace kelvane::gui::timeline;
using Descriptive = model::KeyframeTransition::Descriptive;

namespace {

// Builds small trees of timeline rows in a graphics scene and checks that opening, closing, moving
// and removing rows keep the visible-row counts, the positions and the removal signals in step.
// The LineTree fixture gives its tests an open root with two closed children, while the larger
// lists are built inside their own tests. The last test edits the keyframes of a model property
// and reads the marks that its row shows in response. Rows share one height, so an expected y is a
// number of rows times that height.
constexpr int rh = 10;

LineItem* line(quint64 id)
{
    return new LineItem(id, nullptr, 0, 60, rh);
}

// The scene owns root and root owns its rows as child items, so the fixture deletes nothing
// itself.
class LineTree : public testing::Test
{
protected:
    LineTree()
    {
        root = line(0);
        scene.addItem(root);
        // root is opened before it gets its rows, so a and b show at once. A row counts itself,
        // which makes the starting total 1 + 2 = 3.
        root->expand();
        a = line(1);
        b = line(2);
        root->add_row(a, 0);
        root->add_row(b, 1);
    }

    QGraphicsScene scene;
    LineItem* root;
    LineItem* a;
    LineItem* b;
};

TEST_F(LineTree, CollapsedRowsHideNewChildrenUntilExpanded)
{
    EXPECT_EQ(root->visible_rows(), 3);
    LineItem* a1 = line(3);
    a->add_row(a1, 0);
    a->add_row(line(4), 1);
    EXPECT_FALSE(a1->isVisible());
    EXPECT_EQ(a->visible_rows(), 1);
    EXPECT_EQ(root->visible_rows(), 3);

    a->expand();
    EXPECT_TRUE(a1->isVisible());
    EXPECT_EQ(a->visible_rows(), 3);
    EXPECT_EQ(root->visible_rows(), 5);
    // Above b lie root's own row, a and a's two children: four rows, so y is 4 * 10 = 40.
    EXPECT_EQ(b->y(), 4 * rh);
}

TEST_F(LineTree, CollapseShrinksAncestorsAndMovesLaterRowsUp)
{
    a->expand();
    for ( int i = 0; i < 3; i++ )
        a->add_row(line(10 + i), i);
    EXPECT_EQ(root->visible_rows(), 6);
    EXPECT_EQ(b->y(), 5 * rh);
    a->collapse();
    // Closing a takes its three rows out of the ancestor's count too, 6 - 3 = 3, and b moves up by
    // the same three heights.
    EXPECT_EQ(root->visible_rows(), 3);
    EXPECT_EQ(b->y(), 2 * rh);
}

TEST_F(LineTree, MoveKeepsCounts)
{
    a->expand();
    a->add_row(line(10), 0);
    root->move_row(0, 1);
    EXPECT_EQ(root->row(0), b);
    EXPECT_EQ(root->row(1), a);
    // b now fills the first place, so a starts below root's row and b. It takes its open child
    // along, which keeps the total at 1 + 1 + 2 = 4.
    EXPECT_EQ(a->y(), 2 * rh);
    EXPECT_EQ(root->visible_rows(), 4);
}

TEST_F(LineTree, RemovalAnnouncesDeepestFirst)
{
    LineItem* a1 = line(3);
    a->add_row(a1, 0);
    LineItem* a11 = line(4);
    a1->add_row(a11, 0);
    std::vector<quint64> order;
    for ( LineItem* item : {a, a1, a11, b} )
        QObject::connect(item, &LineItem::removed, [&order](quint64 id) { order.push_back(id); });
    // root has just rows 0 and 1; a last index past the end is cut to the rows there are.
    root->remove_rows(0, 5);
    // A row is announced after everything below it: 4, its parent 3, their ancestor 1, then the
    // sibling 2.
    EXPECT_EQ(order, (std::vector<quint64>{4, 3, 1, 2}));
    EXPECT_EQ(root->row_count(), 0);
    EXPECT_EQ(root->visible_rows(), 1);
    root->remove_rows(0, 0);
}

TEST_F(LineTree, RawClearDeletesTheRowsSilently)
{
    a->add_row(line(3), 0);
    int announced = 0;
    bool deleted = false;
    QObject::connect(a, &LineItem::removed, [&announced] { announced++; });
    // destroyed comes from the QObject destructor, so it tells a deleted row from one that was
    // merely detached.
    QObject::connect(a, &QObject::destroyed, [&deleted] { deleted = true; });
    root->raw_clear();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(root->row_count(), 0);
    EXPECT_EQ(root->visible_rows(), 1);
}

// A deletion of many rows of a list sets the line's other children aside and gives them back:
// they keep their order among the children, the rows left keep theirs, and the layout follows.
TEST(LineItems, RemovingManyRowsKeepsTheOtherChildrenInTheirOrder)
{
    struct Case
    {
        const char* name;
        int first;
        int last;
    };
    // Both ends are part of the range: 50 to 150 takes 101 of the 202 rows and leaves some on
    // either side, while 1 to 201 leaves row 0 alone.
    for ( const Case& step : {Case{"the list's rows", 2, 201}, Case{"some of them", 50, 150},
                              Case{"all but one property", 1, 201}} )
    {
        SCOPED_TRACE(step.name);
        QGraphicsScene scene;
        LineItem* root = line(0);
        scene.addItem(root);
        // A child that is no row. It sits among the same child items, so a removal that rebuilds
        // the child list could lose or reorder it.
        auto bar = new QGraphicsRectItem(0, 0, 10, rh, root);
        root->expand();
        std::vector<LineItem*> rows;
        for ( int i = 0; i < 202; i++ )
            rows.push_back(line(quint64(i + 1)));
        root->add_rows(0, rows);
        QList<QGraphicsItem*> kept_order;
        for ( QGraphicsItem* child : root->childItems() )
        {
            auto at = std::find(rows.begin(), rows.end(), child);
            // The bar is not found among the rows and gets -1, which lies below the first index of
            // each case, so it counts as kept.
            const int row = at == rows.end() ? -1 : int(at - rows.begin());
            if ( row < step.first || row > step.last )
                kept_order.push_back(child);
        }
        int removed = 0;
        for ( int i = step.first; i <= step.last; i++ )
            QObject::connect(rows[std::size_t(i)], &LineItem::removed, [&removed] { removed++; });

        root->remove_rows(step.first, step.last);
        EXPECT_EQ(removed, step.last - step.first + 1);
        EXPECT_EQ(root->childItems(), kept_order);
        EXPECT_EQ(bar->parentItem(), root);
        const int left = 202 - (step.last - step.first + 1);
        ASSERT_EQ(root->row_count(), left);
        EXPECT_EQ(root->visible_rows(), left + 1);
        for ( int i = 0; i < left; i++ )
        {
            // Rows past the gap skip it: after removing 50 to 150, row 50 is the original 50 + 150
            // - 50 + 1 = 151.
            const int original = i < step.first ? i : i + step.last - step.first + 1;
            EXPECT_EQ(root->row(i), rows[std::size_t(original)]);
            EXPECT_EQ(root->row(i)->y(), (i + 1) * rh);
        }
    }
}

/// A row that counts how often its bounds are asked for: a scene without views asks once for
/// every change of its geometry.
class BoundsCountingLine : public LineItem
{
public:
    BoundsCountingLine() : LineItem(100, nullptr, 0, 60, rh) {}
    QRectF boundingRect() const override
    {
        asked++;
        return LineItem::boundingRect();
    }
    // Mutable because boundingRect() is const and still has to count.
    mutable int asked = 0;
};

TEST(LineItems, ExpandingManyRowsChangesTheGeometryOnce)
{
    // Each geometry change makes the scene visit every child of the row, so one per child
    // made expanding a group of many shapes quadratic.
    QGraphicsScene scene;
    auto* group = new BoundsCountingLine;
    scene.addItem(group);
    constexpr int rows = 1000;
    for ( int i = 0; i < rows; i++ )
        group->add_row(line(quint64(i + 1)), i);
    // Forgets whatever was asked while the rows were added, so the count covers expand() alone.
    group->asked = 0;
    group->expand();
    EXPECT_EQ(group->visible_rows(), rows + 1);
    EXPECT_TRUE(group->row(rows - 1)->isVisible());
    // The bound leaves room for a few changes, yet one per child would reach at least 1000.
    EXPECT_LT(group->asked, 10);
}

TEST_F(LineTree, SpanFollowsTheWholeTree)
{
    root->set_time_start(10);
    root->set_time_end(60);
    // Horizontal units are frames: the span 10 to 60 gives x 10 and width 50, handed down from
    // root.
    EXPECT_EQ(a->boundingRect(), QRectF(10, 0, 50, rh));
    EXPECT_EQ(b->time_start(), 10);
}

TEST(KeyframeMarks, EntryIconsFollowTheNeighbours)
{
    model::Document document;
    model::Rect rect(&document);
    // The property under test is the rect's rounded; opacity is just the local name for it.
    auto& opacity = rect.rounded;
    opacity.set_keyframe(10, 0.f)->set_transition(
        model::KeyframeTransition(Descriptive::Ease, Descriptive::Fast));
    opacity.set_keyframe(20, 1.f);
    AnimatableItem row(1, &rect, &opacity, 0, 60, rh);
    ASSERT_EQ(row.keyframe_items().size(), 2u);
    EXPECT_EQ(row.keyframe_items()[0]->enter(), Descriptive::Hold);
    // The transition stored on frame 10 shapes the stretch up to 20, so its Ease is how the first
    // mark is left and its Fast how the second is entered. With nothing before it, the first mark
    // enters with Hold.
    EXPECT_EQ(row.keyframe_items()[0]->exit(), Descriptive::Ease);
    EXPECT_EQ(row.keyframe_items()[1]->enter(), Descriptive::Fast);
    EXPECT_EQ(row.keyframe_items()[0]->pos(), QPointF(10, rh / 2.));

    // A keyframe before the first one: the former first mark now enters with its easing.
    opacity.set_keyframe(0, 0.5f)->set_transition(
        model::KeyframeTransition(Descriptive::Linear, Descriptive::Overshoot));
    ASSERT_EQ(row.keyframe_items().size(), 3u);
    EXPECT_EQ(row.keyframe_items()[1]->enter(), Descriptive::Overshoot);

    opacity.remove_keyframe(0);
    ASSERT_EQ(row.keyframe_items().size(), 2u);
    EXPECT_EQ(row.keyframe_items()[0]->enter(), Descriptive::Hold);

    // The pair is the keyframe before the mark and the mark's own one.
    auto [before, current] = row.keyframes(row.keyframe_items()[1]);
    EXPECT_EQ(before, opacity.keyframe(0));
    EXPECT_EQ(current, opacity.keyframe(1));
    // Being a child item of the row is not enough: a mark outside its list has no current
    // keyframe.
    KeyframeSplitItem stranger(&row);
    EXPECT_EQ(row.keyframes(&stranger).second, nullptr);
}

} // namespace
