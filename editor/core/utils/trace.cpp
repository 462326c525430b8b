/*
 * Turns selected pixels of an image into closed Bezier paths. A set_target call picks the pixels,
 * the last call winning; trace then brings the image to the layout that target reads, packs one
 * bit per pixel into a potrace bitmap, runs potrace and converts the curves it returns. Tracer
 * copies the TraceOptions parameters at construction, so later changes to the options do not reach
 * it. Without a target call, pixels of alpha 128 or more are traced.
 */
#include "editor/core/utils/trace.hpp"

#include <QColor>

#include <potracelib.h>

#include <climits>
#include <vector>

namespace kelvane::utils::trace {

namespace {

// potrace stores smoothness as alphamax, with 1.3334 for square corners
constexpr double alphamax_scale = 1.3334;

} // namespace

TraceOptions::TraceOptions() : params_(potrace_param_default()) {}

TraceOptions::~TraceOptions()
{
    potrace_param_free(params_);
}

int TraceOptions::min_area() const
{
    return params_->turdsize;
}

void TraceOptions::set_min_area(int area)
{
    params_->turdsize = area;
}

double TraceOptions::smoothness() const
{
    return params_->alphamax / alphamax_scale;
}

void TraceOptions::set_smoothness(double smoothness)
{
    params_->alphamax = smoothness * alphamax_scale;
}

const potrace_param_s* TraceOptions::params() const
{
    return params_;
}

class Tracer::Private
{
public:
    enum class Predicate
    {
        Alpha,
        AlphaNeg,
        Color,
        ColorTolerance,
        Index,
    };

    Predicate predicate = Predicate::Alpha;
    int threshold = 128;
    // An ARGB colour for the colour predicates, a plain palette index for Index.
    QRgb color = 0;
    int tolerance = 0;
    QImage image;
    potrace_param_t* params = nullptr;

    static void progress_callback(double progress, void* data)
    {
        Q_EMIT static_cast<Tracer*>(data)->progress(progress);
    }

    bool get_bit(const uchar* pixel) const
    {
        switch ( predicate )
        {
            case Predicate::Alpha:
                return pixel[3] >= threshold;
            case Predicate::AlphaNeg:
                return pixel[3] < threshold;
            case Predicate::Color:
                return argb(pixel) == color;
            case Predicate::ColorTolerance:
            {
                // The squared distance is compared without a root: with a tolerance of 100, a
                // single channel may be off by 10 (100) but not by 11 (121).
                int dr = pixel[0] - qRed(color);
                int dg = pixel[1] - qGreen(color);
                int db = pixel[2] - qBlue(color);
                int da = pixel[3] - qAlpha(color);
                return dr * dr + dg * dg + db * db + da * da <= tolerance;
            }
            case Predicate::Index:
                // One byte is compared, so an index outside 0 to 255 matches no pixel.
                return *pixel == color;
        }
        return false;
    }

    static QRgb argb(const uchar* rgba)
    {
        return QRgb(rgba[3]) << 24 | QRgb(rgba[0]) << 16 | QRgb(rgba[1]) << 8 | QRgb(rgba[2]);
    }

    /// One bit per pixel in potrace's native words, the leftmost pixel in the top bit.
    std::vector<potrace_word> fill_bitmap(potrace_bitmap_t& bitmap) const
    {
        constexpr int word_bits = int(sizeof(potrace_word) * CHAR_BIT);
        bitmap.w = image.width();
        bitmap.h = image.height();
        // Words per row, rounded up: with 64-bit words a width of 65 gives (65 + 63) / 64 = 2, and
        // pixel 64 lands in the top bit of the second word.
        bitmap.dy = (bitmap.w + word_bits - 1) / word_bits;
        std::vector<potrace_word> words(std::size_t(bitmap.dy) * std::size_t(bitmap.h), 0);
        const int bytes_per_pixel = predicate == Predicate::Index ? 1 : 4;
        for ( int y = 0; y < bitmap.h; y++ )
        {
            const uchar* pixel = image.constScanLine(y);
            potrace_word* line = words.data() + std::size_t(y) * bitmap.dy;
            for ( int x = 0; x < bitmap.w; x++, pixel += bytes_per_pixel )
                if ( get_bit(pixel) )
                    line[x / word_bits] |= potrace_word(1) << (word_bits - 1 - x % word_bits);
        }
        // map points into the vector's heap storage, which stays in place when the vector is
        // returned; the caller must keep that vector for as long as the bitmap is used.
        bitmap.map = words.data();
        return words;
    }

    static QPointF point(const potrace_dpoint_t& p) { return QPointF(p.x, p.y); }

    static void append_curve(const potrace_curve_t& curve, math::bezier::MultiBezier& out)
    {
        const int n = curve.n;
        if ( n < 2 )
            return;
        // The curve is closed, so the end point of its last segment is also its start.
        out.move_to(point(curve.c[n - 1][2]));
        for ( int i = 0; i < n - 1; i++ )
        {
            if ( curve.tag[i] == POTRACE_CURVETO )
            {
                out.cubic_to(point(curve.c[i][0]), point(curve.c[i][1]), point(curve.c[i][2]));
            }
            else
            {
                // A corner is two straight lines, through the vertex in c[i][1] to the end in
                // c[i][2].
                out.line_to(point(curve.c[i][1]));
                out.line_to(point(curve.c[i][2]));
            }
        }
        if ( curve.tag[n - 1] == POTRACE_CURVETO )
        {
            // The last segment ends on the first point, which is already there, so its control
            // points become tangents of the last and first points instead of adding a duplicate.
            math::bezier::Bezier& bezier = out.back();
            bezier.back().tan_out = point(curve.c[n - 1][0]);
            bezier[0].tan_in = point(curve.c[n - 1][1]);
        }
        else
        {
            out.line_to(point(curve.c[n - 1][1]));
        }
        out.close();
    }
};

Tracer::Tracer(const QImage& image, const TraceOptions& options) : d(std::make_unique<Private>())
{
    d->image = image;
    d->params = potrace_param_default();
    // Copying the options overwrites the whole struct, progress included, so the default progress
    // block is set aside, given this object's callback and range, and put back afterwards.
    potrace_progress_t progress = d->params->progress;
    *d->params = *options.params();
    progress.callback = &Private::progress_callback;
    progress.data = this;
    progress.min = 0;
    progress.max = 100;
    progress.epsilon = 1.0;
    d->params->progress = progress;
}

Tracer::~Tracer()
{
    potrace_param_free(d->params);
}

void Tracer::set_target_alpha(int threshold, bool invert)
{
    d->threshold = threshold;
    d->predicate = invert ? Private::Predicate::AlphaNeg : Private::Predicate::Alpha;
}

void Tracer::set_target_color(const QColor& color, int tolerance)
{
    d->color = color.rgba();
    d->tolerance = tolerance;
    // A tolerance of zero or less asks for an exact match of all four channels.
    d->predicate = tolerance > 0 ? Private::Predicate::ColorTolerance : Private::Predicate::Color;
}

void Tracer::set_target_index(int index)
{
    d->color = QRgb(index);
    d->predicate = Private::Predicate::Index;
}

void Tracer::set_progress_range(double min, double max)
{
    d->params->progress.min = min;
    d->params->progress.max = max;
}

bool Tracer::trace(math::bezier::MultiBezier& out)
{
    QImage::Format format = d->predicate == Private::Predicate::Index ? QImage::Format_Indexed8
                                                                      : QImage::Format_RGBA8888;
    // get_bit reads raw bytes, so the layout must fit the target: one index byte, or R, G, B, A in
    // that order. The converted image is kept for later calls.
    if ( d->image.format() != format )
        d->image = d->image.convertToFormat(format);
    if ( d->image.isNull() )
        return true;

    potrace_bitmap_t bitmap;
    // words is not read again, but it owns the bits that bitmap.map points to while potrace_trace
    // runs.
    std::vector<potrace_word> words = d->fill_bitmap(bitmap);

    potrace_state_t* state = potrace_trace(d->params, &bitmap);
    if ( !state )
        return false;
    // potrace can return a state for an incomplete trace; it must still be freed, and none of it
    // is appended to out.
    if ( state->status != POTRACE_STATUS_OK )
    {
        potrace_state_free(state);
        return false;
    }

    for ( potrace_path_t* path = state->plist; path; path = path->next )
        Private::append_curve(path->curve, out);
    potrace_state_free(state);
    return true;
}

QString Tracer::potrace_version()
{
    return QString::fromUtf8(::potrace_version());
}

} // namespace kelvane::utils::trace
