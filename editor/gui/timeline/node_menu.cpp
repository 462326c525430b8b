/*
 * Fills a menu by testing the node's class with qobject_cast and appending the actions that suit
 * it. The constructor handles the common part, then actions_shape() adds the general shape actions
 * and hands over to a helper for groups, images, pre-composition layers or text. Labels, ticks and
 * enabled states are read from the model while the menu is built; the lambdas do the editing on
 * the click. They hold raw model pointers and use a menu as connection context, so they go when it
 * does. Edits travel as undoable commands or set_undoable() calls, and larger operations are
 * passed to NodeMenuWindow.
 */
#include "node_menu.hpp"

#include <QActionGroup>
#include <QInputDialog>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/property_commands.hpp"
#include "editor/core/command/structure_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "node_menu_window.hpp"

namespace kelvane::gui {

namespace {

using model::ShapeListProperty;

void togglable_action(QMenu* menu, model::Property<bool>* property, const QString& icon_name,
                      const QString& text)
{
    QAction* action = menu->addAction(QIcon::fromTheme(icon_name), text);
    action->setCheckable(true);
    action->setChecked(property->get());
    // Connected after setChecked() because toggled also fires on changes made in code: in the
    // other order, building the menu for a property that is true would already write to the model.
    QObject::connect(action, &QAction::toggled, menu,
                     [property](bool checked) { property->set_undoable(checked, true); });
}

// Adds the one entry of the table whose code matches, so the caller decides which moves appear and
// in what order. A code that is not in the table adds nothing.
void move_action(NodeMenu* menu, model::ShapeElement* shape,
                 command::ReorderCommand::SpecialPosition code)
{
    // The table is static and initialised once, so it holds untranslated text that is only marked
    // for extraction; NodeMenu::tr() translates it each time a menu is built.
    static const struct
    {
        command::ReorderCommand::SpecialPosition code;
        const char* text;
        const char* icon;
    } labels[] = {
        {command::ReorderCommand::MoveTop, QT_TRANSLATE_NOOP("NodeMenu", "Move to Top"),
         "layer-top"},
        {command::ReorderCommand::MoveUp, QT_TRANSLATE_NOOP("NodeMenu", "Raise"), "layer-raise"},
        {command::ReorderCommand::MoveDown, QT_TRANSLATE_NOOP("NodeMenu", "Lower"), "layer-lower"},
        {command::ReorderCommand::MoveBottom, QT_TRANSLATE_NOOP("NodeMenu", "Move to Bottom"),
         "layer-bottom"},
    };
    for ( const auto& label : labels )
    {
        if ( label.code != code )
            continue;
        QAction* action =
            menu->addAction(QIcon::fromTheme(QLatin1String(label.icon)), NodeMenu::tr(label.text));
        // The check gets its own int variable, so the lambda below still captures the symbolic
        // code and hands that to the command. A move that cannot be resolved for this shape is
        // shown disabled.
        int position = code;
        action->setEnabled(command::ReorderCommand::resolve_position(shape, position));
        QObject::connect(action, &QAction::triggered, menu, [shape, code] {
            shape->push_command(new command::ReorderCommand(shape, code));
        });
    }
}

// Builds a submenu with one checkable entry for each valid target of a reference property. Every
// entry carries its target as action data, which lets a single handler on the menu serve them all.
// The submenu belongs to the given parent; adding its menuAction() to another menu does not
// transfer ownership.
QMenu* menu_ref_property(const QIcon& icon, const QString& text, QWidget* parent,
                         model::ReferencePropertyBase* property)
{
    auto menu = new QMenu(text, parent);
    menu->setIcon(icon);
    auto group = new QActionGroup(parent);
    group->setExclusive(true);

    model::DocumentNode* current = property->get_ref();
    for ( model::DocumentNode* candidate : property->valid_options() )
    {
        // A null among the valid options stands for "no reference" and becomes the "None" entry.
        // It is ticked when the property is unset, since the comparison with the current target is
        // then null against null.
        QAction* action =
            candidate ? menu->addAction(candidate->instance_icon(), candidate->object_name())
                      : menu->addAction(QIcon::fromTheme(QStringLiteral("edit-none")),
                                        NodeMenu::tr("None"));
        action->setCheckable(true);
        action->setActionGroup(group);
        action->setChecked(candidate == current);
        action->setData(QVariant::fromValue(candidate));
    }

    // The old value is read at the click rather than at construction, so undo returns to what the
    // property held just before the choice.
    QObject::connect(menu, &QMenu::triggered, menu, [property](QAction* action) {
        property->object()->push_command(
            new command::SetPropertyValue(property, property->value(), action->data(), true));
    });
    return menu;
}

// Adds an entry that creates a T inside the group. The node is made on the click, so a menu that
// is closed without a choice leaves no object behind.
template <class T>
void add_child_action(QMenu* menu, model::Group* group, const QString& text, const QIcon& icon)
{
    QAction* action = menu->addAction(icon, text);
    QObject::connect(action, &QAction::triggered, menu, [group] {
        model::Document* document = group->document();
        auto child = std::make_unique<T>(document);
        // Naming needs the raw pointer, so it comes before std::move(child) leaves the unique_ptr
        // empty. The command then owns the node and puts it at index 0, the front of the group's
        // list.
        document->set_best_name(child.get(), {});
        document->push_command(
            new command::AddObject<model::ShapeElement>(&group->shapes, std::move(child), 0));
    });
}

// Takes the label and icon from T itself, for classes whose own human name and tree icon suit the
// menu.
template <class T>
void add_child_action(QMenu* menu, model::Group* group)
{
    add_child_action<T>(menu, group, T::static_type_name_human(), T::static_tree_icon());
}

void reset_transform(model::Document* document, model::Transform* transform)
{
    auto command = new command::SetMultipleAnimated(NodeMenu::tr("Reset Transform"), true);
    // Position goes to the anchor point, not to zero: with an anchor of (50, 30) the reset writes
    // position (50, 30), scale (1, 1) and rotation 0. The anchor itself is left alone. Gathering
    // the three values in one command lets a single undo bring them all back.
    command->push_property(&transform->position, transform->anchor_point.value());
    command->push_property(&transform->scale, QVector2D(1, 1));
    command->push_property(&transform->rotation, 0.f);
    document->push_command(command);
}

void add_reset_transform(QMenu* menu, model::Document* document, model::Transform* transform)
{
    QAction* action = menu->addAction(QIcon::fromTheme(QStringLiteral("transform-move")),
                                      NodeMenu::tr("Reset Transform"));
    QObject::connect(action, &QAction::triggered, menu,
                     [document, transform] { reset_transform(document, transform); });
}

/// Replaces a group by a new node of class Target holding the same children, as one undo step.
template <class Target>
void convert_group_type(model::Group* source, bool make_mask)
{
    model::Document* document = source->document();
    ShapeListProperty* owner = source->owner();
    if ( !owner )
        return;

    // The target is filled in while it is still outside the document, so copying its properties
    // needs no undo steps; undoing the insertion takes the finished node away as a whole.
    auto target = std::make_unique<Target>(document);
    for ( model::BaseProperty* prop : target->properties() )
    {
        // Both nodes exist side by side for a while, so the target keeps its own uuid. The
        // children are left out here because they are moved below by commands that undo can
        // reverse.
        if ( prop->name() == QLatin1String("uuid") || prop->name() == QLatin1String("shapes") )
            continue;
        // The loop walks the target's properties and looks each up by name, so one that the source
        // lacks keeps its default, and one that only the source has is not carried over.
        if ( model::BaseProperty* from = source->get_property(prop->name()) )
            prop->assign_from(from);
    }
    // The constexpr test drops this block from the Group instantiation, so the members used here
    // are required of Layer alone.
    if constexpr ( std::is_same_v<Target, model::Layer> )
    {
        if ( !qobject_cast<model::Layer*>(source) )
        {
            // A source that was not a layer gets the range of its composition: if that runs from 0
            // to 180, the new layer spans 0 to 180. Without an owning composition the layer's
            // range stays as it is.
            if ( model::Composition* comp = source->owner_composition() )
            {
                target->animation->first_frame.set(comp->animation->first_frame.get());
                target->animation->last_frame.set(comp->animation->last_frame.get());
            }
        }
    }

    // Kept because target is empty once it has been moved into the command, while the child moves
    // and the mask still need the node.
    Target* converted = target.get();
    // The guard lives until the function returns, so the commands pushed below, including the
    // optional mask change, fall into the same macro.
    command::UndoMacroGuard macro(
        NodeMenu::tr("Convert %1 to %2").arg(source->object_name(), converted->type_name_human()),
        document);
    // The new node takes the source's place in the stacking order. With the source at index 2, the
    // target is inserted at 2, the source shifts to 3, and its later removal leaves the target at
    // 2.
    document->push_command(new command::AddObject<model::ShapeElement>(owner, std::move(target),
                                                                       owner->find_index(source)));
    // Each move takes a child out of source->shapes, so the loop runs over a copy of the list
    // instead of one that shrinks under it.
    std::vector<model::ShapeElement*> children;
    for ( model::ShapeElement* child : source->shapes )
        children.push_back(child);
    // Using i as the destination index keeps the order: children A, B and C arrive at 0, 1 and 2.
    for ( int i = 0; i < int(children.size()); i++ )
        document->push_command(new command::MoveObject<model::ShapeElement>(
            children[i], &source->shapes, &converted->shapes, i));
    // The source goes last, once it is empty. Removing it earlier would take the children out of
    // the document with it, before they had been moved.
    document->push_command(new command::RemoveObject<model::ShapeElement>(source, owner));
    if constexpr ( std::is_same_v<Target, model::Layer> )
        if ( make_mask )
            converted->mask->mask.set_undoable(QVariant::fromValue(model::MaskSettings::Alpha),
                                               true);
}

void add_convert_to_path(QMenu* menu, NodeMenuWindow* window, model::ShapeElement* shape)
{
    QAction* action = menu->addAction(QIcon::fromTheme(QStringLiteral("object-to-path")),
                                      NodeMenu::tr("Convert to Path"));
    QObject::connect(action, &QAction::triggered, menu,
                     [window, shape] { window->convert_to_path(shape); });
}

void set_mask_action(QMenu* menu, model::Layer* layer)
{
    // Any mode other than NoMask counts as masked. The state is captured with the action, so the
    // click does what the label said: a masked layer goes to NoMask, an unmasked one to Alpha.
    bool masked = layer->mask->mask.get() != model::MaskSettings::NoMask;
    QAction* action =
        menu->addAction(QIcon::fromTheme(QStringLiteral("path-mask-edit")),
                        masked ? NodeMenu::tr("Remove Mask") : NodeMenu::tr("Convert to Mask"));
    QObject::connect(action, &QAction::triggered, menu, [layer, masked] {
        layer->mask->mask.set_undoable(
            QVariant::fromValue(masked ? model::MaskSettings::NoMask : model::MaskSettings::Alpha),
            true);
    });
}

// Adds the group actions, then splits on whether the group is also a layer. Layers get the frame
// span, parent picker and conversion to a group; other groups get the two conversions to a layer.
// Convert to Path closes the menu for both.
void actions_group(NodeMenu* menu, NodeMenuWindow* window, model::Group* group)
{
    QMenu* add = new QMenu(NodeMenu::tr("Add"), menu);
    add->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    menu->addAction(add->menuAction());
    add_child_action<model::Fill>(add, group, model::Fill::tr("Fill"),
                                  QIcon::fromTheme(QStringLiteral("format-fill-color")));
    add_child_action<model::Stroke>(add, group, model::Stroke::tr("Stroke"),
                                    QIcon::fromTheme(QStringLiteral("format-stroke-color")));
    add->addSeparator();
    add_child_action<model::Trim>(add, group);
    add_child_action<model::Repeater>(add, group);
    add_child_action<model::InflateDeflate>(add, group);
    add_child_action<model::RoundCorners>(add, group);
    add_child_action<model::OffsetPath>(add, group);
    add_child_action<model::ZigZag>(add, group);
    menu->addSeparator();

    add_reset_transform(menu, group->document(), group->transform.get());
    QAction* orient = menu->addAction(QIcon::fromTheme(QStringLiteral("path-reverse")),
                                      NodeMenu::tr("Auto Orient"));
    orient->setCheckable(true);
    orient->setChecked(group->auto_orient.get());
    // As in togglable_action(), the connection follows setChecked() so that showing the current
    // state does not count as an edit.
    QObject::connect(orient, &QAction::toggled, menu,
                     [group](bool checked) { group->auto_orient.set_undoable(checked, true); });

    if ( auto layer = qobject_cast<model::Layer*>(group) )
    {
        QAction* span = menu->addAction(QIcon::fromTheme(QStringLiteral("timeline-use-zone-on")),
                                        NodeMenu::tr("Span All Frames"));
        // The composition is looked up on the click, and without one the action does nothing. The
        // macro joins the two frame changes, so undo cannot leave the layer with one old and one
        // new end.
        QObject::connect(span, &QAction::triggered, menu, [layer] {
            model::Composition* comp = layer->owner_composition();
            if ( !comp )
                return;
            command::UndoMacroGuard macro(NodeMenu::tr("Span All Frames"), layer->document());
            layer->animation->first_frame.set_undoable(comp->animation->first_frame.get(), true);
            layer->animation->last_frame.set_undoable(comp->animation->last_frame.get(), true);
        });
        menu->addSeparator();
        menu->addAction(menu_ref_property(QIcon::fromTheme(QStringLiteral("go-parent-folder")),
                                          NodeMenu::tr("Parent"), menu, &layer->parent)
                            ->menuAction());
        QAction* to_group = menu->addAction(QIcon::fromTheme(QStringLiteral("object-group")),
                                            NodeMenu::tr("Convert to Group"));
        // The mask flag has no effect for a Group target. Whatever only a layer has is not copied;
        // it stays with the removed source, which undo puts back.
        QObject::connect(to_group, &QAction::triggered, menu,
                         [layer] { convert_group_type<model::Group>(layer, false); });
        QAction* precompose = menu->addAction(QIcon::fromTheme(QStringLiteral("component")),
                                              NodeMenu::tr("Precompose"));
        QObject::connect(precompose, &QAction::triggered, menu,
                         [window, layer] { window->shape_to_composition(layer); });
        set_mask_action(menu, layer);
    }
    else
    {
        menu->addSeparator();
        QAction* to_layer = menu->addAction(QIcon::fromTheme(QStringLiteral("folder")),
                                            NodeMenu::tr("Convert to Layer"));
        QObject::connect(to_layer, &QAction::triggered, menu,
                         [group] { convert_group_type<model::Layer>(group, false); });
        QAction* to_mask = menu->addAction(QIcon::fromTheme(QStringLiteral("path-mask-edit")),
                                           NodeMenu::tr("Convert to Mask"));
        // Runs the same conversion as "Convert to Layer" and also sets the new layer's mask to
        // Alpha, within the same macro.
        QObject::connect(to_mask, &QAction::triggered, menu,
                         [group] { convert_group_type<model::Layer>(group, true); });
    }
    add_convert_to_path(menu, window, group);
}

void actions_image(NodeMenu* menu, NodeMenuWindow* window, model::Image* image)
{
    add_reset_transform(menu, image->document(), image->transform.get());
    menu->addSeparator();
    menu->addAction(menu_ref_property(QIcon::fromTheme(QStringLiteral("folder-pictures")),
                                      NodeMenu::tr("Image"), menu, &image->image)
                        ->menuAction());
    // The image goes along with its bitmap so that the window can add actions for both; for a
    // bitmap node by itself the constructor passes null instead.
    window->add_bitmap_actions(menu, image->image.get(), image);
    QAction* trace = menu->addAction(QIcon::fromTheme(QStringLiteral("bitmap-trace")),
                                     NodeMenu::tr("Trace Bitmap..."));
    QObject::connect(trace, &QAction::triggered, menu,
                     [window, image] { window->trace_dialog(image); });
}

void actions_precomp(NodeMenu* menu, NodeMenuWindow* window, model::PreCompLayer* layer)
{
    add_reset_transform(menu, layer->document(), layer->transform.get());
    QAction* rename = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-rename")),
                                      NodeMenu::tr("Rename from Composition"));
    QObject::connect(rename, &QAction::triggered, menu,
                     [window, layer] { window->rename_from_composition(layer); });
    QAction* decompose = menu->addAction(QIcon::fromTheme(QStringLiteral("archive-extract")),
                                         NodeMenu::tr("Decompose"));
    QObject::connect(decompose, &QAction::triggered, menu,
                     [window, layer] { window->decompose(layer); });
}

void actions_text(NodeMenu* menu, NodeMenuWindow* window, model::TextShape* text)
{
    QAction* remove = menu->addAction(QIcon::fromTheme(QStringLiteral("text-remove-from-path")),
                                      NodeMenu::tr("Remove from Path"));
    // Without a path there is nothing to detach from, so the action is greyed out. The click
    // clears the reference by setting an empty QVariant.
    remove->setEnabled(text->path.get() != nullptr);
    QObject::connect(remove, &QAction::triggered, menu,
                     [text] { text->path.set_undoable(QVariant(), true); });
    menu->addSeparator();
    add_convert_to_path(menu, window, text);
}

void actions_shape(NodeMenu* menu, NodeMenuWindow* window, model::ShapeElement* shape)
{
    QAction* remove = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-delete-remove")),
                                      NodeMenu::tr("Delete"));
    QObject::connect(remove, &QAction::triggered, menu, [shape] {
        shape->push_command(new command::RemoveObject<model::ShapeElement>(shape, shape->owner()));
    });
    QAction* duplicate = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-duplicate")),
                                         NodeMenu::tr("Duplicate"));
    // duplicate_shape() may return no command, in which case neither the document nor the
    // selection changes.
    QObject::connect(duplicate, &QAction::triggered, menu, [shape, window] {
        auto command = command::duplicate_shape(shape);
        if ( !command )
            return;
        // The clone's address is taken while the command is still held here, because release()
        // hands the command over on the next line. Selecting comes after the push, when the clone
        // has been added to the document.
        model::ShapeElement* clone = command->object_pointer();
        shape->push_command(command.release());
        window->selection_manager()->set_current_document_node(clone);
    });
    menu->addSeparator();
    move_action(menu, shape, command::ReorderCommand::MoveTop);
    move_action(menu, shape, command::ReorderCommand::MoveUp);
    move_action(menu, shape, command::ReorderCommand::MoveDown);
    move_action(menu, shape, command::ReorderCommand::MoveBottom);
    QAction* move_to =
        menu->addAction(QIcon::fromTheme(QStringLiteral("selection-move-to-layer-above")),
                        NodeMenu::tr("Move to..."));
    // A cancelled dialog gives null, and picking the list that already holds the shape is treated
    // the same way, so neither leaves an undo step. Otherwise the shape is appended: in a target
    // with 3 shapes it lands at index 3.
    QObject::connect(move_to, &QAction::triggered, menu, [shape, window] {
        ShapeListProperty* owner = shape->owner();
        ShapeListProperty* target = window->choose_shape_parent(shape);
        if ( !target || target == owner )
            return;
        shape->push_command(
            new command::MoveObject<model::ShapeElement>(shape, owner, target, target->size()));
    });
    menu->addSeparator();

    if ( auto group = qobject_cast<model::Group*>(shape) )
        actions_group(menu, window, group);
    else if ( auto image = qobject_cast<model::Image*>(shape) )
        actions_image(menu, window, image);
    else if ( auto precomp = qobject_cast<model::PreCompLayer*>(shape) )
        actions_precomp(menu, window, precomp);
    else if ( auto text = qobject_cast<model::TextShape*>(shape) )
        actions_text(menu, window, text);
    else
    {
        // This may directly follow the separator added before the class tests; QMenu collapses
        // adjacent separators by default, so only one line shows.
        menu->addSeparator();
        add_convert_to_path(menu, window, shape);
    }
}

void change_speed(model::DocumentNode* node, QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::DoubleInput);
    // The lower limit keeps the division below away from zero: the smallest speed, 0.001, gives a
    // stretch factor of 1000.
    dialog.setDoubleRange(0.001, 999);
    dialog.setDoubleValue(1);
    // Three decimals are needed for the 0.001 limit to be entered without rounding.
    dialog.setDoubleDecimals(3);
    dialog.setWindowTitle(NodeMenu::tr("Stretch time"));
    dialog.setLabelText(NodeMenu::tr("Speed Multiplier"));
    if ( dialog.exec() != QDialog::Accepted )
        return;
    // Speed and duration are inverse, so the command gets the reciprocal: speed 2 stretches time
    // by 0.5, and speed 0.5 stretches it by 2.
    node->push_command(
        new command::StretchTimeCommand<model::DocumentNode>(node, 1 / dialog.doubleValue()));
}

} // namespace

// The node is dereferenced at once and must not be null. Visual nodes get the toggles plus shape
// or composition entries, bitmaps get the window's bitmap actions, and the speed change is added
// whatever the class.
NodeMenu::NodeMenu(model::DocumentNode* node, NodeMenuWindow* window, QWidget* parent)
    : QMenu(parent)
{
    setTitle(node->object_name());
    setIcon(node->tree_icon());
    addSection(node->tree_icon(), node->object_name());

    if ( auto visual = qobject_cast<model::VisualNode*>(node) )
    {
        togglable_action(this, &visual->visible, QStringLiteral("view-visible"), tr("Visible"));
        togglable_action(this, &visual->locked, QStringLiteral("object-locked"), tr("Locked"));
        addSeparator();
        if ( auto shape = qobject_cast<model::ShapeElement*>(node) )
            actions_shape(this, window, shape);
        else if ( qobject_cast<model::Composition*>(node) )
            if ( QMenu* layers = window->create_layer_menu() )
                addAction(layers->menuAction());
    }
    else if ( auto bitmap = qobject_cast<model::Bitmap*>(node) )
    {
        window->add_bitmap_actions(this, bitmap, nullptr);
    }

    addSeparator();
    QAction* speed = addAction(QIcon::fromTheme(QStringLiteral("speedometer")), tr("Change speed"));
    // The dialog is parented to the menu's parent rather than to the menu, which closes when the
    // action is chosen.
    connect(speed, &QAction::triggered, this, [node, parent] { change_speed(node, parent); });
}

} // namespace kelvane::gui
