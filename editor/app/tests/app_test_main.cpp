// main() of the framework tests: a real application object of the framework on the offscreen
// platform, with the program's identity and private data folders.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/private_environment.hpp"

#include "test_application.hpp"
#include "editor/app/info/app_info.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Nothing of the user's own data folders is read or written.
    QTemporaryDir home;
    kelvane::test::use_private_environment(home.path(), QStringLiteral("system"));

    TestApplication app(argc, argv);
    kelvane::AppInfo::instance().init_qapplication();
    return RUN_ALL_TESTS();
}
