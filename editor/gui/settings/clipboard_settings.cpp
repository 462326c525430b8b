/*
 * Keeps one table of clipboard formats for the whole process, built on the first mime_types()
 * call. The settings objects hold no state of their own: load() and save() move the enabled flags
 * between that table and the settings, and enabled_serializers() filters it for use. Serializers
 * are looked up once, while the table is built, so one registered later is not picked up.
 */
#include "editor/gui/settings/clipboard_settings.hpp"

#include <QCoreApplication>

#include "editor/app/application_core.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"

namespace kelvane::gui::settings {

const QString ClipboardSettings::native_slug = QStringLiteral("kelvane");

namespace {

std::vector<ClipboardSettings::MimeSettings> build_table()
{
    auto& registry = io::IoRegistry::instance();
    auto row = [&registry](const QString& slug, const QString& name, bool enabled,
                           const QString& icon) {
        return ClipboardSettings::MimeSettings{slug, name, registry.serializer_from_slug(slug),
                                               enabled, icon};
    };
    // Row order decides the order of enabled_serializers(). JSON starts disabled, so it takes part
    // only once its flag is turned on.
    return {
        row(ClipboardSettings::native_slug, QStringLiteral("Kelvane Animation"), true, {}),
        row(QStringLiteral("svg"), QStringLiteral("SVG"), true, QStringLiteral("image-svg+xml")),
        row(QStringLiteral("raster"), QStringLiteral("Raster Image"), true,
            QStringLiteral("image-png")),
        row(QStringLiteral("json"), QStringLiteral("JSON"), false,
            QStringLiteral("application-json")),
    };
}

} // namespace

QIcon ClipboardSettings::MimeSettings::icon() const
{
    if ( !icon_name.isEmpty() )
        return QIcon::fromTheme(icon_name);
    if ( auto application = app::ApplicationCore::instance() )
        return QIcon(application->data_file(QStringLiteral("images/logo.svg")));
    return {};
}

QString ClipboardSettings::MimeSettings::name() const
{
    return serializer ? serializer->name() : fallback_name;
}

std::vector<ClipboardSettings::MimeSettings>& ClipboardSettings::mime_types()
{
    static std::vector<MimeSettings> table = build_table();
    return table;
}

std::vector<io::mime::MimeSerializer*> ClipboardSettings::enabled_serializers()
{
    std::vector<io::mime::MimeSerializer*> result;
    // A row can be enabled and still have no serializer; skipping it keeps null pointers out of
    // the result.
    for ( const auto& row : mime_types() )
        if ( row.enabled && row.serializer )
            result.push_back(row.serializer);
    return result;
}

QString ClipboardSettings::label() const
{
    return QObject::tr("Clipboard");
}

QIcon ClipboardSettings::icon() const
{
    return QIcon::fromTheme(QStringLiteral("klipper"));
}

void ClipboardSettings::load(QSettings& settings)
{
    // The current flag serves as the default, so a missing key changes nothing: with no stored
    // values, the first load leaves SVG on and JSON off. The native row is passed over, so no
    // stored value can switch it off.
    for ( auto& row : mime_types() )
        if ( row.slug != native_slug )
            row.enabled = settings.value(row.slug, row.enabled).toBool();
}

void ClipboardSettings::save(QSettings& settings)
{
    for ( const auto& row : mime_types() )
        if ( row.slug != native_slug )
            settings.setValue(row.slug, row.enabled);
}

} // namespace kelvane::gui::settings
