#pragma once

#include <vector>

#include <QPointer>

#include "editor/gui/widgets/style/color_selector.hpp"

namespace kelvane::model {
class BaseProperty;
class Fill;
class Styler;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The fill dock: a colour selector whose primary colour is the colour of the selected fills.
 * It shows the current fill and writes every colour change into the target fills. Fills
 * deleted while listed here are dropped, never touched.
 */
class FillStyleWidget : public ColorSelector
{
public:
    explicit FillStyleWidget(QWidget* parent = nullptr);

    void set_targets(const std::vector<model::Fill*>& targets);
    void set_current(model::Fill* fill);
    model::Fill* current() const;
    /// Shows stop `index` of the gradient the fill uses; later edits reach that stop of every
    /// target's gradient, as in the stroke dock.
    void set_gradient_stop(model::Styler* styler, int index);

    void property_changed(const model::BaseProperty* property);
    void set_target_color(const QColor& color);
    void commit_target_color();
    void clear_target_color();

    void before_set_target();
    void after_set_target();
    void update_from_target();

private:
    std::vector<model::Styler*> live_targets() const;
    void connect_current();

    std::vector<QPointer<model::Fill>> targets;
    QPointer<model::Fill> current_fill;
    bool updating = false;
    int gradient_stop = -1;
};

} // namespace kelvane::gui
