#include "editor/gui/dialogs/export_image_sequence_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <QEvent>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>

#include "editor/core/io/base.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/core/utils/transparency.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_export_image_sequence_dialog.h"

namespace kelvane::gui {

namespace {

/// A frame of the document as the frame boxes hold it.
int frame_box_value(float frame)
{
    if ( std::isnan(frame) )
        return 0;
    // Symmetric, so that the widest frame number has a width too.
    constexpr double most = std::numeric_limits<int>::max();
    return int(std::clamp(std::trunc(double(frame)), -most, most));
}

} // namespace

class ExportImageSequenceDialog::Private
{
public:
    QImage render_frame(float frame) const
    {
        QSize size = comp->local_bounding_rect(frame).size().toSize();
        // Painted premultiplied, the format the fill draws straight into, and converted once
        // to the straight alpha the files have always had.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        comp->paint(&painter, frame, model::VisualNode::Render, nullptr);
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    /// Why frames first to last cannot be exported; empty when they can.
    QString refusal(int first, int last, int step) const;

    Ui::ExportImageSequenceDialog ui;
    model::Composition* comp = nullptr;
};

ExportImageSequenceDialog::ExportImageSequenceDialog(model::Composition* comp, QDir export_path,
                                                     QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->comp = comp;
    if ( !export_path.exists() && comp->document() )
        export_path = comp->document()->io_options().path;

    d->ui.setupUi(this);
    // The boxes hold ints; a range from a file may not.
    const int first = frame_box_value(comp->animation->first_frame.get());
    const int last = frame_box_value(comp->animation->last_frame.get());
    d->ui.input_frame_from->setRange(first, last);
    d->ui.input_frame_from->setValue(first);
    d->ui.input_frame_to->setRange(first, last);
    d->ui.input_frame_to->setValue(last);
    d->ui.input_path->setText(export_path.path());

    for ( const QByteArray& format : QImageWriter::supportedImageFormats() )
    {
        if ( format == "svg" || format == "svgz" )
            continue;
        d->ui.input_format->addItem("." + QString::fromLatin1(format), format);
    }
    int png = d->ui.input_format->findText(QStringLiteral(".png"));
    if ( png != -1 )
        d->ui.input_format->setCurrentIndex(png);
    d->ui.progress_bar->hide();

    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &ExportImageSequenceDialog::render);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->ui.button_select, &QPushButton::clicked, this,
            &ExportImageSequenceDialog::pick_path);
}

ExportImageSequenceDialog::~ExportImageSequenceDialog() = default;

QDir ExportImageSequenceDialog::export_path() const
{
    return QDir(d->ui.input_path->text());
}

int ExportImageSequenceDialog::frame_number_width(int first, int last)
{
    int max = std::max(std::abs(first), std::abs(last));
    if ( max == 0 )
        return 1;
    return int(std::ceil(std::log10(double(max))));
}

void ExportImageSequenceDialog::pick_path()
{
    QString path = QFileDialog::getExistingDirectory(
        this, tr("Choose directory"), d->ui.input_path->text(), QFileDialog::DontResolveSymlinks);
    if ( !path.isEmpty() )
        d->ui.input_path->setText(path);
}

QString ExportImageSequenceDialog::Private::refusal(int first, int last, int step) const
{
    const qint64 frames = utils::limits::frames_below(first, last, step);
    if ( !utils::limits::export_frames_allowed(frames) )
        return utils::limits::export_frames_refusal(frames);
    const QSize size = comp->local_bounding_rect(first).size().toSize();
    if ( frames > 0 && !size.isEmpty() &&
         !utils::limits::render_size_allowed(size.width(), size.height()) )
        return utils::limits::render_size_refusal(size.width(), size.height());
    return {};
}

void ExportImageSequenceDialog::render()
{
    int first = d->ui.input_frame_from->value();
    int last = d->ui.input_frame_to->value();
    int step = d->ui.input_frame_step->value();
    // Refused before the folder is made or any frame written.
    const QString refusal = d->refusal(first, last, step);
    if ( !refusal.isEmpty() )
    {
        QMessageBox::critical(this, tr("Export as Image Sequence"), refusal);
        return;
    }

    QDir folder(d->ui.input_path->text());
    if ( !folder.exists() )
    {
        QDir parent = folder;
        parent.cdUp();
        if ( !parent.mkpath(folder.dirName()) )
        {
            QMessageBox::critical(this, tr("Error"),
                                  tr("Could not create directory\n%1").arg(folder.path()));
            return;
        }
    }

    QString pattern = d->ui.input_name->text();
    QString extension = d->ui.input_format->currentText();
    QByteArray format = d->ui.input_format->currentData().toByteArray();

    d->ui.progress_bar->setRange(first, last);
    d->ui.progress_bar->setValue(first);
    d->ui.progress_bar->show();

    const int width = frame_number_width(first, last);
    int frames = 0;
    int failed = 0;
    QStringList told;
    utils::TransparencyNotice notice(format,
                                     [&told](const QString& message) { told.push_back(message); });
    // Counted in 64 bits: a step past the largest int ends the loop rather than wraps.
    for ( qint64 frame = first; frame < last; frame += step )
    {
        QString number = QStringLiteral("%1").arg(frame, width, 10, QLatin1Char('0'));
        QString name = QString(pattern + extension).replace(QStringLiteral("{frame}"), number);
        // Each frame replaces its file only once written whole, and never an image the
        // animation links to.
        const QString path = folder.filePath(name);
        io::OutputFile file(path);
        QImageWriter writer(&file.device(), format);
        frames++;
        bool written = io::linked_image_named(d->comp->document(), path).isEmpty() && file.open();
        if ( written )
        {
            const QImage image = d->render_frame(float(frame));
            notice.check(image);
            written = writer.write(image) && file.commit();
        }
        if ( !written )
        {
            file.cancel();
            failed++;
        }
        d->ui.progress_bar->setValue(int(frame));
    }

    // A frame that could not be written is skipped, but never silently: the export would
    // otherwise look complete. What the format drops is told once for the whole sequence.
    if ( failed )
        told.push_back(tr("Could not write %1 of %2 frames").arg(failed).arg(frames));
    if ( !told.isEmpty() )
        QMessageBox::warning(this, tr("Export as Image Sequence"), told.join(QLatin1Char('\n')));

    accept();
}

void ExportImageSequenceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
