/*
 * Builds the context menu of an animatable property and carries out its actions as undoable
 * changes to the document. set_property stores the target and refreshes the titles and enabled
 * states; each slot then fetches the property again and does nothing if it is gone. Copied
 * keyframes travel over the clipboard as a value type followed by the value, and pasting needs the
 * types to match. The follow-path action goes through an opener shared by all menus.
 */
#include "animated_property_menu.hpp"

#include <QClipboard>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "editor/app/application.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/gui/graphics/selection_manager.hpp"

namespace kelvane::gui {

namespace {

// Without an application instance the action simply gets a null icon.
QIcon data_icon(const char* name)
{
    auto app = app::ApplicationCore::instance();
    return app ? QIcon(app->data_file(QString::fromLatin1(name))) : QIcon();
}

// A function-local static is created on first use, so an opener can be installed before any menu
// exists, whatever the order of static initialisation.
AnimatedPropertyMenu::FollowPathOpener& follow_path_opener()
{
    static AnimatedPropertyMenu::FollowPathOpener opener;
    return opener;
}

/// The value type of the keyframe on the clipboard; -1 when it holds none.
int clipboard_value_type(QVariant* value = nullptr)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if ( !data || !data->hasFormat(QString::fromLatin1(keyframe_mime_type)) )
        return -1;
    QByteArray bytes = data->data(QString::fromLatin1(keyframe_mime_type));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    // A record too short for the type puts the stream in an error state, which the check after the
    // read reports as no keyframe.
    qint32 type = -1;
    stream >> type;
    if ( stream.status() != QDataStream::Ok )
        return -1;
    if ( value )
        stream >> *value;
    return type;
}

} // namespace

// The order and the 32-bit width of the type must match what clipboard_value_type reads, or every
// paste would be refused or misread.
QByteArray keyframe_clipboard_data(int value_type, const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(value_type) << value;
    return bytes;
}

void copy_keyframe_to_clipboard(int value_type, const QVariant& value)
{
    auto data = new QMimeData();
    data->setData(QString::fromLatin1(keyframe_mime_type),
                  keyframe_clipboard_data(value_type, value));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

class AnimatedPropertyMenu::Private
{
public:
    // The property belongs to the document, which may drop it while the menu is kept.
    model::AnimatableBase* property() const
    {
        // The QPointer turns null when the property is destroyed, and the raw pointer is then no
        // longer handed out.
        return property_object.data() ? raw_property : nullptr;
    }

    QPointer<model::AnimatableBase> property_object;
    model::AnimatableBase* raw_property = nullptr;
    // Created by addSeparator and owned by the menu, unlike the member actions below, which have
    // no parent.
    QAction* title = nullptr;
    QAction paste{nullptr};
    QAction add{nullptr};
    QAction remove{nullptr};
    QAction clear{nullptr};
    QAction loop{nullptr};
    QAction follow{nullptr};
    SelectionManager* controller = nullptr;

    // Needs a live property. A shape's own composition comes first; for other objects, or a shape
    // outside a composition, the controller's current one is used. The result is null when there
    // is no controller either.
    model::Composition* composition() const
    {
        if ( auto element = qobject_cast<model::ShapeElement*>(property()->object()) )
            if ( auto comp = element->owner_composition() )
                return comp;
        return controller ? controller->current_composition() : nullptr;
    }

    void retranslate()
    {
        paste.setText(AnimatedPropertyMenu::tr("Paste Keyframe"));
        add.setText(AnimatedPropertyMenu::tr("Add Keyframe"));
        remove.setText(AnimatedPropertyMenu::tr("Remove Keyframe"));
        clear.setText(AnimatedPropertyMenu::tr("Clear Animations"));
        loop.setText(AnimatedPropertyMenu::tr("Loop Animation"));
        follow.setText(AnimatedPropertyMenu::tr("Follow Path..."));
    }
};

void AnimatedPropertyMenu::set_follow_path_opener(FollowPathOpener opener)
{
    follow_path_opener() = std::move(opener);
}

AnimatedPropertyMenu::AnimatedPropertyMenu(QWidget* parent)
    : QMenu(parent), d(std::make_unique<Private>())
{
    setIcon(QIcon::fromTheme(QStringLiteral("label")));
    // The separator carries the property's name as a heading above the actions.
    d->title = addSeparator();

    d->paste.setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    d->add.setIcon(data_icon("images/icons/keyframe-add.svg"));
    d->remove.setIcon(data_icon("images/icons/keyframe-remove.svg"));
    d->clear.setIcon(data_icon("images/icons/keyframe-remove.svg"));
    d->loop.setIcon(QIcon::fromTheme(QStringLiteral("media-repeat-all")));
    d->follow.setIcon(QIcon::fromTheme(QStringLiteral("draw-bezier-curves")));
    d->retranslate();

    addAction(&d->paste);
    addAction(&d->add);
    addAction(&d->remove);
    addAction(&d->clear);
    addSeparator();
    addAction(&d->loop);
    addAction(&d->follow);
    // Hidden until set_property gets a property of Point type.
    d->follow.setVisible(false);

    connect(&d->paste, &QAction::triggered, this, &AnimatedPropertyMenu::paste_keyframe);
    connect(&d->add, &QAction::triggered, this, &AnimatedPropertyMenu::add_keyframe);
    connect(&d->remove, &QAction::triggered, this, &AnimatedPropertyMenu::remove_keyframe);
    connect(&d->clear, &QAction::triggered, this, &AnimatedPropertyMenu::remove_all_keyframes);
    connect(&d->loop, &QAction::triggered, this, &AnimatedPropertyMenu::loop_keyframes);
    connect(&d->follow, &QAction::triggered, this, &AnimatedPropertyMenu::follow_path);
}

AnimatedPropertyMenu::~AnimatedPropertyMenu()
{
    // The actions are members: take them out of the menu before they go.
    clear();
}

void AnimatedPropertyMenu::set_controller(SelectionManager* controller)
{
    d->controller = controller;
}

// Null makes every slot do nothing but leaves the titles and enabled states as they were.
void AnimatedPropertyMenu::set_property(model::AnimatableBase* property)
{
    d->property_object = property;
    d->raw_property = property;
    if ( !property )
        return;
    setTitle(property->name());
    d->title->setText(property->name());
    d->follow.setVisible(property->traits().type == model::PropertyTraits::Point);
    refresh_actions();
}

model::AnimatableBase* AnimatedPropertyMenu::property() const
{
    return d->property();
}

// The enabled states are a snapshot: no signal is followed here, so call this again after the
// time, the keyframes or the clipboard change.
void AnimatedPropertyMenu::refresh_actions()
{
    model::AnimatableBase* property = d->property();
    if ( !property )
        return;
    int count = property->keyframe_count();
    bool on_keyframe = false;
    if ( count > 0 )
    {
        // A negative index becomes 0, which is valid because there is at least one keyframe. The
        // comparison of times then decides: with keyframes at 0, 10 and 20 and the time at 15, no
        // index gives a match, and Remove stays disabled.
        int index = std::max(0, property->keyframe_index(property->time()));
        on_keyframe = property->keyframe(index)->time() == property->time();
    }
    d->remove.setEnabled(on_keyframe);
    d->clear.setEnabled(count > 0);
    d->loop.setEnabled(count > 0);
    d->paste.setEnabled(can_paste());
}

bool AnimatedPropertyMenu::can_paste() const
{
    model::AnimatableBase* property = d->property();
    // The whole record is not needed here; the type at its front is enough to decide.
    return property && clipboard_value_type() == int(property->traits().type);
}

QAction* AnimatedPropertyMenu::action_paste() const
{
    return &d->paste;
}
QAction* AnimatedPropertyMenu::action_add() const
{
    return &d->add;
}
QAction* AnimatedPropertyMenu::action_remove() const
{
    return &d->remove;
}
QAction* AnimatedPropertyMenu::action_clear() const
{
    return &d->clear;
}
QAction* AnimatedPropertyMenu::action_loop() const
{
    return &d->loop;
}
QAction* AnimatedPropertyMenu::action_follow_path() const
{
    return &d->follow;
}

void AnimatedPropertyMenu::paste_keyframe()
{
    model::AnimatableBase* property = d->property();
    if ( !property )
        return;
    QVariant value;
    // The type is checked again because the clipboard may have changed since the action was
    // enabled.
    if ( clipboard_value_type(&value) != int(property->traits().type) )
        return;
    property->object()->push_command(
        new command::SetKeyframe(property, property->time(), value, true));
}

// Puts the first keyframe's value at the composition's last frame, so the animation ends where it
// began: a first value of 5 and a last frame of 60 give a keyframe of 5 at 60.
void AnimatedPropertyMenu::loop_keyframes()
{
    model::AnimatableBase* property = d->property();
    if ( !property || property->keyframe_count() == 0 )
        return;
    model::Composition* comp = d->composition();
    if ( !comp )
        return;
    QVariant value = property->keyframe(0)->value();
    double last = comp->animation->last_frame.get();
    property->object()->push_command(new command::SetKeyframe(property, last, value, true));
}

void AnimatedPropertyMenu::follow_path()
{
    model::AnimatableBase* property = d->property();
    // The type is checked here as well as in the action's visibility, since the slot is public and
    // can be called directly. An empty std::function would throw when called, so it is tested too.
    if ( !property || property->traits().type != model::PropertyTraits::Point ||
         !follow_path_opener() )
        return;
    follow_path_opener()(property, d->composition(), d->controller, parentWidget());
}

void AnimatedPropertyMenu::remove_all_keyframes()
{
    if ( model::AnimatableBase* property = d->property() )
        property->clear_keyframes_undoable(QVariant());
}

void AnimatedPropertyMenu::add_keyframe()
{
    if ( model::AnimatableBase* property = d->property() )
        property->add_smooth_keyframe_undoable(property->time(), property->value());
}

void AnimatedPropertyMenu::remove_keyframe()
{
    // The command is given the time rather than an index, so no lookup is needed here.
    if ( model::AnimatableBase* property = d->property() )
        property->object()->push_command(
            new command::RemoveKeyframeTime(property, property->time()));
}

void AnimatedPropertyMenu::changeEvent(QEvent* event)
{
    QMenu::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
}

} // namespace kelvane::gui
