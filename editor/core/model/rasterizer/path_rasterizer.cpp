#include "editor/core/model/rasterizer/path_rasterizer.hpp"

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
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QThreadPool>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/core/model/rasterizer/raster_aliased.hpp"
#include "editor/core/model/rasterizer/raster_cells.hpp"
#include "editor/core/model/rasterizer/raster_gradient.hpp"
#include "editor/core/model/rasterizer/raster_outline.hpp"
#include "editor/core/model/rasterizer/raster_pixels.hpp"

namespace kelvane::model {

std::atomic<bool> DirectFillSwitch::allowed = true;
std::atomic<std::size_t> DirectFillSwitch::painted = 0;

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

/// Where an active painter's fills land, when it is a place handled here: the image its
/// engine paints into, and the part of it the engine lets a fill reach.
struct Target
{
    QImage* image = nullptr;
    /// The image, or where a widget is painted, the bounds of what its engine's system clip
    /// leaves of it (the part of the window's buffer that the paint event exposes).
    QRect area;
    /// The system clip where it is more than one rectangle, as the engine clips by it.
    const ClipCoverage* region = nullptr;
    /// That system clip as a region, as the engine keeps it (within the image).
    QRegion exposed;
};

/// The coverage of a region of the device: whole in its rectangles, none elsewhere.
ClipCoverage coverage_of_region(const QRegion& region)
{
    ClipCoverage coverage;
    coverage.area = region.boundingRect();
    coverage.mask =
        QImage(coverage.area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    coverage.mask.fill(0u);
    for ( const QRect& rect : region )
        for ( int y = rect.top(); y <= rect.bottom(); y++ )
            std::fill_n(
                reinterpret_cast<quint32*>(coverage.mask.scanLine(y - coverage.area.top())) +
                    (rect.left() - coverage.area.left()),
                rect.width(), 0xff000000u);
    return coverage;
}

/// The coverage of a system clip of several rectangles. The last one is kept, since a paint
/// event's fills all fall under the same.
const ClipCoverage* region_coverage(const QRegion& region)
{
    struct Kept
    {
        QRegion region;
        ClipCoverage coverage;
    };
    thread_local Kept kept;
    if ( kept.region != region )
    {
        kept.region = region;
        kept.coverage = coverage_of_region(region);
    }
    return &kept.coverage;
}

/// The place an active painter fills, on an image or on a widget whose engine paints into
/// the window's buffer image (moved by where the widget sits in the window, which the
/// painter's device transform holds).
std::optional<Target> target_of(const QPainter* painter)
{
    QPaintEngine* engine = painter->paintEngine();
    if ( !DirectFillSwitch::allowed.load(std::memory_order_relaxed) || !painter->isActive() ||
         !engine || engine->type() != QPaintEngine::Raster )
        return std::nullopt;
    QPaintDevice* device = painter->device();
    QPaintDevice* painted = engine->paintDevice();
    if ( !device || !painted || painted->devType() != QInternal::Image ||
         (device != painted && device->devType() != QInternal::Widget) )
        return std::nullopt;
    auto* image = static_cast<QImage*>(painted);
    // Into RGB32 the painter blends as into premultiplied ARGB32 whose alpha is full.
    const bool format_handled = image->format() == QImage::Format_ARGB32_Premultiplied ||
                                image->format() == QImage::Format_RGB32 ||
                                image->format() == QImage::Format_RGBA8888 ||
                                image->format() == QImage::Format_ARGB32;
    // A shared image would be copied on writing, away from the buffer the painter fills.
    if ( !format_handled || !image->isDetached() || image->width() > image_limit ||
         image->height() > image_limit )
        return std::nullopt;
    Target target{image, image->rect(), nullptr, {}};
    const QRegion system = engine->systemClip();
    if ( !system.isEmpty() )
    {
        // The engine rasterizes within the bounds of what is left, and clips by one
        // rectangle as by a clip rectangle of the painter, by more as by a clip path.
        const QRegion left = system & target.area;
        if ( left.isEmpty() )
            return std::nullopt;
        target.area = left.boundingRect();
        if ( left.rectCount() > 1 )
        {
            target.exposed = left;
            target.region = region_coverage(left);
        }
    }
    return target;
}

bool state_handled(const QPainter* painter)
{
    const Qt::BrushStyle style = painter->brush().style();
    return painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter->pen().style() == Qt::NoPen &&
           (style == Qt::SolidPattern || style == Qt::LinearGradientPattern) &&
           painter->deviceTransform().type() < QTransform::TxProject;
}

/// The painter's linear gradient brush as the painter sets it up, or nothing where that is
/// not followed here: gradients in other coordinate modes, or that the painter maps through
/// a perspective.
std::optional<GradientPaint> gradient_paint(const QPainter* painter)
{
    const QBrush& brush = painter->brush();
    const auto* gradient = static_cast<const QLinearGradient*>(brush.gradient());
    if ( !gradient || gradient->coordinateMode() != QGradient::LogicalMode )
        return std::nullopt;
    QTransform device = painter->deviceTransform();
    device.translate(painter->brushOrigin().x(), painter->brushOrigin().y());
    if ( brush.transform().type() > QTransform::TxNone )
        device = brush.transform() * device;
    if ( device.type() >= QTransform::TxProject )
        return std::nullopt;
    GradientPaint paint;
    paint.table = GradientTable::of(*gradient, painter->opacity());
    if ( !paint.table )
        return std::nullopt;
    paint.geometry = LinearGradientGeometry::of(*gradient, device);
    QThreadPool* pool = QThreadPool::globalInstance();
    paint.parts_on_pool = pool && !pool->contains(QThread::currentThread());
    // An opacity just short of one still makes the painter's colours translucent, and then
    // it blends them over the pixels.
    paint.opaque =
        brush.isOpaque() && qRound(painter->opacity() * 256) == 256 && paint.table->opaque();
    return paint;
}

/// One pixel with a painter kept open on it: a colour filled on it at an opacity gives the
/// premultiplied colour the painter's own solid fill blends. Opening a painter costs far more
/// than the fill, and an animated colour or opacity asks for a new colour every frame.
class ColorProbe
{
public:
    ColorProbe() : pixel_(1, 1, QImage::Format_ARGB32_Premultiplied) { painter_.begin(&pixel_); }

    quint32 premultiplied(const QColor& color, double opacity)
    {
        // Filled over a transparent pixel, as a fresh painter on a cleared image would be.
        *reinterpret_cast<quint32*>(pixel_.bits()) = 0;
        painter_.setOpacity(opacity);
        painter_.fillRect(QRect(0, 0, 1, 1), color);
        return *reinterpret_cast<const quint32*>(pixel_.constBits());
    }

private:
    QImage pixel_;
    QPainter painter_;
};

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
    const std::size_t slot =
        std::hash<quint64>()(quint64(wanted) ^ std::bit_cast<quint64>(opacity)) % known.size();
    Known& entry = known[slot];
    if ( entry.color == wanted && entry.opacity == opacity )
        return entry.premultiplied;
    thread_local ColorProbe probe;
    entry = {wanted, opacity, probe.premultiplied(color, opacity)};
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
template <class Work>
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

thread_local bool fills_share_rows = true;

/// Helper threads that may share work of this many points with the caller; none for a
/// helper itself, whose parts would queue behind it. The global pool's size is the share of
/// the machine a fill may take (the tests and benchmarks set it), though the helpers are
/// threads of their own.
int helpers_for(std::size_t points)
{
    if ( points < threaded_points || Helpers::on_helper() || !fills_share_rows )
        return 0;
    return std::min(QThreadPool::globalInstance()->maxThreadCount() - 1, 7);
}

/// Does work(run, first, last) for the runs of items, on the caller and up to helpers
/// helper threads, and returns once every run is done.
template <class Work>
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
 * The contours of a fill, top first, kept by each thread that fills from one fill to the next
 * so that their memory serves again: made fresh, they would be new pages every frame.
 */
struct ContoursByTop
{
    std::vector<ContourPoints> contours;
    /// The lowest row reached by the contours up to each one.
    std::vector<long> lowest_so_far;

    /// Those of this thread, for one fill at a time.
    static ContoursByTop& of_this_thread()
    {
        thread_local ContoursByTop kept;
        return kept;
    }

    /// The contours of parts, top first.
    void sort(std::span<const Outline> parts)
    {
        std::size_t count = 0;
        for ( const Outline& part : parts )
            count += part.contours().size();
        contours.clear();
        contours.reserve(count);
        lowest_so_far.clear();
        for ( const Outline& part : parts )
            for ( const Outline::Contour& contour : part.contours() )
                contours.push_back({contour.top, contour.bottom,
                                    part.points().data() + contour.begin,
                                    contour.end - contour.begin});
        // Cell sums do not hang on their order, so contours may go band by band, top first.
        // Shapes tend to come in rows, top or bottom first.
        const auto higher = [](const auto& a, const auto& b) { return a.top < b.top; };
        const auto lower = [](const auto& a, const auto& b) { return a.top > b.top; };
        if ( std::is_sorted(contours.begin(), contours.end(), lower) )
            std::reverse(contours.begin(), contours.end());
        else if ( !std::is_sorted(contours.begin(), contours.end(), higher) )
            std::sort(contours.begin(), contours.end(), higher);
        lowest_so_far.reserve(contours.size());
        long lowest = std::numeric_limits<long>::min();
        for ( const ContourPoints& contour : contours )
            lowest_so_far.push_back(lowest = std::max(lowest, contour.bottom));
    }

    /// Gives back the memory of very many contours, once they have been filled.
    void trim()
    {
        constexpr std::size_t kept_contours = 1 << 16;
        if ( contours.capacity() > kept_contours )
            *this = {};
    }
};

/**
 * One fill cut into bands of rows. Bands share no pixel and no cell, so they may be swept on
 * several threads at once and still give the same pixels; the caller sweeps bands itself
 * too and waits only for bands that another thread has taken.
 */
template <class Pixels>
class BandedFill
{
public:
    BandedFill(std::span<const Outline> parts, ContoursByTop& sorted, QImage& image, QPoint origin,
               quint32 color, bool odd_even, QRect area, const ClipCoverage* clip,
               const GradientPaint* gradient)
        : sorted_(sorted), bits_(image.bits()), bytes_per_line_(image.bytesPerLine()),
          origin_(origin), color_(color), odd_even_(odd_even), clip_(clip), gradient_(gradient),
          area_(area), band_rows_(int(std::max(1L, band_cells / area.width()))),
          band_count_((area.height() + band_rows_ - 1) / band_rows_)
    {
        sorted.sort(parts);
    }

    int band_count() const { return band_count_; }

    /// Sweeps the bands from first up to last, on the calling thread.
    void sweep_bands(int first, int last) const
    {
        if ( gradient_ )
        {
            GradientBlender<Pixels> blend(*gradient_, bits_, bytes_per_line_, clip_);
            sweep_bands(first, last, blend);
            blend.finish();
            return;
        }
        RowBlender<Pixels> blend(color_);
        if ( !clip_ )
            return sweep_bands(first, last, blend);
        ClippedBlender<RowBlender<Pixels>> clipped(blend, *clip_, bits_, bytes_per_line_, origin_);
        sweep_bands(first, last, clipped);
    }

private:
    template <class Blender>
    void sweep_bands(int first, int last, Blender& blend) const
    {
        thread_local CellBand kept_band;
        thread_local std::vector<const ContourPoints*> kept_active;
        // Found once: the place of a thread's own would otherwise be sought at every line.
        CellBand& band = kept_band;
        std::vector<const ContourPoints*>& active = kept_active;
        active.clear();
        // The contours before the first that reaches this run's top all end above it.
        const long run_top = area_.top() + first * band_rows_;
        const std::vector<ContourPoints>& by_top = sorted_.contours;
        const std::vector<long>& lowest = sorted_.lowest_so_far;
        std::size_t next =
            std::size_t(std::lower_bound(lowest.begin(), lowest.end(), run_top) - lowest.begin());
        for ( int index = first; index < last; index++ )
        {
            const int band_top = area_.top() + index * band_rows_;
            const int rows = std::min(band_rows_, area_.bottom() + 1 - band_top);
            band.start(area_.left(), area_.width(), band_top, rows);
            std::erase_if(active, [&](const auto* contour) { return contour->bottom < band_top; });
            while ( next < by_top.size() && by_top[next].top < band_top + rows )
                active.push_back(&by_top[next++]);
            for ( const ContourPoints* contour : active )
                if ( contour->bottom >= band_top )
                    for ( std::size_t i = 0; i + 1 < contour->count; i++ )
                        band.add_line(contour->points[i], contour->points[i + 1]);
            if ( odd_even_ )
                band.template sweep<true>(bits_, bytes_per_line_, origin_, area_.right() + 1,
                                          blend);
            else
                band.template sweep<false>(bits_, bytes_per_line_, origin_, area_.right() + 1,
                                           blend);
        }
    }

    const ContoursByTop& sorted_;
    uchar* bits_;
    qsizetype bytes_per_line_;
    QPoint origin_;
    quint32 color_;
    bool odd_even_;
    const ClipCoverage* clip_;
    const GradientPaint* gradient_;
    QRect area_;
    int band_rows_;
    int band_count_;
};

/// Sweeps the outlines a fill is built in, together, into the image, whose first pixel sits
/// at origin on the device, within the part of it that reach leaves (on the device) and
/// where the clip (when given) lets them, in a colour or a gradient. A gradient's pixels
/// hang on the order its spans come in: it is swept on one thread.
template <class Pixels>
void rasterize(std::span<const Outline> parts, QImage& image, QPoint origin, QRect reach,
               quint32 color, bool odd_even, const ClipCoverage* clip = nullptr,
               const GradientPaint* gradient = nullptr)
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
    QRect target = QRect(origin, image.size()) & reach;
    // The painter cuts a gradient's spans by its clip only as it blends them, and its
    // batches of them hold the spans outside the clip too.
    if ( clip && !gradient )
        target &= clip->area;
    const int left = int(std::max(long(target.left()), bounds.min_x >> pixel_bits));
    const int right = int(std::min(long(target.right()) + 1, (bounds.max_x >> pixel_bits) + 1));
    const int top = int(std::max(long(target.top()), bounds.min_y >> pixel_bits));
    const int bottom = int(std::min(long(target.bottom()) + 1, (bounds.max_y >> pixel_bits) + 1));
    if ( left >= right || top >= bottom )
        return;

    if ( clip )
        clip->read_all_runs();
    ContoursByTop& sorted = ContoursByTop::of_this_thread();
    const BandedFill<Pixels> fill(parts, sorted, image, origin, color, odd_even,
                                  QRect(left, top, right - left, bottom - top), clip, gradient);
    const int helpers = fill.band_count() < 4 || gradient
                            ? 0
                            : std::min(helpers_for(points), fill.band_count() / 2 - 1);
    if ( helpers <= 0 )
        fill.sweep_bands(0, fill.band_count());
    else
        share_work(fill.band_count(), std::min(fill.band_count(), 4 * (helpers + 1)), helpers,
                   [&fill](int, qsizetype first, qsizetype last) {
                       fill.sweep_bands(int(first), int(last));
                   });
    sorted.trim();
}

/**
 * Fills the outlines without antialiasing into the image, whose first pixel sits at origin on
 * the device, as the painter rasterizes them within scan (on the device), painting only within
 * reach and where the clip (when given) lets them. False, with nothing painted, where the
 * painter's own arithmetic would overflow.
 */
template <class Pixels>
bool rasterize_aliased(std::span<const Outline> parts, QImage& image, QPoint origin, QRect scan,
                       QRect reach, quint32 color, bool odd_even,
                       const ClipCoverage* clip = nullptr)
{
    thread_local ScanLines lines;
    if ( !lines.build(parts, scan) )
        return false;
    Outline::Bounds bounds;
    std::size_t points = 0;
    for ( const Outline& part : parts )
    {
        bounds.add(part.bounds());
        points += part.points().size();
    }
    QRect target = QRect(origin, image.size()) & reach;
    if ( clip )
        target &= clip->area;
    // A pixel a column off the points' box, either side, is as far as the painter's rounding
    // reaches.
    const int left = int(std::max(long(target.left()), (bounds.min_x >> pixel_bits) - 1));
    const int right = int(std::min(long(target.right()), (bounds.max_x >> pixel_bits) + 1));
    const int top = std::max(target.top(), lines.top());
    const int bottom = std::min(target.bottom(), lines.bottom());
    if ( lines.lines().empty() || left > right || top > bottom )
        return true;

    // Helpers share the clip's runs, which it reads when first asked.
    if ( clip )
        clip->read_all_runs();
    const int band_rows = int(std::max(1L, band_cells / (right - left + 1)));
    const int band_count = (bottom - top + band_rows) / band_rows;
    uchar* bits = image.bits();
    const qsizetype bytes_per_line = image.bytesPerLine();
    const std::vector<ScanLine>& all = lines.lines();
    const std::vector<int>& lowest = lines.lowest_so_far();
    const auto sweep = [&](int first, int last) {
        thread_local CrossingBand band;
        RowBlender<Pixels> plain(color);
        std::optional<ClippedBlender<RowBlender<Pixels>>> clipped;
        // A clip kept as a rectangle is all in the target already.
        if ( clip && !clip->rectangle )
            clipped.emplace(plain, *clip, bits, bytes_per_line, origin);
        for ( int index = first; index < last; index++ )
        {
            const int band_top = top + index * band_rows;
            const int rows = std::min(band_rows, bottom + 1 - band_top);
            band.start(left, right, band_top, rows);
            // The lines before the first that reaches this band all end above it.
            for ( auto i = std::size_t(std::lower_bound(lowest.begin(), lowest.end(), band_top) -
                                       lowest.begin());
                  i < all.size() && all[i].top < band_top + rows; i++ )
                if ( all[i].bottom >= band_top )
                    band.add(all[i]);
            if ( clipped )
                odd_even ? band.sweep<true>(bits, bytes_per_line, origin, *clipped)
                         : band.sweep<false>(bits, bytes_per_line, origin, *clipped);
            else
                odd_even ? band.sweep<true>(bits, bytes_per_line, origin, plain)
                         : band.sweep<false>(bits, bytes_per_line, origin, plain);
        }
    };
    const int helpers = band_count < 4 ? 0 : std::min(helpers_for(points), band_count / 2 - 1);
    if ( helpers <= 0 )
        sweep(0, band_count);
    else
        share_work(
            band_count, std::min(band_count, 4 * (helpers + 1)), helpers,
            [&sweep](int, qsizetype first, qsizetype last) { sweep(int(first), int(last)); });
    if ( lines.capacity() > std::size_t(1) << 20 )
        lines.release();
    return true;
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

    /// The path in one outline, false where it is not handled. Each build keeps the contours
    /// that may meet kept, the device pixels filled.
    bool build(const QPainterPath& path, const QTransform& transform, const QRect& kept)
    {
        used_ = 1;
        grow(kept);
        return parts_[0].build(path, transform);
    }

    /// The shapes in runs, each in an outline of its own, on several threads when they are many.
    bool build(const math::bezier::MultiBezier& shapes, const QTransform& transform,
               const QRect& kept)
    {
        const std::span<const math::bezier::Bezier> all(shapes.beziers().constData(),
                                                        shapes.beziers().size());
        std::size_t points = 0;
        for ( const math::bezier::Bezier& bezier : all )
            points += std::size_t(bezier.points().size());
        return build_in_runs(qsizetype(all.size()), helpers_for(points), kept,
                             [&](Outline& outline, qsizetype first, qsizetype last) {
                                 return outline.build(
                                     all.subspan(std::size_t(first), std::size_t(last - first)),
                                     transform);
                             });
    }

    /// Shapes made as they are taken, in runs of items on several threads where the feed
    /// allows it and they are many.
    bool build(const ShapeFeed& shapes, const QTransform& transform, const QRect& kept)
    {
        const int helpers = shapes.any_thread ? helpers_for(shapes.count * points_per_item) : 0;
        if ( shapes.add_outline )
            return build_in_runs(qsizetype(shapes.count), helpers, kept,
                                 [&](Outline& outline, qsizetype first, qsizetype last) {
                                     return outline.build_each(std::size_t(first),
                                                               std::size_t(last),
                                                               shapes.add_outline, transform);
                                 });
        return build_in_runs(qsizetype(shapes.count), helpers, kept,
                             [&](Outline& outline, qsizetype first, qsizetype last) {
                                 return outline.build_fed(
                                     [&](const ShapeFeed::Take& take) {
                                         shapes.feed(std::size_t(first), std::size_t(last), take);
                                     },
                                     std::size_t(last - first), transform);
                             });
    }

    /// Paths made as they are taken, in one outline.
    bool build(const PathFeed& paths, const QTransform& transform, const QRect& kept)
    {
        used_ = 1;
        grow(kept);
        return parts_[0].build_fed_paths(paths, transform);
    }

    std::span<const Outline> parts() const { return {parts_.data(), std::size_t(used_)}; }

    /// Gives back the memory very large outlines took, once they have been filled.
    void trim()
    {
        std::size_t kept = 0;
        for ( const Outline& part : parts_ )
            kept += part.point_capacity();
        if ( kept > Outline::kept_points )
            for ( Outline& part : parts_ )
                part.release();
    }

private:
    /**
     * Items cut into runs, with helpers threads of the pool or none, each run built by
     * build_run(outline, first, last) into an outline of its own; false where any declines.
     * Shapes are subpaths of their own, so the runs' outlines give the pixels of one.
     */
    template <class BuildRun>
    bool build_in_runs(qsizetype items, int helpers, const QRect& kept, const BuildRun& build_run)
    {
        used_ = helpers <= 0
                    ? 1
                    : int(std::min<qsizetype>(std::max<qsizetype>(items, 1), 4 * (helpers + 1)));
        grow(kept);
        if ( used_ == 1 )
            return build_run(parts_[0], 0, items);
        std::atomic<bool> built = true;
        share_work(items, used_, helpers, [&](int run, qsizetype first, qsizetype last) {
            if ( !build_run(parts_[std::size_t(run)], first, last) )
                built = false;
        });
        return built;
    }

    /// Outlines enough for the runs in use, each keeping the contours that may meet kept.
    void grow(const QRect& kept)
    {
        if ( parts_.size() < std::size_t(used_) )
            parts_.resize(std::size_t(used_));
        for ( int i = 0; i < used_; i++ )
            parts_[std::size_t(i)].keep_within(kept);
    }

    std::vector<Outline> parts_;
    int used_ = 0;
};

} // namespace

/**
 * A clip set through a ClipScope, kept beside the painter's own so that the direct fill can
 * paint under it. The painter rasterizes a clip as it fills, and where clips meet their
 * coverages multiply; a rectangle it keeps as whole pixels, and so it keeps a clip whose
 * runs of coverage make one run a row, alike from row to row. Within a system clip of
 * several rectangles (a paint event's exposed region) the first clip meets that region: a
 * rectangle cut by it stays a region of whole pixels, which a rectangle under it cuts again.
 */
struct ClipScope::Record
{
    QPainter* painter = nullptr;
    const Record* base = nullptr;
    /// False where the painter's clip could not be told here.
    bool usable = false;
    /// Whether the painter rasterized the clip antialiased.
    bool antialiased = true;
    bool rect = false;
    QRectF rectangle;
    QPainterPath path;
    QTransform transform;
    /// The part of the device the painter's fills could reach before this clip.
    QRect reach;
    /// The system clip of several rectangles the painter's fills fall under, if any.
    QRegion exposed;

    mutable bool built = false, failed = false;
    /// Whether the painter keeps the clip as whole pixels: one rectangle, or a region of them.
    mutable bool whole_pixels = false, whole_region = false;
    /// Whether those whole pixels were found in spans of partial coverage, which the painter
    /// still keeps for the clips it meets under this one.
    mutable bool spans_partial = false;
    mutable QRegion region;
    mutable raster::ClipCoverage coverage;
    /// The frame's offscreen budget the coverage's image takes while the clip is set.
    mutable std::optional<OffscreenReservation> coverage_bytes;

    const raster::ClipCoverage* clip_coverage() const;

private:
    /// Takes an image of size for the coverage from the frame's offscreen budget; where it
    /// does not fit, or there is no memory for it, the clip is left to the painter (failed).
    bool take_coverage_image(QSize size) const;
    void rasterize_path(const QPainterPath& outline, QRect device,
                        const raster::ClipCoverage* under) const;
    void keep_whole_pixels(QRect pixels) const;
    void keep_region(const QRegion& pixels) const;
    bool one_run_a_row() const;
};

namespace {

/// The clips of ClipScopes alive on this thread, innermost last.
std::vector<ClipScope::Record*>& clip_records()
{
    thread_local std::vector<ClipScope::Record*> records;
    return records;
}

const ClipScope::Record* innermost_clip(const QPainter* painter)
{
    const auto& records = clip_records();
    for ( auto it = records.rbegin(); it != records.rend(); ++it )
        if ( (*it)->painter == painter )
            return *it;
    return nullptr;
}

/// The coverage of the painter's clip, when it was set through ClipScopes only and can be told,
/// and rasterized as the painter fills now: with antialiasing or without.
const raster::ClipCoverage* clip_of(const QPainter* painter)
{
    const ClipScope::Record* record = innermost_clip(painter);
    if ( !record || record->antialiased != painter->testRenderHint(QPainter::Antialiasing) )
        return nullptr;
    return record->clip_coverage();
}

/// The rectangle the painter takes a clip path for, if it takes it for one: four corners of a
/// rectangle along the axes from its top left to the right and down, as lines, closed or not,
/// and nothing else. Any other path, however like a rectangle, it rasterizes.
std::optional<QRectF> clipped_as_rectangle(const QPainterPath& path)
{
    const int count = path.elementCount();
    if ( count != 4 && count != 5 )
        return std::nullopt;
    for ( int i = 1; i < 4; i++ )
        if ( !path.elementAt(i).isLineTo() )
            return std::nullopt;
    const auto p = [&](int i) { return QPointF(path.elementAt(i)); };
    if ( (count == 5 && p(4) != p(0)) || p(0).x() != p(3).x() || p(1).x() != p(2).x() ||
         p(0).y() != p(1).y() || p(2).y() != p(3).y() || !(p(0).x() < p(2).x()) ||
         !(p(0).y() < p(2).y()) )
        return std::nullopt;
    return QRectF(p(0), p(2));
}

/// A device coordinate rounded to a whole pixel as the painter rounds it, once it lies within
/// [low, high]: a rectangle far larger than the device (or not a number) would overflow the
/// integer, and beyond the device it makes no difference where its edge lies.
int whole_pixel_within(double coordinate, int low, int high)
{
    if ( !(coordinate > low) )
        return low;
    if ( coordinate >= high )
        return high;
    return qRound(coordinate);
}

/// A rectangle on the device in whole pixels, its edges rounded as the painter rounds them;
/// edges beyond the device part within reach stand just outside it.
QRect whole_pixel_rect(const QRectF& rect, const QTransform& transform, const QRect& reach)
{
    const QRectF mapped = transform.mapRect(rect);
    const int left = reach.left() - 1, right = reach.right() + 2;
    const int top = reach.top() - 1, bottom = reach.bottom() + 2;
    int x1 = whole_pixel_within(mapped.x(), left, right);
    int y1 = whole_pixel_within(mapped.y(), top, bottom);
    int x2 = whole_pixel_within(mapped.right(), left, right);
    int y2 = whole_pixel_within(mapped.bottom(), top, bottom);
    if ( x2 < x1 )
        std::swap(x1, x2);
    if ( y2 < y1 )
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

int clamped_pixel(long fixed)
{
    return int(std::clamp(fixed >> raster::pixel_bits, -(1L << 20), 1L << 20));
}

} // namespace

bool ClipScope::Record::take_coverage_image(QSize size) const
{
    coverage.mask = QImage();
    coverage_bytes.reset();
    coverage_bytes.emplace(image_bytes(size));
    if ( coverage_bytes->held() )
        coverage.mask = QImage(size, QImage::Format_ARGB32_Premultiplied);
    failed = coverage.mask.isNull();
    if ( failed )
        coverage_bytes.reset();
    return !failed;
}

void ClipScope::Record::keep_whole_pixels(QRect pixels) const
{
    whole_pixels = true;
    coverage.rectangle = true;
    coverage.area = pixels;
    // Covered wholly, a rectangle is read from its area alone: a mask of it would be as large
    // as a frame for every precomposition clipped to its canvas.
    coverage.mask = QImage();
}

/// The painter keeps a region of one rectangle as that rectangle, of none or more as spans.
void ClipScope::Record::keep_region(const QRegion& pixels) const
{
    if ( pixels.rectCount() == 1 )
        return keep_whole_pixels(pixels.boundingRect());
    whole_region = true;
    region = pixels;
    coverage = coverage_of_region(pixels);
}

/// The path's coverage within device, multiplied by the coverage under it (when given) as the
/// painter multiplies a clip by the one it meets.
void ClipScope::Record::rasterize_path(const QPainterPath& outline_path, QRect device,
                                       const raster::ClipCoverage* under) const
{
    raster::Outline outline;
    if ( !outline.build(outline_path, transform) || outline.points().empty() )
    {
        failed = true;
        return;
    }
    const raster::Outline::Bounds bounds = outline.bounds();
    device &= QRect(QPoint(clamped_pixel(bounds.min_x), clamped_pixel(bounds.min_y)),
                    QPoint(clamped_pixel(bounds.max_x), clamped_pixel(bounds.max_y)));
    if ( device.isEmpty() )
    {
        // Nothing of the clip falls within reach (the exposed part of a widget, say): the
        // painter paints nothing under it.
        coverage.area = QRect();
        coverage.mask = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        coverage.mask.fill(0u);
        return;
    }
    coverage.area = device;
    if ( !take_coverage_image(device.size()) )
        return;
    coverage.mask.fill(0u);
    const bool odd_even = outline_path.fillRule() == Qt::OddEvenFill;
    // Filled over nothing in opaque black, each pixel's alpha is its coverage; within a
    // rectangle of whole pixels (which device lies in) the product is that coverage alone.
    if ( antialiased )
        rasterize<raster::PremultipliedPixels>({&outline, 1}, coverage.mask, device.topLeft(),
                                               device, 0xff000000u, odd_even,
                                               under && !under->rectangle ? under : nullptr);
    // Without antialiasing the painter scans a clip within the whole of what it may reach;
    // such a clip only ever stands on whole pixels of one rectangle (see begin).
    else if ( !rasterize_aliased<raster::PremultipliedPixels>({&outline, 1}, coverage.mask,
                                                              device.topLeft(), reach, device,
                                                              0xff000000u, odd_even) )
        failed = true;
}

/// Whether each row from the first covered to the last holds one run of like coverage, the
/// same columns in every row: the painter keeps such a clip as a rectangle of whole pixels.
bool ClipScope::Record::one_run_a_row() const
{
    int first_row = -1, last_row = -1, left = 0, right = 0;
    bool partial = false;
    for ( int y = 0; y < coverage.mask.height(); y++ )
    {
        const auto* line = reinterpret_cast<const quint32*>(coverage.mask.constScanLine(y));
        const int width = coverage.mask.width();
        int x = 0;
        while ( x < width && !(line[x] >> 24) )
            x++;
        if ( x == width )
        {
            if ( first_row >= 0 && last_row < 0 )
                last_row = y - 1;
            continue;
        }
        if ( last_row >= 0 )
            return false;
        const quint32 value = line[x] >> 24;
        partial |= value != 255;
        int end = x;
        while ( end < width && line[end] >> 24 == value )
            end++;
        for ( int rest = end; rest < width; rest++ )
            if ( line[rest] >> 24 )
                return false;
        if ( first_row < 0 )
        {
            first_row = y;
            left = x;
            right = end;
        }
        else if ( x != left || end != right )
        {
            return false;
        }
    }
    if ( first_row < 0 )
        return false;
    if ( last_row < 0 )
        last_row = coverage.mask.height() - 1;
    spans_partial = partial;
    keep_whole_pixels(QRect(coverage.area.left() + left, coverage.area.top() + first_row,
                            right - left, last_row - first_row + 1));
    return true;
}

const raster::ClipCoverage* ClipScope::Record::clip_coverage() const
{
    if ( !usable || failed )
        return nullptr;
    if ( built )
        return &coverage;
    built = true;
    const raster::ClipCoverage* under = base ? base->clip_coverage() : nullptr;
    const bool base_whole = base && (base->whole_pixels || base->whole_region);
    // Where two clips of other shapes meet, the painter keeps runs that cover nothing, and
    // how it then tells a rectangle is not followed here: such fills are left to it.
    if ( base && (!under || !base_whole) )
    {
        failed = true;
        return nullptr;
    }
    // The region of whole pixels this clip meets: the base's, or for the first clip the
    // exposed region the engine clips every fill by.
    const QRegion* under_region = base ? (base->whole_region ? &base->region : nullptr)
                                       : (exposed.isEmpty() ? nullptr : &exposed);
    if ( !base && under_region )
        under = region_coverage(exposed);
    QRect device = reach;
    if ( under )
        device &= under->area;
    // With nothing under it or whole pixels, the painter keeps a rectangle along the axes,
    // and a path it takes for one, as whole pixels, cut by the region under it.
    const bool rect_kept = (!base || base_whole) && transform.type() <= QTransform::TxScale;
    const std::optional<QRectF> kept_rectangle = !rect_kept ? std::nullopt
                                                 : rect     ? std::optional(rectangle)
                                                            : clipped_as_rectangle(path);
    // A path the painter takes for a rectangle is followed only where it antialiases.
    if ( kept_rectangle && !rect && !antialiased )
    {
        failed = true;
        return nullptr;
    }
    if ( kept_rectangle )
    {
        // Cut from the rectangle within the device, as the engine cuts it, so that the
        // region comes out in the same rectangles.
        const QRect pixels = whole_pixel_rect(*kept_rectangle, transform, reach);
        if ( under_region )
            keep_region(*under_region & (pixels & reach));
        else
            keep_whole_pixels(pixels & device);
        return failed ? nullptr : &coverage;
    }
    // Under a rectangle found in spans of partial coverage, a path meets those spans as it
    // meets another path's: left to the painter as such meetings are.
    if ( base && base->spans_partial )
    {
        failed = true;
        return nullptr;
    }
    QPainterPath outline = path;
    outline.setFillRule(path.fillRule());
    if ( rect )
    {
        const qreal right = rectangle.x() + rectangle.width(),
                    bottom = rectangle.y() + rectangle.height();
        outline.moveTo(rectangle.x(), rectangle.y());
        outline.lineTo(right, rectangle.y());
        outline.lineTo(right, bottom);
        outline.lineTo(rectangle.x(), bottom);
        outline.lineTo(rectangle.x(), rectangle.y());
    }
    rasterize_path(outline, device, under);
    if ( failed )
        return nullptr;
    one_run_a_row();
    if ( failed )
        return nullptr;
    coverage.keep_runs_only();
    return &coverage;
}

namespace {

/// The device's reach, as a rectangle in device coordinates.
const QRectF device_reach(-device_limit, -device_limit, 2 * device_limit, 2 * device_limit);

/// Where a clip reaches past the device's reach (a rectangle 1e34 wide, say), the part of it
/// within: beyond the device it clips nothing more, and the painter's integer coordinates
/// would overflow on it.
QPainterPath clip_within_reach(const QPainter* painter, const QPainterPath& path)
{
    return within_device_reach(painter->deviceTransform(), path);
}

/// The same for a rectangle, which stays one where the painter only scales and moves it.
QRectF clip_within_reach(const QPainter* painter, const QRectF& rect)
{
    const QTransform& device = painter->deviceTransform();
    if ( mapped_within_reach(device, rect) )
        return rect;
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    if ( !finite(device) || !within_reach(rect, std::numeric_limits<double>::max()) || !invertible )
    {
        warn_out_of_reach(QStringLiteral("A clip"));
        return {};
    }
    if ( device.type() > QTransform::TxScale )
        return rect;
    return rect.normalized() & back.mapRect(device_reach);
}

} // namespace

ClipScope::ClipScope(QPainter* painter, const QPainterPath& unclamped)
    : record_(std::make_unique<Record>())
{
    const QPainterPath path = clip_within_reach(painter, unclamped);
    begin(painter);
    record_->path = path;
    // A clip of nothing is left to the painter.
    record_->usable = record_->usable && !path.isEmpty();
    painter->setClipPath(path, Qt::IntersectClip);
    clip_records().push_back(record_.get());
}

ClipScope::ClipScope(QPainter* painter, const QRectF& unclamped)
    : record_(std::make_unique<Record>())
{
    const QRectF rect = clip_within_reach(painter, unclamped);
    begin(painter);
    record_->rect = true;
    record_->rectangle = rect;
    painter->setClipRect(rect, Qt::IntersectClip);
    clip_records().push_back(record_.get());
}

ClipScope::ClipScope(QPainter* painter, const QRect& rect, Qt::ClipOperation operation)
    : record_(std::make_unique<Record>())
{
    const bool replace = operation == Qt::ReplaceClip;
    begin(painter, replace);
    record_->rect = true;
    record_->rectangle = QRectF(rect);
    // Moved by whole pixels, the rectangle lands on the device as it is; the painter's rounding
    // of one scaled or moved by part of a pixel is not followed here.
    const QTransform& transform = record_->transform;
    record_->usable = record_->usable && transform.type() <= QTransform::TxTranslate &&
                      transform.dx() == std::round(transform.dx()) &&
                      transform.dy() == std::round(transform.dy());
    painter->setClipRect(rect, replace ? Qt::ReplaceClip : Qt::IntersectClip);
    clip_records().push_back(record_.get());
}

void ClipScope::begin(QPainter* painter, bool replace)
{
    painter->save();
    record_->painter = painter;
    record_->transform = painter->deviceTransform();
    // A clip that replaces the painter's stands on nothing before it.
    record_->base = replace ? nullptr : innermost_clip(painter);
    record_->antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const std::optional<Target> target = target_of(painter);
    if ( target )
        record_->reach = target->area;
    if ( target && !record_->base )
        record_->exposed = target->exposed;
    // A clip set on the painter by other means is not known here: the fill leaves it alone.
    // Nor is how a clip set without antialiasing meets a system clip of several rectangles,
    // nor how a clip replacing the painter's does.
    record_->usable =
        target && (record_->antialiased || !target->region) &&
        record_->transform.type() < QTransform::TxProject &&
        (record_->base ? record_->base->usable && record_->base->antialiased == record_->antialiased
                       : (replace ? !target->region : !painter->hasClipping()));
}

ClipScope::~ClipScope()
{
    auto& records = clip_records();
    records.erase(std::find(records.begin(), records.end(), record_.get()));
    record_->painter->restore();
}

namespace {

template <class Geometry>
bool fill_directly(QPainter* painter, const Geometry& geometry, Qt::FillRule rule)
{
    const std::optional<Target> target = target_of(painter);
    if ( !target || !state_handled(painter) )
        return false;
    QImage* image = target->image;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // Straight ARGB32 is taken only without antialiasing, the state it is painted in.
    if ( antialiased && image->format() == QImage::Format_ARGB32 )
        return false;
    const raster::ClipCoverage* clip = target->region;
    if ( painter->hasClipping() && !(clip = clip_of(painter)) )
        return false;
    std::optional<GradientPaint> gradient;
    quint32 color = 0;
    if ( painter->brush().style() == Qt::LinearGradientPattern )
    {
        // Into straight RGBA the painter blends gradients at 16 bits a channel; how it
        // steps along a gradient without antialiasing is not followed here.
        if ( !antialiased || image->format() == QImage::Format_RGBA8888 ||
             !(gradient = gradient_paint(painter)) )
            return false;
    }
    else
    {
        color = premultiplied_color(painter->brush().color(), painter->opacity());
        // A colour the painter would skip as transparent is left to it.
        if ( qAlpha(color) == 0 )
            return false;
    }

    OutlineParts& outlines = OutlineParts::of_this_thread();
    if ( !outlines.build(geometry, painter->deviceTransform(), target->area) )
        return false;

    const bool odd_even = rule == Qt::OddEvenFill;
    if ( !antialiased )
    {
        // The painter scans within all it may reach and cuts the runs by its clip.
        const auto fill = [&]<class Pixels>(Pixels) {
            return rasterize_aliased<Pixels>(outlines.parts(), *image, QPoint(0, 0), target->area,
                                             target->area, color, odd_even, clip);
        };
        const bool filled = image->format() == QImage::Format_RGBA8888 ? fill(StraightRgbaPixels())
                            : image->format() == QImage::Format_ARGB32
                                ? fill(StraightArgbPixels())
                                : fill(PremultipliedPixels());
        outlines.trim();
        if ( !filled )
            return false;
        DirectFillSwitch::painted.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    const GradientPaint* paint = gradient ? &*gradient : nullptr;
    if ( image->format() == QImage::Format_RGBA8888 )
        rasterize<StraightRgbaPixels>(outlines.parts(), *image, QPoint(0, 0), target->area, color,
                                      odd_even, clip, paint);
    else
        rasterize<PremultipliedPixels>(outlines.parts(), *image, QPoint(0, 0), target->area, color,
                                       odd_even, clip, paint);
    outlines.trim();
    DirectFillSwitch::painted.fetch_add(1, std::memory_order_relaxed);
    return true;
}

} // namespace

namespace {

/// Whether each subpath is one straight segment: the painter draws such lines another way.
bool separate_lines(const QPainterPath& path)
{
    const int count = path.elementCount();
    if ( count % 2 != 0 )
        return false;
    for ( int i = 0; i < count; i++ )
        if ( path.elementAt(i).type !=
             (i % 2 ? QPainterPath::LineToElement : QPainterPath::MoveToElement) )
            return false;
    return true;
}

} // namespace

double smallest_scale(const QTransform& transform)
{
    return std::sqrt(
        std::min({transform.m11() * transform.m11() + transform.m21() * transform.m21(),
                  transform.m12() * transform.m12() + transform.m22() * transform.m22(),
                  transform.m11() * transform.m11() + transform.m12() * transform.m12(),
                  transform.m21() * transform.m21() + transform.m22() * transform.m22()}));
}

bool stroke_path_directly(QPainter* painter, const QPainterPath& path, const QPen& pen)
{
    // A pen of a device pixel or less, and separate straight lines, the painter draws with
    // rasterizers of their own, whose pixels differ; the smallest scale along any axis keeps
    // clear of the thin pens.
    const double scale = smallest_scale(painter->deviceTransform());
    const Qt::BrushStyle style = pen.brush().style();
    if ( pen.style() != Qt::SolidLine || pen.isCosmetic() ||
         (style != Qt::SolidPattern && style != Qt::LinearGradientPattern) ||
         !(pen.widthF() * scale > 1) || separate_lines(path) || !target_of(painter) ||
         (painter->hasClipping() && !clip_of(painter)) )
        return false;
    QPainterPath outline = QPainterPathStroker(pen).createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    const QPen old_pen = painter->pen();
    const QBrush old_brush = painter->brush();
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen.brush());
    const bool stroked = fill_path_directly(painter, outline);
    painter->setPen(old_pen);
    painter->setBrush(old_brush);
    return stroked;
}

bool fill_path_directly(QPainter* painter, const QPainterPath& path)
{
    return fill_directly(painter, path, path.fillRule());
}

bool fill_shapes_directly(QPainter* painter, const math::bezier::MultiBezier& shapes,
                          Qt::FillRule rule)
{
    return fill_directly(painter, shapes, rule);
}

bool fill_fed_shapes_directly(QPainter* painter, const ShapeFeed& shapes, Qt::FillRule rule)
{
    return fill_directly(painter, shapes, rule);
}

bool fill_fed_paths_directly(QPainter* painter, const PathFeed& paths)
{
    return fill_directly(painter, paths, Qt::WindingFill);
}

void share_fills_on_this_thread(bool share)
{
    fills_share_rows = share;
}

} // namespace kelvane::model
