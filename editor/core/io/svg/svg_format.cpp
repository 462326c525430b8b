#include "editor/core/io/svg/svg_format.hpp"

#include <QBuffer>
#include <QFileInfo>

#include "editor/core/io/svg/svg_parser.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::io::svg {

bool SvgFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap& settings)
{
    const QVariant forced = settings.value(QStringLiteral("forced_size"));
    const QSize forced_size = forced.isValid() ? forced.toSize() : QSize(-1, -1);
    const double default_time = settings.value(QStringLiteral("default_time"), 0.f).toFloat();
    // A drawing without a file (a stream) has no folder, so it reads no file at all.
    const QDir resource_path = filename.isEmpty() ? QDir() : QFileInfo(filename).absoluteDir();
    auto on_warning = [this](const QString& text) { warning(text); };

    // Compression is told by content alone, so a compressed ".svg" opens too. Inflating stops
    // at the limit: a few kilobytes may ask for gigabytes.
    QByteArray inflated;
    QBuffer inflated_buffer(&inflated);
    QIODevice* input = &file;
    if ( utils::gzip::is_compressed(file) )
    {
        QStringList problems;
        utils::gzip::GzipStream gzip(
            &file, [&problems](const QString& text) { problems.push_back(text); });
        gzip.set_size_limit(utils::limits::max_inflated_bytes);
        gzip.open(QIODevice::ReadOnly);
        inflated = gzip.readAll();
        if ( gzip.ouput_size() >= gzip.size_limit() )
        {
            inflated.clear();
            emit message(gzip.errorString(), app::log::Error);
            return false;
        }
        for ( const QString& problem : problems )
            warning(problem);
        inflated_buffer.open(QIODevice::ReadOnly);
        input = &inflated_buffer;
    }

    try
    {
        SvgParser parser(input, SvgParser::Inkscape, document, on_warning, this, forced_size,
                         default_time, resource_path);
        parser.parse_to_document();
    }
    catch ( const SvgParseError& error )
    {
        emit message(error.formatted(QFileInfo(filename).fileName().section(u'.', 0, 0)),
                     app::log::Error);
        return false;
    }
    return true;
}

} // namespace kelvane::io::svg
