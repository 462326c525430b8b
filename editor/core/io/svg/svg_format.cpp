#include "editor/core/io/svg/svg_format.hpp"

#include <QFileInfo>

#include "editor/core/io/svg/svg_parser.hpp"
#include "editor/core/utils/gzip.hpp"

namespace kelvane::io::svg {

bool SvgFormat::on_open(QIODevice& file, const QString& filename, model::Document* document, const QVariantMap& settings)
{
    const QVariant forced = settings.value(QStringLiteral("forced_size"));
    const QSize forced_size = forced.isValid() ? forced.toSize() : QSize(-1, -1);
    const double default_time = settings.value(QStringLiteral("default_time"), 0.f).toFloat();
    const QDir resource_path = QFileInfo(filename).dir();
    auto on_warning = [this](const QString& text) { warning(text); };

    // Compression is told by content alone, so a compressed ".svg" opens too.
    std::unique_ptr<utils::gzip::GzipStream> gzip;
    QIODevice* input = &file;
    if ( utils::gzip::is_compressed(file) )
    {
        gzip = std::make_unique<utils::gzip::GzipStream>(&file, on_warning);
        gzip->open(QIODevice::ReadOnly);
        input = gzip.get();
    }

    try
    {
        SvgParser parser(input, SvgParser::Inkscape, document, on_warning, this, forced_size, default_time, resource_path);
        parser.parse_to_document();
    }
    catch ( const SvgParseError& error )
    {
        emit message(error.formatted(QFileInfo(filename).fileName().section(u'.', 0, 0)), app::log::Error);
        return false;
    }
    return true;
}

} // namespace kelvane::io::svg
