#pragma once

#include <vector>

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "editor/core/model/frame_time.hpp"

namespace kelvane::model {
class PreCompLayer;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

/**
 * The outlines of what a pre-composition layer draws at one time of its parent, in the layer's
 * own coordinates: what the fills and strokes of its composition paint, its images, and the
 * same of the pre-compositions it shows in turn, each clipped to its layer's size. Plain shapes
 * with nothing to paint them, hidden elements and layers outside their frames add nothing.
 *
 * The layer's own clip is left to the caller, which knows its rectangle already.
 */
class PreCompOutline
{
public:
    PreCompOutline() = default;
    PreCompOutline(const model::PreCompLayer* layer, model::FrameTime time);

    /// Whether what the layer draws covers a point of its own coordinates.
    bool contains(const QPointF& point) const;
    /// Everything the layer draws as one path, its clips applied.
    QPainterPath united() const;

private:
    /// A layer's size as seen in the outer layer's coordinates, within the clip of its parent.
    struct Clip
    {
        QPolygonF area;
        int parent;
    };

    /// One outline kept in its own coordinates, so that it is shared with the model's.
    struct Piece
    {
        QPainterPath path;
        QTransform from_outer;
        int clip;
    };

    friend class OutlineCollector;

    bool within_clip(int clip, const QPointF& point) const;

    std::vector<Clip> clips;
    std::vector<Piece> pieces;
};

} // namespace kelvane::gui::graphics
