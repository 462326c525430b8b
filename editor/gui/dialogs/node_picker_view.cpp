/*
 * Wires a tree view to a filtered document model and sets up its columns. The view takes ownership
 * of neither proxy nor delegate, so the caller must keep both alive while the view uses them.
 */
#include "editor/gui/dialogs/node_picker_view.hpp"

#include <QHeaderView>
#include <QTreeView>

#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/node_type_proxy_model.hpp"

namespace kelvane::gui {

void setup_node_picker(QTreeView* view, item_models::NodeTypeProxyModel& proxy,
                       item_models::DocumentNodeModel* model,
                       std::initializer_list<const QMetaObject*> allowed,
                       QAbstractItemDelegate* color_delegate)
{
    for ( const QMetaObject* type : allowed )
        proxy.allow_type(type);
    proxy.setSourceModel(model);
    view->setModel(&proxy);
    view->setItemDelegateForColumn(0, color_delegate);
    // The header has sections only once a model is set, so column settings must follow setModel.
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    for ( int column = 2; column < 5; column++ )
        view->hideColumn(column);
    view->expandAll();
}

} // namespace kelvane::gui
