// main() of the main-window tests: the program's own application object with its settings
// schema, on the offscreen platform, with data and configuration folders private to the run.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/fresh_settings.hpp"
#include "tests/support/private_environment.hpp"

#include "editor/app/info/app_info.hpp"
#include "editor/gui/entry/kelvane_app.hpp"

namespace {

/// Every case starts with no recent files and the tools at their defaults.
class FreshSettings : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        kelvane::app::settings::Settings::instance().set_value("open_save", "recent_files",
                                                               QStringList());
        kelvane::test_settings::reset_group("tools");
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // A child that a test starts again after killing the one before shares its folders.
    QTemporaryDir private_home;
    const QString home = qEnvironmentVariable("KV_TEST_HOME", private_home.path());
    setenv("HOME", home.toUtf8().constData(), 1);
    kelvane::test::use_private_environment(home);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    kelvane::gui::KelvaneApp app(argc, argv);
    kelvane::AppInfo::instance().init_qapplication();
    app.initialize();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}
