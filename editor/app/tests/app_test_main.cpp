// main() of the framework tests: a real application object of the framework on the offscreen
// platform, with the program's identity and private data folders.
#include <cstdlib>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_application.hpp"
#include "editor/app/info/app_info.hpp"

int main(int argc, char** argv)
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);

    // Nothing of the user's own data folders is read or written.
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    setenv("XDG_DATA_DIRS", (home.path() + "/system").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toUtf8().constData(), 1);

    TestApplication app(argc, argv);
    kelvane::AppInfo::instance().init_qapplication();
    return RUN_ALL_TESTS();
}
