#pragma once

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"
#include "editor/core/io/svg/svg_parser.hpp"

namespace kelvane::io::svg {

/**
 * The SVG clipboard form: copied nodes as a still SVG document at the current time; pasted
 * SVG text read into new objects, top-level Inkscape layers as layers.
 */
class SvgMime : public mime::MimeSerializer
{
public:
    QString slug() const override { return QStringLiteral("svg"); }
    QString name() const override;
    QStringList mime_types() const override { return {QStringLiteral("image/svg+xml")}; }
    QByteArray serialize(const std::vector<model::DocumentNode*>& nodes) const override;
    mime::DeserializedData deserialize(const QByteArray& data) const override;
    bool can_deserialize() const override { return true; }

    SvgParser::GroupMode group_mode = SvgParser::Inkscape;

    static Autoreg<SvgMime> autoreg;
};

} // namespace kelvane::io::svg
