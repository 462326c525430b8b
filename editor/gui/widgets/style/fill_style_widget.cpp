/*
 * Ties the colour selector to a set of fills: colours picked here are written into the live
 * targets, and colour or use changes on the current fill flow back into the selector. Both
 * directions meet in current_color_changed, so the updating flag keeps a refresh from being
 * written back as an edit. The current fill only supplies what is shown; edits go to the targets,
 * which are set separately.
 */
#include "editor/gui/widgets/style/fill_style_widget.hpp"

#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/widgets/style/styler_targets.hpp"

namespace kelvane::gui {

FillStyleWidget::FillStyleWidget(QWidget* parent) : ColorSelector(parent)
{
    connect(this, &ColorSelector::current_color_changed, this, &FillStyleWidget::set_target_color);
    connect(this, &ColorSelector::current_color_committed, this,
            &FillStyleWidget::commit_target_color);
    connect(this, &ColorSelector::current_color_cleared, this,
            &FillStyleWidget::clear_target_color);
}

void FillStyleWidget::set_targets(const std::vector<model::Fill*>& new_targets)
{
    targets.assign(new_targets.begin(), new_targets.end());
}

model::Fill* FillStyleWidget::current() const
{
    return current_fill;
}

std::vector<model::Styler*> FillStyleWidget::live_targets() const
{
    return live_stylers(targets);
}

void FillStyleWidget::update_from_target()
{
    // The earlier value is put back rather than false, so an update nested in another one leaves
    // the outer guard raised.
    bool was_updating = updating;
    updating = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{updating, was_updating};

    from_styler(current_fill, gradient_stop);
    // This reaches set_target_color through the constructor's connection; updating is still true
    // here, so nothing is written to the targets.
    emit current_color_changed(current_color());
    update();
}

void FillStyleWidget::before_set_target()
{
    if ( current_fill )
        disconnect(current_fill, &model::Object::property_changed, this, nullptr);
}

void FillStyleWidget::connect_current()
{
    connect(current_fill, &model::Object::property_changed, this,
            [this](const model::BaseProperty* property) { property_changed(property); });
}

void FillStyleWidget::after_set_target()
{
    if ( !current_fill )
        return;
    update_from_target();
    connect_current();
}

void FillStyleWidget::set_current(model::Fill* fill)
{
    before_set_target();
    current_fill = fill;
    // Drops a stop chosen earlier; otherwise edits to the new fill would carry the old index.
    gradient_stop = -1;
    after_set_target();
}

void FillStyleWidget::set_gradient_stop(model::Styler* styler, int index)
{
    auto fill = qobject_cast<model::Fill*>(styler);
    if ( !fill )
        return;
    // The old fill has to be disconnected while current_fill still points at it.
    before_set_target();
    current_fill = fill;
    gradient_stop = index;
    after_set_target();
}

void FillStyleWidget::property_changed(const model::BaseProperty* property)
{
    if ( current_fill && (property == &current_fill->color || property == &current_fill->use) )
        update_from_target();
}

void FillStyleWidget::set_target_color(const QColor&)
{
    if ( !updating )
        apply_to_targets(tr("Update Fill Color"), live_targets(), gradient_stop, false);
}

void FillStyleWidget::commit_target_color()
{
    if ( current_fill && !updating )
        apply_to_targets(tr("Update Fill Color"), live_targets(), gradient_stop, true);
}

void FillStyleWidget::clear_target_color()
{
    clear_targets(tr("Clear Fill Color"), live_targets());
}

} // namespace kelvane::gui
