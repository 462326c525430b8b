#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QMimeData>
#include <QStringList>

#include "editor/app/log/log_line.hpp"

namespace kelvane::model {
class Composition;
class Document;
class DocumentNode;
} // namespace kelvane::model

namespace kelvane::io::mime {

/**
 * Pasted content: a private document holding the pasted nodes and assets, and the
 * composition whose shapes receive the pasted shape elements.
 */
class DeserializedData
{
public:
    DeserializedData();
    DeserializedData(DeserializedData&& other) noexcept;
    DeserializedData& operator=(DeserializedData&& other) noexcept;
    DeserializedData(const DeserializedData&) = delete;
    DeserializedData& operator=(const DeserializedData&) = delete;
    ~DeserializedData();

    /// A new private document with one composition in it, as main.
    void initialize_data();
    bool empty() const;

    std::unique_ptr<model::Document> document;
    model::Composition* main = nullptr;

private:
    /// Holds main while the document's assets have no composition list to put it in.
    std::unique_ptr<model::Composition> detached_main;
};

/**
 * Turns document nodes into clipboard bytes under one or more MIME types and, where it
 * can, such bytes back into nodes.
 */
class MimeSerializer
{
public:
    virtual ~MimeSerializer() = default;

    virtual QString slug() const = 0;
    virtual QString name() const = 0;
    virtual QStringList mime_types() const = 0;
    virtual QByteArray serialize(const std::vector<model::DocumentNode*>& nodes) const = 0;
    virtual DeserializedData deserialize(const QByteArray& data) const;
    virtual bool can_deserialize() const = 0;
    virtual void to_mime_data(QMimeData& out, const std::vector<model::DocumentNode*>& nodes) const;

    /// One line in the application log under this serializer's slug.
    void message(const QString& text, app::log::Severity severity) const;
    DeserializedData from_mime_data(const QMimeData& data) const;
};

} // namespace kelvane::io::mime
