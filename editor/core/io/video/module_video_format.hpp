#pragma once

#include <memory>
#include <mutex>

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::video {

/**
 * The video format as the program registers it: it stands in for the format of the loadable
 * video module and loads the module, with the media libraries, the first time a run needs
 * the format's options or encoder. A run that writes no video never loads them, which takes
 * most of the time out of the program's start. Its extensions are those of the module, taken
 * from the same libraries when the program was built.
 */
class ModuleVideoFormat : public ImportExport
{
    Q_OBJECT

public:
    ModuleVideoFormat();
    ~ModuleVideoFormat() override;

    QString name() const override;
    QString slug() const override { return QStringLiteral("video"); }
    QStringList extensions() const override;
    std::unique_ptr<app::settings::SettingsGroup>
    save_settings(model::Composition* composition) const override;
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }
    bool holds_one_composition() const override { return true; }

    bool on_save(QIODevice& device, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// The versions of the media libraries the module uses; empty when it cannot be loaded.
    Q_INVOKABLE QString library_versions() const;

    static Autoreg<ModuleVideoFormat> autoreg;

private:
    /// The module's format, loaded on the first call; null when the module cannot be loaded.
    ImportExport* format() const;
    void load() const;

    mutable std::once_flag loaded_;
    mutable std::unique_ptr<ImportExport> format_;
    mutable QString (*library_version_)() = nullptr;
    mutable QString load_error_;
};

} // namespace kelvane::io::video
