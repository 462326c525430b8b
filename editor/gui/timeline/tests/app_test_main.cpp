// main() of the timeline tests that need the editor's application object: its identity is
// the program's own, so its data roots include the data files staged beside build/bin; the
// user's data and settings folders are private to the run.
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
    QCoreApplication::setOrganizationName(QStringLiteral("kelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvane"));
    return RUN_ALL_TESTS();
}
