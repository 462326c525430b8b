/*
 * Draws the keyframes of an animated property as marks on a timeline row and turns mouse drags
 * into undoable moves. The row keeps its marks in the order of the model's keyframes, so index i
 * means the same keyframe in both, and the model's signals keep them in step. A mark's right half
 * shows its own keyframe's transition, while its left half shows the one that starts at the
 * keyframe before it. During a drag the marks move only on screen; the release groups them by row
 * and pushes commands that change the model.
 */
#include "animatable_item.hpp"

#include <cmath>
#include <map>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/app/application.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::gui::timeline {

using Descriptive = model::KeyframeTransition::Descriptive;

namespace {

// Builds a path from the side and the easing: "/start" with kind 2 gives
// images/keyframe/start/ease.svg. Without an application instance there is no data directory to
// ask, and the icon is null.
QIcon keyframe_icon(const char* side, Descriptive kind)
{
    // Indexed by the numeric value of the easing, so the order must match the enum; a value
    // outside 0 to 4 falls back to "custom".
    static const char* const names[] = {"hold", "linear", "ease", "fast", "overshoot"};
    const char* name = kind >= 0 && kind <= 4 ? names[kind] : "custom";
    auto app = app::ApplicationCore::instance();
    if ( !app )
        return {};
    return QIcon(app->data_file(
        QStringLiteral("images/keyframe%1/%2.svg").arg(QLatin1String(side), QLatin1String(name))));
}

// The selection can hold other kinds of items, so both steps can give null: the item may not be a
// QGraphicsObject, or may be one of another class.
KeyframeSplitItem* as_mark(QGraphicsItem* item)
{
    QGraphicsObject* object = item->toGraphicsObject();
    return object ? qobject_cast<KeyframeSplitItem*>(object) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// KeyframeSplitItem

KeyframeSplitItem::KeyframeSplitItem(AnimatableItem* line)
    : QGraphicsObject(line), visual_node(qobject_cast<model::VisualNode*>(line->object()))
{
    // Ignoring transformations keeps the mark the same size on screen at every zoom, while its
    // position still follows the row's scale.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIgnoresTransformations);
}

QRectF KeyframeSplitItem::boundingRect() const
{
    return QRectF(-10, -10, 20, 20);
}

void KeyframeSplitItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    if ( isSelected() )
    {
        // Qt may paint without a widget, for example when a scene is rendered to an image.
        const QPalette& palette = widget ? widget->palette() : QApplication::palette();
        // On a selected row the mark switches to the highlighted text colour, so that it does not
        // vanish into the row's own highlight.
        QColor color =
            palette.color(QPalette::Current,
                          line()->isSelected() ? QPalette::HighlightedText : QPalette::Highlight);
        painter->setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QColor fill = color;
        fill.setAlpha(128);
        painter->setBrush(fill);
        painter->drawRect(boundingRect());
    }
    // The halves meet at x = 0, which is the frame of the keyframe: the arriving easing covers -8
    // to 0 and the leaving one 0 to 8.
    painter->drawPixmap(QRectF(-8, -8, 8, 16), pix_enter, pix_enter.rect());
    painter->drawPixmap(QRectF(0, -8, 8, 16), pix_exit, pix_exit.rect());
}

// The easing that arrives at a keyframe is the end of a transition, hence the finish icon on the
// entering side and the start icon in set_exit.
void KeyframeSplitItem::set_enter(Descriptive kind)
{
    enter_kind = kind;
    icon_enter = keyframe_icon("/finish", kind);
    pix_enter = icon_enter.pixmap(16, 16, QIcon::Normal, QIcon::Off);
    update();
}

void KeyframeSplitItem::set_exit(Descriptive kind)
{
    exit_kind = kind;
    icon_exit = keyframe_icon("/start", kind);
    pix_exit = icon_exit.pixmap(16, 16, QIcon::Normal, QIcon::Off);
    update();
}

AnimatableItem* KeyframeSplitItem::line() const
{
    // The constructor takes only an AnimatableItem as parent, which makes the static cast valid as
    // long as a mark is never given another parent.
    return static_cast<AnimatableItem*>(parentObject());
}

bool KeyframeSplitItem::locked() const
{
    // An object that is not a visual node has no lock to ask, so its marks count as unlocked.
    return visual_node && visual_node->docnode_locked_recursive();
}

void KeyframeSplitItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
    {
        QGraphicsObject::mousePressEvent(event);
        return;
    }
    // Accepting the press makes this mark the mouse grabber, which brings it the moves and the
    // release of the drag.
    event->accept();

    if ( event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) )
    {
        if ( isSelected() )
        {
            // Deselecting by a modified click starts no drag; the move and release handlers pass
            // the event on when this mark is not selected.
            setSelected(false);
            return;
        }
        setSelected(true);
    }
    else
    {
        // Pressing a mark that is already selected keeps the whole selection, so that several
        // marks can be dragged together.
        if ( !isSelected() && scene() )
            scene()->clearSelection();
        setSelected(true);
    }

    if ( !scene() )
        return;
    // Each selected mark remembers its own start, including marks on other rows, because the drag
    // moves them all by one shared offset.
    for ( QGraphicsItem* item : scene()->selectedItems() )
    {
        if ( KeyframeSplitItem* mark = as_mark(item) )
        {
            mark->drag_start = mark->x();
            // A locked mark may be selected but stays in place while the others move.
            mark->draggable = !mark->locked();
        }
    }
}

void KeyframeSplitItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if ( !(event->buttons() & Qt::LeftButton) || !isSelected() || !scene() )
    {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Scene x is read as a frame number and rounded, so the pressed mark lands on whole frames.
    double frame = std::round(event->scenePos().x());
    for ( QGraphicsItem* item : scene()->selectedItems() )
    {
        KeyframeSplitItem* mark = as_mark(item);
        // The offset comes from the pressed mark. If it started at 10 and the pointer is at 13.4,
        // the frame is 13 and the offset 3, so another mark that started at 25 goes to 28.
        if ( mark && mark->draggable )
            mark->setX(frame - drag_start + mark->drag_start);
    }
}

void KeyframeSplitItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton || !isSelected() || !scene() )
    {
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if ( x() == drag_start )
        return;

    // Rows in the order in which their first mark appears in the selection.
    std::vector<AnimatableItem*> rows;
    // The map is ordered by address, which differs between runs; the vector gives the moves a
    // repeatable order for a given selection.
    std::map<AnimatableItem*, std::vector<AnimatableItem::DragData>> moved;
    for ( QGraphicsItem* item : scene()->selectedItems() )
    {
        KeyframeSplitItem* mark = as_mark(item);
        if ( !mark )
            continue;
        // The flag is cleared for every selected mark, so a later release cannot move it again
        // without a new press. The lock is asked again because it may have changed during the
        // drag.
        bool was_draggable = mark->draggable;
        mark->draggable = false;
        if ( !was_draggable || mark->locked() )
            continue;
        auto& list = moved[mark->line()];
        if ( list.empty() )
            rows.push_back(mark->line());
        list.push_back({mark, mark->drag_start, mark->x()});
    }
    // Leaving before the macro is opened keeps an empty entry off the undo stack.
    if ( rows.empty() )
        return;

    command::UndoMacroGuard macro(QObject::tr("Drag Keyframes"), line()->object()->document());
    for ( AnimatableItem* row : rows )
        row->keyframes_dragged(moved[row]);
}

// ---------------------------------------------------------------------------------------------
// AnimatableItem

AnimatableItem::AnimatableItem(quint64 id, model::Object* object, model::AnimatableBase* animatable,
                               int time_start, int time_end, int row_height)
    : LineItem(id, object, time_start, time_end, row_height), animatable_(animatable)
{
    // The marks are added in ascending order because add_keyframe accepts an index only up to the
    // number of marks already there.
    for ( int i = 0; i < animatable->keyframe_count(); i++ )
        add_keyframe(i);
    connect(animatable, &model::AnimatableBase::keyframe_added, this,
            &AnimatableItem::add_keyframe);
    connect(animatable, &model::AnimatableBase::keyframe_removed, this,
            &AnimatableItem::remove_keyframe);
    connect(animatable, &model::AnimatableBase::keyframe_updated, this,
            &AnimatableItem::update_keyframe);
}

std::pair<model::Object*, model::BaseProperty*> AnimatableItem::property_item() const
{
    return {object(), animatable_};
}

// Gives the two ends of the transition that arrives at the mark: mark 2 gives keyframes 1 and 2.
// The first mark has null as its first part, and an unknown mark gives two nulls.
std::pair<model::KeyframeBase*, model::KeyframeBase*>
AnimatableItem::keyframes(KeyframeSplitItem* item) const
{
    for ( int i = 0; i < int(items.size()); i++ )
    {
        if ( items[i] != item || i >= animatable_->keyframe_count() )
            continue;
        if ( i == 0 )
            return {nullptr, animatable_->keyframe(0)};
        return {animatable_->keyframe(i - 1), animatable_->keyframe(i)};
    }
    return {nullptr, nullptr};
}

void AnimatableItem::add_keyframe(int index)
{
    // The keyframe must already be in the model, while its mark is not yet in the row; an index
    // equal to the number of marks appends.
    if ( index < 0 || index > int(items.size()) || index >= animatable_->keyframe_count() )
        return;
    model::KeyframeBase* keyframe = animatable_->keyframe(index);
    auto mark = new KeyframeSplitItem(this);
    mark->setPos(keyframe->time(), row_height() / 2.);
    mark->set_exit(keyframe->transition().before_descriptive());
    if ( index > 0 )
        mark->set_enter(animatable_->keyframe(index - 1)->transition().after_descriptive());
    else
        mark->set_enter(model::KeyframeTransition::Hold);
    items.insert(items.begin() + index, mark);
    // The new keyframe now precedes the next mark, so that mark's left half must show the new
    // transition. Inserting between A and B changes B's left half but not A.
    if ( index + 1 < int(items.size()) )
        items[index + 1]->set_enter(keyframe->transition().after_descriptive());
    // The connection is unique because update_keyframe makes it again for the same keyframe, and
    // one change should arrive once.
    connect(keyframe, &model::KeyframeBase::transition_changed, this,
            &AnimatableItem::transition_changed, Qt::UniqueConnection);
}

void AnimatableItem::remove_keyframe(int index)
{
    if ( index < 0 || index >= int(items.size()) )
        return;
    // Deleting the mark also takes it out of the scene and out of its parent row.
    delete items[index];
    items.erase(items.begin() + index);
    // After the erase, this index holds the mark that followed. With marks 0, 1 and 2, removing 1
    // puts the old mark 2 at index 1, and its left half now comes from keyframe 0. A mark that
    // becomes the first has nothing arriving and shows Hold.
    if ( index < int(items.size()) )
    {
        if ( index > 0 && index - 1 < animatable_->keyframe_count() )
            items[index]->set_enter(
                animatable_->keyframe(index - 1)->transition().after_descriptive());
        else
            items[index]->set_enter(model::KeyframeTransition::Hold);
    }
}

void AnimatableItem::transition_changed(Descriptive before, Descriptive after)
{
    for ( int i = 0; i < animatable_->keyframe_count() && i < int(items.size()); i++ )
    {
        // The keyframe is found through sender(), so this slot has an effect only when a
        // keyframe's signal calls it. The change shows on two marks: the keyframe's own right half
        // and the next one's left half.
        if ( animatable_->keyframe(i) != sender() )
            continue;
        items[i]->set_exit(before);
        if ( i + 1 < int(items.size()) )
            items[i + 1]->set_enter(after);
        return;
    }
}

void AnimatableItem::update_keyframe(int index, model::KeyframeBase* keyframe)
{
    if ( index < 0 || index >= int(items.size()) || !keyframe )
        return;
    items[index]->setPos(keyframe->time(), row_height() / 2.);
    items[index]->set_exit(keyframe->transition().before_descriptive());
    // The keyframe may have just become the first. For a later mark the left half belongs to the
    // preceding keyframe, whose own update sets it.
    if ( index == 0 )
        items[index]->set_enter(model::KeyframeTransition::Hold);
    if ( index + 1 < int(items.size()) )
        items[index + 1]->set_enter(keyframe->transition().after_descriptive());
    // A keyframe object may change places (a move past another keyframe): follow its easing.
    connect(keyframe, &model::KeyframeBase::transition_changed, this,
            &AnimatableItem::transition_changed, Qt::UniqueConnection);
}

void AnimatableItem::keyframes_dragged(const std::vector<DragData>& moved)
{
    for ( const DragData& entry : moved )
    {
        // Looked up anew for each entry, since an earlier move can reorder the keyframes. With
        // keyframes at 10 and 20 both dragged by 15, moving the first to 25 leaves the one at 20
        // at index 0 instead of 1.
        int index = animatable_->keyframe_index(entry.time_before);
        if ( index < 0 )
            continue;
        entry.item->setSelected(false);
        object()->push_command(new command::MoveKeyframe(animatable_, index, entry.time_after));
    }
    // Marks belong to positions in the row, not to keyframes, so the selection is restored by the
    // new times, and only after all moves have settled the order.
    for ( const DragData& entry : moved )
    {
        int index = animatable_->keyframe_index(entry.time_after);
        if ( index >= 0 && index < int(items.size()) )
            items[index]->setSelected(true);
    }
}

} // namespace kelvane::gui::timeline
