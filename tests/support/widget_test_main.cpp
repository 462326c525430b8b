#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// The widgets need a QApplication; they run on the offscreen platform unless told otherwise.
int main(int argc, char** argv)
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
