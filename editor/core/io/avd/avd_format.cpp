#include "editor/core/io/avd/avd_format.hpp"

#include <QFileInfo>
#include <QRegularExpression>

#include "editor/core/io/avd/avd_parser.hpp"
#include "editor/core/io/avd/avd_renderer.hpp"

namespace kelvane::io::avd {

namespace {

/// The folder references of a file resolve against, made absolute so a relative name behaves
/// the same whatever the working folder becomes later: the resource folder above the file's
/// own when that is one of its type folders (res/drawable, res/drawable-hdpi), else the
/// file's own folder.
QDir resource_root(const QString& filename)
{
    static const QRegularExpression type_folder(QStringLiteral(
        "^(anim|animator|color|drawable|font|interpolator|layout|menu|mipmap|navigation|raw|"
        "transition|values|xml)(-[A-Za-z0-9_+-]+)?$"));
    QDir folder(QFileInfo(filename).absolutePath());
    if ( type_folder.match(folder.dirName()).hasMatch() && !folder.isRoot() )
        folder.cdUp();
    return folder;
}

} // namespace

bool AvdFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap& settings)
{
    const QVariant forced = settings.value(QStringLiteral("forced_size"));
    const QSize forced_size =
        forced.isValid() && forced.canConvert<QSize>() ? forced.toSize() : QSize(-1, -1);
    const double default_time = settings.value(QStringLiteral("default_time"), 0.f).toFloat();
    const QDir resource_path = resource_root(filename);
    try
    {
        AvdParser parser(
            &file, resource_path, document, [this](const QString& text) { warning(text); }, this,
            forced_size, default_time);
        parser.parse_to_document();
    }
    catch ( const svg::SvgParseError& error )
    {
        emit message(error.formatted(QFileInfo(filename).fileName().section(u'.', 0, 0)),
                     app::log::Error);
        return false;
    }
    return true;
}

bool AvdFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                        const QVariantMap&)
{
    AvdRenderer renderer([this](const QString& text) { warning(text); });
    return renderer.write_file(composition, &file);
}

} // namespace kelvane::io::avd
