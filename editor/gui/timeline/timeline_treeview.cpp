/*
 * Lets the user reparent a layer by dragging a line from its cell to another row, and gives the
 * header a selection that mirrors only the rows directly under the root. A press in the drag
 * column starts the drag, moves and scrolling pick the target again, and the release either
 * commits the parent or replays a plain click. The line's ends are kept relative to the first row,
 * so they stay with the content as it scrolls.
 */
#include "timeline_treeview.hpp"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/item_models/document_model_base.hpp"
#include "editor/gui/item_models/row_selection.hpp"

namespace kelvane::gui {

class TimelineTreeview::Private
{
public:
    explicit Private(QTreeView* view) : view(view) {}

    // Top left of the first row in viewport coordinates; it shifts with scrolling. With the origin
    // at y = -50, a press at y = 30 is stored as 80; once the origin is at -70, it is drawn at 10.
    QPoint origin() const { return view->visualRect(view->model()->index(0, 0)).topLeft(); }

    // Unwraps a single proxy; with none, the view's own index is already the source index.
    QModelIndex raw_index(const QModelIndex& index) const
    {
        if ( auto proxy = qobject_cast<QAbstractProxyModel*>(view->model()) )
            return proxy->mapToSource(index);
        return index;
    }

    item_models::DocumentModelBase* raw_model() const
    {
        if ( auto proxy = qobject_cast<QAbstractProxyModel*>(view->model()) )
            return dynamic_cast<item_models::DocumentModelBase*>(proxy->sourceModel());
        return dynamic_cast<item_models::DocumentModelBase*>(view->model());
    }

    // Null when the model is not a document model or the row's node is not a layer, so callers
    // need only this one check.
    model::Layer* layer_at(const QModelIndex& index) const
    {
        auto raw = raw_model();
        return raw ? qobject_cast<model::Layer*>(raw->node(raw_index(index))) : nullptr;
    }

    void update_target(const QPoint& pos)
    {
        QModelIndex index = view->indexAt(pos);
        model::Layer* layer = layer_at(index);
        if ( layer && dragged && dragged->is_valid_parent(layer) )
        {
            target_index = index;
            target_layer = layer;
        }
        else
        {
            // Empty space and rejected rows both end here, so a drag released there commits a null
            // parent.
            target_index = QPersistentModelIndex();
            target_layer = nullptr;
        }
    }

    void clear()
    {
        dragging = false;
        dragged = nullptr;
        target_layer = nullptr;
        target_index = QPersistentModelIndex();
    }

    QTreeView* view;
    QPoint start;
    QPoint current;
    // Last mouse place in viewport coordinates, unlike start and current; scrolling needs it to
    // work out current again.
    QPoint last_pos;
    // Persistent, so it follows its row if the model inserts or moves rows during the drag.
    QPersistentModelIndex target_index;
    // Guarded: the document may drop a layer while the drag is under way.
    QPointer<model::Layer> dragged;
    QPointer<model::Layer> target_layer;
    bool dragging = false;
    /// The top-level rows' part of the tree's selection, for the header; it goes with the
    /// tree's selection model (which goes with the tree's model).
    QPointer<QItemSelectionModel> header_selection;
};

namespace {

/// The ranges of selection whose rows are children of parent.
QItemSelection ranges_under(const QItemSelection& selection, const QModelIndex& parent)
{
    QItemSelection under;
    // A range lies under a single parent, so one test settles all its rows.
    for ( const QItemSelectionRange& range : selection )
        if ( range.parent() == parent )
            under.append(range);
    return under;
}

} // namespace

TimelineTreeview::TimelineTreeview(QWidget* parent)
    : QTreeView(parent), d(std::make_unique<Private>(this))
{}

TimelineTreeview::~TimelineTreeview()
{
    // The header's selection hears of the tree's selection model, which may outlive the tree.
    delete d->header_selection;
}

void TimelineTreeview::setSelectionModel(QItemSelectionModel* selection_model)
{
    QTreeView::setSelectionModel(selection_model);
    // Read back rather than taken from the argument, because the base class refuses a selection
    // model made for another model.
    QItemSelectionModel* tree_selection = selectionModel();
    if ( !tree_selection || !tree_selection->model() )
        return;
    // Owned by the tree's selection model, so the two end together.
    auto mirror = new QItemSelectionModel(tree_selection->model(), tree_selection);
    mirror->select(ranges_under(tree_selection->selection(), rootIndex()),
                   QItemSelectionModel::Select);
    // NoUpdate moves the current index without touching the ranges just selected.
    mirror->setCurrentIndex(tree_selection->currentIndex(), QItemSelectionModel::NoUpdate);
    connect(tree_selection, &QItemSelectionModel::selectionChanged, mirror,
            [this, mirror](const QItemSelection& selected, const QItemSelection& deselected) {
                mirror->select(ranges_under(deselected, rootIndex()),
                               QItemSelectionModel::Deselect);
                mirror->select(ranges_under(selected, rootIndex()), QItemSelectionModel::Select);
            });
    connect(tree_selection, &QItemSelectionModel::currentChanged, mirror,
            [mirror](const QModelIndex& current) {
                mirror->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            });
    // The header switches to the new mirror before the old one is deleted, so it never holds a
    // dangling selection model.
    header()->setSelectionModel(mirror);
    delete d->header_selection;
    d->header_selection = mirror;
}

void TimelineTreeview::mousePressEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    if ( event->button() == Qt::LeftButton && model() )
    {
        QModelIndex index = indexAt(pos);
        model::Layer* layer = d->layer_at(index);
        // The column is tested on the source index, since a proxy may order columns differently. A
        // locked layer, or one locked through an ancestor, falls through to ordinary press
        // handling.
        if ( index.isValid() && d->raw_index(index).column() == 1 && layer &&
             !layer->docnode_locked_recursive() )
        {
            d->dragged = layer;
            d->start = d->current = pos - d->origin();
            d->last_pos = pos;
            d->target_index = QPersistentModelIndex();
            d->target_layer = nullptr;
            d->dragging = true;
            event->accept();
            viewport()->update();
            // The base class does not see this press, so nothing is selected yet; the release
            // makes up for it if this proves to be a click.
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void TimelineTreeview::mouseMoveEvent(QMouseEvent* event)
{
    if ( !d->dragging )
    {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    QPoint pos = event->position().toPoint();
    d->current = pos - d->origin();
    d->last_pos = pos;
    d->update_target(pos);
    viewport()->update();
}

QRegion TimelineTreeview::visualRegionForSelection(const QItemSelection& selection) const
{
    // Past this many ranges, the whole viewport stands in for the exact region: more is repainted,
    // but no range has to be measured.
    if ( selection.size() > item_models::measured_selection_ranges )
        return viewport()->rect();
    return QTreeView::visualRegionForSelection(selection);
}

void TimelineTreeview::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag goes to the base class and leaves the drag running.
    if ( event->button() != Qt::LeftButton || !d->dragging )
    {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    d->dragging = false;
    QPoint moved = d->current - d->start;
    // Compares squared lengths, so a drag needs at least 3 pixels: (2, 2) gives 8 and is a click,
    // (3, 0) gives 9 and is a drag. Both points are relative to the content, so scrolling under a
    // still mouse counts as movement.
    if ( QPoint::dotProduct(moved, moved) < 9 )
    {
        // A click, not a drag: replay it as a press (a release given to the press handling
        // would select nothing) followed by this release.
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(),
                          Qt::LeftButton, Qt::LeftButton, event->modifiers());
        QTreeView::mousePressEvent(&press);
        QTreeView::mouseReleaseEvent(event);
    }
    else if ( d->dragged )
    {
        // Skipped if the dragged layer was deleted meanwhile; a target deleted meanwhile reads as
        // null.
        d->dragged->parent.set_undoable(QVariant::fromValue(d->target_layer.data()), true);
    }
    d->clear();
    viewport()->update();
}

void TimelineTreeview::paintEvent(QPaintEvent* event)
{
    // The rows are painted first so that the target frame and the line lie on top.
    QTreeView::paintEvent(event);
    if ( !d->dragging )
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if ( d->target_index.isValid() )
    {
        QRect rect = visualRect(d->target_index);
        // Widens the frame from the one cell to the whole row.
        rect.setLeft(0);
        rect.setRight(width() - 1);
        painter.setPen(
            QPen(palette().brush(QPalette::Text), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(rect);
    }
    QPoint o = d->origin();
    painter.setPen(
        QPen(palette().brush(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Adding the present origin turns the stored ends back into viewport coordinates.
    painter.drawLine(d->start + o, d->current + o);
}

void TimelineTreeview::scrollContentsBy(int dx, int dy)
{
    // Must run first, so that origin() and indexAt() see the new scroll position.
    QTreeView::scrollContentsBy(dx, dy);
    if ( d->dragging )
    {
        // The mouse stays put while the rows slide beneath it, so both the line's free end and the
        // target change without a move event.
        d->current = d->last_pos - d->origin();
        d->update_target(d->last_pos);
    }
}

} // namespace kelvane::gui
