/*
 * Carries nodes to and from clipboard data: a serializer writes one byte array under all its MIME
 * types and reads back the first type it finds, giving a DeserializedData. That object owns a
 * private document and points main at the composition inside it, or at one it holds itself, which
 * has to be destroyed before the document.
 */
#include "editor/core/io/mime/mime_serializer.hpp"

#include "editor/app/log/log.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::mime {

DeserializedData::DeserializedData() = default;

// other keeps its main pointer but loses the document, so its empty() is true afterwards.
DeserializedData::DeserializedData(DeserializedData&& other) noexcept
    : document(std::move(other.document)), main(other.main),
      detached_main(std::move(other.detached_main))
{}

DeserializedData& DeserializedData::operator=(DeserializedData&& other) noexcept
{
    detached_main.reset();
    document = std::move(other.document);
    main = other.main;
    detached_main = std::move(other.detached_main);
    return *this;
}

DeserializedData::~DeserializedData()
{
    // main may belong to the document: it goes before the document does.
    detached_main.reset();
}

void DeserializedData::initialize_data()
{
    detached_main.reset();
    main = nullptr;
    document = std::make_unique<model::Document>(QString());
    // Pasted data is only data until it is inserted: links it carries are not followed.
    document->set_fetches_links(false);
    // Only a template: insert_clone puts a copy into the document, and main has to point at that
    // copy.
    auto comp = std::make_unique<model::Composition>(document.get());
    if ( auto list = composition_list(document.get()) )
    {
        main = qobject_cast<model::Composition*>(list->insert_clone(comp.get(), -1));
        if ( main )
            return;
    }
    main = comp.get();
    detached_main = std::move(comp);
}

bool DeserializedData::empty() const
{
    // Assets alone do not count: without a shape in main the data is empty.
    return !document || !main || main->shapes.empty();
}

DeserializedData MimeSerializer::deserialize(const QByteArray&) const
{
    return {};
}

void MimeSerializer::to_mime_data(QMimeData& out,
                                  const std::vector<model::DocumentNode*>& nodes) const
{
    QByteArray data = serialize(nodes);
    for ( const QString& type : mime_types() )
        out.setData(type, data);
}

void MimeSerializer::message(const QString& text, app::log::Severity severity) const
{
    app::log::Log(slug()).log(text, severity);
}

DeserializedData MimeSerializer::from_mime_data(const QMimeData& data) const
{
    if ( !can_deserialize() )
        return {};
    // The order of mime_types decides; once a type is present no other is tried, even if its bytes
    // give nothing.
    for ( const QString& type : mime_types() )
        if ( data.hasFormat(type) )
            return deserialize(data.data(type));
    return {};
}

} // namespace kelvane::io::mime
