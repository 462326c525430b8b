/*
 * Hands nodes to the clipboard writer of the native format and returns its JSON as indented text,
 * so both share one serialization.
 */
#include "editor/core/io/mime/json_mime.hpp"

#include <QCoreApplication>

#include "editor/core/io/native/kelvane_mime.hpp"

namespace kelvane::io::mime {

QString JsonMime::name() const
{
    return QCoreApplication::translate("QObject", "JSON");
}

QByteArray JsonMime::serialize(const std::vector<model::DocumentNode*>& nodes) const
{
    return kelvane::KelvaneMime::serialize_json(nodes).toJson(QJsonDocument::Indented);
}

} // namespace kelvane::io::mime
