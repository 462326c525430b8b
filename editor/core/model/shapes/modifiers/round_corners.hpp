#pragma once

#include <limits>

#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Replaces every vertex of the affected outlines by a short rounded arc cut at a radius
 * along both adjacent edges; each outline is treated as the polygon of its vertices.
 */
class RoundCorners : public StaticOverrides<RoundCorners, PathModifier>
{
    Q_OBJECT
    KELVANE_OBJECT(RoundCorners)

    KELVANE_ANIMATABLE(float, radius, 0.f, {}, 0.f, std::numeric_limits<float>::max(), false)

public:
    explicit RoundCorners(Document* document);

    static QString static_type_name_human() { return tr("Round Corners"); }
    static QIcon static_tree_icon()
    {
        return theme_icon(QStringLiteral("transform-affect-rounded-corners"));
    }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override { return false; }
};

} // namespace kelvane::model
