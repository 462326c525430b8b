#include "editor/core/io/raster/spritesheet_format.hpp"

#include <cmath>
#include <cstring>

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "editor/core/io/raster/raster_format.hpp"
#include "editor/core/io/raster/still_frames.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/core/utils/transparency.hpp"

namespace kelvane::io::raster {

Autoreg<SpritesheetFormat> SpritesheetFormat::autoreg;

SheetLayout SheetLayout::compute(qint64 first, qint64 last, int step, int columns, int frame_width,
                                 int frame_height)
{
    SheetLayout layout;
    layout.first = first;
    layout.columns = std::max(columns, 1);
    layout.frame_width = frame_width;
    layout.frame_height = frame_height;
    if ( step > 0 && last >= first )
        layout.frames = (last - first) / step + 1;
    layout.rows = (layout.frames + layout.columns - 1) / layout.columns;
    layout.width = layout.frame_width * layout.columns;
    layout.height = layout.frame_height * layout.rows;
    return layout;
}

QPoint SheetLayout::cell(int index) const
{
    return QPoint(int(index % columns * frame_width), int(index / columns * frame_height));
}

qint64 SheetLayout::readable_bytes()
{
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) << 20 : 0;
}

bool SheetLayout::readable() const
{
    // Read back with alpha, at four bytes a pixel.
    const qint64 limit = readable_bytes();
    return limit == 0 || (fits() && width * height * 4 <= limit);
}

QStringList SpritesheetFormat::extensions() const
{
    QStringList list{QStringLiteral("png")};
    for ( const QByteArray& format : QImageWriter::supportedImageFormats() )
        if ( format != "jpg" && format != "svg" )
            list.push_back(QString::fromLatin1(format));
    return list;
}

bool SpritesheetFormat::lists_extension(const QString& extension) const
{
    return plugin_extension(extension) && ImportExport::lists_extension(extension);
}

namespace {

/// The layout of the composition's frames with these settings (absent ones read as 0); a range
/// of more frames than an export may have gives only their count.
SheetLayout layout_of(model::Composition* comp, const QVariantMap& settings)
{
    const int step = std::max(settings.value(QStringLiteral("frame_step")).toInt(), 1);
    // A range from a file can hold more frames than an int counts: counted before it sizes
    // anything.
    const double first_frame = std::trunc(comp->animation->first_frame.get());
    const double last_frame = std::trunc(comp->animation->last_frame.get());
    const qint64 frames = utils::limits::frames_below(first_frame, last_frame + 1, step);
    if ( !utils::limits::export_frames_allowed(frames) )
    {
        SheetLayout endless;
        endless.frames = frames;
        return endless;
    }
    return SheetLayout::compute(frames > 0 ? qint64(first_frame) : 0,
                                frames > 0 ? qint64(last_frame) : -1, step,
                                settings.value(QStringLiteral("columns")).toInt(),
                                settings.value(QStringLiteral("frame_width")).toInt(),
                                settings.value(QStringLiteral("frame_height")).toInt());
}

/// The composition's size, made smaller where a sheet of every frame in columns at that size
/// would be too large to open again, keeping its shape.
QSize readable_frame_size(model::Composition* comp, int columns)
{
    QSize size(std::max(comp->width.get(), 1), std::max(comp->height.get(), 1));
    QVariantMap settings{{QStringLiteral("frame_step"), 1}, {QStringLiteral("columns"), columns}};
    auto sheet = [&](const QSize& frame) {
        settings[QStringLiteral("frame_width")] = frame.width();
        settings[QStringLiteral("frame_height")] = frame.height();
        return layout_of(comp, settings);
    };
    const SheetLayout full = sheet(size);
    if ( full.frames <= 0 || full.readable() )
        return size;
    const double scale = std::sqrt(double(SheetLayout::readable_bytes()) / 4 / double(full.width) /
                                   double(full.height));
    QSize smaller(std::max(int(size.width() * scale), 1), std::max(int(size.height() * scale), 1));
    // Rounding can leave a pixel too many.
    while ( !sheet(smaller).readable() && (smaller.width() > 1 || smaller.height() > 1) )
        smaller = QSize(std::max(smaller.width() - 1, 1), std::max(smaller.height() - 1, 1));
    return smaller;
}

} // namespace

std::unique_ptr<app::settings::SettingsGroup>
SpritesheetFormat::save_settings(model::Composition* comp) const
{
    using app::settings::Setting;
    const qint64 span = utils::limits::frames_below(std::trunc(comp->animation->first_frame.get()),
                                                    std::trunc(comp->animation->last_frame.get()));
    const int columns =
        int(std::clamp(std::ceil(std::sqrt(double(std::max<qint64>(span, 1)))), 1.0, 64.0));
    // The defaults give a sheet that opens again.
    const QSize frame = readable_frame_size(comp, columns);
    std::vector<Setting> settings;
    settings.emplace_back(
        QStringLiteral("frame_width"), QT_TRANSLATE_NOOP("Settings", "Frame Width"),
        QT_TRANSLATE_NOOP("Settings", "Width of each frame"), frame.width(), 1, 999999);
    settings.emplace_back(
        QStringLiteral("frame_height"), QT_TRANSLATE_NOOP("Settings", "Frame Height"),
        QT_TRANSLATE_NOOP("Settings", "Height of each frame"), frame.height(), 1, 999999);
    settings.emplace_back(QStringLiteral("columns"), QT_TRANSLATE_NOOP("Settings", "Columns"),
                          QT_TRANSLATE_NOOP("Settings", "Number of columns in the sheet"), columns,
                          1, 64);
    settings.emplace_back(
        QStringLiteral("frame_step"), QT_TRANSLATE_NOOP("Settings", "Time Step"),
        QT_TRANSLATE_NOOP("Settings",
                          "By how much each rendered frame should increase time (in frames)"),
        1, 1, 16);
    return std::make_unique<app::settings::SettingsGroup>(std::move(settings));
}

QString SpritesheetFormat::save_warning(model::Composition* comp, const QVariantMap& settings) const
{
    const SheetLayout layout = layout_of(comp, settings);
    if ( layout.frames <= 0 || layout.readable() || !layout.fits() )
        return {};
    return tr("A sprite sheet of %1 × %2 pixels is too large to open again: image readers open "
              "pictures of up to %3 megabytes. Smaller frames, more of a time step or fewer "
              "frames give a sheet that opens.")
        .arg(layout.width)
        .arg(layout.height)
        .arg(QImageReader::allocationLimit());
}

namespace {

/// Copies the cell of the index-th frame of layout into the cells of the next count - 1 frames.
void repeat_cell(QImage& sheet, const SheetLayout& layout, qint64 index, qint64 count)
{
    const QPoint from = layout.cell(int(index));
    const std::size_t row_bytes = std::size_t(layout.frame_width) * 4;
    for ( qint64 i = index + 1; i < index + count; i++ )
    {
        const QPoint to = layout.cell(int(i));
        for ( int y = 0; y < layout.frame_height; y++ )
            std::memcpy(sheet.scanLine(to.y() + y) + qsizetype(to.x()) * 4,
                        sheet.constScanLine(from.y() + y) + qsizetype(from.x()) * 4, row_bytes);
    }
}

/**
 * Paints the frames of layout into its cells of sheet, the first at frame first and each next
 * one step further. Frames are painted on workers, each straight into its own cell of the
 * sheet through an image over the sheet's memory: the cells share no pixel, and every frame is
 * painted as it would be on the sheet itself. A frame that shows the picture of the one before
 * it is not painted again: its cell is a copy.
 */
void paint_cells(QImage& sheet, const SheetLayout& layout, model::Composition* comp, qint64 first,
                 int step)
{
    const std::vector<qint64> changes = picture_changes(comp, first, layout.frames, step);
    uchar* const pixels = sheet.bits();
    const QSize size = sheet.size();
    const qsizetype row_bytes = sheet.bytesPerLine();
    const QImage::Format format = sheet.format();
    const QSizeF scale(double(layout.frame_width) / comp->width.get(),
                       double(layout.frame_height) / comp->height.get());
    auto paint = [&](qint64 change) {
        const qint64 i = changes[std::size_t(change)];
        QImage cells(pixels, size.width(), size.height(), row_bytes, format);
        QPainter painter(&cells);
        painter.translate(layout.cell(int(i)));
        // Set through a scope, so that the fills of the frame still paint directly.
        model::ClipScope cell(&painter, QRect(0, 0, layout.frame_width, layout.frame_height),
                              Qt::ReplaceClip);
        painter.scale(scale.width(), scale.height());
        const model::OffscreenFailureWatch watch;
        comp->paint(&painter, double(first + i * step), model::VisualNode::Render);
        // A cell without what a mask or a translucent group paints spoils the sheet.
        watch.throw_failure();
        return model::FrameWorkers::Frame{};
    };
    model::FrameWorkers::run(comp, 0, qint64(changes.size()), paint,
                             [](qint64, model::FrameWorkers::Frame&) {});
    for ( std::size_t c = 0; c < changes.size(); c++ )
    {
        const qint64 next = c + 1 < changes.size() ? changes[c + 1] : layout.frames;
        repeat_cell(sheet, layout, changes[c], next - changes[c]);
    }
}

} // namespace

bool SpritesheetFormat::on_save(QIODevice& device, const QString& filename,
                                model::Composition* comp, const QVariantMap& settings)
{
    const int frame_width = settings.value(QStringLiteral("frame_width")).toInt();
    const int frame_height = settings.value(QStringLiteral("frame_height")).toInt();
    const int columns = settings.value(QStringLiteral("columns")).toInt();
    const int step = settings.value(QStringLiteral("frame_step")).toInt();
    if ( frame_width < 1 || frame_height < 1 || columns < 1 || step < 1 )
        return false;

    // Frames first to last, both included.
    const SheetLayout layout = layout_of(comp, settings);
    if ( !utils::limits::export_frames_allowed(layout.frames) )
    {
        error(utils::limits::export_frames_refusal(layout.frames));
        return false;
    }
    if ( !layout.fits() )
    {
        error(tr("A sprite sheet of %1 × %2 pixels is too large; the largest side is %3 pixels")
                  .arg(layout.width)
                  .arg(layout.height)
                  .arg(SheetLayout::max_side));
        return false;
    }
    if ( layout.frames > 0 && !utils::limits::render_size_allowed(layout.width, layout.height) )
    {
        error(utils::limits::render_size_refusal(layout.width, layout.height));
        return false;
    }

    QImageWriter writer(&device, QByteArray());
    // A file's own name gives the writer its format; other devices go by the name given.
    if ( writer.format().isEmpty() )
        writer.setFormat(QFileInfo(filename).suffix().toLatin1());
    const QString too_large =
        utils::limits::format_size_refusal(writer.format(), layout.width, layout.height);
    if ( layout.frames > 0 && !too_large.isEmpty() )
    {
        error(too_large);
        return false;
    }

    const QString unreadable = save_warning(comp, settings);
    if ( !unreadable.isEmpty() )
        warning(unreadable);

    QImage image(int(layout.width), int(layout.height), QImage::Format_ARGB32);
    if ( layout.frames > 0 && image.isNull() )
    {
        error(tr("Not enough memory for a sprite sheet of %1 × %2 pixels")
                  .arg(layout.width)
                  .arg(layout.height));
        return false;
    }
    image.fill(Qt::transparent);

    if ( !image.isNull() )
        paint_cells(image, layout, comp, layout.first, step);
    utils::TransparencyNotice(writer.format(), [this](const QString& message) {
        warning(message);
    }).check(image);

    writer.setOptimizedWrite(true);
    if ( !writer.write(image) )
    {
        error(writer.errorString());
        return false;
    }
    return true;
}

} // namespace kelvane::io::raster
