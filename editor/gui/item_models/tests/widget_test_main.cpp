// main() of the widget and snippet list tests: an application object on the offscreen platform whose
// data folders are private to the run.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/private_environment.hpp"

#include "editor/app/application.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    kelvane::test::use_private_environment(home.path());

    kelvane::app::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("item-models-test"));
    return RUN_ALL_TESTS();
}
