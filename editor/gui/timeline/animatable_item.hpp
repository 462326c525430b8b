/*
 * Declares a timeline row for an animated property and the marks that stand for its keyframes. The
 * row listens to the property and creates, updates and deletes its marks; a mark handles the mouse
 * and hands finished drags back to the rows through keyframes_dragged. Marks are graphics children
 * of their row, and their x is a time in frames.
 */
#pragma once

#include <QIcon>
#include <QPixmap>

#include "editor/core/model/animation/keyframe_transition.hpp"
#include "line_item.hpp"

namespace kelvane::model {
class AnimatableBase;
class KeyframeBase;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::timeline {

// The mark refers to its row before the row's class is defined.
class AnimatableItem;

/// The mark of one keyframe: the easing that arrives on the left half, the one that leaves on the right.
class KeyframeSplitItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit KeyframeSplitItem(AnimatableItem* line);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_enter(model::KeyframeTransition::Descriptive kind);
    void set_exit(model::KeyframeTransition::Descriptive kind);
    model::KeyframeTransition::Descriptive enter() const { return enter_kind; }
    model::KeyframeTransition::Descriptive exit() const { return exit_kind; }
    AnimatableItem* line() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool locked() const;

    // Each half keeps its icon and the pixmap made from it, so painting does not have to render
    // the icon again.
    QIcon icon_enter;
    QIcon icon_exit;
    QPixmap pix_enter;
    QPixmap pix_exit;
    model::KeyframeTransition::Descriptive enter_kind = model::KeyframeTransition::Hold;
    model::KeyframeTransition::Descriptive exit_kind = model::KeyframeTransition::Hold;
    // The x at the last press: the base of the drag offset, and the old time handed to the row on
    // release.
    double drag_start = 0;
    // Set by a press for each selected mark that is not locked, and cleared when the release
    // collects the marks.
    bool draggable = false;
    // Null when the row's object is not a visual node.
    model::VisualNode* visual_node;
};

/// The row of an animated property, with one mark per keyframe kept in step with it.
class AnimatableItem : public LineItem
{
    Q_OBJECT

public:
    // Returned by type(), which lets qgraphicsitem_cast recognise these rows; it must differ from
    // the types of other items.
    enum
    {
        Type = QGraphicsItem::UserType + 3
    };

    // One dragged mark with its time in frames at the press and at the release.
    struct DragData
    {
        KeyframeSplitItem* item;
        double time_before;
        double time_after;
    };

    AnimatableItem(quint64 id, model::Object* object, model::AnimatableBase* animatable,
                   int time_start, int time_end, int row_height);

    int type() const override { return Type; }
    std::pair<model::Object*, model::BaseProperty*> property_item() const override;

    model::AnimatableBase* animatable() const { return animatable_; }
    const std::vector<KeyframeSplitItem*>& keyframe_items() const { return items; }
    std::pair<model::KeyframeBase*, model::KeyframeBase*> keyframes(KeyframeSplitItem* item) const;
    void keyframes_dragged(const std::vector<DragData>& moved);

public slots:
    void add_keyframe(int index);
    void remove_keyframe(int index);
    void transition_changed(kelvane::model::KeyframeTransition::Descriptive before,
                            kelvane::model::KeyframeTransition::Descriptive after);
    void update_keyframe(int index, kelvane::model::KeyframeBase* keyframe);

private:
    model::AnimatableBase* animatable_;
    // Entry i is the mark of keyframe i. The row deletes a mark only together with its entry, so
    // the pointers stay valid; deleting a mark elsewhere would break this.
    std::vector<KeyframeSplitItem*> items;
};

} // namespace kelvane::gui::timeline
