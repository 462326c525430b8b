/*
 * Serves one object's properties as a two-column tree. set_object rebuilds the tree inside a model
 * reset, and Private's on_connect decides which properties get a row and which held objects go
 * below it. The view-facing methods then fetch the tree node behind an index and choose by column,
 * 0 for the name and 1 for the value.
 */
#include "property_model_single.hpp"

#include "editor/core/model/object.hpp"
#include "property_model_private.hpp"

namespace kelvane::gui::item_models {

using model::PropertyTraits;

class PropertyModelSingle::Private : public PropertyModelBase::Private
{
public:
    void on_connect(model::Object* object, Subtree* row, bool insert_rows,
                    ReferenceRegistry* registry) override
    {
        for ( model::BaseProperty* prop : object->properties() )
        {
            PropertyTraits traits = prop->traits();
            // Lists of objects get no row at all. Other lists do get one, though flags() keeps
            // them from being edited.
            if ( traits.type == PropertyTraits::Object && traits.has(PropertyTraits::List) )
                continue;

            Subtree* prop_row = add_property(prop, row->id, insert_rows, registry);
            // Properties named parent or composition still have their own row, but the object they
            // point to is not nested under it.
            if ( (traits.type == PropertyTraits::Object ||
                  traits.type == PropertyTraits::Reference) &&
                 prop->name() != QLatin1String("parent") &&
                 prop->name() != QLatin1String("composition") )
            {
                QVariant value = prop->value();
                model::Object* held = nullptr;
                // held stays null when the variant carries no QObject pointer or the QObject is
                // not a model::Object. connect_subobject is called either way, so it receives null
                // for an empty reference.
                if ( value.metaType().flags().testFlag(QMetaType::PointerToQObject) )
                    held = qobject_cast<model::Object*>(value.value<QObject*>());
                connect_subobject(held, prop_row, insert_rows);
            }
        }
    }
};

PropertyModelSingle::PropertyModelSingle(QObject* parent)
    : PropertyModelBase(std::make_unique<Private>(), parent)
{}

void PropertyModelSingle::set_object(model::Object* object)
{
    // Clearing and refilling share one reset, so views drop their old indexes as a whole. A null
    // object leaves the model empty.
    beginResetModel();
    d->clear();
    if ( object )
        d->add_object(object, nullptr, false);
    endResetModel();
}

int PropertyModelSingle::columnCount(const QModelIndex&) const
{
    return 2;
}

Qt::ItemFlags PropertyModelSingle::flags(const QModelIndex& index) const
{
    auto row = d->node_from_index(index);
    if ( !row )
        return {};
    Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if ( index.column() == 0 )
        return base;
    if ( index.column() != 1 )
        return {};
    if ( row->prop )
    {
        PropertyTraits traits = row->prop->traits();
        // This relies on the order of the type enumerators: a type declared before Reference is
        // never editable here, so moving or inserting enumerators changes what users can edit.
        if ( !traits.has(PropertyTraits::List) && !traits.has(PropertyTraits::ReadOnly) &&
             traits.type >= PropertyTraits::Reference )
        {
            // A Bool is toggled through its check box and gets no editable flag, so no editor
            // opens over it.
            if ( traits.type == PropertyTraits::Bool )
                return base | Qt::ItemIsUserCheckable;
            return base | Qt::ItemIsEditable;
        }
    }
    return base;
}

QVariant PropertyModelSingle::data(const QModelIndex& index, int role) const
{
    auto row = d->node_from_index(index);
    if ( !row )
        return {};
    if ( index.column() == 0 )
        return d->data_name(row, role);
    if ( index.column() == 1 )
        return d->data_value(row, role);
    return {};
}

bool PropertyModelSingle::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto row = d->node_from_index(index);
    if ( !row || index.column() != 1 )
        return false;
    return d->set_prop_data(row, value, role);
}

QVariant PropertyModelSingle::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation != Qt::Horizontal || role != Qt::DisplayRole )
        return {};
    if ( section == 0 )
        return tr("Name");
    if ( section == 1 )
        return tr("Value");
    return {};
}

std::pair<model::VisualNode*, int> PropertyModelSingle::drop_position(const QModelIndex&, int,
                                                                      int) const
{
    return {nullptr, 0};
}

} // namespace kelvane::gui::item_models
