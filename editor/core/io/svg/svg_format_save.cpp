/*
 * Saves a composition as animated SVG and offers the choice of how its fonts are included. The
 * choice travels under the key "font_type" from save_settings to on_save, which hands it to the
 * renderer as the upper limit for each font. Plain and compressed output share the same renderer
 * and differ only in the device it writes to.
 */
#include "editor/core/io/svg/svg_format.hpp"

#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/app/settings/settings_group.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/utils/gzip.hpp"

namespace kelvane::io::svg {

std::unique_ptr<app::settings::SettingsGroup>
SvgFormat::save_settings(model::Composition* composition) const
{
    // The modes are compared by enum value: the font with the highest suggestion decides how many
    // modes are offered.
    int highest = Ignore;
    if ( composition && composition->document() )
        for ( model::EmbeddedFont* font : composition->document()->assets()->fonts()->values )
            highest = std::max<int>(highest, SvgRenderer::suggested_type(font));
    if ( highest == Ignore )
        return {};
    const std::pair<QString, int> modes[] = {
        {tr("Ignore"), Ignore},
        {tr("Embedded data"), EmbeddedData},
        {tr("Font face with external url"), FontFaceUrl},
        {tr("External Stylesheet"), ExternalStylesheet},
    };
    // The map is keyed by translated label, so the choices are sorted by label and two modes must
    // not share one translation.
    QVariantMap choices;
    for ( const auto& [label, value] : modes )
        if ( value <= highest )
            choices[label] = value;
    std::vector<app::settings::Setting> settings;
    // The default stops at FontFaceUrl: linking a whole style sheet is offered when a font has
    // one, but the user has to pick it.
    settings.emplace_back(
        QStringLiteral("font_type"), QT_TRANSLATE_NOOP("Settings", "External Fonts"),
        QT_TRANSLATE_NOOP("Settings", "How to include external font"), app::settings::Setting::Int,
        std::min(highest, int(FontFaceUrl)), choices);
    return std::make_unique<app::settings::SettingsGroup>(std::move(settings));
}

bool SvgFormat::on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                        const QVariantMap& settings)
{
    SvgRenderer renderer(Smil, CssFontType(settings.value(QStringLiteral("font_type"), 0).toInt()),
                         [this](const QString& text) { warning(text); });
    if ( filename.endsWith(QLatin1String(".svgz")) ||
         settings.value(QStringLiteral("compressed"), false).toBool() )
    {
        // Declared outside the block because the stream's callback writes to it. The stream is
        // destroyed at the end of the block, before the result is read, so an error reported as
        // late as that still fails the save.
        bool failed = false;
        {
            utils::gzip::GzipStream gzip(&file, [this, &failed](const QString& text) {
                failed = true;
                warning(text);
            });
            gzip.open(QIODevice::WriteOnly);
            if ( !renderer.write_main(composition, &gzip, false) )
                failed = true;
        }
        return !failed;
    }
    // A device that takes only part of the text is a failed save: the caller keeps the old file.
    return renderer.write_main(composition, &file, true);
}

} // namespace kelvane::io::svg
