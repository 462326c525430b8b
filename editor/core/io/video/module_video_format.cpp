/*
 * Forwards saving, settings and version queries to a format object created by a module that is
 * loaded on demand. These methods go through format(), which runs load() once and leaves behind
 * the object, the version function and the error text they read afterwards. The name and the
 * extensions are answered without loading.
 */
#include "editor/core/io/video/module_video_format.hpp"

#include <QCoreApplication>

#include "editor/core/io/video/video_extensions.hpp"
#include "editor/core/io/video/video_module.hpp"
#include "editor/core/utils/program_module.hpp"

namespace kelvane::io::video {

Autoreg<ModuleVideoFormat> ModuleVideoFormat::autoreg;

ModuleVideoFormat::ModuleVideoFormat() = default;

ModuleVideoFormat::~ModuleVideoFormat() = default;

QString ModuleVideoFormat::name() const
{
    // The module's own text, so that a translation of it serves both.
    return QCoreApplication::translate("kelvane::io::video::VideoFormat", "Video");
}

void ModuleVideoFormat::load() const
{
    const VideoModule* module = utils::load_program_module<VideoModule>(
        video_module_path, video_module_entry, video_module_abi, load_error_);
    // Returning normally counts as done for call_once: format_ stays null and later calls do not
    // try again.
    if ( !module )
        return;
    format_.reset(module->create_format());
    library_version_ = module->library_version;
    auto self = const_cast<ModuleVideoFormat*>(this);
    // Signals are chained to signals, so listeners connected to this object also hear what the
    // module's format emits.
    connect(format_.get(), &ImportExport::message, self, &ImportExport::message);
    connect(format_.get(), &ImportExport::progress_max_changed, self,
            &ImportExport::progress_max_changed);
    connect(format_.get(), &ImportExport::progress, self, &ImportExport::progress);
}

ImportExport* ModuleVideoFormat::format() const
{
    // A second thread arriving during the load waits here, so format_ is settled before it is
    // read.
    std::call_once(loaded_, [this] { load(); });
    return format_.get();
}

QStringList ModuleVideoFormat::extensions() const
{
    // Every lookup by file name asks each format for its extensions: the list the build took
    // from the same libraries answers without loading them.
    static const QStringList extensions = [] {
        QStringList list;
        for ( const char* extension : built_video_extensions )
            list.push_back(QString::fromUtf8(extension));
        return list;
    }();
    return extensions;
}

std::unique_ptr<app::settings::SettingsGroup>
ModuleVideoFormat::save_settings(model::Composition* composition) const
{
    if ( ImportExport* video = format() )
        return video->save_settings(composition);
    return {};
}

bool ModuleVideoFormat::on_save(QIODevice& device, const QString& filename,
                                model::Composition* composition, const QVariantMap& settings)
{
    if ( ImportExport* video = format() )
        return video->on_save(device, filename, composition, settings);
    error(tr("The video encoder could not be loaded: %1").arg(load_error_));
    return false;
}

QString ModuleVideoFormat::library_versions() const
{
    // Called for its effect: library_version_ is null until load() has succeeded.
    format();
    return library_version_ ? library_version_() : QString();
}

} // namespace kelvane::io::video
