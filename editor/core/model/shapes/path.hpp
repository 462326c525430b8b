#pragma once

#include <mutex>

#include "editor/core/model/shapes/shape.hpp"

namespace kelvane::model {

/**
 * The free-form shape: an animated Bezier edited point by point.
 */
class Path : public Shape
{
    Q_OBJECT
    KELVANE_OBJECT(Path)

    // Declared ahead of the shape: a reader sets properties in this order, and the curves read
    // afterwards must stay as they were saved, whatever the flag (setting it closes or opens
    // every keyframe).
    KELVANE_PROPERTY(bool, closed, false, &Path::closed_changed)
    KELVANE_ANIMATABLE(math::bezier::Bezier, shape, math::bezier::Bezier(), &Path::shape_changed)

public:
    explicit Path(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    bool geometry_still() const override { return shape.keyframe_count() == 0; }
    math::bezier::Bezier to_bezier(FrameTime time) const override;

signals:
    void shape_changed(const kelvane::math::bezier::Bezier& bez);

private:
    void closed_changed(bool closed);

    /**
     * The bounds of the shape while it has no keyframes, measured once and kept with the
     * value they were measured on: a group's painted area asks for them every frame, and a
     * curve's bounds cost its extremes. The kept value shares the property's point list, so
     * any edit of the value (which then copies the list) makes the kept one differ. Frames
     * may be painted on several threads at once: they read and fill it under the mutex.
     */
    struct StillBounds
    {
        std::mutex mutex;
        math::bezier::Bezier measured;
        QRectF bounds;
        bool known = false;
    };
    mutable StillBounds still_bounds_;
};

} // namespace kelvane::model
