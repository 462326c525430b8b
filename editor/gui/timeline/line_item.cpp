/*
 * Keeps a tree of timeline rows stacked under each other and opens, closes, fills and deletes
 * them. Each line counts the lines it covers, itself included, and its height follows from that
 * count. A change to the rows updates the list first, then the count, then the positions, and is
 * passed up as a difference through the open lines above. A null entry in the list is a row
 * without a line yet, which still takes one line of height. Clicks and removals go to the shared
 * row source first and then out as signals.
 */
#include "line_item.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/app/update_batch.hpp"
#include "editor/core/model/base_property.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::gui::timeline {

bool enable_debug = false;

LineItem::LineItem(quint64 id, model::Object* object, int time_start, int time_end, int row_height)
    : id_(id), object_(object), time_start_(time_start), time_end_(time_end),
      row_height_(row_height)
{
    // Rows cover their visible subtree and clip it, so that painting skips the subtrees
    // outside the exposed area instead of walking every row of the document.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemClipsChildrenToShape);
}

// The default shape() is this rectangle, so the clipping of children follows the count of visible
// rows: 3 rows of height 20 give 60.
QRectF LineItem::boundingRect() const
{
    return QRectF(time_start_, 0, time_end_ - time_start_, visible_height());
}

QRectF LineItem::row_rect() const
{
    return QRectF(time_start_, 0, time_end_ - time_start_, row_height_);
}

void LineItem::set_visible_rows(int rows)
{
    if ( rows == visible_rows_ )
        return;
    // Has to come before the change, as the scene still needs the old rectangle to update its
    // index and repaint.
    prepareGeometryChange();
    visible_rows_ = rows;
}

void LineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    const QPalette& palette = widget ? widget->palette() : QApplication::palette();
    if ( isSelected() )
        painter->fillRect(row_rect(), palette.brush(QPalette::Current, QPalette::Highlight));

    if ( !enable_debug )
        return;
    painter->save();
    painter->setBrush(Qt::black);
    painter->scale(0.5, 1);
    painter->setFont(QFont());
    QString class_name = QString::fromLatin1(metaObject()->className());
    int colons = class_name.indexOf(QLatin1String("::"));
    if ( colons >= 0 )
        class_name = class_name.mid(colons + 2);
    painter->drawText(0, row_height_, class_name);
    painter->drawText(time_end_ * 3 / 4, row_height_, QString::number(id_));
    auto [owner, property] = property_item();
    QString label = property  ? property->name()
                    : object_ ? object_->object_name()
                              : QStringLiteral("NULL");
    painter->drawText(time_end_, row_height_, label);
    painter->restore();
}

LineItem* LineItem::parent_line() const
{
    // Null at the top of the tree, which ends every walk upwards. A parent that is a graphics
    // object must be a LineItem, as the cast is unchecked.
    auto parent = parentItem();
    return parent ? static_cast<LineItem*>(parent->toGraphicsObject()) : nullptr;
}

void LineItem::relayout(int from)
{
    if ( !app::UpdateBatch::active() )
    {
        place_rows(from);
        return;
    }
    // Keeps the lowest index asked for: changes at 7, 3 and 5 place the rows once, from 3. The
    // field is reset before placing, and -1 means nothing is pending.
    relayout_from_ = relayout_from_ < 0 ? from : std::min(relayout_from_, from);
    app::UpdateBatch::run(this, 0, [this] {
        int first = relayout_from_;
        relayout_from_ = -1;
        place_rows(first);
    });
}

void LineItem::place_rows(int from)
{
    if ( from <= 0 || from > int(rows_.size()) )
        from = 0;
    // With height 20 and rows of 1 line, 3 lines and an unmade one, the tops are 20, 40 and 100,
    // and a fourth row would start at 120.
    int y = row_top(from);
    for ( int i = from; i < int(rows_.size()); i++ )
    {
        LineItem* row = rows_[i];
        if ( !row )
        {
            y += row_height_;
            continue;
        }
        row->setPos(0, y);
        y += row->visible_height();
    }
}

int LineItem::row_top(int index) const
{
    // From the nearest row above that has a line: the unmade ones are one line each.
    int unmade = 0;
    // Relies on the rows above being in place. A made row at y 40 with 3 lines of height 20, then
    // two unmade ones, gives 40 + 60 + 40 = 140.
    for ( int i = index - 1; i >= 0; i--, unmade++ )
        if ( LineItem* row = rows_[i] )
            return int(row->y()) + row->visible_height() + unmade * row_height_;
    return row_height_ + unmade * row_height_;
}

void LineItem::add_row(LineItem* row, int index)
{
    add_rows(index, {row});
}

void LineItem::add_rows(int index, const std::vector<LineItem*>& rows)
{
    if ( rows.empty() )
        return;
    if ( index < 0 || index > int(rows_.size()) )
        index = int(rows_.size());
    int added = 0;
    // From the bottom up: a list's rows are shown last first, so the scene then holds them in
    // the list's own order, from whose end a deletion takes them without moving the others.
    for ( auto it = rows.rbegin(); it != rows.rend(); ++it )
    {
        LineItem* row = *it;
        // Hidden before it joins the scene: hiding it there costs the scene a look at it.
        if ( !expanded )
            row->setVisible(false);
        row->setParentItem(this);
        // Only the added row takes the source; rows it already has keep theirs.
        row->row_source_ = row_source_;
        added += row->visible_rows();
    }
    rows_.edit().insert(rows_.edit().begin() + index, rows.begin(), rows.end());
    // A closed line keeps its count of 1; expand() adds up the rows when it opens.
    if ( expanded )
        set_visible_rows(visible_rows_ + added);
    relayout(index);

    if ( isVisible() && parent_line() && expanded && added != 0 )
        parent_line()->adjust_row_vis(added, true);
}

void LineItem::add_unmade_rows(int index, int count)
{
    if ( count <= 0 )
        return;
    if ( index < 0 || index > int(rows_.size()) )
        index = int(rows_.size());
    rows_.edit().insert(rows_.edit().begin() + index, std::size_t(count), nullptr);
    if ( expanded )
        set_visible_rows(visible_rows_ + count);
    relayout(index);

    if ( isVisible() && parent_line() && expanded )
        parent_line()->adjust_row_vis(count, true);
}

void LineItem::fill_row(int index, LineItem* row)
{
    // A refused row is not adopted and stays with the caller.
    if ( index < 0 || index >= int(rows_.size()) || rows_[index] || !row )
        return;
    if ( !expanded )
        row->setVisible(false);
    row->setParentItem(this);
    row->row_source_ = row_source_;
    rows_.edit()[index] = row;
    // The count and the rows below stay as they are, since the unmade row already took one line. A
    // row with more lines would overlap the next.
    row->setPos(0, row_top(index));
}

void LineItem::move_row(int from, int to)
{
    if ( from < 0 || from >= int(rows_.size()) )
        return;
    LineItem* moved = rows_[from];
    rows_.edit().erase(rows_.edit().begin() + from);
    // The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D.
    to = std::clamp(to, 0, int(rows_.size()));
    rows_.edit().insert(rows_.edit().begin() + to, moved);
    relayout(std::min(from, to));
}

void LineItem::remove_rows(int first, int last)
{
    if ( first < 0 || first >= row_count() )
        return;
    last = std::min(last, row_count() - 1);
    if ( last < first )
        return;

    int delta = 0;
    for ( int i = first; i <= last; i++ )
    {
        LineItem* row = rows_[i];
        if ( !row )
        {
            delta -= 1;
            continue;
        }
        // Announced from the leaves up and before any deletion, so listeners get lines that still
        // exist. They must not change this list, whose indices are used again below.
        for ( LineItem* child : row->rows_ )
            if ( child )
                child->emit_removed();
        if ( row->row_source_ )
            row->row_source_->line_removed(row);
        emit row->removed(row->id_, QPrivateSignal());
        delta -= row->visible_rows_;
    }
    // Runs before the erase, as it finds the lines through the same indices.
    delete_rows(first, last);
    rows_.edit().erase(rows_.edit().begin() + first, rows_.edit().begin() + last + 1);
    if ( expanded )
        set_visible_rows(visible_rows_ + delta);
    relayout(first);

    if ( isVisible() && parent_line() && expanded && delta != 0 )
        parent_line()->adjust_row_vis(delta, true);
}

void LineItem::delete_rows(int first, int last)
{
    std::vector<LineItem*> doomed;
    for ( int i = first; i <= last; i++ )
        if ( LineItem* row = rows_[i] )
            doomed.push_back(row);
    if ( doomed.empty() )
        return;
    // A child leaves the front of its parent's list of children at once; from anywhere else
    // the rest of the list is shifted, or searched, for every child taken (a deletion of
    // thousands of rows shifted thousands each). Many rows lying side by side among the
    // children go from the front, the few children before and after them set aside meanwhile
    // and given back in their order.
    constexpr std::size_t many = 64;
    constexpr qsizetype few = 16;
    std::vector<QGraphicsItem*> aside;
    if ( doomed.size() >= many )
    {
        const QList<QGraphicsItem*> children = childItems();
        std::unordered_map<const QGraphicsItem*, qsizetype> place;
        place.reserve(std::size_t(children.size()));
        for ( qsizetype i = 0; i < children.size(); i++ )
            place.emplace(children[i], i);
        // Each row's place looked up once, not in every comparison of the sort.
        std::vector<std::pair<qsizetype, LineItem*>> placed;
        placed.reserve(doomed.size());
        for ( LineItem* row : doomed )
            placed.emplace_back(place[row], row);
        std::sort(placed.begin(), placed.end());
        for ( std::size_t i = 0; i < placed.size(); i++ )
            doomed[i] = placed[i].second;
        const qsizetype front = placed.front().first;
        const qsizetype back = placed.back().first;
        // 100 rows at places 3 to 102 span exactly 100 and lie side by side; at 3 to 103 they span
        // 101, so another child lies between them.
        const bool side_by_side = back - front + 1 == qsizetype(doomed.size());
        if ( side_by_side && children.size() - qsizetype(doomed.size()) <= few )
        {
            aside.assign(children.begin(), children.begin() + front);
            aside.insert(aside.end(), children.begin() + back + 1, children.end());
        }
    }
    // Changing the parent leaves pos() as it is, so these rows need no new placing when they come
    // back.
    for ( QGraphicsItem* child : aside )
        child->setParentItem(nullptr);
    for ( LineItem* row : doomed )
        delete row;
    for ( QGraphicsItem* child : aside )
        child->setParentItem(this);
}

// Neither the source nor the lines above are told, so the heights above stay as they were.
void LineItem::raw_clear()
{
    for ( LineItem* row : rows_ )
        delete row; // null for an unmade row
    rows_.clear();
    set_visible_rows(1);
}

void LineItem::emit_removed()
{
    for ( LineItem* child : rows_ )
        if ( child )
            child->emit_removed();
    if ( row_source_ )
        row_source_->line_removed(this);
    emit removed(id_, QPrivateSignal());
}

void LineItem::expand()
{
    if ( expanded )
        return;
    // Runs while the line still counts as closed, so rows added here are hidden and leave the
    // height alone until the single change below. The flag is not set here: until set_rows_made()
    // is called, each opening asks the source again.
    if ( !rows_made_ && row_source_ )
        row_source_->make_rows(this);
    expanded = true;
    int old = visible_rows_;
    // The height changes once for all the rows: every geometry change of this item makes the
    // scene look at each of its children, which would be quadratic in a group of many shapes.
    int rows = 1;
    for ( LineItem* row : rows_ )
    {
        if ( !row )
        {
            rows += 1;
            continue;
        }
        row->setVisible(true);
        rows += row->visible_rows_;
    }
    // A closed row, an open one of 4 lines and an unmade one give 1 + 1 + 4 + 1 = 7, and the
    // parent hears of 6 more. The rows were placed when added, even while closed.
    set_visible_rows(rows);
    if ( isVisible() && parent_line() && visible_rows_ != old )
        parent_line()->adjust_row_vis(visible_rows_ - old, true);
}

void LineItem::collapse()
{
    if ( !expanded )
        return;
    // Only the direct rows are hidden by hand. Their own expanded state stays, so reopening shows
    // the inner rows as they were.
    for ( LineItem* row : rows_ )
        if ( row )
            row->setVisible(false);
    int old = visible_rows_;
    set_visible_rows(1);
    if ( isVisible() && parent_line() && old != 1 )
        parent_line()->adjust_row_vis(1 - old, true);
    expanded = false;
}

void LineItem::set_expanded(bool expand_row)
{
    if ( expand_row )
        expand();
    else
        collapse();
}

void LineItem::adjust_row_vis(int delta, bool propagate)
{
    // Called by a row whose height changed. A closed line keeps its count but still places its
    // rows; propagate_row_vis() then stops at a closed or hidden line.
    if ( expanded )
        set_visible_rows(visible_rows_ + delta);
    relayout();
    if ( propagate )
        propagate_row_vis(delta);
}

void LineItem::propagate_row_vis(int delta)
{
    if ( isVisible() && parent_line() && delta != 0 && expanded )
        parent_line()->adjust_row_vis(delta, true);
}

void LineItem::set_time_recursive(int time, bool start)
{
    for ( LineItem* row : rows_ )
        if ( row )
            row->set_time_recursive(time, start);
    prepareGeometryChange();
    if ( start )
    {
        time_start_ = time;
        // The hook runs after the field is set, so an override reads the new time.
        on_set_time_start(time);
    }
    else
    {
        time_end_ = time;
        on_set_time_end(time);
    }
}

void LineItem::set_time_start(int time)
{
    set_time_recursive(time, true);
}

void LineItem::set_time_end(int time)
{
    set_time_recursive(time, false);
}

void LineItem::click_selected(bool selected, bool replace_selection)
{
    if ( row_source_ )
        row_source_->line_clicked(this, selected, replace_selection);
    emit clicked(id_, selected, replace_selection);
}

void LineItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
        return;
    bool toggle = event->modifiers() & Qt::ControlModifier;
    if ( toggle )
    {
        setSelected(!isSelected());
    }
    else
    {
        if ( scene() )
            scene()->clearSelection();
        setSelected(true);
    }
    // Reports the state after the click: Control on a selected row sends false, false, and a plain
    // click sends true, true.
    click_selected(isSelected(), !toggle);
    event->accept();
}

void LineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler is not called, as it applies its own selection rules on release.
    event->accept();
}

} // namespace kelvane::gui::timeline
