#pragma once

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::raster {

/**
 * Whether an image plugin may name a format extension: the plugins name theirs without dots,
 * so a suffix with one (the "2.svg" of "fr=0.2.svg") is none of theirs, told without loading
 * every plugin to list them.
 */
inline bool plugin_extension(const QString& extension)
{
    return !extension.contains(QLatin1Char('.'));
}

/**
 * Import of a raster image file as a new composition of the image's size holding the
 * picture under an image shape (a linked file or embedded bytes), or traced into shapes.
 */
class RasterFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Raster Image"); }
    QString slug() const override { return QStringLiteral("raster"); }
    QStringList extensions() const override;
    bool lists_extension(const QString& extension) const override;
    bool can_open() const override { return true; }
    bool can_save() const override { return false; }
    int priority() const override { return -1; }

    bool on_open(QIODevice& device, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;

    static Autoreg<RasterFormat> autoreg;
};

} // namespace kelvane::io::raster
