// main() of the dialog tests: an application object on the offscreen platform whose data
// folders (a writable one and a shared one) and settings are private to the run.
#include <cstdlib>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/app/application.hpp"

int main(int argc, char** argv)
{
    if ( !std::getenv("QT_QPA_PLATFORM") )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
    setenv("XDG_DATA_DIRS", (home.path() + "/shared").toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toUtf8().constData(), 1);

    kelvane::app::Application app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelvane-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("dialogs-test"));
    return RUN_ALL_TESTS();
}
