#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QIcon>
#include <QObject>
#include <QString>

#include "editor/app/settings/setting.hpp"

namespace kelvane::app::scripting {
class ScriptEngine;
} // namespace kelvane::app::scripting

namespace kelvane::plugin {

class Plugin;

/// One function of one script module, with the settings the user fills in before it runs.
struct PluginScript
{
    QString module;
    QString function;
    std::vector<app::settings::Setting> settings;

    bool complete() const { return !module.isEmpty() && !function.isEmpty(); }
};

/// What a plugin offers the editor: a menu action or a file format.
class PluginService : public QObject
{
public:
    virtual int type() const = 0;
    virtual QString name() const = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual QIcon service_icon() const = 0;

    Plugin* plugin = nullptr;
};

/// What a plugin's manifest says, with the folder it was found in.
struct PluginData
{
    QDir dir;
    QString id;
    int version = 0;
    const app::scripting::ScriptEngine* engine = nullptr;
    QString engine_name;
    QString name;
    QString author;
    QString icon;
    QString description;
    std::vector<std::unique_ptr<PluginService>> services;
};

} // namespace kelvane::plugin
