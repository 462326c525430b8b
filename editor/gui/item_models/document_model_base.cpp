/*
 * Implements drag and drop of document nodes for the tree models, using node uuids as the payload.
 * mimeData() writes the records, and dropMimeData() reads them back, finds the elements in the
 * document and pushes one move command for each inside a single undo macro. Both canDropMimeData()
 * and dropMimeData() rely on cleaned_drop_position(), so they judge a target by the same tests.
 */
#include "document_model_base.hpp"

#include <QDataStream>
#include <QMimeData>
#include <QSet>
#include <QUuid>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::gui::item_models {

namespace {

/// Writes the uuid records of one drag, each node once.
class DragEncoder
{
public:
    DragEncoder() : stream(&data, QIODevice::WriteOnly) {}

    void add(model::DocumentNode* node)
    {
        if ( !node )
            return;
        QUuid uuid = node->uuid.get();
        // A selected row can contribute one index per column, all for the same node, so repeats
        // are expected.
        if ( written.contains(uuid) )
            return;
        stream << uuid;
        written.insert(uuid);
    }

    // Declared before the stream, which holds a pointer to it: members are built in this order, so
    // the array exists when the stream opens on it.
    QByteArray data;

private:
    QDataStream stream;
    QSet<QUuid> written;
};

using ShapeList = model::ObjectListProperty<model::ShapeElement>;

} // namespace

std::pair<model::VisualNode*, int> DocumentModelBase::drop_position(const QModelIndex& parent,
                                                                    int row, int) const
{
    // The default takes the view's row as it is; a model whose rows do not match the target's
    // children overrides this.
    return {visual_node(parent), row};
}

QStringList DocumentModelBase::mimeTypes() const
{
    return {QString::fromLatin1(node_uuid_mime_type)};
}

QMimeData* DocumentModelBase::mimeData(const QModelIndexList& indexes) const
{
    if ( !document() )
        return nullptr;
    auto data = new QMimeData();
    DragEncoder encoder;
    for ( const QModelIndex& index : indexes )
        encoder.add(node(index));
    data->setData(QString::fromLatin1(node_uuid_mime_type), encoder.data);
    return data;
}

Qt::DropActions DocumentModelBase::supportedDropActions() const
{
    return Qt::MoveAction;
}

DropTarget DocumentModelBase::cleaned_drop_position(const QMimeData* data, Qt::DropAction action,
                                                    const QModelIndex& parent, int row,
                                                    int column) const
{
    if ( !data || action != Qt::MoveAction || !document() )
        return {};
    if ( !data->hasFormat(QString::fromLatin1(node_uuid_mime_type)) )
        return {};
    auto [target, target_row] = drop_position(parent, row, column);
    if ( !target )
        return {};
    // The cast gives null both when the node has no such property and when the property holds
    // another type of list, so either case refuses the drop.
    auto shapes = dynamic_cast<ShapeList*>(target->get_property(QStringLiteral("shapes")));
    if ( !shapes || target->docnode_locked_recursive() )
        return {};
    return {shapes, target_row, target};
}

bool DocumentModelBase::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                        int column, const QModelIndex& parent) const
{
    // The pointer converts to bool. The uuids are not read here, so a drop accepted at this point
    // may still move nothing.
    return cleaned_drop_position(data, action, parent, row, column).shapes;
}

bool DocumentModelBase::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                     int column, const QModelIndex& parent)
{
    DropTarget target = cleaned_drop_position(data, action, parent, row, column);
    if ( !target.shapes )
        return false;

    // Children are shown last-first: view row r is list position count - r.
    int count = target.node->docnode_child_count();
    // With 5 children, row 0 gives position 5, row 2 gives 3 and row 5 gives 0. Row -1, which Qt
    // passes for a drop onto the item itself, keeps 5: the end of the list, shown at the top.
    int position = count;
    if ( target.row >= 0 && target.row <= count )
        position = count - target.row;

    std::vector<model::ShapeElement*> moved;
    QDataStream stream(data->data(QString::fromLatin1(node_uuid_mime_type)));
    while ( !stream.atEnd() )
    {
        QUuid uuid;
        stream >> uuid;
        // A truncated record ends the reading, but elements found before it still move: 40 bytes
        // yield two uuids, and the 8 left over are dropped.
        if ( stream.status() != QDataStream::Ok )
            break;
        auto element = qobject_cast<model::ShapeElement*>(document()->find_by_uuid(uuid));
        if ( !element )
            continue;
        // Never put an element inside itself or one of its own descendants.
        if ( element == target.node || target.node->is_descendant_of(element) )
            continue;
        moved.push_back(element);
    }
    if ( moved.empty() )
        return false;

    // Opened only once something is known to move, so a drop without effect leaves no empty undo
    // step. The guard has to outlive the loop for the commands to fall inside its macro.
    command::UndoMacroGuard macro(QAbstractItemModel::tr("Move Layers"), document());
    for ( model::ShapeElement* element : moved )
    {
        document()->push_command(new command::MoveObject<model::ShapeElement, ShapeList>(
            element, element->owner(), target.shapes, position));
    }
    return true;
}

} // namespace kelvane::gui::item_models
