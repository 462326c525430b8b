#include "editor/gui/entry/frame_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <QFileDevice>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "editor/core/io/base.hpp"
#include "editor/core/utils/bmp_writer.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/core/utils/png_writer.hpp"
#include "editor/core/utils/straight_pixels.hpp"
#include "editor/core/utils/straight_rows.hpp"

namespace kelvane::gui {

namespace {

/// Leaves what it points at to the exit, which takes it down at once: freeing frame-sized
/// images one by one as the program ends costs more than the last frames took to write. A
/// leak checker in the build is told so, and reports everything else.
void keep_to_the_exit([[maybe_unused]] const void* kept)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(kept);
#endif
}

/// Makes a premultiplied image straight where it is, each row as QImage converts the whole
/// image; false when there is no memory for it, part of it made straight. Where QImage has to
/// convert, rows are read in order, so that every run converted is converted before any row
/// of it is written over.
bool straighten(QImage& image)
{
    uchar* const bits = image.bits(); // taken first: a shared image would be copied here
    if ( utils::takes_straight_pixels(std::size_t(image.width()) * std::size_t(image.height())) )
    {
        // Each row that needs it is converted where it lies, without a copy.
        for ( int y = 0; y < image.height(); y++ )
        {
            auto* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * image.bytesPerLine());
            if ( !utils::reads_straight(row, image.width()) )
                utils::straight_pixels(row, row, image.width());
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return true;
    }
    utils::StraightRows straight(image);
    const std::size_t row_bytes = std::size_t(image.width()) * 4;
    for ( int y = 0; y < image.height(); y++ )
    {
        const QRgb* row = straight.row(y);
        if ( !row )
            return false;
        uchar* own = bits + qsizetype(y) * image.bytesPerLine();
        if ( reinterpret_cast<const uchar*>(row) != own )
            std::memcpy(own, row, row_bytes);
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32);
    return true;
}

} // namespace

bool write_frame_image(const QImage& image, QIODevice& device, const QByteArray& format,
                       QString* error)
{
    QByteArray writer_format = format;
    if ( writer_format.isEmpty() )
    {
        if ( auto file = qobject_cast<QFileDevice*>(&device) )
            writer_format = QFileInfo(file->fileName()).suffix().toUtf8();
    }
    // PNG frames go through our own encoder: the platform's spends most of a frame's time
    // choosing among five row filters. BMP frames too: the image writer loads every image
    // plugin before it takes its built-in writer, which is most of a short render.
    if ( writer_format.compare("png", Qt::CaseInsensitive) == 0 && utils::png::can_write(image) )
        return utils::png::write(image, device, error);
    if ( writer_format.compare("bmp", Qt::CaseInsensitive) == 0 && utils::bmp::can_write(image) )
        return utils::bmp::write(image, device, error);
    const QString too_large =
        utils::limits::format_size_refusal(writer_format, image.width(), image.height());
    if ( !too_large.isEmpty() )
    {
        if ( error )
            *error = too_large;
        return false;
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

bool write_frame_file(const QString& path, const QByteArray& format, QImage& image, QString& reason)
{
    // Every file takes straight colours: a premultiplied frame no other thread holds is made
    // straight where it is, which spares the writer a converted copy of it.
    if ( image.isDetached() && image.format() == QImage::Format_ARGB32_Premultiplied &&
         !straighten(image) )
    {
        reason = QStringLiteral("Out of memory");
        return false;
    }
    io::OutputFile file(path);
    if ( !file.open() )
        reason = file.error_string();
    else if ( write_frame_image(image, file.device(), format, &reason) )
    {
        if ( file.commit() )
            return true;
        reason = file.error_string();
    }
    file.cancel();
    return false;
}

FrameWriter::FrameWriter(int threads)
{
    // The painting itself fills on the global pool: take only a share of the cores.
    if ( threads <= 0 )
        threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    // One frame waits for each writer and one more is ready: painting is quicker than writing,
    // so more would only be fresh images, whose pages the system hands out one by one. On a
    // single core the painting and the writing take turns: a frame ready besides the one
    // being written would only be an image more.
    max_pending_ = threads + (QThread::idealThreadCount() > 1 ? 1 : 0);
    max_spares_ = max_pending_;
    max_workers_ = threads;
    // The others start as frames come faster than the workers write them: a run whose
    // painting is the slow part leaves the cores to it.
    workers_.emplace_back([this] { work(); });
}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    frame_queued_.notify_all();
    for ( std::thread& worker : workers_ )
        worker.join();
    // Every build, sanitized or not, leaves them to the exit alike: the leak checker is told
    // that they are kept on purpose, so that it checks the program as it ships.
    if ( spares_left_to_the_exit_ )
        keep_to_the_exit(new std::vector<QImage>(std::move(spare_)));
}

void FrameWriter::write(const QString& path, const QByteArray& format, QImage image)
{
    bool another = false;
    {
        std::unique_lock lock(mutex_);
        // One frame waits for each worker started and one more is ready; only this thread
        // starts workers.
        const int started = int(workers_.size());
        slot_freed_.wait(lock, [&] { return pending_ < std::min(max_pending_, started + 1); });
        pending_++;
        queue_.push_back({path, format, std::move(image)});
        // A frame that finds every worker with one of its own starts another, on a core the
        // painters leave.
        const int painters = painting_ ? painting_->load() : 0;
        another = pending_ > started && started < max_workers_ && started + painters < cores_;
    }
    frame_queued_.notify_one();
    // Only this thread starts workers, and none stops before the writer does.
    if ( another )
    {
        try
        {
            workers_.emplace_back([this] { work(); });
        }
        catch ( const std::system_error& )
        {
            // No thread to be had: the workers there are write the frames.
        }
    }
}

void FrameWriter::share_cores(int cores, const std::atomic<int>* painting)
{
    cores_ = std::max(1, cores);
    painting_ = painting;
}

int FrameWriter::busy_workers()
{
    std::lock_guard lock(mutex_);
    return std::min(pending_, int(workers_.size()));
}

void FrameWriter::work()
{
    for ( ;; )
    {
        Frame frame;
        {
            std::unique_lock lock(mutex_);
            frame_queued_.wait(lock,
                               [this] { return closing_ || !queue_.empty() || to_prepare_ > 0; });
            // Frames come before spares; closing waits for the frames still queued.
            if ( queue_.empty() )
            {
                if ( closing_ )
                    return;
                prepare_spare(lock);
                continue;
            }
            frame = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool premultiplied = frame.image.format() == QImage::Format_ARGB32_Premultiplied;
        if ( QString reason; !write_frame_file(frame.path, frame.format, frame.image, reason) )
            fail(frame.path, reason);
        // The frame's image is cleared here, where it was just read, and handed back before
        // the slot is freed: at most max_pending_ images are queued and max_spares_ kept spare.
        // Once the painting thread has let go of it no other thread holds it; one the painting
        // thread still held when it was looked at is not cleared, and so not handed back,
        // even if it is let go of by the time the spares are locked.
        const bool cleared = frame.image.isDetached();
        if ( cleared )
        {
            frame.image.fill(Qt::transparent);
            // Cleared, it reads the same in either format.
            if ( premultiplied )
                frame.image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        }
        {
            std::lock_guard lock(mutex_);
            if ( spare_.size() < std::size_t(max_spares_) && cleared )
                spare_.push_back(std::move(frame.image));
            pending_--;
        }
        // Kept spare or let go of here, it is an image a painter waiting for one can have.
        frame = Frame();
        made_->returned();
        slot_freed_.notify_all();
    }
}

void FrameWriter::fail(const QString& path, const QString& reason)
{
    std::lock_guard lock(mutex_);
    failed_.push_back({path, reason});
}

void FrameWriter::prepare_spares(QSize size, QImage::Format format, int count)
{
    {
        std::lock_guard lock(mutex_);
        spare_size_ = size;
        spare_format_ = format;
        to_prepare_ = std::clamp(count, 0, max_pending_);
    }
    frame_queued_.notify_all();
}

void FrameWriter::prepare_spare(std::unique_lock<std::mutex>& lock)
{
    to_prepare_--;
    const QSize size = spare_size_;
    const QImage::Format format = spare_format_;
    lock.unlock();
    bool at_limit = false;
    QImage image = make_image(size, format, at_limit);
    if ( !image.isNull() )
        image.fill(Qt::transparent);
    lock.lock();
    if ( !image.isNull() && spare_.size() < std::size_t(max_spares_) )
    {
        spare_.push_back(std::move(image));
        made_->returned();
    }
}

void FrameWriter::Made::returned()
{
    returns.fetch_add(1);
    returns.notify_all();
}

namespace {

/// The pixels of an image FrameWriter made, freed with it, and the count that holds it.
struct MadeImage
{
    std::shared_ptr<void> made;
    void* pixels;
};

} // namespace

void FrameWriter::let_go(void* made_image)
{
    auto* image = static_cast<MadeImage*>(made_image);
    std::free(image->pixels);
    auto made = std::static_pointer_cast<Made>(image->made);
    delete image;
    made->live.fetch_sub(1);
    made->returned();
}

QImage FrameWriter::make_image(QSize size, QImage::Format format, bool& at_limit)
{
    int live = made_->live.load();
    do
    {
        at_limit = live >= most_images_.load();
        if ( at_limit )
            return {};
    } while ( !made_->live.compare_exchange_weak(live, live + 1) );
    // Rows of four bytes a pixel, packed as QImage packs its own.
    const qsizetype row_bytes = qsizetype(size.width()) * 4;
    void* pixels = size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32
                       ? nullptr
                       : std::malloc(std::size_t(row_bytes) * std::size_t(size.height()));
    if ( !pixels )
    {
        made_->live.fetch_sub(1);
        made_->returned();
        return {};
    }
    auto* made_image = new MadeImage{made_, pixels};
    QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), row_bytes, format,
                 &FrameWriter::let_go, made_image);
    // An image QImage refuses never calls back: its pixels and its place are given back here.
    if ( image.isNull() )
        let_go(made_image);
    return image;
}

QImage FrameWriter::frame_image(QSize size, QImage::Format format, bool& cleared,
                                std::atomic<int>* painting)
{
    bool waited = false;
    QImage image;
    for ( ;; )
    {
        // Read first: an image that comes back from here on ends the wait below at once.
        const unsigned returns = made_->returns.load();
        image = spare_image();
        cleared = !image.isNull();
        if ( cleared && image.size() == size && image.format() == format )
            break;
        // A spare of another size is let go of, and another made in its place.
        image = QImage();
        cleared = false;
        bool at_limit = false;
        image = make_image(size, format, at_limit);
        if ( !at_limit )
            break; // null when there is no memory for it
        if ( painting && !waited )
            painting->fetch_sub(1);
        waited = true;
        made_->returns.wait(returns);
    }
    if ( painting && waited )
        painting->fetch_add(1);
    return image;
}

void FrameWriter::limit_images(int most)
{
    most_images_ = std::max(1, most);
}

void FrameWriter::keep_spares(int count)
{
    std::lock_guard lock(mutex_);
    max_spares_ = std::max(max_pending_, count);
}

QImage FrameWriter::spare_image()
{
    std::lock_guard lock(mutex_);
    if ( spare_.empty() )
        return {};
    QImage image = std::move(spare_.back());
    spare_.pop_back();
    return image;
}

std::vector<FrameWriter::Failure> FrameWriter::finish()
{
    std::unique_lock lock(mutex_);
    slot_freed_.wait(lock, [this] { return pending_ == 0; });
    std::vector<Failure> failed = std::move(failed_);
    failed_.clear();
    // Frame paths sort in frame order: their numbers are padded to one width.
    std::sort(failed.begin(), failed.end(),
              [](const Failure& a, const Failure& b) { return a.path < b.path; });
    return failed;
}

} // namespace kelvane::gui
