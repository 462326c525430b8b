// The dock layouts of the main window and the looks of its toolbars.
#include <QToolBar>

#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::Private::apply_toolbar_looks()
{
    using settings::ToolbarSettingsGroup;
    parent->setToolButtonStyle(Qt::ToolButtonStyle(ToolbarSettingsGroup::button_style));
    int extent = ToolbarSettingsGroup::icon_size_extent;
    parent->setIconSize(QSize(extent, extent));
    int tool_extent = ToolbarSettingsGroup::tool_icon_size_extent;
    toolbar_tools->setIconSize(QSize(tool_extent, tool_extent));
}

} // namespace kelvane::gui
