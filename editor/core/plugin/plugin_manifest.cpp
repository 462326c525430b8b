// Reading plugin.json into a plugin, its services, scripts and setting declarations.
// Reading is tolerant: what is invalid is skipped with a warning and the rest read on.

#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "editor/app/scripting/script_engine.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

namespace kelvane::plugin {

namespace {

using app::settings::Setting;

// Accepts a JSON number only when it is whole and fits an int: 2 and 2.0 give 2, while 1.5, 3e9,
// the string "2" and an absent key give the fallback.
int integral(const QJsonValue& value, int fallback)
{
    if ( !value.isDouble() )
        return fallback;
    double number = value.toDouble();
    // The range is tested before the cast because converting a double outside the range of int is
    // undefined behaviour.
    if ( number != std::floor(number) || number < std::numeric_limits<int>::min() ||
         number > std::numeric_limits<int>::max() )
        return fallback;
    return int(number);
}

// An absent key or a value of another type reads as an empty string, so callers test isEmpty()
// rather than the type.
QString text(const QJsonObject& json, const char* key)
{
    return json[key].toString();
}

/// A string key that is absent or of another type reads as the fallback.
QString text_or(const QJsonObject& json, const char* key, const QString& fallback)
{
    // The type decides, not the content: a present "" is kept, so a label of "" stays empty, while
    // a label of 5 becomes the fallback.
    QJsonValue value = json[key];
    return value.isString() ? value.toString() : fallback;
}

// Compares slugs exactly and returns null when none matches. The pointer is borrowed from the
// factory's engine list, so the caller must not delete it.
const app::scripting::ScriptEngine* find_engine(const QString& slug)
{
    for ( const auto& engine : app::scripting::ScriptEngineFactory::instance().engines() )
        if ( engine->slug() == slug )
            return engine.get();
    return nullptr;
}

} // namespace

// Builds the whole plugin in a local PluginData and hands it over only at the end, so a return of
// false leaves the registry's plugins as they were.
bool PluginRegistry::load_plugin(const QString& path, bool user_installed)
{
    // Set before the first check so that every message logged while reading, including those of
    // the const helpers, names this manifest.
    logger_.set_detail(path);
    QFileInfo info(path);
    QFile file(path);
    if ( !info.exists() || !info.isFile() || !info.isReadable() || !file.open(QIODevice::ReadOnly) )
    {
        warn("Cannot read plugin file");
        return false;
    }

    QJsonParseError error;
    QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if ( error.error != QJsonParseError::NoError )
    {
        app::log::LogStream(logger_, app::log::Warning)
            << "Invalid plugin file:" << error.errorString();
        return false;
    }
    if ( !json.isObject() )
    {
        warn("Invalid plugin file: not an object");
        return false;
    }
    QJsonObject root = json.object();

    PluginData data;
    data.dir = info.absoluteDir();
    // The identifier is the name of the folder around the manifest, not a key in it:
    // plugins/dup/plugin.json gives "dup".
    data.id = data.dir.dirName();
    data.version = integral(root["version"], 0);
    // Asked before the services are read, so a refused duplicate logs the refusal alone and no
    // warnings about its content.
    if ( !accepts(data.id, data.version) )
        return false;

    data.engine_name = text(root, "engine");
    data.engine = find_engine(data.engine_name);
    // An unknown engine does not reject the plugin: it is registered with a null engine, and code
    // that uses data.engine must allow for that.
    if ( !data.engine )
        app::log::LogStream(logger_, app::log::Warning)
            << "Plugin refers to an unknown engine" << data.engine_name;
    data.name = text_or(root, "name", data.id);
    data.author = text(root, "author");
    // Must be read before the services, because load_service() copies it into actions that have no
    // icon of their own.
    data.icon = text(root, "icon");
    data.description = text(root, "description");

    QJsonArray services = root["services"].toArray();
    // toArray() gives an empty array for any other type, so an absent key, an object and [] all
    // end here with the same warning.
    if ( !root["services"].isArray() || services.isEmpty() )
    {
        warn("Plugin does not provide any services");
        return false;
    }
    for ( const QJsonValue& service : services )
    {
        if ( service.isObject() )
            load_service(service.toObject(), data);
        else
            warn("Skipping invalid service");
    }
    // Single bad services are dropped by load_service(); the plugin is rejected only when none is
    // left.
    if ( data.services.empty() )
    {
        warn("Plugin does not provide any valid services");
        return false;
    }

    // The last step, since take() may destroy an older plugin with the same identifier.
    take(std::make_unique<Plugin>(std::move(data), user_installed));
    return true;
}

// Appends at most one service to data. Each rejection returns before the push_back, so a half-read
// service never reaches the list.
void PluginRegistry::load_service(const QJsonObject& json, PluginData& data) const
{
    QString type = text(json, "type");
    if ( type == "action" )
    {
        auto service = std::make_unique<ActionService>();
        // A missing or non-object "script" becomes an empty object, which yields a script with no
        // module or function and fails the test below.
        service->script = load_script(json["script"].toObject());
        if ( !service->script.complete() )
        {
            warn("Skipping action with invalid script");
            return;
        }
        service->label = text(json, "label");
        service->tooltip = text(json, "tooltip");
        service->icon = text(json, "icon");
        if ( service->icon.isEmpty() )
            service->icon = data.icon;
        data.services.push_back(std::move(service));
    }
    else if ( type == "format" )
    {
        auto service = std::make_unique<IoService>();
        service->save = load_script(json["save"].toObject());
        service->open = load_script(json["open"].toObject());
        // One usable direction is enough: a format with a complete "open" and a "save" lacking its
        // function is kept.
        if ( !service->save.complete() && !service->open.complete() )
        {
            warn("Skipping format service with no open nor save");
            return;
        }
        service->format_name = text(json, "name");
        for ( const QJsonValue& value : json["extensions"].toArray() )
        {
            // A value that is not a string reads as empty and gets the empty extension warning.
            QString extension = value.toString();
            if ( extension.startsWith('.') )
            {
                warn("Format extensions should not have the leading dot");
                extension.remove(0, 1);
            }
            // Tested after the dot is removed, so "." logs both warnings and adds nothing, while
            // ".svg" logs one and adds "svg".
            if ( extension.isEmpty() )
                warn("Empty extension");
            else
                service->extensions.push_back(extension);
        }
        if ( service->extensions.isEmpty() )
        {
            warn("Skipping format service with no extensions");
            return;
        }
        QJsonValue auto_open = json["auto_open"];
        // Only a JSON false turns this off; an absent key or a string such as "no" leaves it true.
        service->auto_open = auto_open.isBool() ? auto_open.toBool() : true;
        service->slug = text(json, "slug");
        // front() needs a non-empty list, which the return above guarantees. With extensions
        // [".abc", "def"] and no slug, the slug is "abc".
        if ( service->slug.isEmpty() )
            service->slug = service->extensions.front();
        data.services.push_back(std::move(service));
    }
    else
    {
        app::log::LogStream(logger_, app::log::Warning) << "Skipping invalid service type" << type;
    }
}

// Does not judge the result: load_service() decides through complete() whether the script is
// usable. A setting entry that is not an object becomes an empty one and is skipped for having no
// name.
PluginScript PluginRegistry::load_script(const QJsonObject& json) const
{
    PluginScript script;
    script.module = text(json, "module");
    script.function = text(json, "function");
    for ( const QJsonValue& setting : json["settings"].toArray() )
        load_setting(setting.toObject(), script);
    return script;
}

// Appends one setting in manifest order, or none when the name is empty or the type unknown. Type
// names are case-sensitive, so "Int" is reported as unknown.
void PluginRegistry::load_setting(const QJsonObject& json, PluginScript& script) const
{
    QString type = text(json, "type");
    QString slug = text(json, "name");
    if ( slug.isEmpty() )
    {
        warn("Skipping setting with no name");
        return;
    }
    QString label = text_or(json, "label", slug);
    QString description = text(json, "description");
    // The default stays a QVariant so that each type converts it in its own way: "3" becomes 3.0
    // for a float, 12 becomes "12" for a string, and an absent default becomes false, 0 or an
    // empty string.
    QVariant default_value = json["default"].toVariant();
    if ( !json.contains("default") )
        default_value = QVariant();

    if ( type == "info" )
        script.settings.emplace_back(slug, label, description);
    else if ( type == "bool" )
        script.settings.emplace_back(slug, label, description, Setting::Bool,
                                     default_value.toBool());
    else if ( type == "int" )
        script.settings.emplace_back(slug, label, description, default_value.toInt(),
                                     integral(json["min"], 0), integral(json["max"], 0));
    else if ( type == "float" )
        script.settings.emplace_back(slug, label, description, default_value.toFloat(),
                                     float(json["min"].toDouble(0)),
                                     float(json["max"].toDouble(0)));
    else if ( type == "string" )
        script.settings.emplace_back(slug, label, description, Setting::String,
                                     default_value.toString());
    else if ( type == "choice" )
        script.settings.emplace_back(slug, label, description, Setting::String, default_value,
                                     load_choices(json["choices"]));
    else if ( type == "color" )
        script.settings.emplace_back(slug, label, description, Setting::Color, default_value);
    else
        app::log::LogStream(logger_, app::log::Warning)
            << "Unknown type" << type << "for plugin setting" << slug;
}

// Maps the text of each choice to its value. An object supplies both; an array uses each element
// as its own text, so ["b", "a", 1] gives the keys "1", "a", "b" in the map's sorted order.
// Repeated texts collapse into one entry, and any other JSON type gives an empty map.
QVariantMap PluginRegistry::load_choices(const QJsonValue& value) const
{
    QVariantMap choices;
    if ( value.isObject() )
    {
        const QJsonObject object = value.toObject();
        for ( auto it = object.begin(); it != object.end(); ++it )
            choices[it.key()] = it.value().toVariant();
    }
    else if ( value.isArray() )
    {
        for ( const QJsonValue& element : value.toArray() )
        {
            QVariant stored = element.toVariant();
            choices[stored.toString()] = stored;
        }
    }
    return choices;
}

} // namespace kelvane::plugin
