#include "editor/core/model/shapes/path_rasterizer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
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

/**
 * One fill cut into bands of rows. Bands share no pixel and no cell, so they may be swept on
 * several threads at once and still give the same pixels; the caller sweeps bands itself
 * too and waits only for bands that another thread has taken.
 */
template<class Pixels>
class BandedFill
{
public:
    BandedFill(const Outline& outline, QImage& image, quint32 color, bool odd_even, QRect area)
        : outline_(outline), bits_(image.bits()), bytes_per_line_(image.bytesPerLine()),
          image_width_(image.width()), color_(color), odd_even_(odd_even), area_(area),
          band_rows_(int(std::max(1L, band_cells / area.width()))),
          band_count_((area.height() + band_rows_ - 1) / band_rows_)
    {
        for ( const Outline::Contour& contour : outline.contours() )
            by_top_.push_back(&contour);
        // Cell sums do not hang on their order, so contours may go band by band, top first.
        // Shapes tend to come in rows, top or bottom first.
        const auto higher = [](const auto* a, const auto* b) { return a->top < b->top; };
        const auto lower = [](const auto* a, const auto* b) { return a->top > b->top; };
        if ( std::is_sorted(by_top_.begin(), by_top_.end(), lower) )
            std::reverse(by_top_.begin(), by_top_.end());
        else if ( !std::is_sorted(by_top_.begin(), by_top_.end(), higher) )
            std::sort(by_top_.begin(), by_top_.end(), higher);
        lowest_so_far_.reserve(by_top_.size());
        long lowest = std::numeric_limits<long>::min();
        for ( const Outline::Contour* contour : by_top_ )
            lowest_so_far_.push_back(lowest = std::max(lowest, contour->bottom));
    }

    int band_count() const { return band_count_; }

    /// Sweeps the bands from first up to last, on the calling thread.
    void sweep_bands(int first, int last) const
    {
        thread_local CellBand band;
        thread_local std::vector<const Outline::Contour*> active;
        active.clear();
        RowBlender<Pixels> blend(color_);
        const std::vector<FixedPoint>& points = outline_.points();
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
            while ( next < by_top_.size() && by_top_[next]->top < band_top + rows )
                active.push_back(by_top_[next++]);
            for ( const Outline::Contour* contour : active )
                if ( contour->bottom >= band_top )
                    for ( std::size_t i = contour->begin; i + 1 < contour->end; i++ )
                        band.add_line(points[i], points[i + 1]);
            if ( odd_even_ )
                band.template sweep<true>(bits_, bytes_per_line_, image_width_, blend);
            else
                band.template sweep<false>(bits_, bytes_per_line_, image_width_, blend);
        }
    }

private:
    const Outline& outline_;
    std::vector<const Outline::Contour*> by_top_;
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

/// Fills with fewer points than this go on one thread: handing out bands would not pay.
constexpr std::size_t threaded_points = 4096;

/// Bands handed out in runs; the runs left when the other threads have not started yet are
/// swept by the caller, so a busy pool costs no wait.
class BandRuns
{
public:
    BandRuns(int bands, int runs) : bands_(bands), runs_(runs) {}

    /// Takes the next run of bands, false when none is left.
    bool take(int& first, int& last)
    {
        const int run = next_.fetch_add(1);
        if ( run >= runs_ )
            return false;
        first = int(qint64(bands_) * run / runs_);
        last = int(qint64(bands_) * (run + 1) / runs_);
        return true;
    }

    void done() { finished_.release(); }
    void wait_all() { finished_.acquire(runs_); }

private:
    int bands_, runs_;
    std::atomic<int> next_{0};
    QSemaphore finished_;
};

/// The fill is only reached through a run taken, while its caller still waits for it.
template<class Pixels>
void sweep_in_runs(const BandedFill<Pixels>* fill, const std::shared_ptr<BandRuns>& runs)
{
    int first = 0, last = 0;
    while ( runs->take(first, last) )
    {
        fill->sweep_bands(first, last);
        runs->done();
    }
}

template<class Pixels>
void rasterize(const Outline& outline, QImage& image, quint32 color, bool odd_even)
{
    const std::vector<FixedPoint>& points = outline.points();
    long min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
    for ( const FixedPoint& point : points )
    {
        min_x = std::min(min_x, point.x);
        max_x = std::max(max_x, point.x);
        min_y = std::min(min_y, point.y);
        max_y = std::max(max_y, point.y);
    }
    const int left = int(std::max(0L, min_x >> pixel_bits));
    const int right = int(std::min(long(image.width()), (max_x >> pixel_bits) + 1));
    const int top = int(std::max(0L, min_y >> pixel_bits));
    const int bottom = int(std::min(long(image.height()), (max_y >> pixel_bits) + 1));
    if ( left >= right || top >= bottom )
        return;

    const BandedFill<Pixels> fill(outline, image, color, odd_even, QRect(left, top, right - left, bottom - top));
    QThreadPool* pool = QThreadPool::globalInstance();
    // A fill on one of the pool's own threads stays there: its bands would queue behind it.
    const int helpers = points.size() < threaded_points || fill.band_count() < 4 || pool->contains(QThread::currentThread())
        ? 0 : std::min({pool->maxThreadCount() - 1, fill.band_count() / 2 - 1, 7});
    if ( helpers <= 0 )
    {
        fill.sweep_bands(0, fill.band_count());
        return;
    }
    // Later starters find no run left and touch nothing but the runs they share.
    auto runs = std::make_shared<BandRuns>(fill.band_count(), std::min(fill.band_count(), 4 * (helpers + 1)));
    for ( int i = 0; i < helpers; i++ )
        pool->start([shared = &fill, runs] { sweep_in_runs(shared, runs); });
    sweep_in_runs(&fill, runs);
    runs->wait_all();
}

template<class Geometry>
bool build_outline(Outline& outline, const Geometry& geometry, const QTransform& transform)
{
    return outline.build(geometry, transform);
}

bool build_outline(Outline& outline, const ShapeFeed& shapes, const QTransform& transform)
{
    return outline.build_fed([&](const ShapeFeed::Take& take) { shapes.feed(0, shapes.count, take); }, transform);
}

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

    thread_local Outline outline;
    if ( !build_outline(outline, geometry, painter->combinedTransform()) )
        return false;
    if ( outline.points().empty() )
        return true;

    const bool odd_even = rule == Qt::OddEvenFill;
    if ( image->format() == QImage::Format_RGBA8888 )
        rasterize<StraightRgbaPixels>(outline, *image, color, odd_even);
    else
        rasterize<PremultipliedPixels>(outline, *image, color, odd_even);
    outline.trim();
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
