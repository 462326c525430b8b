#pragma once

#include <QPoint>

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::raster {

/// Where the frames of a sprite sheet go: sizes in 64 bits, so that no setting wraps.
struct SheetLayout
{
    /// Frames first, first + step, ... up to and including last, in rows of `columns` cells.
    static SheetLayout compute(qint64 first, qint64 last, int step, int columns, int frame_width,
                               int frame_height);

    /// The top-left corner of the cell of the index-th frame, in sheet pixels.
    QPoint cell(int index) const;

    /// The largest sheet side painting handles.
    static constexpr qint64 max_side = 32767;
    bool fits() const { return width <= max_side && height <= max_side; }
    /// Whether image readers open the sheet: they refuse pictures past their allocation
    /// limit (the editor's own raster import among them).
    bool readable() const;
    /// The most bytes of a picture that image readers open; 0 when they set no limit.
    static qint64 readable_bytes();

    qint64 first = 0;
    qint64 frames = 0;
    qint64 columns = 1;
    qint64 rows = 0;
    qint64 frame_width = 0;
    qint64 frame_height = 0;
    qint64 width = 0;
    qint64 height = 0;
};

/**
 * Export of a composition's frames into one image, a grid of equal cells in frame order.
 */
class SpritesheetFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Sprite Sheet"); }
    QString slug() const override { return QStringLiteral("spritesheet"); }
    QStringList extensions() const override;
    bool lists_extension(const QString& extension) const override;
    std::unique_ptr<app::settings::SettingsGroup>
    save_settings(model::Composition* comp) const override;
    /// Why a sheet of these settings would not open again, when it would not.
    QString save_warning(model::Composition* comp, const QVariantMap& settings) const override;
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }
    bool holds_one_composition() const override { return true; }
    int priority() const override { return -2; }

    bool on_save(QIODevice& device, const QString& filename, model::Composition* comp,
                 const QVariantMap& settings) override;

    static Autoreg<SpritesheetFormat> autoreg;
};

} // namespace kelvane::io::raster
