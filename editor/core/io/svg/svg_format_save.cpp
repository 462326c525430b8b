#include "editor/core/io/svg/svg_format.hpp"

#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/utils/gzip.hpp"

namespace kelvane::io::svg {

bool SvgFormat::on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                        const QVariantMap& settings)
{
    SvgRenderer renderer(Smil, CssFontType(settings.value(QStringLiteral("font_type"), 0).toInt()));
    renderer.write_main(composition);
    if ( filename.endsWith(QLatin1String(".svgz")) || settings.value(QStringLiteral("compressed"), false).toBool() )
    {
        bool failed = false;
        {
            utils::gzip::GzipStream gzip(&file, [this, &failed](const QString& text) {
                failed = true;
                warning(text);
            });
            gzip.open(QIODevice::WriteOnly);
            if ( !renderer.write(&gzip, false) )
                failed = true;
        }
        return !failed;
    }
    // A device that takes only part of the text is a failed save: the caller keeps the old file.
    return renderer.write(&file, true);
}

} // namespace kelvane::io::svg
