#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "document_model_base.hpp"

namespace kelvane::gui::item_models {

/**
 * The tree of a document's nodes under its assets root, children listed last-first so the
 * top-most layer is the first row. Follows the tree live; renames and colour picks are
 * undoable.
 */
class DocumentNodeModel : public DocumentModelBase
{
public:
    enum Column
    {
        ColumnColor,
        ColumnName,
        ColumnVisible,
        ColumnLocked,
        ColumnUsers,
        ColumnCount
    };

    explicit DocumentNodeModel(QObject* parent = nullptr);
    ~DocumentNodeModel() override;

    void set_document(model::Document* document);
    void clear_document();

    model::Document* document() const override;
    model::DocumentNode* node(const QModelIndex& index) const override;
    model::VisualNode* visual_node(const QModelIndex& index) const override;
    QModelIndex node_index(model::DocumentNode* node) const override;
    bool has_row(model::DocumentNode* node) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool moveRows(const QModelIndex& source_parent, int source_row, int count,
                  const QModelIndex& destination_parent, int destination_child) override;

private:
    void follow(model::DocumentNode* node, model::DocumentNode* parent);
    /// Hears of the changes to the children of node, which are listed now.
    void follow_children(model::DocumentNode* node);
    /// One cell of the row of a followed node changed.
    void cell_changed(model::DocumentNode* node, int column, const QList<int>& roles);
    void forget(model::DocumentNode* node);
    /// The children of a followed node, listed and followed the first time they are needed.
    const std::vector<model::DocumentNode*>& list_children(model::DocumentNode* node) const;
    /// Lists the children of every unlisted ancestor of node, so that node has its row.
    void list_ancestors(model::DocumentNode* node) const;
    /// Announces the rows that a batch keeps waiting: those leaving, then those arriving,
    /// one begin/end per run of neighbouring rows.
    void announce_waiting();
    void announce_leaving();
    void announce_arriving();
    /// Lists and announces children that came into parent's list at `first` on, in its order.
    void insert_run(model::DocumentNode* parent, int first,
                    const std::deque<model::DocumentNode*>& children);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::item_models
