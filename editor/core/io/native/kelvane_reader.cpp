#include "editor/core/io/native/kelvane_format.hpp"

#include <algorithm>
#include <limits>

#include <QJsonParseError>

#include "editor/core/io/native/import_state.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::kelvane {

namespace {

/// The rest of the device, read in one piece when its size is known: reading it in growing
/// steps costs a large file a fifth of its load time.
QByteArray read_whole(QIODevice& file)
{
    QByteArray data;
    qint64 left = file.isSequential() ? 0 : file.size() - file.pos();
    if ( left > 0 && left < std::numeric_limits<qsizetype>::max() )
    {
        data.resize(qsizetype(left));
        qint64 got = file.read(data.data(), left);
        data.resize(qsizetype(std::max<qint64>(got, 0)));
    }
    data += file.readAll();
    return data;
}

} // namespace

bool KelvaneFormat::on_open(QIODevice& file, const QString&, model::Document* document, const QVariantMap&)
{
    if ( !document )
        return false;

    QJsonParseError parse_error;
    QJsonDocument json = QJsonDocument::fromJson(read_whole(file), &parse_error);
    if ( parse_error.error != QJsonParseError::NoError )
    {
        error(tr("Could not parse JSON: %1").arg(parse_error.errorString()));
        return false;
    }
    if ( !json.isObject() )
    {
        error(tr("No JSON object found"));
        return false;
    }

    QJsonObject top = json.object();
    json = QJsonDocument();
    int document_version = top[QStringLiteral("format")].toObject()[QStringLiteral("format_version")].toInt(0);
    if ( document_version > format_version )
        warning(tr("Opening a file from a newer version of Kelvane"));

    {
        detail::ImportState state(this, document, document_version);
        state.load_document(std::move(top));
    }

    if ( !first_composition(document) )
    {
        if ( auto list = composition_list(document) )
        {
            model::Composition empty(document);
            list->insert_clone(&empty, -1);
        }
        error(tr("Missing composition"));
        return false;
    }
    return true;
}

} // namespace kelvane::io::kelvane
