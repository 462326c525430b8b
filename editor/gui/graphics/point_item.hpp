#pragma once

#include <memory>

#include <QGraphicsObject>

#include "editor/core/math/bezier/point.hpp"

namespace kelvane::model {
class AnimatableBase;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class BezierItem;
class MoveHandle;

/**
 * One editable vertex of a path: the node handle and its two tangent handles, with the
 * rules by which dragging one tangent moves the other for each point type.
 */
class PointItem : public QGraphicsObject
{
    Q_OBJECT

public:
    PointItem(int index, const math::bezier::Point& point, QGraphicsItem* parent,
              model::AnimatableBase* property);
    ~PointItem() override;

    const math::bezier::Point& point() const;
    int index() const;
    void set_index(int index);
    BezierItem* parent_editor() const;

    void set_point(const math::bezier::Point& point);
    void modify(const math::bezier::Point& point, const QString& name);
    void set_point_type(math::bezier::PointType type);
    void show_tan_in(bool show);
    void show_tan_out(bool show);
    void set_has_tan_in(bool has);
    void set_has_tan_out(bool has);
    bool tan_in_empty() const;
    bool tan_out_empty() const;
    void set_selected(bool selected);
    void remove_tangent(MoveHandle* handle);

    MoveHandle* node_handle() const;
    MoveHandle* tan_in_handle() const;
    MoveHandle* tan_out_handle() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void modified(int index, const kelvane::math::bezier::Point& point, bool commit,
                  const QString& name);

public slots:
    void tan_in_dragged(const QPointF& p, Qt::KeyboardModifiers mods);
    void tan_out_dragged(const QPointF& p, Qt::KeyboardModifiers mods);
    void pos_dragged(const QPointF& p);
    /// Announces the current point through modified: every change of the item ends here.
    void on_modified(bool commit, const QString& name = {});
    void on_commit();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics
