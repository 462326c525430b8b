#pragma once

#include <memory>

#include <QDialog>
#include <QPointF>

namespace kelvane::model {
class Composition;
template <class T>
class AnimatedProperty;
} // namespace kelvane::model

namespace kelvane::gui {
namespace item_models {
class DocumentNodeModel;
} // namespace item_models

/**
 * Animates a position along a shape's path: one keyframe per path point, timed by the
 * distance travelled, and the motion path shaped like the picked path.
 */
class FollowPathDialog : public QDialog
{
    Q_OBJECT

public:
    FollowPathDialog(model::AnimatedProperty<QPointF>* property, model::Composition* comp,
                     item_models::DocumentNodeModel* model, QWidget* parent = nullptr);
    ~FollowPathDialog() override;

public Q_SLOTS:
    void apply();
    void change_duration(double duration);
    void change_end(double end);
    void change_units(int index);
    void select_path();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
