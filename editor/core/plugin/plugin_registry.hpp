#pragma once

#include <memory>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>

#include "editor/app/log/log.hpp"
#include "editor/core/plugin/plugin.hpp"

namespace kelvane::plugin {

class Executor;

/**
 * Every plugin found in the `plugins` data folders, keyed by folder name, and the executor
 * that runs their scripts. Plugins are read disabled; the plugin settings enable them.
 */
class PluginRegistry : public QObject
{
    Q_OBJECT

public:
    static PluginRegistry& instance();

    /// Scans every `plugins` data folder and reads each manifest found, then emits loaded().
    void load();
    /// Reads one manifest; true when the registry now holds the plugin read from path.
    bool load_plugin(const QString& path, bool user_installed);

    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
    Plugin* plugin(const QString& id) const;

    void set_executor(Executor* executor) { executor_ = executor; }
    Executor* executor() const { return executor_; }
    QVariant global_parameter(const QString& name) const;

    void load_service(const QJsonObject& json, PluginData& data) const;
    PluginScript load_script(const QJsonObject& json) const;
    void load_setting(const QJsonObject& json, PluginScript& script) const;
    QVariantMap load_choices(const QJsonValue& value) const;

signals:
    void loaded();

private:
    PluginRegistry();
    ~PluginRegistry() override;

    /// The duplicate rule: whether a plugin of this identifier and version may be taken.
    bool accepts(const QString& id, int version) const;
    void take(std::unique_ptr<Plugin> plugin);
    void warn(const QString& message) const;

    std::vector<std::unique_ptr<Plugin>> plugins_;
    Executor* executor_ = nullptr;
    QMap<QString, int> index_;
    app::log::Log logger_;
};

} // namespace kelvane::plugin
