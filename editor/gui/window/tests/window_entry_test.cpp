#include <QPixmap>
#include <gtest/gtest.h>

// The splash screen of start-up shows the picture built into the window library.
TEST(WindowEntry, TheSplashPictureIsBuiltIn)
{
    QPixmap splash(":kelvane/splash.svg");
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.size(), QSize(480, 270));
}
