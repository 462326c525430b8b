/*
 * Runs a program's tests under one QGuiApplication, offscreen unless the environment names another
 * platform.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
