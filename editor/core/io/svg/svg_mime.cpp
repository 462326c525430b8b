/*
 * Turns copied nodes into SVG text and pasted SVG text into objects; a parse error becomes a
 * warning and an empty result.
 */
#include "editor/core/io/svg/svg_mime.hpp"

#include <QBuffer>
#include <QCoreApplication>

#include "editor/core/io/svg/svg_renderer.hpp"

namespace kelvane::io::svg {

QString SvgMime::name() const
{
    return QCoreApplication::translate("SvgMime", "SVG");
}

QByteArray SvgMime::serialize(const std::vector<model::DocumentNode*>& nodes) const
{
    SvgRenderer renderer(Still, FontFaceUrl);
    for ( model::DocumentNode* node : nodes )
        renderer.write_node(node);
    return renderer.dom().toByteArray(0);
}

mime::DeserializedData SvgMime::deserialize(const QByteArray& data) const
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    try
    {
        // The document is null because parse_to_objects supplies its own. The bare QDir is
        // relative, which linked_image takes as having no folder to read pictures from.
        SvgParser parser(
            &buffer, group_mode, nullptr,
            [this](const QString& text) { message(text, app::log::Warning); }, nullptr,
            QSize(-1, -1), 180, QDir());
        return parser.parse_to_objects();
    }
    catch ( const SvgParseError& error )
    {
        message(error.formatted(QStringLiteral("Clipboard")), app::log::Warning);
        return {};
    }
}

} // namespace kelvane::io::svg
