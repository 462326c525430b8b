#pragma once

#include <initializer_list>

struct QMetaObject;
class QAbstractItemDelegate;
class QTreeView;

namespace kelvane::gui {
namespace item_models {
class DocumentNodeModel;
class NodeTypeProxyModel;
} // namespace item_models

/**
 * Shows a document tree in a picker: the type filter over the model, the colour column
 * painted read-only, the visibility, lock and index columns hidden, every row expanded.
 */
void setup_node_picker(QTreeView* view, item_models::NodeTypeProxyModel& proxy,
                       item_models::DocumentNodeModel* model,
                       std::initializer_list<const QMetaObject*> allowed,
                       QAbstractItemDelegate* color_delegate);

} // namespace kelvane::gui
