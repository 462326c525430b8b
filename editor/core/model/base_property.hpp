#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include "editor/core/model/property_traits.hpp"
#include "editor/core/model/frame_time.hpp"

namespace kelvane::model {

class Object;
class Document;

/**
 * A named, typed value holder that belongs to one model object, registers itself with it
 * and reports every change to it. Values travel through QVariant at this interface.
 */
class BaseProperty
{
    Q_GADGET

public:
    BaseProperty(Object* object, const QString& name, PropertyTraits traits);
    virtual ~BaseProperty() = default;

    BaseProperty(const BaseProperty&) = delete;
    BaseProperty& operator=(const BaseProperty&) = delete;

    virtual QVariant value() const = 0;
    virtual bool set_value(const QVariant& value) = 0;
    /// Pushes an undoable change on the owner's document; false when the value is refused.
    virtual bool set_undoable(const QVariant& value, bool commit = true);
    virtual void set_time(FrameTime time) = 0;
    /// False for properties whose set_time does nothing, so moving in time can pass them by.
    virtual bool follows_time() const { return true; }
    virtual void transfer(Document* document);
    virtual bool valid_value(const QVariant& value) const = 0;
    virtual bool assign_from(const BaseProperty* other);
    virtual void stretch_time(double multiplier);

    Object* object() const { return object_; }
    const QString& name() const { return *name_; }
    PropertyTraits traits() const { return traits_; }

    /// Tells the owner that the value changed (hook, signals, visual notifications).
    void value_changed();

private:
    Object* object_;
    /// Shared by every property of the same name.
    const QString* name_;
    PropertyTraits traits_;
};

} // namespace kelvane::model
