/*
 * Offers a plugin's file format through the format registry while its service is enabled. Enabling
 * builds an IoFormat, which settles conflicts with the built-in formats once, in its constructor,
 * and afterwards runs the service's scripts to open and save. The format reads its name, slug and
 * scripts through a plain pointer to the service, so the service must outlive the registration.
 */
#include "editor/core/plugin/io_service.hpp"

#include <QIODevice>

#include "editor/app/log/log.hpp"
#include "editor/app/settings/settings_group.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

namespace kelvane::plugin {

namespace {

std::unique_ptr<app::settings::SettingsGroup> settings_group(const PluginScript& script)
{
    return std::make_unique<app::settings::SettingsGroup>(script.settings);
}

} // namespace

void IoService::enable()
{
    // Enabling again replaces the entry instead of leaving the earlier one registered with no
    // pointer to remove it by. The new entry is also checked against the formats present now.
    if ( registered_format )
        disable();
    // The registry receives ownership, and the service keeps a plain pointer for unregistering.
    // The format is constructed before it is registered, so it does not meet itself in the list.
    registered_format = static_cast<IoFormat*>(
        io::IoRegistry::instance().register_object(std::make_unique<IoFormat>(this)));
}

void IoService::disable()
{
    if ( !registered_format )
        return;
    io::IoRegistry::instance().unregister(registered_format);
    // Makes a second disable() return early and keeps the next enable() from unregistering an
    // entry that is gone.
    registered_format = nullptr;
}

IoFormat::IoFormat(IoService* service) : service(service)
{
    // A plugin must not take a built-in format's files silently: an extension that a
    // built-in format handles stays with it, and a clashing slug puts this format after
    // the built-in ones, so that lookups by slug keep finding the built-in format.
    QString plugin_name = service->plugin ? service->plugin->data().name : QString();
    for ( io::ImportExport* format : io::IoRegistry::instance().formats() )
    {
        // Formats of other plugins are passed over, so two plugins may share a slug or an
        // extension without a warning.
        if ( qobject_cast<IoFormat*>(format) )
            continue;
        if ( format->slug() == service->slug )
        {
            app::log::LogStream("Plugins", plugin_name, app::log::Warning)
                << "Format slug already used by a built-in format:" << service->slug;
            // Ends below every clashing format and never above the initial 0: a built-in priority
            // of 0 gives -1, one of 5 leaves 0.
            priority_ = std::min(priority_, format->priority() - 1);
        }
    }
    for ( const QString& extension : service->extensions )
    {
        // Extensions are compared case-sensitively. If a built-in format handles "png", a plugin
        // offering "png" and "abc" keeps "abc" and logs a warning for "png".
        bool built_in = false;
        for ( io::ImportExport* format : io::IoRegistry::instance().formats() )
            if ( !qobject_cast<IoFormat*>(format) && format->extensions().contains(extension) )
                built_in = true;
        if ( built_in )
            app::log::LogStream("Plugins", plugin_name, app::log::Warning)
                << "Format extension already handled by a built-in format:" << extension;
        else
            extensions_.push_back(extension);
    }
}

std::unique_ptr<app::settings::SettingsGroup> IoFormat::open_settings() const
{
    return settings_group(service->open);
}

std::unique_ptr<app::settings::SettingsGroup> IoFormat::save_settings(model::Composition*) const
{
    return settings_group(service->save);
}

bool IoFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                       const QVariantMap& settings)
{
    if ( !service->plugin )
        return false;
    // The arguments go by position: window, document, device, file name, this format, settings.
    // The device is passed as a pointer, so the script works on the caller's file.
    return service->plugin->run_script(service->open,
                                       {
                                           PluginRegistry::instance().global_parameter("window"),
                                           QVariant::fromValue(document),
                                           QVariant::fromValue(&file),
                                           filename,
                                           QVariant::fromValue(this),
                                           settings,
                                       });
}

bool IoFormat::on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                       const QVariantMap& settings)
{
    if ( !service->plugin )
        return false;
    // Unlike opening, saving passes the composition after the document, which moves the later
    // arguments one place. Without a composition both are null.
    return service->plugin->run_script(
        service->save, {
                           PluginRegistry::instance().global_parameter("window"),
                           QVariant::fromValue(composition ? composition->document() : nullptr),
                           QVariant::fromValue(composition),
                           QVariant::fromValue(&file),
                           filename,
                           QVariant::fromValue(this),
                           settings,
                       });
}

} // namespace kelvane::plugin
