#pragma once

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::video {

/**
 * Export of a composition as a video file: every frame of its animation range rendered and
 * encoded with the default video codec of the container that the file name's extension
 * names, written through the caller's device.
 */
class VideoFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Video"); }
    QString slug() const override { return QStringLiteral("video"); }
    QStringList extensions() const override;
    std::unique_ptr<app::settings::SettingsGroup>
    save_settings(model::Composition* composition) const override;
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }
    bool holds_one_composition() const override { return true; }

    bool on_save(QIODevice& device, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// The versions of libavutil, libavformat, libavcodec and libswscale in use.
    static QString library_version();
    /// The same, for callers that know the format only through the registry.
    Q_INVOKABLE QString library_versions() const { return library_version(); }

    static Autoreg<VideoFormat> autoreg;

private:
    bool export_video(QIODevice& device, const QString& filename, model::Composition* composition,
                      const QVariantMap& settings);
};

} // namespace kelvane::io::video
