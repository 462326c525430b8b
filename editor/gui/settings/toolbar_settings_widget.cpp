/*
 * Edits the toolbar look in three editors and a live preview. The state lives in the static fields
 * of ToolbarSettingsGroup: the constructor copies them into the editors, and update_preview copies
 * the editors back, applies the result to the main windows and restyles the preview buttons.
 */
#include "editor/gui/settings/toolbar_settings_widget.hpp"

#include <QEvent>
#include <QSignalBlocker>
#include <QToolButton>

#include "editor/gui/settings/toolbar_settings_group.hpp"
#include "ui_toolbar_settings_widget.h"

namespace kelvane::gui {

using settings::ToolbarSettingsGroup;

ToolbarSettingsWidget::ToolbarSettingsWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ToolbarSettingsWidget>())
{
    ui->setupUi(this);
    {
        // Filling the editors must not store their intermediate values.
        QSignalBlocker block_style(ui->combo_style);
        QSignalBlocker block_size(ui->spin_icon_size);
        QSignalBlocker block_tool_size(ui->spin_tool_icon_size);
        ui->combo_style->setCurrentIndex(ToolbarSettingsGroup::button_style);
        ui->spin_icon_size->setValue(ToolbarSettingsGroup::icon_size_extent);
        ui->spin_tool_icon_size->setValue(ToolbarSettingsGroup::tool_icon_size_extent);
    }
    // The blocked signals cannot restyle the preview, so the first look is set here.
    restyle_preview();
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
ToolbarSettingsWidget::~ToolbarSettingsWidget() = default;

void ToolbarSettingsWidget::update_preview()
{
    ToolbarSettingsGroup::icon_size_extent = ui->spin_icon_size->value();
    ToolbarSettingsGroup::tool_icon_size_extent = ui->spin_tool_icon_size->value();
    // The row index is stored as the style itself, so the combo's rows must follow the values of
    // Qt::ToolButtonStyle, starting at 0.
    ToolbarSettingsGroup::button_style = ui->combo_style->currentIndex();
    ToolbarSettingsGroup::apply();
    restyle_preview();
}

void ToolbarSettingsWidget::restyle_preview()
{
    for ( QToolButton* button : findChildren<QToolButton*>() )
    {
        button->setToolButtonStyle(Qt::ToolButtonStyle(ToolbarSettingsGroup::button_style));
        // The object name picks the size: a name containing lowercase "tool" gets the tool icon
        // extent. Renaming a button in the form can change its size.
        int extent = button->objectName().contains(QLatin1String("tool"))
                         ? ToolbarSettingsGroup::tool_icon_size_extent
                         : ToolbarSettingsGroup::icon_size_extent;
        button->setIconSize(QSize(extent, extent));
    }
}

void ToolbarSettingsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        ui->retranslateUi(this);
}

} // namespace kelvane::gui
