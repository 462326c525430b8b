#pragma once

#include <QStringList>

#include "editor/core/io/base.hpp"
#include "editor/core/plugin/plugin_data.hpp"

namespace kelvane::plugin {

class IoFormat;

/// A plugin file format, registered with the format registry while it is enabled.
class IoService : public PluginService
{
public:
    int type() const override { return 1; }
    QString name() const override { return format_name; }
    void enable() override;
    void disable() override;
    QIcon service_icon() const override { return QIcon::fromTheme("document-save"); }

    QString slug;
    QString format_name;
    QStringList extensions;
    PluginScript open;
    PluginScript save;
    bool auto_open = true;
    IoFormat* registered_format = nullptr;
};

/**
 * The format registry's entry of a plugin format: opening and saving run the plugin's
 * scripts. Extensions that a built-in format already handles stay with it.
 */
class IoFormat : public io::ImportExport
{
    Q_OBJECT

public:
    explicit IoFormat(IoService* service);

    QString name() const override { return service->format_name; }
    QString slug() const override { return service->slug; }
    QStringList extensions() const override { return extensions_; }
    std::unique_ptr<app::settings::SettingsGroup> open_settings() const override;
    std::unique_ptr<app::settings::SettingsGroup> save_settings(model::Composition*) const override;
    bool can_open() const override { return service->open.complete(); }
    bool can_save() const override { return service->save.complete(); }
    int priority() const override { return priority_; }
    bool auto_open() const override { return service->auto_open; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    IoService* service;

private:
    QStringList extensions_;
    int priority_ = 0;
};

} // namespace kelvane::plugin

Q_DECLARE_METATYPE(kelvane::plugin::IoFormat*)
