#include "editor/core/command/structure_commands.hpp"

#include <algorithm>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::command {

using model::Composition;
using model::DocumentNode;
using model::Group;
using model::ShapeElement;
using model::ShapeListProperty;
using MoveShape = MoveObject<ShapeElement, ShapeListProperty>;

namespace {

std::unique_ptr<QUndoCommand> reorder_shape(ShapeElement* shape, int new_position)
{
    if ( new_position < 0 && new_position < ReorderCommand::MoveBottom )
        return {};
    if ( !shape || !shape->owner() || !ReorderCommand::resolve_position(shape, new_position) )
        return {};
    return std::make_unique<MoveShape>(shape, shape->owner(), shape->owner(), new_position);
}

/// The groups a node sits in, nearest first, and the composition at the top (if any).
struct Ancestry
{
    bool valid = false;
    Composition* composition = nullptr;
    std::vector<Group*> chain;
};

Ancestry ancestry(model::VisualNode* node)
{
    Ancestry result;
    auto* shape = qobject_cast<ShapeElement*>(node);
    if ( !shape || !shape->owner() || !shape->owner()->object() )
        return result;
    result.valid = true;
    model::Object* object = shape->owner()->object();
    while ( object )
    {
        if ( auto* comp = qobject_cast<Composition*>(object) )
        {
            result.composition = comp;
            break;
        }
        auto* group = qobject_cast<Group*>(object);
        if ( !group )
            break;
        result.chain.push_back(group);
        object = group->owner() ? group->owner()->object() : nullptr;
    }
    return result;
}

ShapeListProperty* candidate_list(const Ancestry& first, const std::vector<Group*>& chain)
{
    if ( !chain.empty() )
        return &chain.front()->shapes;
    if ( first.composition )
        return &first.composition->shapes;
    return nullptr;
}

} // namespace

ReorderCommand::ReorderCommand(ShapeElement* shape, int new_position)
    : DeferredCommandBase(name(shape))
{
    action = reorder_shape(shape, new_position);
}

QString ReorderCommand::name(DocumentNode* node)
{
    return QObject::tr("Move %1").arg(node ? node->object_name() : QString());
}

bool ReorderCommand::resolve_position(ShapeElement* shape, int& position)
{
    if ( !shape || !shape->owner() )
        return false;
    const int index = shape->position();
    const int count = shape->owner()->size();
    switch ( position )
    {
        case MoveUp:
            position = index + 1;
            break;
        case MoveDown:
            position = index - 1;
            break;
        case MoveTop:
            position = count - 1;
            break;
        case MoveBottom:
            position = 0;
            break;
        default:
            break;
    }
    return position != index && position >= 0 && position < count;
}

GroupShapes::Data GroupShapes::collect_shapes(const std::vector<model::VisualNode*>& selection)
{
    Data data;
    if ( selection.empty() )
        return data;

    const Ancestry first = ancestry(selection.front());
    std::vector<Group*> chain = first.chain;
    ShapeListProperty* list = candidate_list(first, chain);

    for ( std::size_t i = 1; i < selection.size(); i++ )
    {
        Ancestry other = ancestry(selection[i]);
        if ( !other.valid )
        {
            if ( first.composition )
                return {};
            chain.clear();
        }
        else if ( other.composition != first.composition )
        {
            return {};
        }
        else
        {
            // Keep the groups both chains share, nearest first.
            std::size_t shared = 0;
            while ( shared < chain.size() && shared < other.chain.size() &&
                    chain[shared] == other.chain[shared] )
                shared++;
            chain.resize(shared);
        }
        list = candidate_list(first, chain);
    }

    if ( !list )
        return {};
    for ( model::VisualNode* node : selection )
        data.shapes.push_back(static_cast<ShapeElement*>(node));
    data.parent = list;
    return data;
}

namespace {

/// The place in `list` just above the topmost of `shapes`, each counted by the element of the
/// list that holds it; the end of the list when none of them is found there.
int place_above_topmost(ShapeListProperty* list, const std::vector<ShapeElement*>& shapes)
{
    int top = -1;
    for ( ShapeElement* shape : shapes )
    {
        ShapeElement* held = shape;
        while ( held && held->owner() != list )
            held = qobject_cast<ShapeElement*>(held->docnode_parent());
        if ( held )
            top = std::max(top, held->position());
    }
    return top < 0 ? list->size() : top + 1;
}

} // namespace

GroupShapes::GroupShapes(const Data& data) : RedoInCtor(QObject::tr("Group Shapes"))
{
    if ( !data.parent || !data.parent->object() )
        return;

    model::Document* document = data.parent->object()->document();
    auto new_group = std::make_unique<Group>(document);
    group = new_group.get();
    document->set_best_name(group, {});

    const QString title = QObject::tr("Create %1").arg(group->object_name());
    // Where the topmost of the shapes was: the shapes between them keep their place above
    // or below the group, as they were above or below the shapes.
    const int place = place_above_topmost(data.parent, data.shapes);
    (new AddObject<ShapeElement, ShapeListProperty>(data.parent, std::move(new_group), place, this,
                                                    title))
        ->redo();

    for ( int i = 0; i < int(data.shapes.size()); i++ )
    {
        ShapeElement* shape = data.shapes[i];
        (new MoveShape(shape, shape->owner(), &group->shapes, i, this))->redo();
    }
}

UngroupShapes::UngroupShapes(Group* group) : RedoInCtor(QObject::tr("Ungroup Shapes"))
{
    if ( !group || !group->owner() )
        return;
    ShapeListProperty* owner = group->owner();
    const int index = owner->find_index(group);

    (new RemoveObject<ShapeElement, ShapeListProperty>(group, owner, this))->redo();

    const int count = group->shapes.size();
    for ( int k = 0; k < count; k++ )
        (new MoveShape(group->shapes[0], &group->shapes, owner, index + k, this))->redo();
}

std::unique_ptr<AddObject<ShapeElement, ShapeListProperty>> duplicate_shape(ShapeElement* shape)
{
    std::unique_ptr<ShapeElement> copy(static_cast<ShapeElement*>(shape->clone_impl().release()));
    copy->refresh_uuid();
    copy->recursive_rename();
    if ( DocumentNode* parent = shape->docnode_parent() )
        copy->set_time(parent->time());

    ShapeListProperty* owner = shape->owner();
    int index = owner ? owner->find_index(shape) : -1;
    const QString title = QObject::tr("Duplicate %1").arg(copy->object_name());
    return std::make_unique<AddObject<ShapeElement, ShapeListProperty>>(owner, std::move(copy),
                                                                        index + 1, nullptr, title);
}

} // namespace kelvane::command
