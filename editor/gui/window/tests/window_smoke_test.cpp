/*
 * Builds a main window without showing it and looks up its object name, one action and one dock by
 * their names.
 */
#include <QAction>
#include <QDockWidget>
#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/gui/window/kelvane_window.hpp"

using kelvane::gui::KelvaneWindow;

TEST(KelvaneWindowSmoke, BuildsTheForm)
{
    KelvaneWindow window(false, false);
    EXPECT_EQ(window.objectName(), "kelvane__gui__KelvaneWindow");
    EXPECT_NE(window.findChild<QAction*>("action_new"), nullptr);
    EXPECT_NE(window.findChild<QDockWidget*>("dock_layers"), nullptr);
}
