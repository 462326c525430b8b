/*
 * Shows the current composition in the browser and saves single frames as raster or SVG images. A
 * preview is written on a worker to a file that stays on disk, and only then is its address given
 * to the desktop. Frame saving asks for a name first, then writes through an output file that
 * replaces the target only on commit, so every failure on the way leads to a warning and a cancel.
 */
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include "editor/app/settings/settings.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "editor/core/io/rive/rive_html_format.hpp"
#include "editor/core/io/svg/svg_html_format.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

/**
 * A folder only this user can enter, made once per run inside the application's temporary
 * folder: the browser reads the previews after we return, so they outlive their writer, and
 * nobody else may swap or read them on the way.
 */
QString private_preview_folder()
{
    // The static runs its initialiser once. A failure is kept as well: the empty name then makes
    // each later preview fail without another try.
    static QString folder = [] {
        QString base;
        if ( auto app = KelvaneApp::instance() )
            base = app->temp_path();
        if ( base.isEmpty() )
            base = QDir::tempPath();
        QTemporaryDir dir(base + "/preview-XXXXXX");
        if ( !dir.isValid() )
            return QString();
        // Otherwise the destructor of dir would delete the folder as soon as this function
        // returned.
        dir.setAutoRemove(false);
        return dir.path();
    }();
    return folder;
}

/// Writes one preview file and yields its name, or an empty string when that failed.
QString write_preview(io::ImportExport* format, model::Composition* comp,
                      const QVariantMap& settings)
{
    QString folder = private_preview_folder();
    if ( folder.isEmpty() || format->extensions().isEmpty() )
        return {};
    // The X's become a unique part of the name. The extension stays at the end, so the desktop can
    // tell the kind of file by it.
    QTemporaryFile file(folder + "/XXXXXX." + format->extensions().front());
    // The file has to outlast this object for the browser to read it. That is also why a failed
    // save removes it by hand below.
    file.setAutoRemove(false);
    if ( !file.open() )
        return {};
    if ( !format->save(file, file.fileName(), comp, settings) )
    {
        file.remove();
        return {};
    }
    return file.fileName();
}

} // namespace

void KelvaneWindow::Private::preview_lottie(const QString& renderer)
{
    io::lottie::LottieHtmlFormat format;
    preview(format, {{"renderer", renderer}});
}

void KelvaneWindow::Private::preview_svg()
{
    io::svg::SvgHtmlFormat format;
    preview(format, {});
}

void KelvaneWindow::Private::preview_rive()
{
    io::rive::RiveHtmlFormat format;
    preview(format, {});
}

// The format is a local of the calling method, so nothing may use it after this returns.
void KelvaneWindow::Private::preview(io::ImportExport& format, const QVariantMap& setting_values)
{
    // Nothing to show without a composition, and no preview starts while a save is running.
    if ( !comp || save_running )
        return;

    IoStatusDialog* status = export_status();
    status->reset(&format, tr("Web Preview"));

    QString filename;
    model::Composition* composition = comp;
    io::ImportExport* format_ptr = &format;
    // The lambda writes to filename by reference and the result is read right below, so
    // run_on_worker() must not return before the job is done.
    run_on_worker([&filename, format_ptr, composition, setting_values] {
        filename = write_preview(format_ptr, composition, setting_values);
    });
    // Detaches the dialog from the format before the caller destroys it.
    status->disconnect_import_export();

    if ( filename.isEmpty() )
        show_warning(tr("Web Preview"), tr("Could not create file"), app::log::Warning);
    else if ( !QDesktopServices::openUrl(QUrl::fromLocalFile(filename)) )
        show_warning(tr("Web Preview"), tr("Could not open browser"), app::log::Warning);
}

// Returns the chosen name, or an empty string when the user cancels. The folder is remembered for
// next time only after a choice was made.
QString KelvaneWindow::Private::ask_frame_file(const QString& suffix, const QString& filter)
{
    QFileDialog dialog(parent, tr("Save Frame Image"),
                       app::settings::get<QString>("open_save", "render_path"));
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog,
                     !app::settings::get<bool>("open_save", "native_dialog"));
    // The filter goes first: setting it later would swap the proposed name's suffix for the
    // filter's first pattern.
    dialog.setNameFilter(filter);
    // The time is cut to a whole frame: 12.7 with the suffix png proposes Frame12.png.
    int frame = current_document ? int(current_document->current_time()) : 0;
    dialog.selectFile(tr("Frame%1.%2").arg(frame).arg(suffix));

    if ( dialog.exec() == QDialog::Rejected || dialog.selectedFiles().isEmpty() )
        return {};
    app::settings::set("open_save", "render_path", dialog.directory().path());
    return dialog.selectedFiles().front();
}

void KelvaneWindow::save_frame_bmp()
{
    if ( !d->comp )
        return;

    QString patterns;
    // Builds a list such as "*.bmp *.png " from what this Qt installation can write.
    for ( const QByteArray& format : QImageWriter::supportedImageFormats() )
        patterns += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    QString filename = d->ask_frame_file("png", tr("Image files (%1)").arg(patterns));
    if ( filename.isEmpty() )
        return;

    model::Composition* comp = d->comp;
    QRectF rect = comp->local_bounding_rect(comp->time());
    // A canvas from a file can ask for gigabytes: refused before allocating.
    const qint64 width = qRound64(rect.width());
    const qint64 height = qRound64(rect.height());
    // Only sizes over the limit are refused here. An empty rectangle goes on to give a null image,
    // which is caught before writing.
    if ( width > 0 && height > 0 && !utils::limits::render_size_allowed(width, height) )
    {
        d->show_warning(tr("Render Frame"), utils::limits::render_size_refusal(width, height),
                        app::log::Warning);
        return;
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted below; an image must not
        // be changed in format while it is being painted on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the rectangle's corner to the image's origin: a top left of (-10, 20) shifts the
        // drawing by (10, -20).
        painter.translate(-rect.topLeft());
        comp->paint(&painter, comp->time(), model::VisualNode::Render);
    }
    // Painted premultiplied, where the fill draws straight into the image; saved with the
    // straight alpha the files have always had.
    image.convertTo(QImage::Format_ARGB32);
    // Written beside the target and renamed over it, so a failed render keeps the old file.
    io::OutputFile file(filename);
    // Stays empty on success; a step that fails puts its message here, and the steps after it are
    // skipped.
    QString reason;
    if ( !file.open() )
    {
        reason = file.error_string();
    }
    else
    {
        // The image format follows the suffix of the chosen name, so Frame12.jpg is written as
        // JPEG although png is the default.
        QImageWriter writer(&file.device(), QFileInfo(filename).suffix().toLatin1());
        if ( image.isNull() || !writer.write(image) )
            reason = writer.errorString();
        else if ( !file.commit() )
            reason = file.error_string();
    }
    if ( !reason.isEmpty() )
    {
        file.cancel();
        d->show_warning(tr("Render Frame"), tr("%1: %2").arg(tr("Could not save image"), reason),
                        app::log::Warning);
    }
}

void KelvaneWindow::save_frame_svg()
{
    if ( !d->comp )
        return;

    QString filename = d->ask_frame_file("svg", tr("Scalable Vector Graphics (*.svg)"));
    if ( filename.isEmpty() )
        return;

    io::OutputFile file(filename);
    if ( !file.open() )
    {
        d->show_warning(tr("Render Frame"),
                        tr("%1: %2").arg(tr("Could not save image"), file.error_string()),
                        app::log::Warning);
        return;
    }
    io::svg::SvgRenderer renderer(io::svg::Still, io::svg::FontFaceUrl);
    renderer.write_main(d->comp);
    // The order matters: commit() runs only after a complete write, so the target is not replaced
    // by a partial drawing.
    if ( !renderer.write(&file.device(), true) || !file.commit() )
    {
        d->show_warning(tr("Render Frame"),
                        tr("%1: %2").arg(tr("Could not save image"), file.error_string()),
                        app::log::Warning);
        file.cancel();
    }
}

} // namespace kelvane::gui
