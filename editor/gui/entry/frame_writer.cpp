#include "editor/gui/entry/frame_writer.hpp"

#include <algorithm>

#include <QFileDevice>
#include <QFileInfo>
#include <QImageWriter>

#include "editor/core/io/base.hpp"

namespace kelvane::gui {

bool write_frame_image(const QImage& image, QIODevice& device, const QByteArray& format,
                       QString* error)
{
    QByteArray writer_format = format;
    if ( writer_format.isEmpty() )
    {
        if ( auto file = qobject_cast<QFileDevice*>(&device) )
            writer_format = QFileInfo(file->fileName()).suffix().toUtf8();
    }
    QImageWriter writer(&device, writer_format);
    // Frames are painted premultiplied; the files keep the straight alpha they always had
    // (a TIFF would otherwise say its alpha is premultiplied, a JPEG round differently).
    bool written = image.format() == QImage::Format_ARGB32_Premultiplied
                       ? writer.write(image.convertToFormat(QImage::Format_ARGB32))
                       : writer.write(image);
    if ( !written && error )
        *error = writer.errorString();
    return written;
}

FrameWriter::FrameWriter(int threads)
{
    // The painting itself fills on the global pool: take only a share of the cores.
    if ( threads <= 0 )
        threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    pool_.setMaxThreadCount(threads);
    max_pending_ = threads * 2;
}

FrameWriter::~FrameWriter()
{
    pool_.waitForDone();
}

void FrameWriter::write(const QString& path, const QByteArray& format, const QImage& image)
{
    {
        std::unique_lock lock(mutex_);
        slot_freed_.wait(lock, [this] { return pending_ < max_pending_; });
        pending_++;
    }
    pool_.start([this, path, format, image] {
        write_now(path, format, image);
        std::lock_guard lock(mutex_);
        pending_--;
        slot_freed_.notify_one();
    });
}

void FrameWriter::write_now(const QString& path, const QByteArray& format, const QImage& image)
{
    io::OutputFile file(path);
    QString reason;
    if ( !file.open() )
        reason = file.error_string();
    else if ( write_frame_image(image, file.device(), format, &reason) )
    {
        if ( file.commit() )
            return;
        reason = file.error_string();
    }
    file.cancel();
    std::lock_guard lock(mutex_);
    failed_.push_back({path, reason});
}

std::vector<FrameWriter::Failure> FrameWriter::finish()
{
    pool_.waitForDone();
    std::lock_guard lock(mutex_);
    std::vector<Failure> failed = std::move(failed_);
    failed_.clear();
    // Frame paths sort in frame order: their numbers are padded to one width.
    std::sort(failed.begin(), failed.end(),
              [](const Failure& a, const Failure& b) { return a.path < b.path; });
    return failed;
}

} // namespace kelvane::gui
