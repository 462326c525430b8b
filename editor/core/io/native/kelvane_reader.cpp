#include "editor/core/io/native/kelvane_format.hpp"

#include <algorithm>
#include <limits>

#include <QJsonParseError>

#include "editor/core/io/native/import_state.hpp"
#include "editor/core/io/native/json_tree.hpp"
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

/// The "format_version" of the document, 0 when it has none.
int tree_version(detail::JsonTree& tree)
{
    detail::JsonTree::Node* format = tree.member(tree.root(), QStringLiteral("format"));
    detail::JsonTree::Node* version =
        format ? tree.member(*format, QStringLiteral("format_version")) : nullptr;
    return version ? tree.to_json(*version).toInt(0) : 0;
}

} // namespace

bool KelvaneFormat::on_open(QIODevice& file, const QString&, model::Document* document,
                            const QVariantMap&)
{
    if ( !document )
        return false;

    QByteArray data = read_whole(file);
    {
        // A file of this version is read through the quicker tree; anything else (older
        // versions to upgrade, text the tree leaves to Qt, errors) through Qt's.
        detail::JsonTree tree;
        if ( tree.parse(data) && tree_version(tree) >= format_version )
        {
            data = QByteArray();
            int document_version = tree_version(tree);
            if ( document_version > format_version )
                warning(tr("Opening a file from a newer version of Kelvane"));
            {
                detail::ImportState state(this, document, document_version);
                state.load_document(tree);
            }
            tree = detail::JsonTree();
            return finish_open(document);
        }
    }

    QJsonParseError parse_error;
    QJsonDocument json = QJsonDocument::fromJson(data, &parse_error);
    data = QByteArray();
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
    int document_version =
        top[QStringLiteral("format")].toObject()[QStringLiteral("format_version")].toInt(0);
    if ( document_version > format_version )
        warning(tr("Opening a file from a newer version of Kelvane"));

    {
        detail::ImportState state(this, document, document_version);
        state.load_document(std::move(top));
    }
    return finish_open(document);
}

bool KelvaneFormat::finish_open(model::Document* document)
{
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
