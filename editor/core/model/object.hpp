#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>

#include "editor/core/model/base_property.hpp"
#include "editor/core/model/frame_time.hpp"

class QUndoCommand;

namespace kelvane::model {

class Document;

namespace detail {

/// The text after the last ':' of a class name; the whole name when it has none.
QString naked_type_name(QString class_name);
/// The naked class name of a meta-object.
QString naked_type_name(const QMetaObject* meta);

} // namespace detail

/**
 * Base of everything a document is made of: a QObject with an ordered registry of named
 * properties, the document it belongs to and its own current time.
 */
class Object : public QObject
{
    Q_OBJECT

public:
    explicit Object(Document* document);
    ~Object() override;

    virtual void assign_from(const Object* other);
    virtual QString object_name() const;
    virtual QString type_name_human() const;
    virtual void set_time(FrameTime t);
    virtual void stretch_time(double multiplier);

    Document* document() const;
    FrameTime time() const;
    /// How many times the object moved in time: properties passed by at a move tell by it
    /// that their own time is behind.
    quint64 time_moves() const;
    /// A property started or stopped following time (its first keyframe came or its last went).
    void timed_properties_changed();
    QString type_name() const;

    void add_property(BaseProperty* prop);
    /// Room for the properties of the next object built on this thread, taken by its
    /// constructor (and by no object it builds in turn): for a builder that knows how many
    /// its class has.
    static void expect_properties(std::size_t count);
    /// Gives back the room the property registry grew by and did not fill, here and in the
    /// sub-objects: for a built object, whose properties are all known.
    void fit_properties();
    const std::vector<BaseProperty*>& properties() const;
    BaseProperty* get_property(const QString& name) const;
    bool has(const QString& name) const;
    QVariant get(const QString& name) const;
    bool set(const QString& name, const QVariant& value);
    bool set_undoable(const QString& name, const QVariant& value);

    void property_value_changed(const BaseProperty* prop, const QVariant& value);

    /// The object that holds this one as a sub-object, told of its property changes
    /// (set by the sub-object property).
    void set_sub_object_owner(Object* owner);
    /// The object holding this one as a sub-object, null when none does.
    Object* sub_object_owner() const;

    /// False when no signal of this object has a receiver, so that emitting can be passed by.
    /// Kept by connectNotify and disconnectNotify, and never false while one is connected
    /// (a disconnection Qt does not report leaves it true). Reading it costs less than Qt's
    /// own check, which reaches into the object's private data at every emission.
    bool has_receivers() const;

    /// Hands the command to the document's undo stack; without a document it is dropped.
    void push_command(QUndoCommand* command);

    void transfer(Document* document);

    void clone_into(Object* dest) const;
    virtual std::unique_ptr<Object> clone_impl() const;

    /// Logs that an undoable change was refused because there is no document.
    static void log_no_document(const Object* object, const QString& what);

signals:
    void property_changed(const kelvane::model::BaseProperty* property, const QVariant& value);
    void visual_property_changed(const kelvane::model::BaseProperty* property,
                                 const QVariant& value);
    void removed();

protected:
    virtual void on_property_changed(const BaseProperty* prop, const QVariant& value);
    /// A property of a sub-object of this object changed. Told directly, ahead of the
    /// sub-object's property_changed: a connection to that signal costs each shape some
    /// 700 bytes.
    virtual void on_sub_object_changed(Object* sub, const BaseProperty* prop,
                                       const QVariant& value);
    virtual void on_transfer(Document* document);

    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::model
