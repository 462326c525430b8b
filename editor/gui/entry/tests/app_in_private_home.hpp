#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "editor/gui/entry/kelvane_app.hpp"

namespace kelvane::gui::test {

/// The program's application object, initialised once for a test suite in a private home:
/// the object is the process's one Qt application, and its settings must not be the user's.
class AppInPrivateHome : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        for ( const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"} )
            qputenv(name, home->path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kelvane";
        static char* argv[] = {name, nullptr};
        app = new KelvaneApp(argc, argv);
        app->setApplicationName("kelvane");
        app->setOrganizationName("kelvane");
        app->initialize();
    }

    static inline QTemporaryDir* home = nullptr;
    static inline KelvaneApp* app = nullptr;
};

} // namespace kelvane::gui::test
