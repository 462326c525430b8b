// main() of the settings-page and console tests: a real application object on the offscreen
// platform whose data and configuration folders are private to the run, with no session bus
// (so no desktop keyring is touched) and the "scripting" settings the console reads.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/private_environment.hpp"

#include "editor/app/application.hpp"
#include "editor/app/info/app_info.hpp"
#include "editor/app/settings/settings.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    kelvane::test::use_private_environment(home.path(), QStringLiteral("system"));
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    kelvane::app::Application app(argc, argv);
    kelvane::AppInfo::instance().init_qapplication();

    using kelvane::app::settings::Setting;
    kelvane::app::settings::Settings::instance().add_group(
        "scripting", "Scripting", "utilities-terminal",
        {
            Setting("history", {}, {}, Setting::Internal, QStringList()),
            Setting("max_history", {}, {}, Setting::Internal, 100),
        });
    return RUN_ALL_TESTS();
}
