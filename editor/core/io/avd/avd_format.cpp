#include "editor/core/io/avd/avd_format.hpp"

#include <QFileInfo>

#include "editor/core/io/avd/avd_parser.hpp"
#include "editor/core/io/avd/avd_renderer.hpp"

namespace kelvane::io::avd {

bool AvdFormat::on_open(QIODevice& file, const QString& filename, model::Document* document, const QVariantMap& settings)
{
    const QVariant forced = settings.value(QStringLiteral("forced_size"));
    const QSize forced_size = forced.isValid() && forced.canConvert<QSize>() ? forced.toSize() : QSize(-1, -1);
    const double default_time = settings.value(QStringLiteral("default_time"), 0.f).toFloat();
    // References resolve against the folder of the opened file, made absolute so a relative
    // name behaves the same whatever the working folder becomes later.
    const QDir resource_path(QFileInfo(filename).absolutePath());
    try
    {
        AvdParser parser(&file, resource_path, document, [this](const QString& text) { warning(text); }, this,
                         forced_size, default_time);
        parser.parse_to_document();
    }
    catch ( const svg::SvgParseError& error )
    {
        emit message(error.formatted(QFileInfo(filename).fileName().section(u'.', 0, 0)), app::log::Error);
        return false;
    }
    return true;
}

bool AvdFormat::on_save(QIODevice& file, const QString&, model::Composition* composition, const QVariantMap&)
{
    AvdRenderer renderer([this](const QString& text) { warning(text); });
    return renderer.write_file(composition, &file);
}

} // namespace kelvane::io::avd
