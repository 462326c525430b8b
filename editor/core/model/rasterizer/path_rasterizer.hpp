#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include <QPainterPath>

#include "editor/core/math/bezier/bezier.hpp"

class QPainter;
class QPen;

namespace kelvane::model {

namespace raster {
class Outline;
} // namespace raster

/**
 * Fills a path with the painter's solid brush straight into the image the painter draws on,
 * pixel for pixel as the painter's own antialiased fill would, in one pass however many
 * subpaths the path holds (the painter's rasterizer slows down sharply with their number,
 * and costs about a microsecond a call when they are filled apart).
 *
 * It covers the common render state: an antialiased painter on an ARGB32 premultiplied,
 * RGB32 or RGBA8888 image (or on a widget whose engine paints into such an image, the
 * window's buffer, within the region its paint event exposes), unclipped or clipped through
 * ClipScopes only, a solid brush, no pen, source-over, an affine transform and coordinates
 * within ±65536 pixels; and a linear gradient brush in logical coordinates on an ARGB32
 * premultiplied or RGB32 image. Without antialiasing (as sprite sheets are painted) it fills
 * as the painter does then, the pixels whose centres lie inside, in a solid colour on those
 * images and on straight ARGB32 ones, with coordinates within ±32768 pixels. For anything else
 * it paints nothing and returns false, and the caller fills as before.
 */
bool fill_path_directly(QPainter* painter, const QPainterPath& path);

/// The same for the painter path the shapes give (Bezier::add_to_painter_path for each, under
/// the fill rule), without building the path; false as well where that path would differ
/// from its shapes by points it drops, snaps or refuses.
bool fill_shapes_directly(QPainter* painter, const math::bezier::MultiBezier& shapes,
                          Qt::FillRule rule);

/**
 * Strokes a path with a pen as QPainter::drawPath does with that pen and no brush, by filling
 * the pen's outline directly: the painter itself fills that outline for a solid pen wider
 * than a device pixel. False, with nothing painted and the painter as it was, where the
 * direct fill does not take the pen or the painter's state.
 */
bool stroke_path_directly(QPainter* painter, const QPainterPath& path, const QPen& pen);

/// The least a transform stretches any length along either axis or its image.
double smallest_scale(const QTransform& transform);

/**
 * Clips the painter for as long as it lives, as QPainter::setClipPath or setClipRect with
 * Qt::IntersectClip would (or with the operation given), between a save and a restore of the
 * painter's state; the direct fill paints under such clips with the painter's pixels, also
 * within the rectangles a widget's paint event exposes, so long as it fills with antialiasing
 * where the clip was set with it, and without where it was not. A clip set on the painter by
 * other means (or one the direct fill cannot tell, such as a path under a clip path, or a clip
 * without antialiasing within several exposed rectangles) leaves the fills under it to the
 * painter.
 */
class ClipScope
{
public:
    ClipScope(QPainter* painter, const QPainterPath& path);
    ClipScope(QPainter* painter, const QRectF& rect);
    /// As QPainter::setClipRect with a rectangle of whole pixels and the operation given:
    /// Qt::ReplaceClip drops whatever clip the painter had, others intersect as above. The
    /// fill paints under it where the painter moves it by whole pixels only.
    ClipScope(QPainter* painter, const QRect& rect, Qt::ClipOperation operation);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    struct Record;

private:
    void begin(QPainter* painter, bool replace = false);
    std::unique_ptr<Record> record_;
};

/**
 * Shapes made as they are filled: count items (elements, say) whose shapes
 * feed(first, last, take) hands to take in painting order, for the items from first up to
 * last; take returns false when the fill declines and no more are wanted.
 */
struct ShapeFeed
{
    using Take = std::function<bool(const math::bezier::Bezier&)>;
    std::size_t count = 0;
    std::function<void(std::size_t first, std::size_t last, const Take& take)> feed;
    /// Whether runs of items may be fed on several threads at once.
    bool any_thread = false;
    /// Where set, adds item's outline to the fill's outline itself, false where the fill has
    /// to decline: the feed's owner may then hand over an outline flattened at an earlier frame,
    /// or plain corners, rather than a bezier made anew through feed.
    using AddOutline = std::function<bool(std::size_t item, raster::Outline& outline)>;
    AddOutline add_outline;
};

/// The same for shapes handed over one at a time, so that none of them need be kept: a fill
/// of many shapes made for it costs no list of them.
bool fill_fed_shapes_directly(QPainter* painter, const ShapeFeed& shapes, Qt::FillRule rule);

/**
 * Painter paths made as they are filled: feed(take) hands take each path in turn, and stops
 * where take returns false (the fill declines). It returns false where it could not make
 * them all, and nothing is filled then.
 */
using PathFeed = std::function<bool(const std::function<bool(const QPainterPath&)>& take)>;

/// Fills, under the non-zero rule, the path that joins the paths handed over, as
/// fill_path_directly fills it, without building that path: none of them need be kept.
bool fill_fed_paths_directly(QPainter* painter, const PathFeed& paths);

/**
 * Whether fills on this thread share their rows with helper threads (they do unless told
 * otherwise): a thread that is one of as many as there are cores already, a frame worker
 * say, turns it off, since one level of parallel work costs less processor time than two.
 */
void share_fills_on_this_thread(bool share);

/**
 * For tests that compare the direct fill with the painter's own where only the painter can
 * be reached (a window's repaint, say): while `allowed` is false every fill above declines,
 * so that the painter paints alone; `painted` counts the fills painted directly.
 */
struct DirectFillSwitch
{
    static std::atomic<bool> allowed;
    static std::atomic<std::size_t> painted;
};

} // namespace kelvane::model
