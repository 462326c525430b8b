/*
 * Lets the user pick one model::Shape from the document tree. The view shows the document model
 * through a type filter, so indexes are mapped between proxy and source in both directions: select
 * goes from a row to a node, set_shape from a node to a row. Both store the result in
 * Private::shape, which callers read through shape().
 */
#include "editor/gui/dialogs/select_shape_dialog.hpp"

#include <QDialogButtonBox>
#include <QEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include "compat/color_widgets/read_only_color_delegate.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/gui/dialogs/node_picker_view.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/node_type_proxy_model.hpp"

namespace kelvane::gui {

class SelectShapeDialog::Private
{
public:
    // The view only borrows the delegate and the proxy; both belong to this object.
    color_widgets::ReadOnlyColorDelegate delegate;
    item_models::NodeTypeProxyModel proxy;
    QVBoxLayout* layout = nullptr;
    QTreeView* view = nullptr;
    QDialogButtonBox* buttons = nullptr;
    model::Shape* shape = nullptr;
    // Not owned; it is used for lookups as long as the dialog is.
    item_models::DocumentNodeModel* model = nullptr;
};

SelectShapeDialog::SelectShapeDialog(item_models::DocumentNodeModel* model, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    if ( objectName().isEmpty() )
        setObjectName(QStringLiteral("kelvane__gui__SelectShapeDialog"));
    resize(400, 560);
    d->model = model;
    d->layout = new QVBoxLayout(this);
    d->layout->setObjectName("verticalLayout");
    d->view = new QTreeView(this);
    d->view->setObjectName("view_document_node");
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->layout->addWidget(d->view);
    d->buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    d->buttons->setObjectName("buttonBox");
    d->layout->addWidget(d->buttons);
    setup_node_picker(d->view, d->proxy, model, {&model::Shape::staticMetaObject}, &d->delegate);
    setWindowTitle(tr("Select Shape"));

    connect(d->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(d->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->view, &QAbstractItemView::clicked, this, &SelectShapeDialog::select);
    connect(d->view, &QAbstractItemView::activated, this, &SelectShapeDialog::select);
}

SelectShapeDialog::~SelectShapeDialog()
{
    // The proxy dies with d, before the base destructor deletes the child view. Detaching it first
    // keeps the view from dealing with a model that is being destroyed.
    d->view->setModel(nullptr);
}

// Null until a shape is set or picked. A click changes it at once, even if the dialog is then
// cancelled, so check the dialog's result before using it.
model::Shape* SelectShapeDialog::shape() const
{
    return d->shape;
}

void SelectShapeDialog::set_shape(model::Shape* shape)
{
    if ( !shape )
    {
        d->shape = nullptr;
        d->view->setCurrentIndex({});
        return;
    }

    // A shape that has no row in the filtered tree gives an invalid index; the previous choice
    // then stays as it was.
    QModelIndex index = d->proxy.mapFromSource(d->model->node_index(shape));
    if ( !index.isValid() )
        return;
    // Stored by hand because setCurrentIndex emits neither clicked nor activated, so select does
    // not run.
    d->shape = shape;
    d->view->setCurrentIndex(index);
}

void SelectShapeDialog::select(const QModelIndex& index)
{
    // The index belongs to the proxy and must be mapped before the model can resolve it. A row
    // whose node is not a Shape clears the choice to null.
    d->shape = qobject_cast<model::Shape*>(d->model->node(d->proxy.mapToSource(index)));
}

void SelectShapeDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The standard buttons translate themselves, which leaves only the title.
    if ( event->type() == QEvent::LanguageChange )
        setWindowTitle(tr("Select Shape"));
}

} // namespace kelvane::gui
