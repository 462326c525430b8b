/*
 * Checks the grid arithmetic of FlowLayout by handing it rectangles and comparing the geometry
 * each item receives. A small helper builds the owner widget, a layout without margins and the
 * empty child widgets, so the expected numbers follow from rectangle, spacing and width limits
 * alone. The tests cover stretched items and fixed-size ones, the height asked for a width, and
 * empty or degenerate input.
 */
#include "editor/gui/widgets/flow_layout.hpp"

#include <QWidget>
#include <QWidgetItem>
#include <gtest/gtest.h>

#include <memory>

using namespace kelvane::gui;

namespace {

struct Flow
{
    QWidget owner;
    // Owned by the widget above as its layout; this pointer is only borrowed.
    FlowLayout* layout;

    explicit Flow(int items, int spacing = 6)
    {
        layout = new FlowLayout(3, 32, 80, &owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        for ( int i = 0; i < items; i++ )
            layout->addWidget(new QWidget(&owner));
    }

    QRect geometry(int i) const { return layout->itemAt(i)->geometry(); }
};

} // namespace

TEST(FlowLayoutTest, SquaresItemsWhenTheRectangleIsLow)
{
    Flow flow(10);
    flow.layout->setGeometry(QRect(0, 0, 300, 100));
    // Eight columns fit, as 8 * 32 + 7 * 6 = 298 and a ninth would need 336. The height is 3 * 29
    // + 2 * 6 = 99, one row more than ten items fill.
    EXPECT_EQ(flow.layout->sizeHint(), QSize(298, 99));
    for ( int i = 0; i < 8; i++ )
        EXPECT_EQ(flow.geometry(i), QRect(i * 38, 0, 32, 29)) << i;
    EXPECT_EQ(flow.geometry(8), QRect(0, 35, 32, 29));
    EXPECT_EQ(flow.geometry(9), QRect(38, 35, 32, 29));
}

TEST(FlowLayoutTest, FreeModeKeepsWidthsBetweenTheLimits)
{
    struct Case
    {
        QRect rect;
        int items;
        QRect first, last;
    };
    // First case: (80 + 6) / 38 gives 2 columns, so 4 items make 2 rows of (400 - 6) / 2 = 197.
    // Third case: (300 - 12) / 3 = 96 is cut to the maximum of 80, and the last column starts at
    // 10 + 2 * 86 = 182.
    const Case cases[] = {
        // Narrower than three minimum widths: as many minimum-width columns as fit.
        {QRect(0, 0, 80, 400), 4, QRect(0, 0, 32, 197), QRect(38, 203, 32, 197)},
        // Much wider than three maximum widths: more columns, never more than the items.
        {QRect(0, 0, 1000, 300), 5, QRect(0, 0, 80, 300), QRect(4 * 86, 0, 80, 300)},
        // The rectangle's origin offsets the grid.
        {QRect(10, 20, 300, 400), 3, QRect(10, 20, 80, 400), QRect(182, 20, 80, 400)},
    };
    for ( const auto& c : cases )
    {
        Flow flow(c.items);
        flow.layout->setGeometry(c.rect);
        EXPECT_EQ(flow.geometry(0), c.first) << c.rect.width();
        EXPECT_EQ(flow.geometry(c.items - 1), c.last) << c.rect.width();
    }
}

TEST(FlowLayoutTest, EmptyLayoutAndItemAccess)
{
    Flow flow(0);
    EXPECT_EQ(flow.layout->do_layout(QRect(0, 0, 100, 100), false), QSize(0, 0));
    EXPECT_EQ(flow.layout->heightForWidth(100), 0);
    flow.layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(flow.layout->sizeHint(), flow.layout->minimumSize());
    EXPECT_EQ(flow.layout->itemAt(-1), nullptr);
    EXPECT_EQ(flow.layout->takeAt(0), nullptr);

    Flow three(3);
    QLayoutItem* second = three.layout->itemAt(1);
    QLayoutItem* third = three.layout->itemAt(2);
    EXPECT_EQ(three.layout->itemAt(3), nullptr);
    // takeAt() passes ownership of the item to the caller; its widget stays with the owner. The
    // items behind it move up by one.
    std::unique_ptr<QLayoutItem> taken(three.layout->takeAt(1));
    EXPECT_EQ(taken.get(), second);
    EXPECT_EQ(three.layout->itemAt(1), third);
    EXPECT_EQ(three.layout->count(), 2);
}

TEST(FlowLayoutTest, HeightForWidth)
{
    Flow fixed(7);
    fixed.layout->set_fixed_item_size(QSize(40, 30));
    // 100 pixels hold two items per line: four lines.
    EXPECT_EQ(fixed.layout->heightForWidth(100), 4 * 30 + 3 * 6);
    // Narrower than one item: still one item per line.
    EXPECT_EQ(fixed.layout->heightForWidth(10), 7 * 30 + 6 * 6);

    // The free mode measures into a zero-height rectangle and never squares the items.
    Flow free(6);
    // These margins are the -10 in the sum below: a height of 0 less 5 above and 5 below.
    free.layout->setContentsMargins(0, 5, 0, 5);
    // Two rows of items (-10 - 6) / 2 = -8 high.
    EXPECT_EQ(free.layout->heightForWidth(300), 2 * -8 + 6);
    EXPECT_TRUE(free.layout->hasHeightForWidth());
    free.layout->set_orientation(Qt::Vertical);
    EXPECT_FALSE(free.layout->hasHeightForWidth());
}

TEST(FlowLayoutTest, FixedVerticalFillsColumns)
{
    Flow flow(5);
    flow.layout->set_fixed_item_size(QSize(20, 20));
    flow.layout->set_orientation(Qt::Vertical);
    // A height of 50 holds (50 + 6) / 26 = 2 items, so five items need three columns.
    flow.layout->setGeometry(QRect(0, 0, 200, 50));
    EXPECT_EQ(flow.geometry(1), QRect(0, 26, 20, 20));
    EXPECT_EQ(flow.geometry(2), QRect(26, 0, 20, 20));
    EXPECT_EQ(flow.layout->sizeHint(), QSize(3 * 20 + 2 * 6, 2 * 20 + 6));
}

TEST(FlowLayoutTest, DegenerateSizesNeverDivideByZero)
{
    // Squaring in a rectangle narrower than the minimum width leaves no whole column: one is used.
    Flow tiny(4);
    // The item height comes out as 0, so the rows are 6 apart by spacing alone, while the width
    // stays at the minimum of 32.
    tiny.layout->setGeometry(QRect(0, 0, 20, 5));
    for ( int i = 0; i < 4; i++ )
        EXPECT_EQ(tiny.geometry(i), QRect(0, i * 6, 32, 0)) << i;

    Flow zero_fixed(3, 0);
    // With size and spacing both 0 the step from item to item is 0 too, which no division may use.
    zero_fixed.layout->set_fixed_item_size(QSize(0, 0));
    zero_fixed.layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(zero_fixed.layout->heightForWidth(50), 0);

    QWidget owner;
    auto no_columns = new FlowLayout(0, 32, 80, &owner);
    no_columns->addWidget(new QWidget(&owner));
    no_columns->setContentsMargins(0, 0, 0, 0);
    no_columns->setGeometry(QRect(0, 0, 50, 500));
    // Zero columns count as one, and 50 lies within the limits of 32 and 80.
    EXPECT_EQ(no_columns->itemAt(0)->geometry().width(), 50);
}
