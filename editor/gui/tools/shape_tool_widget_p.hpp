#pragma once

#include "editor/app/settings/widget_setting.hpp"
#include "shape_tool_widget.hpp"
#include "ui_shape_tool_widget.h"

namespace kelvane::gui {

/// The state of a shape panel; panels with controls of their own extend it through the hooks.
class ShapeToolWidget::Private
{
public:
    virtual ~Private() = default;
    virtual void on_load_settings() {}
    virtual void on_save_settings() {}
    virtual void on_setup_ui(ShapeToolWidget* parent, QVBoxLayout* layout)
    {
        (void)parent;
        (void)layout;
    }
    virtual void on_retranslate() {}

    /// Raw shapes have no fill or stroke: disables them, keeping their states for when a
    /// group or layer is chosen again.
    void apply_enable_rule();

    Ui_ShapeToolWidget ui;
    bool remembered_fill = false;
    bool remembered_stroke = false;
    app::settings::WidgetSettingGroup settings;
};

} // namespace kelvane::gui
