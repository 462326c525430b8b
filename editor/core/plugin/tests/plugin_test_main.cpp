// main() of the plugin tests: a real application object on the offscreen platform, whose
// data folders are two private roots that the tests fill with plugin folders.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/private_environment.hpp"

#include "editor/app/application.hpp"
#include "editor/app/info/app_info.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    kelvane::test::use_private_environment(home.path(), QStringLiteral("system"));

    kelvane::app::Application app(argc, argv);
    kelvane::AppInfo::instance().init_qapplication();
    return RUN_ALL_TESTS();
}
