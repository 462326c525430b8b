// main() of the dialog tests: an application object on the offscreen platform whose data
// folders (a writable one and a shared one) and settings are private to the run.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/private_environment.hpp"

#include "editor/app/application.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    kelvane::test::use_private_environment(home.path(), QStringLiteral("shared"));

    kelvane::app::Application app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelvane-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("dialogs-test"));
    return RUN_ALL_TESTS();
}
