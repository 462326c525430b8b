#pragma once

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

namespace kelvane::model {
class DocumentNode;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

class DocumentModelBase;

/**
 * The selection of a tree view whose rows stand for document nodes, kept in step with the
 * window's selection of nodes. A node whose row lies below a closed row waits: it is selected
 * when that row opens, and a change of the view's own that clears the selection clears it too.
 * A rubber band over thousands of shapes each in its own group would otherwise make a row for
 * every shape the view hides, and a selection range for each, which the view walks for every
 * cell it paints.
 */
class NodeRowSelection : public QItemSelectionModel
{
public:
    /// The selection of `view`, whose model is `proxy` over `base`.
    NodeRowSelection(QTreeView* view, QAbstractProxyModel* proxy, DocumentModelBase* base);

    /// Deselects the rows of `deselected` and selects those of `selected` that are shown; the
    /// others wait.
    void change(const std::vector<model::VisualNode*>& selected,
                const std::vector<model::VisualNode*>& deselected);

    /// Whether the selection is following the window: taking a change() it was told, or
    /// catching up with nodes the window selected before. What it announces then is nothing
    /// new to the window, and its views need not tell it.
    bool following_window() const { return following; }

    /// Whether the row of node waits to be selected.
    bool waiting(model::VisualNode* node) const { return waiting_nodes.count(node); }
    std::size_t waiting_count() const { return waiting_nodes.size(); }

    /// Told of the waiting nodes a change from elsewhere than change() cleared away with the
    /// rows it cleared: the window hears of those rows from the view, and of these from here.
    std::function<void(const std::vector<model::VisualNode*>&)> on_waiting_cleared;

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;
    void reset() override;

private:
    QModelIndex index_of(model::DocumentNode* node) const;
    /// Whether the rows below node's row are shown: it and every row above it are open. Each
    /// node is asked once per change, kept in `open`.
    bool shows_children(model::DocumentNode* node,
                        std::unordered_map<model::DocumentNode*, bool>& open) const;
    /// Whether row and every row above it but the top one are open.
    bool opens_down_to(QModelIndex row) const;
    /// Selects the waiting rows shown below a row that just opened.
    void show_rows_below(const QModelIndex& opened);
    void select_rows(const std::vector<QModelIndex>& rows);

    QTreeView* view;
    QAbstractProxyModel* proxy;
    QPointer<DocumentModelBase> base;
    std::unordered_set<model::VisualNode*> waiting_nodes;
    /// Set while this class changes the selection itself.
    bool own = false;
    bool following = false;
};

} // namespace kelvane::gui::item_models
