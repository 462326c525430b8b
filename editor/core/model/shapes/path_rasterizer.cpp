#include "editor/core/model/shapes/path_rasterizer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QThreadPool>

#include "editor/core/model/shapes/raster_cells.hpp"
#include "editor/core/model/shapes/raster_outline.hpp"
#include "editor/core/model/shapes/raster_pixels.hpp"

namespace kelvane::model {

namespace {

using namespace raster;

/*
 * The painter's antialiased fill, step by step: curves become lines in path coordinates
 * (halved until flat to a quarter of a device pixel, nine halvings at most), points go to
 * the device and round to 1/64 of a pixel, and the lines are swept into cells of 1/256 of
 * a pixel that hold the area and the height the outline covers in each pixel. Each pixel's
 * coverage then blends the colour in premultiplied 8-bit arithmetic. Every step rounds as the
 * painter does, so the pixels come out the same (the tests compare them over many shapes).
 */

/// Images wider or taller than this are left to the painter.
constexpr int image_limit = 16384;
/// Cells swept at once, few enough to stay in the cache; taller areas go in bands of rows.
constexpr long band_cells = 1L << 14;

/// The image an active painter draws on directly, when it is one handled here.
QImage* target_image(QPainter* painter)
{
    if ( !painter->isActive() || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster )
        return nullptr;
    QPaintDevice* device = painter->device();
    if ( !device || device->devType() != QInternal::Image || painter->paintEngine()->paintDevice() != device )
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool format_handled = image->format() == QImage::Format_ARGB32_Premultiplied ||
                                image->format() == QImage::Format_RGBA8888;
    // A shared image would be copied on writing, away from the buffer the painter fills.
    if ( !format_handled || image->devicePixelRatio() != 1 || !image->isDetached() ||
         image->width() > image_limit || image->height() > image_limit )
        return nullptr;
    return image;
}

bool state_handled(const QPainter* painter)
{
    return painter->testRenderHint(QPainter::Antialiasing) &&
           painter->compositionMode() == QPainter::CompositionMode_SourceOver && !painter->hasClipping() &&
           painter->pen().style() == Qt::NoPen && painter->brush().style() == Qt::SolidPattern &&
           painter->combinedTransform().type() < QTransform::TxProject;
}

/// The premultiplied colour the painter blends for a solid brush at an opacity, read from
/// the painter itself so that its rounding holds; the last few are kept, since a document
/// paints the same colours frame after frame.
quint32 premultiplied_color(const QColor& color, double opacity)
{
    struct Known
    {
        QRgba64 color = QRgba64::fromRgba64(0, 0, 0, 0);
        double opacity = -1;
        quint32 premultiplied = 0;
    };
    thread_local std::array<Known, 64> known;
    const QRgba64 wanted = color.rgba64();
    const std::size_t slot = std::hash<quint64>()(quint64(wanted) ^ std::bit_cast<quint64>(opacity)) % known.size();
    Known& entry = known[slot];
    if ( entry.color == wanted && entry.opacity == opacity )
        return entry.premultiplied;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    QPainter painter(&pixel);
    painter.setOpacity(opacity);
    painter.fillRect(QRect(0, 0, 1, 1), color);
    painter.end();
    entry = {wanted, opacity, *reinterpret_cast<const quint32*>(pixel.constBits())};
    return entry.premultiplied;
}

/// Fills with fewer points than this go on one thread: handing out work would not pay.
constexpr std::size_t threaded_points = 4096;
/// The points a fed item is taken to give, before any is made: a plain shape's few.
constexpr std::size_t points_per_item = 4;

/// Work on items handed out in runs; the runs left when the other threads have not started
/// yet are done by the caller, so a busy pool costs no wait.
class Runs
{
public:
    Runs(qsizetype items, int runs) : items_(items), runs_(runs)
    {
        // Taking a run acquires this: what the caller set up before is seen by every taker.
        next_.store(0, std::memory_order_release);
    }

    /// Takes the next run of items, false when none is left.
    bool take(int& run, qsizetype& first, qsizetype& last)
    {
        run = next_.fetch_add(1);
        if ( run >= runs_ )
            return false;
        first = items_ * run / runs_;
        last = items_ * (run + 1) / runs_;
        return true;
    }

    void done()
    {
        finished_.fetch_add(1, std::memory_order_release);
        finished_.notify_one();
    }

    /// Returns once every run is done, with all the runs wrote seen.
    void wait_all()
    {
        for ( int done = finished_.load(std::memory_order_acquire); done < runs_;
              done = finished_.load(std::memory_order_acquire) )
            finished_.wait(done, std::memory_order_acquire);
    }

private:
    qsizetype items_;
    int runs_;
    std::atomic<int> next_;
    std::atomic<int> finished_{0};
};

/// The work is only reached through a run taken, while its caller still waits for it.
template<class Work>
void work_in_runs(const Work& work, Runs& runs)
{
    int run = 0;
    qsizetype first = 0, last = 0;
    while ( runs.take(run, first, last) )
    {
        work(run, first, last);
        runs.done();
    }
}

/**
 * Threads that help fills, started as they are first wanted and kept for the fills after.
 * Plain threads over a queue of our own rather than Qt's pool, so that every hand-over of
 * work goes through locks a race detector sees.
 */
class Helpers
{
public:
    static Helpers& instance()
    {
        // Never destroyed: its threads wait for work until the process ends.
        static Helpers* helpers = new Helpers;
        return *helpers;
    }

    /// True on one of the helpers' threads.
    static bool on_helper() { return on_helper_; }

    /// Has up to count helpers run job, starting threads while there are fewer than that.
    void start(int count, const std::function<void()>& job)
    {
        {
            std::lock_guard lock(mutex_);
            try
            {
                for ( ; threads_ < count; threads_++ )
                    std::thread(&Helpers::work, this).detach();
            }
            catch ( const std::system_error& )
            {
                // No thread to be had: the caller does the runs no helper takes.
            }
            for ( int i = 0; i < std::min(count, threads_); i++ )
                jobs_.push_back(job);
        }
        wake_.notify_all();
    }

private:
    void work()
    {
        on_helper_ = true;
        std::unique_lock lock(mutex_);
        for ( ;; )
        {
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            // What the job holds goes before the next wait.
            job = nullptr;
            lock.lock();
        }
    }

    static thread_local bool on_helper_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int threads_ = 0;
};

thread_local bool Helpers::on_helper_ = false;

/// Helper threads that may share work of this many points with the caller; none for a
/// helper itself, whose parts would queue behind it. The global pool's size is the share of
/// the machine a fill may take (the tests and benchmarks set it), though the helpers are
/// threads of their own.
int helpers_for(std::size_t points)
{
    if ( points < threaded_points || Helpers::on_helper() )
        return 0;
    return std::min(QThreadPool::globalInstance()->maxThreadCount() - 1, 7);
}

/// Does work(run, first, last) for the runs of items, on the caller and up to helpers
/// helper threads, and returns once every run is done.
template<class Work>
void share_work(qsizetype items, int runs, int helpers, const Work& work)
{
    // Later starters find no run left and touch nothing but the runs they share.
    auto shared = std::make_shared<Runs>(items, runs);
    if ( helpers > 0 )
        Helpers::instance().start(helpers, [&work, shared] { work_in_runs(work, *shared); });
    work_in_runs(work, *shared);
    shared->wait_all();
}

/// A contour of one of the outlines a fill is built in.
struct ContourPoints
{
    long top, bottom; // the first and last pixel rows it reaches
    const FixedPoint* points;
    std::size_t count;
};

/**
 * One fill cut into bands of rows. Bands share no pixel and no cell, so they may be swept on
 * several threads at once and still give the same pixels; the caller sweeps bands itself
 * too and waits only for bands that another thread has taken.
 */
template<class Pixels>
class BandedFill
{
public:
    BandedFill(std::span<const Outline> parts, QImage& image, quint32 color, bool odd_even, QRect area)
        : bits_(image.bits()), bytes_per_line_(image.bytesPerLine()), image_width_(image.width()), color_(color),
          odd_even_(odd_even), area_(area), band_rows_(int(std::max(1L, band_cells / area.width()))),
          band_count_((area.height() + band_rows_ - 1) / band_rows_)
    {
        for ( const Outline& part : parts )
            for ( const Outline::Contour& contour : part.contours() )
                by_top_.push_back({contour.top, contour.bottom, part.points().data() + contour.begin,
                                   contour.end - contour.begin});
        // Cell sums do not hang on their order, so contours may go band by band, top first.
        // Shapes tend to come in rows, top or bottom first.
        const auto higher = [](const auto& a, const auto& b) { return a.top < b.top; };
        const auto lower = [](const auto& a, const auto& b) { return a.top > b.top; };
        if ( std::is_sorted(by_top_.begin(), by_top_.end(), lower) )
            std::reverse(by_top_.begin(), by_top_.end());
        else if ( !std::is_sorted(by_top_.begin(), by_top_.end(), higher) )
            std::sort(by_top_.begin(), by_top_.end(), higher);
        lowest_so_far_.reserve(by_top_.size());
        long lowest = std::numeric_limits<long>::min();
        for ( const ContourPoints& contour : by_top_ )
            lowest_so_far_.push_back(lowest = std::max(lowest, contour.bottom));
    }

    int band_count() const { return band_count_; }

    /// Sweeps the bands from first up to last, on the calling thread.
    void sweep_bands(int first, int last) const
    {
        thread_local CellBand band;
        thread_local std::vector<const ContourPoints*> active;
        active.clear();
        RowBlender<Pixels> blend(color_);
        // The contours before the first that reaches this run's top all end above it.
        const long run_top = area_.top() + first * band_rows_;
        std::size_t next = std::size_t(std::lower_bound(lowest_so_far_.begin(), lowest_so_far_.end(), run_top) -
                                       lowest_so_far_.begin());
        for ( int index = first; index < last; index++ )
        {
            const int band_top = area_.top() + index * band_rows_;
            const int rows = std::min(band_rows_, area_.bottom() + 1 - band_top);
            band.start(area_.left(), area_.width(), band_top, rows);
            std::erase_if(active, [&](const auto* contour) { return contour->bottom < band_top; });
            while ( next < by_top_.size() && by_top_[next].top < band_top + rows )
                active.push_back(&by_top_[next++]);
            for ( const ContourPoints* contour : active )
                if ( contour->bottom >= band_top )
                    for ( std::size_t i = 0; i + 1 < contour->count; i++ )
                        band.add_line(contour->points[i], contour->points[i + 1]);
            if ( odd_even_ )
                band.template sweep<true>(bits_, bytes_per_line_, image_width_, blend);
            else
                band.template sweep<false>(bits_, bytes_per_line_, image_width_, blend);
        }
    }

private:
    std::vector<ContourPoints> by_top_;
    /// The lowest row reached by the contours up to each one in by_top_.
    std::vector<long> lowest_so_far_;
    uchar* bits_;
    qsizetype bytes_per_line_;
    int image_width_;
    quint32 color_;
    bool odd_even_;
    QRect area_;
    int band_rows_;
    int band_count_;
};

/// Sweeps the outlines a fill is built in, together, into the image.
template<class Pixels>
void rasterize(std::span<const Outline> parts, QImage& image, quint32 color, bool odd_even)
{
    Outline::Bounds bounds;
    std::size_t points = 0;
    for ( const Outline& part : parts )
    {
        bounds.add(part.bounds());
        points += part.points().size();
    }
    if ( points == 0 )
        return;
    const int left = int(std::max(0L, bounds.min_x >> pixel_bits));
    const int right = int(std::min(long(image.width()), (bounds.max_x >> pixel_bits) + 1));
    const int top = int(std::max(0L, bounds.min_y >> pixel_bits));
    const int bottom = int(std::min(long(image.height()), (bounds.max_y >> pixel_bits) + 1));
    if ( left >= right || top >= bottom )
        return;

    const BandedFill<Pixels> fill(parts, image, color, odd_even, QRect(left, top, right - left, bottom - top));
    const int helpers = fill.band_count() < 4 ? 0 : std::min(helpers_for(points), fill.band_count() / 2 - 1);
    if ( helpers <= 0 )
    {
        fill.sweep_bands(0, fill.band_count());
        return;
    }
    share_work(fill.band_count(), std::min(fill.band_count(), 4 * (helpers + 1)), helpers,
               [&fill](int, qsizetype first, qsizetype last) { fill.sweep_bands(int(first), int(last)); });
}

/**
 * The outlines a fill is built in, kept by each thread that fills from one frame to the next
 * so that their memory serves again.
 */
class OutlineParts
{
public:
    static OutlineParts& of_this_thread()
    {
        thread_local OutlineParts parts;
        return parts;
    }

    /// The path in one outline, false where it is not handled.
    bool build(const QPainterPath& path, const QTransform& transform)
    {
        used_ = 1;
        grow();
        return parts_[0].build(path, transform);
    }

    /// The shapes in runs, each in an outline of its own, on several threads when they are many.
    bool build(const math::bezier::MultiBezier& shapes, const QTransform& transform)
    {
        const std::span<const math::bezier::Bezier> all(shapes.beziers().constData(), shapes.beziers().size());
        std::size_t points = 0;
        for ( const math::bezier::Bezier& bezier : all )
            points += std::size_t(bezier.points().size());
        return build_in_runs(qsizetype(all.size()), helpers_for(points),
                             [&](Outline& outline, qsizetype first, qsizetype last) {
                                 return outline.build(all.subspan(std::size_t(first), std::size_t(last - first)),
                                                      transform);
                             });
    }

    /// Shapes made as they are taken, in runs of items on several threads where the feed
    /// allows it and they are many.
    bool build(const ShapeFeed& shapes, const QTransform& transform)
    {
        const int helpers = shapes.any_thread ? helpers_for(shapes.count * points_per_item) : 0;
        return build_in_runs(qsizetype(shapes.count), helpers, [&](Outline& outline, qsizetype first, qsizetype last) {
            return outline.build_fed(
                [&](const ShapeFeed::Take& take) { shapes.feed(std::size_t(first), std::size_t(last), take); }, transform);
        });
    }

    std::span<const Outline> parts() const { return {parts_.data(), std::size_t(used_)}; }

    /// Gives back the memory very large outlines took, once they have been filled.
    void trim()
    {
        constexpr std::size_t kept_points = 1 << 20;
        std::size_t kept = 0;
        for ( const Outline& part : parts_ )
            kept += part.point_capacity();
        if ( kept > kept_points )
            for ( Outline& part : parts_ )
                part.release();
    }

private:
    /**
     * Items cut into runs, with helpers threads of the pool or none, each run built by
     * build_run(outline, first, last) into an outline of its own; false where any declines.
     * Shapes are subpaths of their own, so the runs' outlines give the pixels of one.
     */
    template<class BuildRun>
    bool build_in_runs(qsizetype items, int helpers, const BuildRun& build_run)
    {
        used_ = helpers <= 0 ? 1 : int(std::min<qsizetype>(std::max<qsizetype>(items, 1), 4 * (helpers + 1)));
        grow();
        if ( used_ == 1 )
            return build_run(parts_[0], 0, items);
        std::atomic<bool> built = true;
        share_work(items, used_, helpers, [&](int run, qsizetype first, qsizetype last) {
            if ( !build_run(parts_[std::size_t(run)], first, last) )
                built = false;
        });
        return built;
    }

    void grow()
    {
        if ( parts_.size() < std::size_t(used_) )
            parts_.resize(std::size_t(used_));
    }

    std::vector<Outline> parts_;
    int used_ = 0;
};

template<class Geometry>
bool fill_directly(QPainter* painter, const Geometry& geometry, Qt::FillRule rule)
{
    QImage* image = target_image(painter);
    if ( !image || !state_handled(painter) )
        return false;
    const quint32 color = premultiplied_color(painter->brush().color(), painter->opacity());
    // A colour the painter would skip as transparent is left to it.
    if ( qAlpha(color) == 0 )
        return false;

    OutlineParts& outlines = OutlineParts::of_this_thread();
    if ( !outlines.build(geometry, painter->combinedTransform()) )
        return false;

    const bool odd_even = rule == Qt::OddEvenFill;
    if ( image->format() == QImage::Format_RGBA8888 )
        rasterize<StraightRgbaPixels>(outlines.parts(), *image, color, odd_even);
    else
        rasterize<PremultipliedPixels>(outlines.parts(), *image, color, odd_even);
    outlines.trim();
    return true;
}

} // namespace

bool fill_path_directly(QPainter* painter, const QPainterPath& path)
{
    return fill_directly(painter, path, path.fillRule());
}

bool fill_shapes_directly(QPainter* painter, const math::bezier::MultiBezier& shapes, Qt::FillRule rule)
{
    return fill_directly(painter, shapes, rule);
}

bool fill_fed_shapes_directly(QPainter* painter, const ShapeFeed& shapes, Qt::FillRule rule)
{
    return fill_directly(painter, shapes, rule);
}

} // namespace kelvane::model
