#pragma once

#include <functional>

#include <QIcon>

#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"

namespace kelvane::model {

/**
 * Gives a modifier class its virtual name and icon from the class's static
 * static_type_name_human() and static_tree_icon().
 */
template <class Derived, class Base>
class StaticOverrides : public Base
{
public:
    using Base::Base;

    QString type_name_human() const override { return Derived::static_type_name_human(); }
    QIcon tree_icon() const override { return Derived::static_tree_icon(); }
};

/**
 * Base of the modifiers that rewrite geometry curve by curve: the elements they affect paint
 * themselves through them, and they bake into groups of plain paths.
 */
class PathModifier : public Modifier
{
    Q_OBJECT

public:
    using Modifier::Modifier;

    /// A group of paths holding the processed geometry, keyframed where the modifier is.
    std::unique_ptr<ShapeElement> to_path() const override;
    /// As to_path, for the output of some affected elements only.
    std::unique_ptr<ShapeElement>
    to_path_of(const std::vector<ShapeElement*>& shapes) const override;

protected:
    void on_paint(QPainter* painter, FrameTime time, PaintMode mode,
                  Modifier* modifier) const override;

private:
    std::unique_ptr<Group>
    baked(const std::function<math::bezier::MultiBezier(FrameTime)>& geometry_at) const;
};

namespace detail {

/// The animated visual properties of an object, in declaration order.
std::vector<const AnimatableBase*> animated_visual_properties(const Object* object);

/// The transition holding with handles (0, 0) and (1, 1).
KeyframeTransition hold_transition();

/// Gives a keyframe a transition and lets it report the change.
void apply_transition(KeyframeBase* keyframe, const KeyframeTransition& transition);

} // namespace detail

} // namespace kelvane::model
