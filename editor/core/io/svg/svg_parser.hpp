#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QDir>
#include <QIODevice>
#include <QSize>
#include <QString>

#include "editor/core/io/mime/mime_serializer.hpp"

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::svg {

/// Input that is not well-formed XML.
class SvgParseError : public std::exception
{
public:
    SvgParseError(QString message, int line, int column)
        : message(std::move(message)), line(line), column(column)
    {}

    QString formatted(const QString& filename) const;

    QString message;
    int line = -1;
    int column = -1;
};

/**
 * Reads one SVG document into a document: shapes, groups and layers, styles and style sheets,
 * gradients, transforms, references and SMIL animation. The XML is parsed on construction.
 */
class SvgParser
{
public:
    enum GroupMode
    {
        Groups = 0,
        Layers = 1,
        Inkscape = 2,
    };

    /// Most elements that references may repeat in one file, counting every copy: a few
    /// nested references fan out exponentially, and each copy becomes several model objects.
    static constexpr int max_expanded_elements = 20000;

    SvgParser(QIODevice* device, GroupMode group_mode, model::Document* document,
              const std::function<void(const QString&)>& on_warning = {},
              ImportExport* io = nullptr, QSize forced_size = QSize(), double default_time = 0,
              const QDir& resource_path = QDir());
    ~SvgParser();

    void parse_to_document();
    /// Reads into a fresh document of its own, for pasting.
    mime::DeserializedData parse_to_objects();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::io::svg
