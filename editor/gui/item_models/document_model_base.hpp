#pragma once

#include <utility>

#include <QAbstractItemModel>

#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class Document;
class DocumentNode;
class VisualNode;
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

/// Where an accepted drop of nodes goes; every field is null or 0 when the drop is refused.
struct DropTarget
{
    model::ObjectListProperty<model::ShapeElement>* shapes = nullptr;
    int row = 0;
    model::VisualNode* node = nullptr;
};

/**
 * Base of the document-backed tree models: maps indexes to nodes and back, and moves
 * dragged shape elements into the drop target's "shapes" list as one undo step.
 */
class DocumentModelBase : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;

    virtual model::DocumentNode* node(const QModelIndex& index) const = 0;
    virtual model::VisualNode* visual_node(const QModelIndex& index) const = 0;
    virtual QModelIndex node_index(model::DocumentNode* node) const = 0;
    /// Whether the model has made the row of node already; node_index() makes it if need be.
    virtual bool has_row(model::DocumentNode*) const { return true; }
    virtual model::Document* document() const = 0;
    virtual std::pair<model::VisualNode*, int> drop_position(const QModelIndex& parent, int row,
                                                             int column) const;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

    DropTarget cleaned_drop_position(const QMimeData* data, Qt::DropAction action,
                                     const QModelIndex& parent, int row, int column) const;
};

/// The MIME type of dragged nodes: 16-byte uuid records, nothing else.
inline constexpr const char* node_uuid_mime_type = "application/x.kelvane-node-uuid";
/// The same body, also set on drags of assets.
inline constexpr const char* asset_uuid_mime_type = "application/x.kelvane-asset-uuid";

} // namespace kelvane::gui::item_models
