/*
 * Paints a button holding a solid red icon and measures the red area, so the drawn icon size is
 * checked on real pixels.
 */
#include "editor/gui/widgets/scalable_button.hpp"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include "red_pixels.hpp"

using namespace kelvane::gui;

TEST(ScalableButtonTest, IconFollowsTheShorterSide)
{
    struct Case
    {
        QSize size;
        int icon_side;
    };
    // The icon is 16 less than the shorter side: 40 gives 24, 80 gives 64.
    for ( const auto& c : {Case{{48, 40}, 24}, Case{{80, 100}, 64}} )
    {
        ScalableButton button;
        button.setIcon(red_icon());
        button.resize(c.size);
        EXPECT_EQ(button.sizeHint(), QSize(32, c.size.width()));
        QImage image = button.grab().toImage();
        EXPECT_EQ(red_extent(image).size(), QSize(c.icon_side, c.icon_side)) << c.size.width();
    }
}
