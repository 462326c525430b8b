#pragma once

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"

namespace kelvane::io::mime {

/// The native clipboard array as indented JSON text, for other programs; write only.
class JsonMime : public MimeSerializer
{
public:
    QString slug() const override { return QStringLiteral("json"); }
    QString name() const override;
    QStringList mime_types() const override
    {
        return {QStringLiteral("application/json"), QStringLiteral("text/plain")};
    }
    QByteArray serialize(const std::vector<model::DocumentNode*>& nodes) const override;
    bool can_deserialize() const override { return false; }

    static Autoreg<JsonMime> autoreg;
};

} // namespace kelvane::io::mime
