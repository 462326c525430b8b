/*
 * Lets the user pick a shape list from a tree narrowed to groups and compositions. A click hands a
 * proxy index to select, which maps it back to the document model and stores the address of that
 * node's shape list in Private. A double click does the same and then accepts, and
 * get_shape_parent wraps the modal run and returns the stored list.
 */
#include "editor/gui/dialogs/shape_parent_dialog.hpp"

#include <QEvent>

#include "compat/color_widgets/read_only_color_delegate.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/gui/dialogs/node_picker_view.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/node_type_proxy_model.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_shape_parent_dialog.h"

namespace kelvane::gui {

class ShapeParentDialog::Private
{
public:
    model::ShapeListProperty* choice = nullptr;
    Ui::ShapeParentDialog ui;
    color_widgets::ReadOnlyColorDelegate delegate;
    item_models::NodeTypeProxyModel proxy;
    item_models::DocumentNodeModel* model = nullptr;
};

ShapeParentDialog::ShapeParentDialog(item_models::DocumentNodeModel* model, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    d->model = model;
    setup_node_picker(d->ui.view_document_node, d->proxy, model,
                      {&model::Group::staticMetaObject, &model::Composition::staticMetaObject},
                      &d->delegate);
    connect(d->ui.view_document_node, &QAbstractItemView::clicked, this,
            &ShapeParentDialog::select);
    connect(d->ui.view_document_node, &QAbstractItemView::doubleClicked, this,
            &ShapeParentDialog::select_and_accept);
}

ShapeParentDialog::~ShapeParentDialog()
{
    // The proxy lives in d, which is destroyed before the base class deletes the child view, so
    // the view has to let go of the model first.
    d->ui.view_document_node->setModel(nullptr);
}

model::ShapeListProperty* ShapeParentDialog::get_shape_parent()
{
    if ( exec() == QDialog::Accepted )
        return d->choice;
    return nullptr;
}

model::ShapeListProperty* ShapeParentDialog::shape_parent() const
{
    return d->choice;
}

// Stores a pointer into the node itself, so the choice is good for as long as that group or
// composition lives. A node of another type, or a null one, fails both casts and clears the
// choice.
void ShapeParentDialog::select(const QModelIndex& index)
{
    model::DocumentNode* node = d->model->node(d->proxy.mapToSource(index));
    if ( auto group = qobject_cast<model::Group*>(node) )
        d->choice = &group->shapes;
    else if ( auto comp = qobject_cast<model::Composition*>(node) )
        d->choice = &comp->shapes;
    else
        d->choice = nullptr;
}

void ShapeParentDialog::select_and_accept(const QModelIndex& index)
{
    select(index);
    accept();
}

void ShapeParentDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
