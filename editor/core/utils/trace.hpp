#pragma once

#include <QImage>
#include <QObject>
#include <QRgb>

#include <memory>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/utils/trace_pixels.hpp"

struct potrace_param_s;

namespace kelvane::utils::trace {

/// Parameters of the potrace tracer under the editor's names; potrace's defaults.
class TraceOptions
{
public:
    TraceOptions();
    ~TraceOptions();
    TraceOptions(const TraceOptions&) = delete;
    TraceOptions& operator=(const TraceOptions&) = delete;

    /// Area in pixels below which shapes are dropped.
    int min_area() const;
    void set_min_area(int area);

    /// Corner smoothing: 0 keeps every corner, higher values round more of them.
    double smoothness() const;
    void set_smoothness(double smoothness);

    const potrace_param_s* params() const;

private:
    potrace_param_s* params_;
};

/**
 * Traces the pixels of one target of an image (an alpha threshold, a colour or a palette
 * index) into closed Bezier paths with potrace, in image pixel coordinates.
 */
class Tracer : public QObject
{
    Q_OBJECT

public:
    Tracer(const QImage& image, const TraceOptions& options);
    ~Tracer() override;

    /// Selects pixels of alpha at least threshold (below it when invert).
    void set_target_alpha(int threshold, bool invert);
    /// Selects pixels of this colour; with a tolerance, those whose squared distance over
    /// the four channels is at most tolerance.
    void set_target_color(const QColor& color, int tolerance);
    /// Selects the pixels of an indexed image holding this palette index.
    void set_target_index(int index);
    /// The range in which `progress` is reported.
    void set_progress_range(double min, double max);

    /// Appends one closed Bezier per traced outline or hole; false when potrace fails.
    bool trace(math::bezier::MultiBezier& out);

    static QString potrace_version();

Q_SIGNALS:
    void progress(double value);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::utils::trace
