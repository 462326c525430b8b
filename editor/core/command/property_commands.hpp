#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

#include "editor/core/command/base.hpp"

namespace kelvane::model {
class BaseProperty;
} // namespace kelvane::model

namespace kelvane::command {

/**
 * One change of a plain property: redo sets after, undo sets before.
 */
class SetPropertyValue : public MergeableCommand<SetPropertyValueId, SetPropertyValue>
{
public:
    SetPropertyValue(model::BaseProperty* property, const QVariant& before, const QVariant& after,
                     bool commit, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    bool merge_with(const SetPropertyValue& other);

private:
    model::BaseProperty* property;
    QVariant before;
    QVariant after;
};

/**
 * Several plain properties changed as one step; old values are read at construction.
 */
class SetMultipleProperties
    : public MergeableCommand<SetMultiplePropertiesId, SetMultipleProperties>
{
public:
    SetMultipleProperties(const QString& name, bool commit,
                          const QList<model::BaseProperty*>& props, const QVariantList& after,
                          QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    bool merge_with(const SetMultipleProperties& other);

private:
    QList<model::BaseProperty*> props;
    QVariantList before;
    QVariantList after;
};

} // namespace kelvane::command
