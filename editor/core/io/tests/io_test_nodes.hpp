#pragma once

#include <QGradientStops>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/shapes/group.hpp"

namespace kelvane::model::test {

/**
 * A group with one property of each value type that the shape classes do not hold
 * (colours, gradient stops, bytes, sizes, uuids, texts, a free reference), so that the
 * native format meets every type.
 */
class IoValues : public Group
{
    Q_OBJECT
    KELVANE_OBJECT(IoValues)

    KELVANE_ANIMATABLE(QColor, color, QColor(Qt::black))
    KELVANE_ANIMATABLE(QGradientStops, stops, QGradientStops{})
    KELVANE_PROPERTY(QByteArray, data, QByteArray())
    KELVANE_PROPERTY(QString, text, QString())
    KELVANE_PROPERTY(int, count, 0)
    KELVANE_PROPERTY(float, amount, 0.f)
    KELVANE_PROPERTY(QSizeF, extent, QSizeF())
    KELVANE_PROPERTY(QUuid, link_id, QUuid())
    KELVANE_PROPERTY_REFERENCE(kelvane::model::DocumentNode, target, {}, &IoValues::accept_target)

public:
    using Group::Group;

    bool accept_target(DocumentNode* node) const { return node != this; }
    QString type_name_human() const override { return QStringLiteral("Values"); }
};

} // namespace kelvane::model::test
