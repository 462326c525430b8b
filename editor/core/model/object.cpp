#include "editor/core/model/object.hpp"

#include <atomic>
#include <utility>

#include <QMetaMethod>
#include <QVarLengthArray>
#include <QThread>
#include <QUndoCommand>

#include "editor/app/log/log.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::model {

QString detail::naked_type_name(QString class_name)
{
    const int colon = class_name.lastIndexOf(':');
    if ( colon == -1 )
        return class_name;
    return class_name.mid(colon + 1);
}

QString detail::naked_type_name(const QMetaObject* meta)
{
    return naked_type_name(QString::fromUtf8(meta->className()));
}

// What a move in time reads, and what telling of a changed value reads, comes first, so
// that it shares the first cache lines: a document moves thousands of objects at each
// frame, and each line more is one more trip to memory for each of them.
class Object::Private
{
public:
    FrameTime current_time = 0;
    quint64 time_moves = 0;
    Document* document = nullptr;
    /// Connections made to this object's signals, less the disconnections reported one by one.
    std::atomic<int> connections = 0;
    bool timed_known = false;
    /// The properties that follow time, found at the first move in time (properties are
    /// all known by then; adding one asks for them again). Held in place, the first ones
    /// next to the fields above.
    QVarLengthArray<BaseProperty*, 4> timed_properties;
    // Names are found by a walk of the list rather than a map: an object has a few dozen
    // properties at most, and a map of its own cost each object about 450 bytes, over 2 KB
    // for each rectangle an SVG file brings.
    std::vector<BaseProperty*> property_list;
    Object* sub_object_owner = nullptr;
};

namespace {

thread_local std::size_t expected_properties = 0;

} // namespace

void Object::expect_properties(std::size_t count)
{
    expected_properties = count;
}

Object::Object(Document* document) : d(std::make_unique<Private>())
{
    // Taken before the members are built, sub-objects among them. Without a count, room for
    // the properties most classes have: grown from nothing the registry would move some five
    // times for each object. A list trims it to size as it takes the object in.
    constexpr std::size_t usual_properties = 16;
    const std::size_t count = std::exchange(expected_properties, 0);
    d->property_list.reserve(count ? count : usual_properties);
    d->document = document;
    if ( document && document->thread() != thread() )
        moveToThread(document->thread());
}

Object::~Object() = default;

void Object::assign_from(const Object* other)
{
    other->clone_into(this);
}

QString Object::object_name() const
{
    return type_name_human();
}

QString Object::type_name_human() const
{
    return tr("Unknown Object");
}

void Object::set_time(FrameTime t)
{
    d->current_time = t;
    d->time_moves++;
    if ( !d->timed_known )
    {
        d->timed_properties.clear();
        for ( BaseProperty* prop : d->property_list )
            if ( prop->follows_time() )
                d->timed_properties.push_back(prop);
        d->timed_known = true;
    }
    for ( BaseProperty* prop : d->timed_properties )
        prop->set_time(t);
}

void Object::stretch_time(double multiplier)
{
    for ( BaseProperty* prop : d->property_list )
        prop->stretch_time(multiplier);
    d->current_time *= multiplier;
}

Document* Object::document() const
{
    return d->document;
}

FrameTime Object::time() const
{
    return d->current_time;
}

quint64 Object::time_moves() const
{
    return d->time_moves;
}

void Object::timed_properties_changed()
{
    d->timed_known = false;
}

QString Object::type_name() const
{
    return detail::naked_type_name(metaObject());
}

void Object::add_property(BaseProperty* prop)
{
    d->property_list.push_back(prop);
    d->timed_known = false;
}

void Object::fit_properties()
{
    // The registry grows by doubling while the members are built: a shape would otherwise
    // keep room for up to twice its properties.
    d->property_list.shrink_to_fit();
    for ( BaseProperty* prop : d->property_list )
        if ( prop->traits().type == PropertyTraits::Object &&
             !(prop->traits().flags & PropertyTraits::List) )
            if ( auto sub = dynamic_cast<SubObjectPropertyBase*>(prop) )
                sub->sub_object()->fit_properties();
}

const std::vector<BaseProperty*>& Object::properties() const
{
    return d->property_list;
}

BaseProperty* Object::get_property(const QString& name) const
{
    // From the back: a property added later under a name already taken is the one found.
    for ( auto it = d->property_list.rbegin(); it != d->property_list.rend(); ++it )
        if ( (*it)->name() == name )
            return *it;
    return nullptr;
}

bool Object::has(const QString& name) const
{
    return get_property(name) != nullptr;
}

QVariant Object::get(const QString& name) const
{
    if ( BaseProperty* prop = get_property(name) )
        return prop->value();
    return {};
}

bool Object::set(const QString& name, const QVariant& value)
{
    if ( BaseProperty* prop = get_property(name) )
        return prop->set_value(value);
    return false;
}

bool Object::set_undoable(const QString& name, const QVariant& value)
{
    if ( BaseProperty* prop = get_property(name) )
        return prop->set_undoable(value, true);
    return false;
}

void Object::property_value_changed(const BaseProperty* prop, const QVariant& value)
{
    on_property_changed(prop, value);
    if ( d->sub_object_owner )
        d->sub_object_owner->on_sub_object_changed(this, prop, value);
    if ( has_receivers() )
        emit property_changed(prop, value);
    if ( prop->traits().has(PropertyTraits::Visual) )
    {
        if ( d->document && d->document->graphics_watched() )
            d->document->invalidate_graphics_of(this);
        if ( has_receivers() )
            emit visual_property_changed(prop, value);
    }
}

bool Object::has_receivers() const
{
    return d->connections.load(std::memory_order_relaxed) > 0;
}

void Object::connectNotify(const QMetaMethod&)
{
    d->connections.fetch_add(1, std::memory_order_relaxed);
}

void Object::disconnectNotify(const QMetaMethod& signal)
{
    // Disconnecting every signal at once comes with an invalid method and no count: the
    // figure then stays as high as it was, which only keeps emitting to nobody.
    if ( signal.isValid() && d->connections.load(std::memory_order_relaxed) > 0 )
        d->connections.fetch_sub(1, std::memory_order_relaxed);
}

void Object::on_property_changed(const BaseProperty*, const QVariant&) {}

void Object::set_sub_object_owner(Object* owner)
{
    d->sub_object_owner = owner;
}

Object* Object::sub_object_owner() const
{
    return d->sub_object_owner;
}

void Object::on_sub_object_changed(Object*, const BaseProperty*, const QVariant&) {}

void Object::push_command(QUndoCommand* command)
{
    if ( !d->document )
    {
        log_no_document(this, command->text());
        delete command;
        return;
    }
    d->document->push_command(command);
}

void Object::log_no_document(const Object* object, const QString& what)
{
    app::log::Log("Object", object ? object->type_name() : QString())
        .log(QStringLiteral("undoable change without a document refused: %1").arg(what),
             app::log::Warning);
}

void Object::transfer(Document* document)
{
    if ( document && document->thread() != thread() )
        moveToThread(document->thread());
    on_transfer(document);
    d->document = document;
    for ( BaseProperty* prop : d->property_list )
        prop->transfer(document);
}

void Object::on_transfer(Document*) {}

void Object::clone_into(Object* dest) const
{
    if ( dest->metaObject() != metaObject() )
    {
        app::log::Log log("Object", type_name());
        log.log(
            QStringList{"trying to clone into", dest->type_name(), "from", type_name()}.join(' '),
            app::log::Error);
        log.log(QStringList{"make sure clone_covariant is implemented for", type_name(),
                            "or use KELVANE_OBJECT"}
                    .join(' '),
                app::log::Info);
        return;
    }

    for ( BaseProperty* prop : d->property_list )
        if ( BaseProperty* other = dest->get_property(prop->name()) )
            other->assign_from(prop);
}

std::unique_ptr<Object> Object::clone_impl() const
{
    auto object = std::make_unique<Object>(d->document);
    clone_into(object.get());
    return object;
}

} // namespace kelvane::model
