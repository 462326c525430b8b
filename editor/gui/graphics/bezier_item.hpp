#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QGraphicsObject>

#include "editor/core/math/bezier/bezier.hpp"
#include "typed_item.hpp"

namespace kelvane::model {
class AnimatableBase;
class VisualNode;
template <class T>
class AnimatedProperty;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class PointItem;

/**
 * Edits a path on the canvas: the Bezier shape of a path node, or the motion path of an
 * animated position (whose vertices are its keyframes). One point item per vertex, the
 * selected vertices by index, and every change an undo command.
 */
class BezierItem : public TypedItem<65537, QGraphicsObject>
{
    Q_OBJECT

public:
    BezierItem(model::AnimatedProperty<math::bezier::Bezier>* property,
               QGraphicsItem* parent = nullptr);
    BezierItem(model::AnimatedProperty<QPointF>* property, model::VisualNode* target,
               QGraphicsItem* parent = nullptr);
    ~BezierItem() override;

    const math::bezier::Bezier& bezier() const;
    model::VisualNode* target_object() const;
    model::AnimatedProperty<math::bezier::Bezier>* target_bezier_property() const;
    model::AnimatedProperty<QPointF>* target_position_property() const;
    model::AnimatableBase* target_property() const;
    const std::set<int>& selected_indices() const;
    void clear_selected_indices();
    void select_index(int index);
    void deselect_index(int index);
    void toggle_index(int index);
    void set_type(int index, math::bezier::PointType type);
    void split_segment(int index, double t);
    const std::vector<std::unique_ptr<PointItem>>& points() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void update_bezier(const kelvane::math::bezier::Bezier& bezier);
    void set_bezier(const kelvane::math::bezier::Bezier& bezier, bool commit);
    void remove_point(int index);
    void make_first(int index);
    void on_dragged(int index, const kelvane::math::bezier::Point& point, bool commit,
                    const QString& name);
    void refresh_from_position_property();

private:
    void do_update(bool commit, const QString& name);
    void do_add_point(int index);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics
