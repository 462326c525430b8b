#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>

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
 * One tracing job: traces a raster image in one of several modes and turns the results into
 * a group of filled (and optionally stroked) shapes, added to the document as one undo step.
 */
class TraceWrapper : public QObject
{
    Q_OBJECT

public:
    struct TraceResult
    {
        QColor color;
        math::bezier::MultiBezier bezier;
        std::vector<QRectF> rects;
    };

    enum Preset
    {
        Complex,
        Flat,
        Pixel,
    };

    TraceWrapper(model::Composition* composition, const QImage& image, const QString& name);
    /// A job for an image shape, which must refer to a bitmap.
    explicit TraceWrapper(model::Image* image);
    ~TraceWrapper() override;

    QSize size() const;
    const QImage& image() const;
    TraceOptions& options();

    const std::vector<QRgb>& eem_colors();
    Preset preset_suggestion();

    void trace_preset(Preset preset, int palette_size, std::vector<QRgb>& colors, std::vector<TraceResult>& results);
    void trace_mono(const QColor& color, bool inverted, int alpha_threshold, std::vector<TraceResult>& results);
    void trace_exact(const std::vector<QRgb>& colors, int tolerance, std::vector<TraceResult>& results);
    void trace_closest(const std::vector<QRgb>& colors, std::vector<TraceResult>& results);
    void trace_pixel(std::vector<TraceResult>& results);

    /// Builds the shapes of the results and pushes their creation; the group belongs to the document.
    model::Group* apply(std::vector<TraceResult>& results, double stroke_width);

signals:
    void progress_max_changed(int max);
    void progress_changed(int value);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::utils::trace
