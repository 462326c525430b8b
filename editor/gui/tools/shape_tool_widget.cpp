/*
 * Backs the option panel with a generated form, a settings group and one rule that ties the boxes
 * together. The constructor and each show bring the stored choices into the boxes and apply the
 * rule, then let a subclass's private part load its own. A change runs the rule, saves and
 * signals. The create_ getters read the boxes directly, so they follow the form and not the store.
 */
#include "shape_tool_widget.hpp"

#include <QEvent>

#include "shape_tool_widget_p.hpp"

namespace kelvane::gui {

namespace {

const QString settings_group = QStringLiteral("tools");
const QString settings_prefix = QStringLiteral("shape_");

} // namespace

// The enabled state of check_fill marks which side of the rule is in force, so ticks are
// remembered only on the way into raw. Otherwise a second run there would overwrite a remembered
// true with the forced false.
void ShapeToolWidget::Private::apply_enable_rule()
{
    if ( ui.check_group->isChecked() || ui.check_layer->isChecked() )
    {
        if ( !ui.check_fill->isEnabled() )
        {
            ui.check_fill->setEnabled(true);
            ui.check_fill->setChecked(remembered_fill);
            ui.check_stroke->setEnabled(true);
            ui.check_stroke->setChecked(remembered_stroke);
        }
    }
    else if ( ui.check_fill->isEnabled() )
    {
        remembered_fill = ui.check_fill->isChecked();
        ui.check_fill->setEnabled(false);
        ui.check_fill->setChecked(false);
        remembered_stroke = ui.check_stroke->isChecked();
        ui.check_stroke->setEnabled(false);
        ui.check_stroke->setChecked(false);
    }
}

ShapeToolWidget::ShapeToolWidget(QWidget* parent)
    : ShapeToolWidget(std::make_unique<Private>(), parent)
{}

ShapeToolWidget::ShapeToolWidget(std::unique_ptr<Private> dd, QWidget* parent)
    : QWidget(parent), d(std::move(dd))
{
    d->ui.setupUi(this);
    d->settings.add(d->ui.check_group, settings_group, settings_prefix);
    d->settings.add(d->ui.check_layer, settings_group, settings_prefix);
    d->settings.add(d->ui.check_raw_shape, settings_group, settings_prefix);
    d->settings.add(d->ui.check_fill, settings_group, settings_prefix);
    d->settings.add(d->ui.check_stroke, settings_group, settings_prefix);
    // Extra controls must exist before on_load_settings fills them.
    d->on_setup_ui(this, d->ui.layout);
    d->settings.define();
    d->apply_enable_rule();
    d->on_load_settings();
}

// Defined here, where Private is complete, as unique_ptr needs for the deletion.
ShapeToolWidget::~ShapeToolWidget() = default;

bool ShapeToolWidget::create_group() const
{
    return d->ui.check_group->isChecked();
}

bool ShapeToolWidget::create_layer() const
{
    return d->ui.check_layer->isChecked();
}

bool ShapeToolWidget::create_fill() const
{
    return d->ui.check_fill->isChecked();
}

bool ShapeToolWidget::create_stroke() const
{
    return d->ui.check_stroke->isChecked();
}

void ShapeToolWidget::check_checks()
{
    // The rule runs before saving and signalling, so both see the settled ticks.
    d->apply_enable_rule();
    save_settings();
    emit checks_changed();
}

void ShapeToolWidget::save_settings()
{
    d->settings.save();
    d->on_save_settings();
}

void ShapeToolWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->settings.define();
    d->apply_enable_rule();
    d->on_load_settings();
}

void ShapeToolWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
    {
        d->ui.retranslateUi(this);
        d->on_retranslate();
    }
}

} // namespace kelvane::gui
