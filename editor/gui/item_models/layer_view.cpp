#include "layer_view.hpp"
#include "node_row_selection.hpp"
#include "row_selection.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

#include "comp_filter_model.hpp"
#include "compat/color_widgets/color_delegate.hpp"
#include "document_model_base.hpp"
#include "document_node_model.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::gui {

class LayerView::Private
{
public:
    // Guarded: the model may be deleted before the view.
    QPointer<item_models::DocumentModelBase> base_model;
    item_models::CompFilterModel proxy_model;
    color_widgets::ColorDelegate color_delegate;
    item_models::NodeRowSelection* selection = nullptr;

    /// The nodes of the selectable rows of selection, in its order. Only the first column
    /// stands for a node: the others of a row are not asked for (a selection of whole rows
    /// holds five indexes a row).
    std::vector<model::VisualNode*> nodes_of(const QItemSelection& selection) const
    {
        std::vector<model::VisualNode*> nodes;
        if ( !base_model )
            return nodes;
        for ( const QItemSelectionRange& range : selection )
        {
            if ( !range.isValid() || range.left() > 0 )
                continue;
            const QModelIndex parent = range.parent();
            for ( int row = range.top(); row <= range.bottom(); row++ )
            {
                QModelIndex index = proxy_model.index(row, 0, parent);
                Qt::ItemFlags flags = proxy_model.flags(index);
                if ( !(flags & Qt::ItemIsSelectable) || !(flags & Qt::ItemIsEnabled) )
                    continue;
                if ( auto node = base_model->visual_node(proxy_model.mapToSource(index)) )
                    nodes.push_back(node);
            }
        }
        return nodes;
    }

    QModelIndex view_index(model::DocumentNode* node) const
    {
        if ( !base_model || !node )
            return {};
        return proxy_model.mapFromSource(base_model->node_index(node));
    }

    /// Rows the view told of opening, kept until it tells of their closing or they go; the
    /// view still answers for each, as a view closing all its rows at once tells of none.
    /// (Not a hashed set: a persistent index's hash changes as its row moves.)
    std::vector<QPersistentModelIndex> opened;

    /// The rows the view shows open, under each parent by their number.
    using OpenRows = QHash<QModelIndex, std::vector<QModelIndex>>;

    /// The rows the view shows open, grouped by parent once for a whole walk.
    OpenRows open_rows(const QTreeView* view)
    {
        std::erase_if(opened, [view](const QPersistentModelIndex& row) {
            return !row.isValid() || row.model() != view->model() || !view->isExpanded(row);
        });
        OpenRows rows;
        for ( const QPersistentModelIndex& row : opened )
            rows[row.parent()].push_back(row);
        for ( auto& siblings : rows )
        {
            std::sort(siblings.begin(), siblings.end(),
                      [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
            siblings.erase(std::unique(siblings.begin(), siblings.end()), siblings.end());
        }
        return rows;
    }

    /// The logical columns a selection of whole rows takes, in runs of neighbours: those
    /// shown from the first column's place to the last's.
    static std::vector<std::pair<int, int>> column_runs(const QHeaderView* header, int columns)
    {
        const int first = header->visualIndex(0);
        const int last = header->visualIndex(columns - 1);
        std::vector<int> logical;
        for ( int visual = std::min(first, last); visual <= std::max(first, last); visual++ )
            if ( int column = header->logicalIndex(visual); !header->isSectionHidden(column) )
                logical.push_back(column);
        std::sort(logical.begin(), logical.end());
        std::vector<std::pair<int, int>> runs;
        for ( int column : logical )
        {
            if ( !runs.empty() && runs.back().second + 1 == column )
                runs.back().second = column;
            else
                runs.emplace_back(column, column);
        }
        return runs;
    }

    /// One range for the rows of parent and of each open row under it, in the order the tree's
    /// own walk over the shown rows gives them: the rows of a row before its parent's, and
    /// those still open at the last row shown left in `ending` (deepest first) for the end.
    static void add_ranges(const QTreeView* view, const OpenRows& open, const QModelIndex& parent,
                           bool at_end, std::pair<int, int> columns, QItemSelection& selection,
                           std::vector<QItemSelectionRange>& ending)
    {
        const QAbstractItemModel* model = view->model();
        const int count = model->rowCount(parent);
        if ( count <= 0 )
            return;
        if ( auto rows = open.find(parent); rows != open.end() )
            for ( const QModelIndex& row : *rows )
                add_ranges(view, open, row, at_end && row.row() == count - 1, columns, selection,
                           ending);
        QItemSelectionRange range(model->index(0, columns.first, parent),
                                  model->index(count - 1, columns.second, parent));
        if ( at_end )
            ending.push_back(range);
        else
            selection.append(range);
    }
};

LayerView::LayerView(QWidget* parent) : QTreeView(parent), d(std::make_unique<Private>())
{
    qRegisterMetaType<std::vector<model::VisualNode*>>();
    header()->setStretchLastSection(false);
    header()->hide();
    // Every row is one line of icon and name. Without this the view sums the rows' size
    // hints from the top to place a row, so the region of a selection ending far down a
    // long list cost a walk over every row above it.
    setUniformRowHeights(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragEnabled(true);
    // A row told twice is listed once by the walk.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { d->opened.emplace_back(index); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        std::erase(d->opened, QPersistentModelIndex(index));
    });
}

LayerView::~LayerView() = default;

void LayerView::set_base_model(item_models::DocumentModelBase* model)
{
    d->base_model = model;
    d->proxy_model.setSourceModel(model);
    setModel(&d->proxy_model);
    QItemSelectionModel* plain = selectionModel();
    d->selection = new item_models::NodeRowSelection(this, &d->proxy_model, model);
    setSelectionModel(d->selection);
    delete plain;
    d->selection->on_waiting_cleared = [this](const std::vector<model::VisualNode*>& nodes) {
        emit selection_changed({}, nodes);
    };

    header()->setSectionResizeMode(item_models::DocumentNodeModel::ColumnName,
                                   QHeaderView::Stretch);
    header()->setSectionResizeMode(item_models::DocumentNodeModel::ColumnColor,
                                   QHeaderView::ResizeToContents);
    setItemDelegateForColumn(item_models::DocumentNodeModel::ColumnColor, &d->color_delegate);
    header()->hideSection(item_models::DocumentNodeModel::ColumnUsers);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                emit current_node_changed(
                    d->base_model ? d->base_model->visual_node(d->proxy_model.mapToSource(current))
                                  : nullptr);
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if ( d->selection->following_window() )
                    return;
                auto deselected_nodes = d->nodes_of(deselected);
                auto selected_nodes = d->nodes_of(selected);
                emit selection_changed(selected_nodes, deselected_nodes);
            });
}

item_models::DocumentModelBase* LayerView::base_model() const
{
    return d->base_model;
}

void LayerView::set_composition(model::Composition* composition)
{
    d->proxy_model.set_composition(composition);
}

model::VisualNode* LayerView::node(const QModelIndex& view_index) const
{
    if ( !d->base_model )
        return nullptr;
    return d->base_model->visual_node(d->proxy_model.mapToSource(view_index));
}

model::VisualNode* LayerView::current_node() const
{
    return node(currentIndex());
}

void LayerView::set_current_node(model::DocumentNode* node)
{
    if ( !node )
    {
        selectionModel()->clearCurrentIndex();
        return;
    }
    setCurrentIndex(d->view_index(node));
}

void LayerView::replace_selection(model::VisualNode* node)
{
    selectionModel()->select(d->view_index(node), QItemSelectionModel::ClearAndSelect);
}

void LayerView::update_selection(const std::vector<model::VisualNode*>& selected,
                                 const std::vector<model::VisualNode*>& deselected)
{
    if ( d->selection )
        d->selection->change(selected, deselected);
}

void LayerView::selectAll()
{
    // The tree's own walk asks every shown row for its parent and its neighbour, which for a
    // layer of a hundred thousand shapes costs more than the selection itself. Its rows are
    // never hidden, so the rows shown are those of the root and of each open row whose own
    // parents are open: one range for each.
    QItemSelectionModel* selection_model = selectionModel();
    if ( !selection_model || !model() || selectionMode() == SingleSelection ||
         selectionMode() == NoSelection || model()->rowCount(rootIndex()) == 0 )
        return;
    QItemSelection selection;
    const Private::OpenRows open = d->open_rows(this);
    for ( std::pair<int, int> columns :
          Private::column_runs(header(), model()->columnCount(rootIndex())) )
    {
        std::vector<QItemSelectionRange> ending;
        Private::add_ranges(this, open, rootIndex(), true, columns, selection, ending);
        // Those open at the end come deepest first, then the rest from the top down.
        if ( ending.empty() )
            continue;
        selection.append(ending.front());
        for ( auto range = ending.rbegin(); range != ending.rend() - 1; ++range )
            selection.append(*range);
    }
    selection_model->select(selection,
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QRegion LayerView::visualRegionForSelection(const QItemSelection& selection) const
{
    if ( selection.size() > item_models::measured_selection_ranges )
        return viewport()->rect();
    return QTreeView::visualRegionForSelection(selection);
}

void LayerView::mousePressEvent(QMouseEvent* event)
{
    // The right button only asks for the context menu, on release: selection stays as it is.
    if ( event->button() == Qt::RightButton )
        return;
    QTreeView::mousePressEvent(event);
}

void LayerView::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint position = event->position().toPoint();
    if ( event->button() == Qt::RightButton )
    {
        emit customContextMenuRequested(position);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
    if ( event->button() != Qt::LeftButton )
        return;
    QModelIndex index = indexAt(position);
    model::VisualNode* clicked = node(index);
    if ( !clicked )
        return;
    if ( index.column() == item_models::DocumentNodeModel::ColumnVisible )
        clicked->visible.set(!clicked->visible.get());
    else if ( index.column() == item_models::DocumentNodeModel::ColumnLocked )
        clicked->locked.set(!clicked->locked.get());
}

} // namespace kelvane::gui
