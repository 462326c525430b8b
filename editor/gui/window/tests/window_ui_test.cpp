// The window's set-up seen from outside: tool switching and its enabling rules, the five
// layouts, the restored state, shortcuts, recent files, undo texts, plugin actions and the
// language change.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QScreen>
#include <QTest>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QImage>
#include <QWidgetAction>
#include <QToolButton>
#include <QUndoCommand>
#include <gtest/gtest.h>

#include "editor/app/application_core.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/app/shortcut_settings.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/plugin/action_service.hpp"
#include "editor/gui/dialogs/document_template.hpp"
#include "editor/gui/dialogs/document_templates.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/widgets/scalable_button.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_layout_choice.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using namespace kelvane::gui;

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the printed type.
// QString lives in the global namespace, so this overload stands outside the unnamed namespace
// below, where the lookup would miss it and failures would not print plain quoted text.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The texts are joined without quotes: {"a", "b"} prints as [a, b], and a list holding one empty
// string looks the same as an empty list.
static void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(", ").toStdString() << ']';
}

namespace {

// Writes to the process-wide settings, so the value outlives the window and the test case. The
// cases that change a setting therefore hold a SettingGuard for it.
void set_setting(const char* group, const char* key, const QVariant& value)
{
    app::settings::Settings::instance().set_value(group, key, value);
}

QVariant setting(const char* group, const char* key)
{
    return app::settings::Settings::instance().get_value(group, key);
}

/// Puts a setting back as it was when the test ends.
class SettingGuard
{
public:
    // Keeps the two pointers, not copies of the names, so both must outlive the guard; string
    // literals do. The old value is read here, so the guard has to exist before the test's first
    // write.
    SettingGuard(const char* group, const char* key)
        : group(group), key(key), value(setting(group, key))
    {}
    // Locals are destroyed in reverse order, so a guard declared ahead of a window puts the value
    // back after that window is gone.
    ~SettingGuard() { set_setting(group, key, value); }

private:
    const char* group;
    const char* key;
    QVariant value;
};

// Searches the whole tree below the object, and looks for a QAction unless another type is given.
// A missing child is recorded as a failure but null is still returned, since ASSERT macros cannot
// be used in a function that returns a value.
template <class T = QAction>
T* child(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The registry is shared by the whole process, so the tool is the same object whichever window is
// open. As with child(), an unknown id records a failure and yields null.
tools::Tool* tool(const char* id)
{
    tools::Tool* found = tools::Registry::instance().tool(id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// The actions expected to be enabled while the edit tool is active and disabled under the select
// and rectangle tools. Names are kept rather than pointers, so that each check looks the action up
// in the window under test.
const char* const node_actions[] = {
    "action_node_remove",      "action_node_type_corner",
    "action_node_type_smooth", "action_node_type_symmetric",
    "action_segment_lines",    "action_segment_curve",
    "action_node_add",         "action_node_dissolve",
};

// Returns a list rather than one id, so a comparison with a single id also fails when no tool or
// more than one is checked. The data is read for checked actions only, which keeps separators,
// having no tool in their data, away from the dereference.
QStringList checked_tool_actions(QMenu* menu_tools)
{
    QStringList checked;
    for ( QAction* action : menu_tools->actions() )
        if ( action->isChecked() )
            checked << action->data().value<tools::Tool*>()->id();
    return checked;
}

/// One window for the cases that only look at it or put it back as they found it.
class WindowUi : public testing::Test
{
protected:
    // GoogleTest runs all cases of a suite together, even where other suites are defined between
    // them, so this window is deleted before another suite builds its own. The cases share its
    // state, and each has to leave it fit for the next.
    static void SetUpTestSuite() { window = new KelvaneWindow(false, false); }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }

    static KelvaneWindow* window;
};

KelvaneWindow* WindowUi::window = nullptr;

// Goes from select to edit, draw-rect, no tool and back to select, checking the menu mark and the
// enabled actions on the way. Ending on select matters because the window is shared and other
// cases expect the node toolbar to be hidden.
TEST_F(WindowUi, ToolSwitchingEnablesTheToolsActions)
{
    auto menu_tools = child<QMenu>(window, "menu_tools");
    auto toolbar_node = child<QToolBar>(window, "toolbar_node");
    auto action_delete = child(window, "action_delete");
    tools::Tool* select = tool("select");
    tools::Tool* edit = tool("edit");
    tools::Tool* rectangle = tool("draw-rect");
    // tool() only records a failure, so the case stops here before a null tool is used.
    ASSERT_TRUE(select && edit && rectangle);

    // The first tool of the registry is active from the start.
    EXPECT_EQ(checked_tool_actions(menu_tools), QStringList{"select"});
    EXPECT_TRUE(action_delete->isEnabled());
    // The window is not shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the toolbar itself was hidden, which is what the tool switch changes.
    EXPECT_TRUE(toolbar_node->isHidden());
    EXPECT_FALSE(toolbar_node->isEnabled());
    for ( const char* name : node_actions )
        EXPECT_FALSE(child(window, name)->isEnabled()) << name;

    window->switch_tool(edit);
    EXPECT_EQ(checked_tool_actions(menu_tools), QStringList{"edit"});
    EXPECT_FALSE(action_delete->isEnabled());
    EXPECT_FALSE(toolbar_node->isHidden());
    EXPECT_TRUE(toolbar_node->isEnabled());
    for ( const char* name : node_actions )
        EXPECT_TRUE(child(window, name)->isEnabled()) << name;
    // The options panel has to show the very widget that the tool hands out, not merely one of the
    // same type.
    EXPECT_EQ(child<QStackedWidget>(window, "tool_settings_widget")->currentWidget(),
              edit->get_settings_widget());

    // Triggering a tool's action goes through the same switch.
    rectangle->get_action()->trigger();
    EXPECT_EQ(checked_tool_actions(menu_tools), QStringList{"draw-rect"});
    EXPECT_TRUE(toolbar_node->isHidden());
    EXPECT_FALSE(action_delete->isEnabled());
    for ( const char* name : node_actions )
        EXPECT_FALSE(child(window, name)->isEnabled()) << name;

    // Switching to no tool leaves the menu mark where it was, on the rectangle tool.
    window->switch_tool(nullptr);
    EXPECT_EQ(checked_tool_actions(menu_tools), QStringList{"draw-rect"});

    window->switch_tool(select);
    EXPECT_EQ(checked_tool_actions(menu_tools), QStringList{"select"});
    EXPECT_TRUE(action_delete->isEnabled());
    for ( const char* name : node_actions )
        EXPECT_FALSE(child(window, name)->isEnabled()) << name;
}

TEST_F(WindowUi, EveryToolbarButtonAndToolHasAnIcon)
{
    // A blank rendering means a text-only button: the icon name found nothing.
    auto drawn = [](const QIcon& icon) {
        // The ARGB32 format gives every pixel an alpha value to test. An icon that yields no
        // pixmap becomes an image of height 0, so the loops do not run and the result is false.
        QImage image = icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
        for ( int y = 0; y < image.height(); ++y )
            for ( int x = 0; x < image.width(); ++x )
                if ( qAlpha(image.pixel(x, y)) > 0 )
                    return true;
        return false;
    };
    int checked = 0;
    for ( QToolBar* toolbar : window->findChildren<QToolBar*>() )
    {
        for ( QAction* action : toolbar->actions() )
        {
            // Separators, actions without text and actions that embed a widget are passed over,
            // since no icon is expected of them.
            if ( action->isSeparator() || action->text().isEmpty() ||
                 qobject_cast<QWidgetAction*>(action) )
                continue;
            EXPECT_TRUE(drawn(action->icon())) << toolbar->objectName().toStdString() << ": "
                                               << action->objectName().toStdString();
            checked++;
        }
    }
    // Guards against an empty pass: if the toolbars were not found or nearly all actions were
    // skipped, the loop alone would report no failure.
    EXPECT_GT(checked, 20);
}

TEST_F(WindowUi, NewFromTemplateListsTheShippedTemplates)
{
    auto menu = window->findChild<QMenu*>("menu_new_from_template");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for ( QAction* action : menu->actions() )
        texts << action->text();
    // Only the presence of the two entries is checked, not the full list, because templates saved
    // by the user appear in the same menu.
    EXPECT_TRUE(texts.contains("Animation - 512x512 1:1 60fps")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("Sticker - 512x512 1:1 60fps")) << texts.join(", ").toStdString();
}

TEST_F(WindowUi, ToolPanelHoldsEveryTool)
{
    auto toolbar_tools = child<QToolBar>(window, "toolbar_tools");
    auto options = child<QStackedWidget>(window, "tool_settings_widget");
    int count = 0;
    // The registry yields groups, and each group yields its tools keyed by priority, hence the two
    // nested loops.
    for ( const auto& [group, tools_in_group] : tools::Registry::instance() )
    {
        for ( const auto& [priority, entry] : tools_in_group )
        {
            count++;
            EXPECT_EQ(entry->get_action()->parent(), window);
            EXPECT_TRUE(toolbar_tools->actions().contains(entry->get_action()));
            // indexOf() gives -1 for a widget that is not in the stack, so asking for at least 1
            // rejects both a missing page and the page at index 0.
            EXPECT_GE(options->indexOf(entry->get_settings_widget()), 1);
            EXPECT_TRUE(
                child<QDockWidget>(window, "dock_tools")->isAncestorOf(entry->get_button()));
            // The tools make their buttons through the window's hook: square, scaling icons.
            EXPECT_NE(dynamic_cast<ScalableButton*>(entry->get_button()), nullptr);
        }
    }
    EXPECT_GT(count, 5);
}

// One fixed layout and what the window must look like after it is applied; expect_layout() does
// the comparing.
struct LayoutCase
{
    // Object name of the menu action that applies the layout. It also serves as the trace label
    // and as the expected checked action.
    const char* action;
    WindowLayout value;
    // The size before it is limited by the screen and by the window's minimum size.
    QSize window_size;
    // The complete set of hidden docks, in any order. A dock hidden without being listed fails the
    // check just as a listed one that shows.
    std::vector<const char*> hidden;
    /// Each group: the docks tabbed together, the first one the group's reference.
    std::vector<std::vector<const char*>> tab_groups;
    // Need not name every dock: the medium case, for instance, says nothing of the area of
    // dock_snippets.
    std::vector<std::pair<const char*, Qt::DockWidgetArea>> areas;
};

// In each case the tab groups together name all sixteen docks exactly once, a dock that stands
// alone forming a group of one. A new dock therefore has to be added to a group in all three
// cases, and to the hidden list where it starts hidden. Automatic and Custom have no entry, as
// they have no fixed arrangement of their own.
const LayoutCase layout_cases[] = {
    {"action_layout_wide",
     WindowLayout::Wide,
     {1920, 1080},
     {"dock_time_slider", "dock_assets", "dock_swatches", "dock_script_console", "dock_logs",
      "dock_tools", "dock_snippets"},
     {{"dock_timeline", "dock_properties", "dock_script_console", "dock_logs", "dock_time_slider"},
      {"dock_layers", "dock_gradients", "dock_swatches", "dock_assets"},
      {"dock_colors", "dock_stroke", "dock_undo"},
      {"dock_tools"},
      {"dock_tool_options"},
      {"dock_align"},
      {"dock_snippets"}},
     {{"dock_timeline", Qt::BottomDockWidgetArea},
      {"dock_layers", Qt::BottomDockWidgetArea},
      {"dock_snippets", Qt::BottomDockWidgetArea},
      {"dock_colors", Qt::RightDockWidgetArea},
      {"dock_tools", Qt::LeftDockWidgetArea},
      {"dock_tool_options", Qt::LeftDockWidgetArea},
      {"dock_align", Qt::LeftDockWidgetArea}}},
    {"action_layout_medium",
     WindowLayout::Medium,
     {1440, 900},
     {"dock_time_slider", "dock_assets", "dock_swatches", "dock_script_console", "dock_logs",
      "dock_tools", "dock_snippets"},
     {{"dock_timeline", "dock_properties", "dock_script_console", "dock_logs", "dock_time_slider"},
      {"dock_layers", "dock_gradients", "dock_swatches", "dock_assets"},
      {"dock_colors", "dock_stroke", "dock_undo"},
      {"dock_tool_options", "dock_align"},
      {"dock_tools"},
      {"dock_snippets"}},
     {{"dock_timeline", Qt::BottomDockWidgetArea},
      {"dock_layers", Qt::BottomDockWidgetArea},
      {"dock_colors", Qt::RightDockWidgetArea},
      {"dock_tools", Qt::LeftDockWidgetArea},
      {"dock_tool_options", Qt::LeftDockWidgetArea}}},
    {"action_layout_compact",
     WindowLayout::Compact,
     {1366, 768},
     {"dock_timeline", "dock_logs", "dock_gradients", "dock_assets", "dock_swatches", "dock_undo",
      "dock_script_console", "dock_tools", "dock_snippets"},
     {{"dock_time_slider", "dock_timeline", "dock_script_console", "dock_logs"},
      {"dock_colors", "dock_stroke", "dock_layers", "dock_properties", "dock_undo",
       "dock_gradients", "dock_swatches", "dock_assets"},
      {"dock_tool_options", "dock_align"},
      {"dock_tools"},
      {"dock_snippets"}},
     {{"dock_time_slider", Qt::BottomDockWidgetArea},
      {"dock_snippets", Qt::BottomDockWidgetArea},
      {"dock_colors", Qt::RightDockWidgetArea},
      {"dock_layers", Qt::RightDockWidgetArea},
      {"dock_tools", Qt::LeftDockWidgetArea},
      {"dock_tool_options", Qt::LeftDockWidgetArea}}},
};

// A dock that sits behind another tab does not count as hidden: the wide layout tabs
// dock_properties with dock_timeline, and neither is in its hidden list. The names are sorted so
// that the order of the docks in the window does not matter.
QStringList hidden_docks(QMainWindow* window)
{
    QStringList hidden;
    for ( QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly) )
        if ( dock->isHidden() )
            hidden << dock->objectName();
    hidden.sort();
    return hidden;
}

// tabifiedDockWidgets() leaves out the dock it is asked about, so that name is put in first. A
// dock without tabs gives a list of just itself.
QStringList tab_group(QMainWindow* window, QDockWidget* dock)
{
    QStringList names{dock->objectName()};
    for ( QDockWidget* other : window->tabifiedDockWidgets(dock) )
        names << other->objectName();
    names.sort();
    return names;
}

// Returns every checked entry of the layout menu, so a comparison with one name also proves that
// the others are unchecked.
QStringList checked_layout_actions(QObject* window)
{
    QStringList checked;
    for ( QAction* action : child<QMenu>(window, "menu_layout")->actions() )
        if ( action->isChecked() )
            checked << action->objectName();
    return checked;
}

// Compares hidden docks, tab groups, dock areas and window size with the case. The checks only
// record failures, so one call reports all the differences of a layout.
void expect_layout(KelvaneWindow* window, const LayoutCase& layout)
{
    QStringList hidden;
    for ( const char* name : layout.hidden )
        hidden << name;
    hidden.sort();
    EXPECT_EQ(hidden_docks(window), hidden);
    for ( const auto& group : layout.tab_groups )
    {
        QStringList names;
        for ( const char* name : group )
            names << name;
        names.sort();
        // The first dock of the group is looked up and asked for its companions. The whole sets
        // are compared, so an extra dock in the tabs fails as well as a missing one.
        EXPECT_EQ(tab_group(window, child<QDockWidget>(window, group.front())), names);
    }
    for ( const auto& [name, area] : layout.areas )
        EXPECT_EQ(window->dockWidgetArea(child<QDockWidget>(window, name)), area) << name;
    // The layout's size, within the screen.
    QSize available = window->screen()->availableGeometry().size();
    // The screen limits the size first and the minimum size is applied last, so the minimum wins.
    // With 1440x868 available, the wide layout's 1920x1080 becomes 1440x868, and either side grows
    // again if the window's minimum is larger.
    EXPECT_EQ(window->size(),
              layout.window_size.boundedTo(available).expandedTo(window->minimumSize()));
    EXPECT_LE(window->width(), std::max(available.width(), window->minimumSize().width()));
}

const LayoutCase& layout_case(WindowLayout value)
{
    for ( const LayoutCase& layout : layout_cases )
        if ( layout.value == value )
            return layout;
    // Reached for a value that has no case, such as Automatic or Custom; the function returns a
    // reference and needs some case to refer to.
    return layout_cases[0];
}

TEST_F(WindowUi, EachLayoutPlacesTheDocks)
{
    // Triggering a layout action stores the choice, as the check inside the loop shows, so the
    // earlier value is kept and put back.
    SettingGuard guard("ui", "layout");
    for ( const LayoutCase& layout : layout_cases )
    {
        // Adds the action's name to failures raised inside expect_layout(), which would otherwise
        // not tell which of the layouts was being checked.
        SCOPED_TRACE(layout.action);
        child(window, layout.action)->trigger();
        expect_layout(window, layout);
        EXPECT_EQ(setting("ui", "layout").toInt(), int(layout.value));
        EXPECT_EQ(checked_layout_actions(window), QStringList{layout.action});
    }
}

TEST_F(WindowUi, AutomaticLayoutFollowsTheScreenAndRecordsItself)
{
    SettingGuard guard("ui", "layout");
    // Applies a known layout first, so that on a screen where the automatic choice is not Wide the
    // docks really have to move.
    child(window, "action_layout_wide")->trigger();
    child(window, "action_layout_automatic")->trigger();
    WindowLayout chosen = automatic_layout(QGuiApplication::primaryScreen()->availableSize());
    expect_layout(window, layout_case(chosen));
    // The setting keeps Automatic and not the layout it led to, so the choice can be made anew on
    // another screen.
    EXPECT_EQ(setting("ui", "layout").toInt(), int(WindowLayout::Automatic));
    EXPECT_EQ(checked_layout_actions(window), QStringList{"action_layout_automatic"});
}

TEST_F(WindowUi, CustomLayoutReadsTheSavedStateAgain)
{
    SettingGuard guard_layout("ui", "layout");
    SettingGuard guard_state("ui", "window_state");
    child(window, "action_layout_wide")->trigger();
    // The 0 is the version number of the saved state. QMainWindow restores a state only under the
    // version it was saved with, so it has to match the one the window uses.
    set_setting("ui", "window_state", window->saveState(0));
    // Moves to an arrangement that differs from the saved one. The timeline is visible in the wide
    // layout and hidden in the compact one, so the checks after the next trigger cannot pass by
    // leaving things as they are.
    child(window, "action_layout_compact")->trigger();
    ASSERT_TRUE(child<QDockWidget>(window, "dock_timeline")->isHidden());

    child(window, "action_layout_custom")->trigger();
    EXPECT_FALSE(child<QDockWidget>(window, "dock_timeline")->isHidden());
    EXPECT_TRUE(child<QDockWidget>(window, "dock_time_slider")->isHidden());
    // These are the wide layout's three tabs; in the compact layout the same dock shares its tabs
    // with seven others.
    EXPECT_EQ(tab_group(window, child<QDockWidget>(window, "dock_colors")),
              QStringList({"dock_colors", "dock_stroke", "dock_undo"}));
    EXPECT_TRUE(child<QToolBar>(window, "toolbar_node")->isHidden());
    EXPECT_EQ(setting("ui", "layout").toInt(), int(WindowLayout::Custom));
    EXPECT_EQ(checked_layout_actions(window), QStringList{"action_layout_custom"});
}

TEST(WindowLayoutChoice, ScreenSizes)
{
    // Sizes on both sides of each limit. Width and height must both reach it: 1920x1080 is Wide,
    // but one pixel less in height, or a width of 1919 with ample height, gives Medium. In the
    // same way 1440x900 is Medium, while 1439x1200 and 1440x899 are Compact.
    const std::pair<QSize, WindowLayout> cases[] = {
        {{1920, 1080}, WindowLayout::Wide},   {{2560, 1440}, WindowLayout::Wide},
        {{1920, 1079}, WindowLayout::Medium}, {{1920, 900}, WindowLayout::Medium},
        {{1920, 899}, WindowLayout::Compact}, {{1919, 1200}, WindowLayout::Medium},
        {{1440, 900}, WindowLayout::Medium},  {{1439, 1200}, WindowLayout::Compact},
        {{1440, 899}, WindowLayout::Compact}, {{1366, 768}, WindowLayout::Compact},
        {{0, 0}, WindowLayout::Compact},
    };
    for ( const auto& [size, expected] : cases )
        EXPECT_EQ(automatic_layout(size), expected) << size.width() << "x" << size.height();
}

TEST(WindowStartup, SavedCustomLayout)
{
    SettingGuard guard_layout("ui", "layout");
    SettingGuard guard_state("ui", "window_state");
    {
        // This window exists only to produce a saved state of the wide layout. Its block ends
        // before the settings are prepared for the windows under test.
        KelvaneWindow source(false, false);
        child(&source, "action_layout_wide")->trigger();
        set_setting("ui", "window_state", source.saveState(0));
    }
    // Written after the block above because triggering the wide layout stored Wide in this same
    // setting.
    set_setting("ui", "layout", int(WindowLayout::Custom));

    // With the default arrangement asked for, the docks are placed automatically but the
    // choice stays custom.
    {
        KelvaneWindow window(false, false);
        WindowLayout chosen = automatic_layout(QGuiApplication::primaryScreen()->availableSize());
        expect_layout(&window, layout_case(chosen));
        EXPECT_EQ(setting("ui", "layout").toInt(), int(WindowLayout::Custom));
        EXPECT_EQ(checked_layout_actions(&window), QStringList{"action_layout_custom"});
    }

    // Restoring shows the saved state.
    {
        // The first constructor argument is what differs from the block before: true restores the
        // saved state, false places the docks automatically, with the same settings in both.
        KelvaneWindow window(true, false);
        EXPECT_FALSE(child<QDockWidget>(&window, "dock_timeline")->isHidden());
        EXPECT_TRUE(child<QDockWidget>(&window, "dock_time_slider")->isHidden());
        // The wide layout's group around the layer dock. In the compact layout this dock would be
        // tabbed with dock_colors instead.
        EXPECT_EQ(tab_group(&window, child<QDockWidget>(&window, "dock_layers")),
                  QStringList({"dock_assets", "dock_gradients", "dock_layers", "dock_swatches"}));
        EXPECT_TRUE(child<QToolBar>(&window, "toolbar_node")->isHidden());
        EXPECT_FALSE(child<QToolBar>(&window, "toolbar_node")->isEnabled());
        EXPECT_EQ(checked_layout_actions(&window), QStringList{"action_layout_custom"});
    }
}

TEST(WindowStartup, UnknownLayoutValueLeavesTheFormsDocks)
{
    SettingGuard guard("ui", "layout");
    // With 9 stored, no layout is applied: no dock is hidden or tabbed with dock_colors, no menu
    // entry is checked, and the number stays in the setting instead of being replaced.
    set_setting("ui", "layout", 9);
    KelvaneWindow window(false, false);
    EXPECT_TRUE(hidden_docks(&window).isEmpty());
    EXPECT_EQ(window.dockWidgetArea(child<QDockWidget>(&window, "dock_layers")),
              Qt::BottomDockWidgetArea);
    EXPECT_TRUE(window.tabifiedDockWidgets(child<QDockWidget>(&window, "dock_colors")).isEmpty());
    EXPECT_EQ(setting("ui", "layout").toInt(), 9);
    EXPECT_TRUE(checked_layout_actions(&window).isEmpty());
}

TEST_F(WindowUi, RunTimeMenus)
{
    // One toggle per dock after the form's separator, one per toolbar.
    QStringList views;
    // The toggle action of a dock or toolbar is a child of that dock or toolbar, so the parent's
    // name tells which one the entry controls. Separators are sorted out first, as their parent
    // need not be a dock.
    for ( QAction* action : child<QMenu>(window, "menu_views")->actions() )
        views << (action->isSeparator()
                      ? "|"
                      : qobject_cast<QDockWidget*>(action->parent())->objectName());
    // One separator and sixteen docks.
    EXPECT_EQ(views.size(), 17);
    EXPECT_EQ(views.front(), "|");
    EXPECT_EQ(views.mid(1, 3), QStringList({"dock_colors", "dock_tools", "dock_tool_options"}));
    EXPECT_EQ(views.back(), "dock_time_slider");

    QStringList toolbars;
    for ( QAction* action : child<QMenu>(window, "menu_toolbars")->actions() )
        toolbars << action->parent()->objectName();
    EXPECT_EQ(toolbars, QStringList({"toolbar_main", "toolbar_node", "toolbar_tools"}));

    // The modifier entries follow the form's entries of the new-layer menu.
    QStringList new_layer;
    for ( QAction* action : child<QMenu>(window, "menu_new_layer")->actions() )
        new_layer << action->objectName();
    // Skips the form's own six entries. Another entry in the form would shift this comparison, and
    // the 6 would have to grow with it.
    EXPECT_EQ(new_layer.mid(6), QStringList({"action_new_repeater", "action_new_trim",
                                             "action_new_inflatedeflate", "action_new_roundcorners",
                                             "action_new_offsetpath", "action_new_zigzag"}));

    // The layer dock's add button drops down the new-layer menu.
    EXPECT_EQ(child<QToolButton>(window, "btn_layer_add")->menu(),
              child<QMenu>(window, "menu_new_layer"));
}

TEST_F(WindowUi, AlignDock)
{
    auto grid = child<QGridLayout>(window, "dock_align_grid");
    // Gives an empty name for an empty cell, for a widget that is not a tool button and for a
    // button without a default action, so blank places can be compared like the others.
    auto name_at = [grid](int row, int column) -> QString {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        auto button = item ? dynamic_cast<QToolButton*>(item->widget()) : nullptr;
        return button && button->defaultAction() ? button->defaultAction()->objectName()
                                                 : QString();
    };
    // Row 0 of the grid holds the combo box, so the first row here is compared with grid row 1.
    // The empty names stand for the middle column of the two "out" rows, which has no button.
    const char* const expected[4][3] = {
        {"action_align_hor_left", "action_align_hor_center", "action_align_hor_right"},
        {"action_align_hor_left_out", "", "action_align_hor_right_out"},
        {"action_align_vert_top", "action_align_vert_center", "action_align_vert_bottom"},
        {"action_align_vert_top_out", "", "action_align_vert_bottom_out"},
    };
    for ( int row = 0; row < 4; row++ )
        for ( int column = 0; column < 3; column++ )
            EXPECT_EQ(name_at(row + 1, column), QString::fromLatin1(expected[row][column]))
                << row << column;

    auto combo = qobject_cast<QComboBox*>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(combo, nullptr);
    QStringList entries;
    // Each entry carries its action in the item data. The order matters, since the checks below go
    // by index.
    for ( int i = 0; i < combo->count(); i++ )
        entries << combo->itemData(i).value<QAction*>()->objectName();
    EXPECT_EQ(entries, QStringList({"action_align_to_selection", "action_align_to_canvas",
                                    "action_align_to_canvas_group"}));

    // The entry, the action and the exclusive choice stay in step both ways.
    combo->setCurrentIndex(1);
    // Choosing an entry checks its action and unchecks the previous one; the triggers that follow
    // test the other direction, from the action to the entry.
    EXPECT_TRUE(child(window, "action_align_to_canvas")->isChecked());
    EXPECT_FALSE(child(window, "action_align_to_selection")->isChecked());
    child(window, "action_align_to_canvas_group")->trigger();
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(child(window, "action_align_to_canvas")->isChecked());
    child(window, "action_align_to_selection")->trigger();
    EXPECT_EQ(combo->currentIndex(), 0);

    for ( const char* name : {"separator_align_relative_to", "separator_align_horizontal",
                              "separator_align_vertical"} )
        EXPECT_TRUE(child(window, name)->isSeparator()) << name;
}

TEST_F(WindowUi, PlaybackControlsMirrorEachOther)
{
    auto main = child<FrameControlsWidget>(window, "play_controls");
    auto compact = child<FrameControlsWidget>(window, "play_controls_2");
    auto slider = child<QSlider>(window, "scroll_time");
    // The end of the range is exclusive: 71 makes 70 the last frame, and the slider runs from 10
    // to 70.
    main->set_range(10, 71);
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_EQ(slider->maximum(), 70);

    // Reaching the last frame in one control keeps the other there too.
    compact->set_frame(70);
    EXPECT_EQ(slider->value(), 70);
    slider->setValue(42);
    EXPECT_EQ(slider->value(), 42);

    auto play = child(window, "action_play");
    // The text of the action shows what the next trigger would do, so it reads "Pause" while
    // playing. Playback is stopped again before the case ends, as the window is shared.
    main->play();
    EXPECT_EQ(play->text(), "Pause");
    main->pause();
    EXPECT_EQ(play->text(), "Play");
}

// Does nothing on undo and redo, so a case can fill the undo stack with a title of its choice
// without altering the document.
class UndoCommand : public QUndoCommand
{
public:
    explicit UndoCommand(const QString& text) : QUndoCommand(text) {}
    void undo() override {}
    void redo() override {}
};

TEST(WindowSelectAll, SelectsTheTextOfTheFocusedConsole)
{
    KelvaneWindow window(false, false);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in the active window, so without activation the focus
    // checks below would mean nothing, and the case stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* select_all = child(&window, "action_select_all");
    QWidget* console = window.findChild<gui::ScriptConsole*>();
    ASSERT_NE(console, nullptr);
    // Climbs from the console to the window and shows each dock on the way. The layouts start with
    // dock_script_console hidden, and a widget in a hidden dock cannot take the focus.
    for ( QWidget* up = console; up; up = up->parentWidget() )
        if ( auto dock = qobject_cast<QDockWidget*>(up) )
            dock->show();
    auto input = console->findChild<QLineEdit*>("console_input");
    auto output = console->findChild<QTextEdit*>("console_output");
    ASSERT_TRUE(input && output);
    input->setText("print(1)");
    // Starts with nothing selected, so that the selection checked later can only come from the
    // action.
    input->deselect();
    output->setPlainText("earlier output");

    // Nothing of the drawing to select: greyed while the canvas has the focus.
    window.findChild<gui::Canvas*>()->setFocus();
    // Lets pending events be handled before the action's state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(select_all->isEnabled());

    input->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(input->hasFocus());
    EXPECT_TRUE(select_all->isEnabled());
    select_all->trigger();
    EXPECT_EQ(input->selectedText(), "print(1)");

    output->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(select_all->isEnabled());
    select_all->trigger();
    // The same action now works on the output, because it follows the focus.
    EXPECT_EQ(output->textCursor().selectedText(), "earlier output");
    EXPECT_EQ(input->text(), "print(1)");
}

TEST_F(WindowUi, UndoAndRedoTextsFollowTheStack)
{
    auto undo = child(window, "action_undo");
    auto redo = child(window, "action_redo");
    QUndoStack& stack = window->document()->undo_stack();
    // push() takes ownership of the command and calls its redo() at once, which here has no
    // effect. The command's text becomes the second part of the undo entry.
    stack.push(new UndoCommand("Move Star"));
    EXPECT_EQ(undo->text(), "&Undo Move Star");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    undo->trigger();
    EXPECT_EQ(redo->text(), "&Redo Move Star");
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(undo->isEnabled());

    redo->trigger();
    // Index equal to count means that every command is applied and nothing is left to redo.
    EXPECT_EQ(stack.index(), stack.count());

    // A language change rebuilds both texts from the document's own stack, and puts the
    // form's shortcuts back where another key was set.
    auto raise = child(window, "action_raise");
    raise->setShortcut(QKeySequence("Ctrl+U"));
    // sendEvent() delivers the event before it returns, so the texts can be checked straight away
    // and the event may live on the stack.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
    EXPECT_EQ(undo->text(), "&Undo Move Star");
    // With nothing to redo the command's title is empty, and the space after the word remains.
    EXPECT_EQ(redo->text(), "&Redo ");
    EXPECT_EQ(raise->shortcut(), QKeySequence("PgUp"));
    // Leaves the shared window with an empty undo history for the cases that follow.
    stack.clear();
}

TEST(WindowShortcuts, StoredShortcutOverridesTheStartupOne)
{
    auto shortcuts = KelvaneApp::instance()->shortcuts();
    ASSERT_NE(shortcuts, nullptr);
    // The stored key is set before the window is built, as the case checks what the window's
    // construction makes of it.
    app::settings::ShortcutAction* entry = shortcuts->action("action_reload");
    entry->shortcut = QKeySequence("Ctrl+Alt+R");
    entry->overridden = true;
    {
        KelvaneWindow window(false, false);
        EXPECT_EQ(child(&window, "action_reload")->shortcut(), QKeySequence("Ctrl+Alt+R"));
        // The override changes the key in use but not the recorded default, which the last lines
        // rely on to put the entry back.
        EXPECT_EQ(shortcuts->action("action_reload")->default_shortcut, QKeySequence("Ctrl+F5"));
        // Actions without a stored key keep their start-up one.
        EXPECT_EQ(child(&window, "action_export")->shortcut(), QKeySequence("Ctrl+E"));
    }
    // The shortcut list belongs to the application and outlives the window, so the entry is put
    // back by hand. It is looked up again rather than through the pointer taken before the window
    // registered its menus.
    entry = shortcuts->action("action_reload");
    entry->overridden = false;
    entry->shortcut = entry->default_shortcut;
}

TEST(WindowShortcuts, MenusRegisterWithTheirTitles)
{
    auto shortcuts = KelvaneApp::instance()->shortcuts();
    KelvaneWindow window(false, false);
    const auto& groups = shortcuts->get_groups();
    // The list is shared by the whole application and may hold other groups ahead of this
    // window's. Only the last fifteen are compared: with 20 groups, those from index 5 to 19.
    ASSERT_GE(groups.size(), 15);
    QStringList labels;
    for ( int i = groups.size() - 15; i < groups.size(); i++ )
        labels << groups[i].label;
    EXPECT_EQ(labels, QStringList({"File", "Edit", "Tools", "View", "Views", "Document",
                                   "Render Single Frame", "Playback", "Layers", "New", "Object",
                                   "Path", "Text", "Plugins", "Help"}));
    const auto& file = groups[groups.size() - 15].actions;
    ASSERT_FALSE(file.empty());
    // Compares the action itself and not its name, which proves that the group was registered by
    // this window and not by an earlier one.
    EXPECT_EQ(file.front()->action, child(&window, "action_new"));
    EXPECT_EQ(file.size(), 15u);
}

TEST(WindowRecentFiles, StoredListFillsTheMenu)
{
    SettingGuard guard("open_save", "recent_files");
    // Stored before the window is built, since the menu is checked without opening any file.
    set_setting("open_save", "recent_files",
                QStringList({"/tmp/a/first.deru", "/tmp/b/second.json"}));
    {
        KelvaneWindow window(false, false);
        auto menu = child<QMenu>(&window, "menu_open_recent");
        QStringList texts, tooltips, data;
        for ( QAction* action : menu->actions() )
        {
            texts << action->text();
            tooltips << action->toolTip();
            data << action->data().toString();
        }
        // An entry shows only the file name; the full path is in its tooltip and its data.
        EXPECT_EQ(texts, QStringList({"first.deru", "second.json"}));
        EXPECT_EQ(tooltips, QStringList({"/tmp/a/first.deru", "/tmp/b/second.json"}));
        EXPECT_EQ(data, tooltips);
        EXPECT_TRUE(child(&window, "action_open_last")->isEnabled());
    }
    set_setting("open_save", "recent_files", QStringList());
    {
        KelvaneWindow window(false, false);
        EXPECT_TRUE(child<QMenu>(&window, "menu_open_recent")->actions().isEmpty());
        EXPECT_FALSE(child(&window, "action_open_last")->isEnabled());
    }
}

/// Closes whatever modal dialog opens, so that no case can hang on one.
void close_modals_soon(QObject* context)
{
    // A child of the context, so it stops when the window is destroyed. It has to be started
    // before anything that opens a dialog: exec() blocks the test, but the dialog's own event loop
    // still runs timers.
    auto timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        if ( QWidget* modal = QApplication::activeModalWidget() )
            modal->close();
    });
    timer->start(50);
}

TEST(WindowRecentFiles, OpeningRecordsTheFileFirst)
{
    SettingGuard guard_list("open_save", "recent_files");
    SettingGuard guard_max("open_save", "max_recent_files");
    set_setting("open_save", "recent_files", QStringList());
    // A limit of two lets the third file push one out.
    set_setting("open_save", "max_recent_files", 2);

    QTemporaryDir dir;
    KelvaneWindow window(false, false);
    close_modals_soon(&window);
    QStringList paths;
    for ( const char* name : {"one.deru", "two.deru", "three.deru"} )
    {
        QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes the window's own document in the native format, so the files can be opened. The
        // QFile goes out of scope at the end of each pass, which closes it and puts the content on
        // disk before document_open() reads it.
        file.write(io::kelvane::KelvaneFormat::to_json(window.document()).toJson());
        paths << path;
    }

    // Reads the paths back from the menu and not from the setting, so the checks cover what the
    // user sees.
    auto recent = [&window] {
        QStringList data;
        for ( QAction* action : child<QMenu>(&window, "menu_open_recent")->actions() )
            data << action->data().toString();
        return data;
    };

    window.document_open(paths[0]);
    EXPECT_EQ(recent(), QStringList({paths[0]}));
    EXPECT_TRUE(child(&window, "action_open_last")->isEnabled());
    window.document_open(paths[1]);
    EXPECT_EQ(recent(), QStringList({paths[1], paths[0]}));
    // Opening a listed file again moves it to the front.
    window.document_open(paths[0]);
    EXPECT_EQ(recent(), QStringList({paths[0], paths[1]}));
    // The list keeps at most max_recent_files entries.
    window.document_open(paths[2]);
    // Before this the list was one, two. The third file goes to the front and the entry at the
    // end, two, drops out.
    EXPECT_EQ(recent(), QStringList({paths[2], paths[0]}));
    // With 0 every record empties it; open-most-recent stays enabled yet does nothing.
    set_setting("open_save", "max_recent_files", 0);
    window.document_open(paths[1]);
    EXPECT_TRUE(recent().isEmpty());
    EXPECT_TRUE(child(&window, "action_open_last")->isEnabled());
    // Nothing is compared after this: the case passes if the trigger returns, and the timer from
    // close_modals_soon() would close a dialog.
    child(&window, "action_open_last")->trigger();
}

TEST(WindowPlugins, PluginActionsKeepTheirOrderAndShortcuts)
{
    auto& registry = plugin::PluginActionRegistry::instance();
    KelvaneWindow window(false, false);
    auto menu = child<QMenu>(&window, "menu_plugins");
    auto shortcuts = KelvaneApp::instance()->shortcuts();

    // The registry is given the addresses of these two locals, so both are removed again before
    // the case ends.
    plugin::ActionService second;
    second.label = "Second";
    plugin::ActionService first;
    first.label = "First";
    // Added in the reverse of the expected order, so a menu that simply appended its entries would
    // fail the comparison below.
    registry.add_action(&second);
    registry.add_action(&first);

    QStringList names;
    for ( QAction* action : menu->actions() )
        names << action->objectName();
    EXPECT_EQ(names, QStringList({"action_plugin__first", "action_plugin__second"}));
    EXPECT_TRUE(shortcuts->get_actions().count("action_plugin__first"));

    // The removal and the disabled() signal are separate steps here; the case emits the signal
    // itself for each service.
    registry.remove_action(&first);
    emit first.disabled();
    registry.remove_action(&second);
    emit second.disabled();
    // No event loop runs between these lines, so objects scheduled with deleteLater() would still
    // exist. Delivering their deletion here lets the menu be checked in its final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_FALSE(shortcuts->get_actions().count("action_plugin__first"));
}

} // namespace

namespace {

/// Answers the next text input dialog: with `text`, or cancels it when `text` is null.
void answer_input_dialog(QObject* context, const char* text)
{
    // Has to be called before the action that opens the dialog, because that call does not return
    // until the dialog is answered. If no dialog comes, the timer goes with its context.
    auto timer = new QTimer(context);
    timer->setSingleShot(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        // Ticks before the dialog opens, or while some other modal widget is in front, do nothing
        // and the timer goes on trying.
        auto dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if ( !dialog )
            return;
        // Null and empty differ: null cancels, while an empty text would be entered and accepted.
        // The pointer is read only when the dialog is up, so the text must still exist then.
        if ( text )
        {
            dialog->setTextValue(QString::fromUtf8(text));
            dialog->accept();
        }
        else
        {
            dialog->reject();
        }
        // Answers one dialog only. Deletion is deferred because this code runs from the timer's
        // own signal.
        timer->deleteLater();
    });
    timer->start(20);
}

TEST(WindowTemplates, SaveAsTemplateAndNewFromIt)
{
    KelvaneWindow window(false, false);
    auto menu = child<QMenu>(&window, "menu_new_from_template");
    auto& templates = settings::DocumentTemplates::instance();
    // One menu entry per template. The search further down relies on this, and on both being in
    // the same order.
    EXPECT_EQ(menu->actions().size(), int(templates.templates().size()));
    model::Composition* comp = window.current_composition();
    ASSERT_NE(comp, nullptr);
    QString name = comp->name.get();
    int templates_before = int(templates.templates().size());

    // Cancelled: nothing saved, nothing renamed.
    answer_input_dialog(&window, nullptr);
    child(&window, "action_save_as_template")->trigger();
    EXPECT_EQ(int(templates.templates().size()), templates_before);
    EXPECT_EQ(comp->name.get(), name);

    // Saved: the template has the entered name, the composition keeps its own, no undo step.
    answer_input_dialog(&window, "Window Test Template");
    child(&window, "action_save_as_template")->trigger();
    // Stops the case on failure, since the code below needs the new template and its menu entry.
    ASSERT_EQ(int(templates.templates().size()), templates_before + 1);
    EXPECT_EQ(comp->name.get(), name);
    EXPECT_EQ(window.document()->undo_stack().count(), 0);
    ASSERT_EQ(menu->actions().size(), templates_before + 1);

    QAction* entry = nullptr;
    // The template's position in the list is used as the position of its action in the menu. If
    // the name is not found, entry stays null and the case stops.
    for ( std::size_t i = 0; i < templates.templates().size(); i++ )
        if ( templates.templates()[i].name() == "Window Test Template" )
            entry = menu->actions()[int(i)];
    ASSERT_NE(entry, nullptr);
    // Kept only to compare addresses after the switch and not dereferenced, so it does not matter
    // whether the old document still exists.
    model::Document* old_document = window.document();
    entry->trigger();
    ASSERT_NE(window.document(), old_document);
    EXPECT_NE(window.current_composition(), nullptr);
    EXPECT_EQ(window.document()->undo_stack().count(), 0);
}

// A template the disk has no room for leaves no part of itself behind to be listed.
TEST(WindowTemplates, ATemplateCutShortLeavesNoFile)
{
    KelvaneWindow window(false, false);
    auto& templates = settings::DocumentTemplates::instance();
    const std::size_t templates_before = templates.templates().size();
    // The folder is read directly as well as through the template list, because a partly written
    // file might be left on disk without being listed.
    QDir folder(app::ApplicationCore::instance()->writable_data_path("templates"));
    const QStringList files_before = folder.entryList(QDir::Files);

    {
        // Limits every file this process writes to 64 bytes, so the block holds no more than the
        // save itself. The old limit is back before the results are checked.
        kelvane::test::FullDisk full;
        answer_input_dialog(&window, "Full Disk Template");
        child(&window, "action_save_as_template")->trigger();
    }

    EXPECT_EQ(templates.templates().size(), templates_before);
    EXPECT_EQ(folder.entryList(QDir::Files), files_before);
}

} // namespace

namespace {

TEST(WindowLayoutChoice, FittedGeometryKeepsTheFrameOnTheScreen)
{
    // A panel along the top of a screen of the medium layout's size, and a frame such as
    // window managers draw.
    QRect available(0, 32, 1440, 868);
    // Left, top, right and bottom. The frame adds 8 to the width and 32 to the height.
    QMargins frame(4, 28, 4, 4);
    // The frame does not fit, so the window shrinks: 1440 - 8 = 1432 wide and 868 - 32 = 836 high.
    // It starts at x = 0 + 4 and y = 32 + 28 = 60, which leaves room for the frame below the
    // panel.
    QRect fitted = fitted_geometry(available, QRect(0, 0, 1440, 900), frame);
    EXPECT_EQ(fitted, QRect(4, 60, 1432, 836));
    EXPECT_TRUE(available.contains(fitted.marginsAdded(frame)));

    // On this screen the first window fits with its frame, ending at 1544 and 1004, and is
    // returned unchanged. The second would end at 600 + 1440 + 4 = 2044, so its x becomes 1920 -
    // 1440 - 4 = 476 while its size stays.
    QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(fitted_geometry(screen, QRect(100, 100, 1440, 900), frame),
              QRect(100, 100, 1440, 900));
    // Past the right edge: moved back no further than needed.
    EXPECT_EQ(fitted_geometry(screen, QRect(600, 100, 1440, 900), frame),
              QRect(476, 100, 1440, 900));
}

/// What the window has drawn of the widget, as the screen shows it.
QImage on_screen(QWidget* widget, const QRect& rect)
{
    // The picture is taken from the top-level window, so the widget's rectangle is first mapped to
    // that window's coordinates.
    QPoint at = widget->mapTo(widget->window(), rect.topLeft());
    QPixmap shot = widget->screen()->grabWindow(widget->window()->winId(), at.x(), at.y(),
                                                rect.width(), rect.height());
    // RGB32 has no alpha channel; drawn_afresh() converts its own picture the same way, so the two
    // can be compared pixel by pixel.
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

/// Whether the screen shows that part of the widget as the widget would draw it now.
bool drawn_afresh(QWidget* widget, const QRect& rect)
{
    // grab() makes the widget paint itself anew, while on_screen() reads what was last painted.
    // They differ as long as a repaint is outstanding, so callers wait for this to become true.
    return on_screen(widget, rect) ==
           widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage icon_image(const QPixmap& pixmap)
{
    // Compares icons by their pixels with alpha kept, since two pixmaps of equal content may have
    // different cache keys.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool icon_theme_installed(const QString& name)
{
    // A theme counts as installed when one of the search paths holds a folder of its name with an
    // index.theme file.
    for ( const QString& path : QIcon::themeSearchPaths() )
        if ( QFile::exists(path + "/" + name + "/index.theme") )
            return true;
    return false;
}

TEST(WindowIcons, ThemeSettingRedrawsToolbarDocksAndStatusBar)
{
    if ( !icon_theme_installed("icons") || !icon_theme_installed("icons-dark") )
        GTEST_SKIP() << "the built-in icon themes were not built";
    SettingGuard guard("ui", "icon_theme");
    set_setting("ui", "icon_theme", "icons");
    KelvaneWindow window(false, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto toolbar = child<QToolBar>(&window, "toolbar_main");
    QDockWidget* dock = nullptr;
    // Takes the first dock that has an icon and is really in view. A dock that is closed or behind
    // another tab has an empty visible region, and its title could not be read from the screen.
    for ( QDockWidget* candidate : window.findChildren<QDockWidget*>() )
        if ( !dock && !candidate->windowIcon().isNull() && !candidate->visibleRegion().isEmpty() )
            dock = candidate;
    ASSERT_NE(dock, nullptr);
    // The strip above the dock's content, from the top edge down to where the inner widget begins.
    QRect title(0, 0, dock->width(), dock->widget()->y());
    // The mark beside the status bar's "Recording Keyframes".
    QLabel* recording = nullptr;
    // The icon label is found through its neighbour: the text label is known by its words, and
    // another label under the same parent is the mark.
    for ( QLabel* text : window.statusBar()->findChildren<QLabel*>() )
        if ( text->text() == "Recording Keyframes" )
            for ( QLabel* label : text->parentWidget()->findChildren<QLabel*>() )
                if ( label != text )
                    recording = label;
    ASSERT_NE(recording, nullptr);
    ASSERT_FALSE(recording->pixmap().isNull());
    // Waits until the light theme is fully painted. A picture taken earlier could differ from the
    // later one for reasons other than the theme.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return drawn_afresh(toolbar, toolbar->rect()) && drawn_afresh(dock, title); }));
    QImage light = on_screen(toolbar, toolbar->rect());
    // The cache key changes when a label is given a newly made pixmap, even one with the same
    // pixels.
    qint64 light_record = recording->pixmap().cacheKey();

    set_setting("ui", "icon_theme", "icons-dark");

    // Repainting happens through the event loop some time after the setting changes, so the result
    // is waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn_afresh(toolbar, toolbar->rect()); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn_afresh(dock, title); }));
    // The dark theme's icons, which differ from the light ones.
    EXPECT_NE(on_screen(toolbar, toolbar->rect()), light);
    // Both themes draw the recording mark alike: a pixmap taken again is what tells.
    QPixmap record = recording->pixmap();
    EXPECT_NE(record.cacheKey(), light_record);
    // The expected icon is asked for at the size of the label's pixmap, as images of different
    // sizes would not compare equal.
    EXPECT_EQ(icon_image(record),
              icon_image(QIcon::fromTheme("media-record").pixmap(record.size())));
}

TEST(WindowStartup, ToolbarLooksFromTheToolbarSettings)
{
    using settings::ToolbarSettingsGroup;
    // These are static variables and not entries reached through set_setting(), so SettingGuard
    // cannot restore them and the old values are kept by hand.
    const int old_icon = ToolbarSettingsGroup::icon_size_extent;
    const int old_tool_icon = ToolbarSettingsGroup::tool_icon_size_extent;
    const int old_style = ToolbarSettingsGroup::button_style;
    ToolbarSettingsGroup::icon_size_extent = 20;
    ToolbarSettingsGroup::tool_icon_size_extent = 36;
    ToolbarSettingsGroup::button_style = Qt::ToolButtonTextUnderIcon;
    {
        // Built after the three values are set and destroyed before they are put back, so the
        // window sees only the test's values. The tool bar's icon extent is separate from that of
        // the other toolbars, hence 36 beside 20.
        KelvaneWindow window(false, false);
        EXPECT_EQ(window.iconSize(), QSize(20, 20));
        EXPECT_EQ(child<QToolBar>(&window, "toolbar_tools")->iconSize(), QSize(36, 36));
        EXPECT_EQ(window.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    ToolbarSettingsGroup::icon_size_extent = old_icon;
    ToolbarSettingsGroup::tool_icon_size_extent = old_tool_icon;
    ToolbarSettingsGroup::button_style = old_style;
}

} // namespace
