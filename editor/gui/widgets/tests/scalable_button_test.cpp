#include "editor/gui/widgets/scalable_button.hpp"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace kelvane::gui;

namespace {

// A solid red icon, so the drawn icon's extent can be read off the button's pixels.
QIcon red_icon()
{
    QPixmap pixmap(256, 256);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

QRect red_extent(const QImage& image)
{
    QRect extent;
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( image.pixelColor(x, y) == QColor(Qt::red) )
                extent |= QRect(x, y, 1, 1);
    return extent;
}

} // namespace

TEST(ScalableButtonTest, IconFollowsTheShorterSide)
{
    struct Case
    {
        QSize size;
        int icon_side;
    };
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
