// The dock layouts of the main window, the restored state and the looks of its toolbars.
#include <algorithm>

#include <QActionGroup>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include "editor/app/settings/settings.hpp"
#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"
#include "editor/gui/window/window_layout_choice.hpp"

namespace kelvane::gui {

namespace {

/// One placement step: docks added to an area, each tabbed onto the one before when `tabbed`.
struct DockPlacement
{
    Qt::DockWidgetArea area;
    std::vector<QDockWidget*> docks;
    // The first dock of a step goes to the area even when this is set, since there is nothing yet
    // to tab it onto.
    bool tabbed = false;
    // The tab brought to the front once the step's docks are placed; null leaves the front tab to
    // Qt.
    QDockWidget* raised = nullptr;
    // Hidden after being placed, so these docks keep their spot among the tabs and come back there
    // when switched on.
    std::vector<QDockWidget*> hidden = {};
};

// The arguments of one resizeDocks() call. The size at an index belongs to the dock at the same
// index, so both lists need the same length.
struct DockSize
{
    std::vector<QDockWidget*> docks;
    std::vector<int> sizes;
    Qt::Orientation orientation;
};

// A whole arrangement as data. apply_plan() uses the placements, then the sizes, then the hidden
// docks; it does not read window_size, which the caller passes to resize_for_layout().
struct LayoutPlan
{
    // The order counts: docks added later to an area are laid out after those already in it.
    std::vector<DockPlacement> placements;
    std::vector<DockSize> sizes;
    std::vector<QDockWidget*> hidden;
    QSize window_size;
};

void apply_plan(QMainWindow* window, const LayoutPlan& plan)
{
    // A dock hidden by an earlier layout would otherwise stay hidden, since placing it does not
    // ask for it to be shown.
    for ( QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly) )
        dock->setVisible(true);

    for ( const DockPlacement& placement : plan.placements )
    {
        // Reset for each placement, so a step never tabs onto the docks of the one before. Docks
        // A, B, C with tabbed set: A is added, B goes onto A, C onto B.
        QDockWidget* previous = nullptr;
        for ( QDockWidget* dock : placement.docks )
        {
            if ( placement.tabbed && previous )
                window->tabifyDockWidget(previous, dock);
            else
                window->addDockWidget(placement.area, dock);
            previous = dock;
        }
        if ( placement.raised )
            placement.raised->raise();
        for ( QDockWidget* dock : placement.hidden )
            dock->setVisible(false);
    }

    // Sizes come after all placements because resizeDocks() shares out space among docks that are
    // already in the window.
    for ( const DockSize& size : plan.sizes )
        window->resizeDocks(QList<QDockWidget*>(size.docks.begin(), size.docks.end()),
                            QList<int>(size.sizes.begin(), size.sizes.end()), size.orientation);

    // Last, so that docks such as dock_tools are sized while still shown and hidden only then.
    for ( QDockWidget* dock : plan.hidden )
        dock->setVisible(false);
}

void store_layout(WindowLayout layout)
{
    // The enum's number is what gets saved, 4 for Medium for instance, so renumbering WindowLayout
    // would change the meaning of settings already stored.
    app::settings::Settings::instance().set_value("ui", "layout", int(layout));
}

/// The frame the system draws around the window; none until the window has been shown.
QMargins frame_margins(const QWidget* window)
{
    // Each margin is the gap between the outer and the client rectangle: a frame starting at x 100
    // around a client area at 108 gives 8 on the left. QRect's right() and bottom() are one short
    // in both rectangles, which cancels out.
    QRect frame = window->frameGeometry();
    QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

/// Gives the window that client size, or less, and moves it as far as needed for the window to
/// lie within its screen; before the first show the system places it.
void fit_into_screen(QWidget* window, const QSize& size, const QMargins& frame)
{
    // A maximized or full-screen window keeps its size.
    QScreen* screen = window->screen();
    if ( !screen || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) )
        return;
    QRect fitted = fitted_geometry(screen->availableGeometry(),
                                   QRect(window->geometry().topLeft(), size), frame);
    window->resize(fitted.size());
    // move() positions the frame while resize() sets the client area, hence the subtraction: a
    // client area at (108, 131) with a frame of 8 on the left and 31 on top means move(100, 100).
    if ( window->isVisible() && fitted.topLeft() != window->geometry().topLeft() )
        window->move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace

QRect fitted_geometry(const QRect& available, const QRect& client, const QMargins& frame)
{
    // Available 1920 by 1040 with a frame of 8 left, right and bottom and 31 on top leaves 1904 by
    // 1001. A client of 1920 by 1080 is cut to that, and with its frame it fills the screen from
    // the top-left corner.
    QSize room = available.size().shrunkBy(frame);
    QRect outer = QRect(client.topLeft(), client.size().boundedTo(room)).marginsAdded(frame);
    // A window larger than the room (its minimum size) starts at the room's top-left corner.
    int left =
        std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width()));
    // The + 1 makes up for bottom() being top + height - 1. With 1080 rows from 0, a window 600
    // high starts at 480 at most, so one at 700 moves up to 480.
    int top =
        std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height()));
    outer.moveTopLeft(QPoint(left, top));
    return outer.marginsRemoved(frame);
}

void KelvaneWindow::Private::resize_for_layout(const QSize& size)
{
    // Remembered first, because fit_layout_size() works from it. While the window has no frame
    // yet, the size is applied without margins and stays pending for a later, exact fit.
    layout_size = size;
    if ( !fit_layout_size() )
        fit_into_screen(parent, size, QMargins());
}

bool KelvaneWindow::Private::fit_layout_size()
{
    QMargins frame = frame_margins(parent);
    // False leaves layout_size pending, so the call can be repeated once the window is visible and
    // has its frame.
    if ( !layout_size.isValid() || !parent->isVisible() || frame.isNull() )
        return false;
    // Cleared first: the fit resizes the window, which comes back here.
    QSize size = layout_size;
    layout_size = QSize();
    fit_into_screen(parent, size, frame);
    // True means the pending size was used up, even when fit_into_screen() left a maximized window
    // alone.
    return true;
}

WindowLayout automatic_layout(const QSize& available)
{
    // The available size excludes panels: a 1920 by 1080 screen with a bar of 40 offers 1040 rows
    // and gets Medium, not Wide.
    int width = available.width();
    int height = available.height();
    if ( width >= 1920 )
    {
        if ( height >= 1080 )
            return WindowLayout::Wide;
        if ( height >= 900 )
            return WindowLayout::Medium;
        return WindowLayout::Compact;
    }
    if ( width >= 1440 && height >= 900 )
        return WindowLayout::Medium;
    // Also the result for an invalid size, whose width and height are -1.
    return WindowLayout::Compact;
}

void KelvaneWindow::Private::layout_wide_or_medium(bool medium)
{
    LayoutPlan plan;
    // Within a tabbed step the list order is the tab order. The time slider starts hidden here
    // because the timeline is shown instead.
    plan.placements = {
        {Qt::BottomDockWidgetArea,
         {dock_timeline, dock_properties, dock_script_console, dock_logs, dock_time_slider},
         true,
         dock_timeline,
         {dock_time_slider}},
        {Qt::BottomDockWidgetArea, {dock_snippets}},
        {Qt::BottomDockWidgetArea,
         {dock_layers, dock_gradients, dock_swatches, dock_assets},
         true,
         dock_gradients,
         {dock_assets, dock_swatches}},
        {Qt::RightDockWidgetArea, {dock_colors, dock_stroke, dock_undo}, true, dock_colors},
        {Qt::LeftDockWidgetArea, {dock_tools}},
    };
    if ( medium )
    {
        // Medium puts the two docks in one set of tabs, so only one shows at a time; wide gives
        // each its own place.
        plan.placements.push_back(
            {Qt::LeftDockWidgetArea, {dock_tool_options, dock_align}, true, dock_tool_options});
    }
    else
    {
        plan.placements.push_back({Qt::LeftDockWidgetArea, {dock_tool_options}});
        plan.placements.push_back({Qt::LeftDockWidgetArea, {dock_align}});
    }
    // These are wishes, not exact pixels: Qt keeps to each dock's minimum and scales to the space
    // there is. The 1, 1, 4000 row gives the first two as little as possible.
    plan.sizes = {
        {{dock_snippets}, {1}, Qt::Horizontal},
        {{dock_layers}, {1}, Qt::Horizontal},
        {{dock_tools}, {200}, Qt::Horizontal},
        {{dock_tool_options, dock_align, dock_tools}, {1, 1, 4000}, Qt::Vertical},
        {{dock_timeline}, {medium ? 300 : 360}, Qt::Vertical},
    };
    plan.hidden = {dock_script_console, dock_logs, dock_tools, dock_snippets};
    plan.window_size = medium ? QSize(1440, 900) : QSize(1920, 1080);
    apply_plan(parent, plan);
    resize_for_layout(plan.window_size);

    // Recorded as the user's choice too. Callers that stand for another choice, such as
    // layout_auto(), must store theirs afterwards.
    store_layout(medium ? WindowLayout::Medium : WindowLayout::Wide);
    (medium ? action_layout_medium : action_layout_wide)->setChecked(true);
}

void KelvaneWindow::Private::layout_wide()
{
    layout_wide_or_medium(false);
}

void KelvaneWindow::Private::layout_medium()
{
    layout_wide_or_medium(true);
}

void KelvaneWindow::Private::layout_compact()
{
    LayoutPlan plan;
    // The reverse of the wide plan at the bottom: the time slider shows and the timeline is hidden
    // behind it. Layers and properties join the tabs on the right.
    plan.placements = {
        {Qt::BottomDockWidgetArea,
         {dock_time_slider, dock_timeline, dock_script_console, dock_logs},
         true,
         dock_time_slider,
         {dock_timeline, dock_logs}},
        {Qt::BottomDockWidgetArea, {dock_snippets}},
        {Qt::RightDockWidgetArea,
         {dock_colors, dock_stroke, dock_layers, dock_properties, dock_undo, dock_gradients,
          dock_swatches, dock_assets},
         true,
         dock_colors,
         {dock_gradients, dock_assets, dock_swatches, dock_undo}},
        {Qt::LeftDockWidgetArea, {dock_tools}},
        {Qt::LeftDockWidgetArea, {dock_tool_options, dock_align}, true, dock_tool_options},
    };
    plan.sizes = {
        {{dock_tool_options, dock_align, dock_tools}, {1, 1, 4000}, Qt::Vertical},
        {{dock_time_slider}, {64}, Qt::Vertical},
    };
    plan.hidden = {dock_script_console, dock_logs, dock_tools, dock_snippets};
    plan.window_size = QSize(1366, 768);
    apply_plan(parent, plan);
    resize_for_layout(plan.window_size);

    store_layout(WindowLayout::Compact);
    action_layout_compact->setChecked(true);
}

void KelvaneWindow::Private::apply_layout(WindowLayout layout)
{
    switch ( layout )
    {
        case WindowLayout::Wide:
            layout_wide();
            break;
        case WindowLayout::Medium:
            layout_medium();
            break;
        case WindowLayout::Compact:
            layout_compact();
            break;
        // layout_auto() calls back here, but only with Wide, Medium or Compact, so the recursion
        // ends after one round.
        case WindowLayout::Automatic:
            layout_auto();
            break;
        case WindowLayout::Custom:
            layout_custom();
            break;
        // Unset and numbers outside the enum end up here and leave the docks alone.
        default:
            break;
    }
}

void KelvaneWindow::Private::layout_auto()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    apply_layout(automatic_layout(screen ? screen->availableSize() : QSize()));
    // Has to follow apply_layout(), which stored the concrete layout and checked its action;
    // without these two lines the choice would no longer be automatic.
    store_layout(WindowLayout::Automatic);
    action_layout_automatic->setChecked(true);
}

void KelvaneWindow::Private::layout_custom()
{
    init_restore_state();
    store_layout(WindowLayout::Custom);
    action_layout_custom->setChecked(true);
}

void KelvaneWindow::Private::init_restore_state()
{
    // Drops a size still pending from an earlier layout, or a later fit would overwrite the
    // restored geometry.
    layout_size = QSize();
    // The 0 is the state version: restoreState() refuses a state saved under another one.
    parent->restoreState(app::settings::get<QByteArray>("ui", "window_state"), 0);
    timeline_widget->load_state(app::settings::get<QByteArray>("ui", "timeline_splitter"));
    parent->restoreGeometry(app::settings::get<QByteArray>("ui", "window_geometry"));
    // After restoreState(), which can bring the toolbar back as it was saved.
    toolbar_node->setVisible(false);
    toolbar_node->setEnabled(false);
}

void KelvaneWindow::Private::init_layout_menu()
{
    auto group = new QActionGroup(parent);
    // layout_menu_chosen() relies on exactly one action being checked, which the exclusive group
    // sees to.
    group->setExclusive(true);
    for ( QAction* action : menu_layout->actions() )
    {
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, parent, [this] { layout_menu_chosen(); });
    }
}

void KelvaneWindow::Private::layout_menu_chosen()
{
    // A checkable action changes its state before it emits triggered, so the checked action is the
    // one just chosen.
    if ( action_layout_wide->isChecked() )
        layout_wide();
    else if ( action_layout_compact->isChecked() )
        layout_compact();
    else if ( action_layout_custom->isChecked() )
        layout_custom();
    else if ( action_layout_medium->isChecked() )
        layout_medium();
    else
        layout_auto();
}

void KelvaneWindow::Private::apply_stored_layout()
{
    auto stored = WindowLayout(app::settings::get<int>("ui", "layout"));
    if ( stored == WindowLayout::Unset )
    {
        layout_auto();
    }
    else if ( stored == WindowLayout::Custom )
    {
        // The saved state itself is restored at the end of the set-up, unless the default
        // arrangement was asked for; the choice stays custom either way.
        layout_auto();
        // layout_auto() has just stored Automatic and checked its action; both are put back, or
        // the next start would no longer see a custom layout.
        store_layout(WindowLayout::Custom);
        action_layout_custom->setChecked(true);
    }
    else
    {
        // A value outside the known ones applies no layout.
        apply_layout(stored);
    }
}

void KelvaneWindow::Private::apply_toolbar_looks()
{
    using settings::ToolbarSettingsGroup;
    parent->setToolButtonStyle(Qt::ToolButtonStyle(ToolbarSettingsGroup::button_style));
    int extent = ToolbarSettingsGroup::icon_size_extent;
    parent->setIconSize(QSize(extent, extent));
    int tool_extent = ToolbarSettingsGroup::tool_icon_size_extent;
    // A size set on a toolbar itself takes precedence over the window's, so the tools toolbar does
    // not follow the value above.
    toolbar_tools->setIconSize(QSize(tool_extent, tool_extent));
}

} // namespace kelvane::gui
