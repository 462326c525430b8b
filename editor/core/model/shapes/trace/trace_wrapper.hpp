#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QRgb>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/utils/trace.hpp"

namespace kelvane::model {
class Composition;
class Document;
class Group;
class Image;
} // namespace kelvane::model

namespace kelvane::utils::trace {

/**
 * One tracing job over a raster image: picks the palette and tracing mode (or a preset),
 * runs the tracer colour by colour with progress reports, and keeps one result per colour.
 */
class TraceWrapper : public QObject
{
    Q_OBJECT

public:
    /// What was traced for one colour: outlines (vector modes) or rectangles (pixel mode).
    struct TraceResult
    {
        QColor color;
        math::bezier::MultiBezier bezier;
        std::vector<QRectF> rects;
    };

    enum Preset
    {
        Complex = 0, ///< octree palette, closest-colour tracing
        Flat = 1,    ///< edge-exclusion palette, closest-colour tracing
        Pixel = 2,   ///< one rectangle set per colour
    };
    Q_ENUM(Preset)

    /// A job that appends its shapes to the end of the composition's shape list.
    TraceWrapper(model::Composition* composition, const QImage& image, const QString& name);
    /// A job for an image shape: its bitmap, named after it; the result goes right after it.
    explicit TraceWrapper(model::Image* image);
    ~TraceWrapper() override;

    QSize size() const;
    const QImage& image() const;
    TraceOptions& options();
    QString name() const;
    model::Composition* composition() const;
    model::Document* document() const;
    model::Image* image_shape() const;

    /// The edge-exclusion palette of the image, computed once.
    const std::vector<QRgb>& eem_colors();
    Preset preset_suggestion();

    void trace_preset(Preset preset, int palette_size, std::vector<QRgb>& colors,
                      std::vector<TraceResult>& results);
    void trace_mono(const QColor& color, bool inverted, int alpha_threshold,
                    std::vector<TraceResult>& results);
    void trace_exact(const std::vector<QRgb>& colors, int tolerance,
                     std::vector<TraceResult>& results);
    void trace_closest(const std::vector<QRgb>& colors, std::vector<TraceResult>& results);
    void trace_pixel(std::vector<TraceResult>& results);

    /**
     * Builds a group of the results' shapes (one subgroup per colour when there are
     * several) and adds it to the document as one undoable step; the document owns it.
     * Null when the job has no composition to receive it.
     */
    model::Group* apply(std::vector<TraceResult>& results, double stroke_width);

    /// The most palette entries the closest-colour trace can tell apart.
    static constexpr int max_closest_colors = 255;

signals:
    void progress_max_changed(int max);
    void progress_changed(int value);

private:
    void run_tracer(Tracer& tracer, double from, double to, math::bezier::MultiBezier& out);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::utils::trace
