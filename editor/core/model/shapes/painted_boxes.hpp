#pragma once

#include <optional>
#include <unordered_map>

#include <QRectF>
#include <QRegion>
#include <QVarLengthArray>

#include "editor/core/model/frame_time.hpp"

class QPainter;

namespace kelvane::model {

class Modifier;
class VisualNode;

/**
 * The boxes groups paint within, each in its parent's coordinates at one time, kept from one
 * paint of the canvas to the next: a repaint of a corner would otherwise measure every group
 * of the composition to tell which of them reach it.
 *
 * Its owner forgets the boxes a change of a node can move (the node's and its ancestors') and
 * all of them on a change of time or of what no node holds; a box is only told where it is
 * sure (groups of fills and strokes, and groups of those), none elsewhere.
 */
class PaintedBoxes
{
public:
    void clear();
    /// Forgets the boxes that hold what the node paints: its own and its ancestors'.
    void forget_up(const VisualNode* node);
    /// Forgets the boxes of the node and of every node below it, taken out of the tree.
    void forget_below(const VisualNode* node);
    /// The box the group paints within at t, in its parent's coordinates; none where what it
    /// paints cannot be told surely.
    std::optional<QRectF> box(const VisualNode* group, FrameTime t);

private:
    struct Known
    {
        FrameTime time;
        std::optional<QRectF> box;
    };

    std::optional<QRectF> measure(const VisualNode* group, FrameTime t, int depth);
    std::optional<QRectF> box_within(const VisualNode* group, FrameTime t, int depth);

    std::unordered_map<const VisualNode*, Known> known;
};

/**
 * The part of a painter's device a paint at one time has to cover. While one lives on its
 * thread, the children painted straight on that painter at that time pass by the groups whose
 * boxes lie wholly outside it; paints on any other painter (the layer of a translucent group,
 * a mask), at another time (inside a pre-composition) or through a modifier pass by nothing.
 */
class PaintArea
{
public:
    /// device_area in the device's pixels; an empty one covers the whole device.
    PaintArea(const QPainter* painter, FrameTime time, const QRegion& device_area,
              PaintedBoxes& boxes);
    ~PaintArea();
    PaintArea(const PaintArea&) = delete;
    PaintArea& operator=(const PaintArea&) = delete;

    /// Whether painting child on painter at t can be left out: it shows nothing in the area.
    static bool passes_by(const VisualNode* child, const QPainter* painter, FrameTime t,
                          const Modifier* modifier);

private:
    bool outside(const QRectF& box, const QPainter* painter) const;

    const QPainter* painter;
    FrameTime time;
    QVarLengthArray<QRectF, 8> rects;
    PaintedBoxes& boxes;
    PaintArea* enclosing;
};

} // namespace kelvane::model
