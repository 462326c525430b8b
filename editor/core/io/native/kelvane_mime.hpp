#pragma once

#include <QJsonDocument>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"

namespace kelvane::io::kelvane {

/**
 * The native clipboard form: a JSON array of objects in the native object form, the
 * assets the copied nodes depend on first.
 */
class KelvaneMime : public mime::MimeSerializer
{
public:
    QString slug() const override { return QStringLiteral("kelvane"); }
    QString name() const override;
    QStringList mime_types() const override
    {
        return {QStringLiteral("application/vnd.kelvane.deru+json")};
    }
    QByteArray serialize(const std::vector<model::DocumentNode*>& nodes) const override;
    mime::DeserializedData deserialize(const QByteArray& data) const override;
    bool can_deserialize() const override { return true; }

    static QJsonDocument serialize_json(const std::vector<model::DocumentNode*>& nodes);

    static Autoreg<KelvaneMime> autoreg;
};

} // namespace kelvane::io::kelvane
