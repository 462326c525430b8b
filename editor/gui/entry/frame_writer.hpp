#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>
#include <QString>

namespace kelvane::gui {

/**
 * Encodes and writes rendered frames on worker threads while the caller paints the next one.
 *
 * Encoding a PNG takes about as long as painting a busy frame, so writing frames one after
 * the other would double the time of a render. At most one more image than there are
 * workers started waits at once (on a single core, one image for its worker), and as many
 * written ones (or as keep_spares() asks) are kept for the frames to come, which keeps memory
 * bounded however many frames there are.
 * Each frame is written beside its path and moved over it only once complete.
 */
class FrameWriter
{
public:
    /// Up to `threads` workers (at least one); 0 picks a share of the machine's cores. One
    /// starts at once, another each time a frame comes while every one has a frame of its own.
    explicit FrameWriter(int threads = 0);
    /// Waits for the frames still being written.
    ~FrameWriter();

    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    /// Queues image to be written to path; blocks while too many frames wait.
    /// An empty format picks the writer by the path's suffix. An image handed over whole (no
    /// other copy of it kept) is made straight in place for its file, where one still shared
    /// is converted as it is written.
    void write(const QString& path, const QByteArray& format, QImage image);

    /// A frame that could not be written, and why.
    struct Failure
    {
        QString path;
        QString reason;
    };

    /// An image of a frame already written, cleared to transparent, for the next frame to be
    /// painted into; a null image when none is free.
    QImage spare_image();

    /**
     * An image of size and format for the next frame to be painted into: a spare, cleared
     * (cleared is set), or else one made now, whose pixels are left as they come (cleared is
     * unset). While the images made are as many as limit_images() allows, it waits for one to
     * be written and come back, or let go of; painting, when given, counts the thread out
     * while it waits, so that a writer may start on the core it leaves. A null image when
     * there is no memory for one.
     */
    QImage frame_image(QSize size, QImage::Format format, bool& cleared,
                       std::atomic<int>* painting = nullptr);

    /// Makes at most most images at once (at least one) for frame_image() and
    /// prepare_spares(): each is let go of for another to be made. Frames painted on several
    /// threads take an image each before they are written, and as many frames as are painted at
    /// once must be able to hold one, or the frame the caller waits for would wait for an
    /// image held by the frames after it.
    void limit_images(int most);

    /// The images frame_image() and prepare_spares() made that are still held anywhere.
    int held_images() const { return made_->live.load(); }

    /// Has the workers, while no frame waits for them, make up to count cleared images of
    /// size and format ready for spare_image(): the pages of a fresh image cost the painting
    /// thread a fault each when first written, and the first frames find the workers idle.
    void prepare_spares(QSize size, QImage::Format format, int count);

    /// Keeps up to count written images spare (at least as many as may wait to be written),
    /// for frames painted on several threads at once, each of which holds one.
    void keep_spares(int count);

    /// The workers writing a frame now, or about to: the cores writing takes.
    int busy_workers();

    /// Shares cores with painters: another worker starts only while the workers started and
    /// the painters painting a frame now (painting, when given) are fewer than cores. Asked
    /// on the thread that writes.
    void share_cores(int cores, const std::atomic<int>* painting = nullptr);

    /// Waits for every queued frame; returns those that could not be written, in order.
    std::vector<Failure> finish();

    /// For a run that ends once its frames are written: the spare images are left to the end
    /// of the process, which gives back their memory at once, where freeing them one by one
    /// takes the pages back one by one (most of a millisecond for a few large frames).
    void leave_spares_to_the_exit() { spares_left_to_the_exit_ = true; }

private:
    struct Frame
    {
        QString path;
        QByteArray format;
        QImage image;
    };

    /// The images made so far and still held anywhere, and a count of the times one came back
    /// or was let go of, which a thread waiting for an image waits on. Shared with the images,
    /// which may outlive the writer.
    struct Made
    {
        std::atomic<int> live{0};
        std::atomic<unsigned> returns{0};
        void returned();
    };

    void work();
    void prepare_spare(std::unique_lock<std::mutex>& lock);
    /// An image of size and format counted in made_, or a null one when as many as the limit
    /// allows are held (at_limit is set) or there is no memory for it.
    QImage make_image(QSize size, QImage::Format format, bool& at_limit);
    static void let_go(void* made_image);
    void fail(const QString& path, const QString& reason);

    // The workers are plain threads over a queue of our own, so that every hand-over between
    // the caller and them goes through locks a race detector sees.
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable slot_freed_;
    std::condition_variable frame_queued_;
    std::deque<Frame> queue_;
    std::vector<QImage> spare_;
    std::shared_ptr<Made> made_ = std::make_shared<Made>();
    std::atomic<int> most_images_{INT_MAX};
    int pending_ = 0; ///< queued or being written
    int max_workers_ = 1;
    int cores_ = INT_MAX;
    const std::atomic<int>* painting_ = nullptr;
    int to_prepare_ = 0; ///< spare images still to be made
    QSize spare_size_;
    QImage::Format spare_format_ = QImage::Format_Invalid;
    int max_pending_ = 1;
    int max_spares_ = 1;
    bool closing_ = false;
    bool spares_left_to_the_exit_ = false;
    std::vector<Failure> failed_;
};

/// Writes image to device with format (by the device's file suffix when empty); on failure,
/// error (when given) gets the image writer's reason.
bool write_frame_image(const QImage& image, QIODevice& device, const QByteArray& format,
                       QString* error = nullptr);

/**
 * Writes a frame's image to path as the workers write each frame: beside path, moved over it
 * once complete. A premultiplied image of which no other copy is held is made straight where
 * it is (and stays so). False, with the reason, when the file could not be written.
 */
bool write_frame_file(const QString& path, const QByteArray& format, QImage& image,
                      QString& reason);

} // namespace kelvane::gui
