#pragma once

#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Pulls every vertex toward the centre of all vertices and pushes the handles away from it
 * (or the reverse for a negative amount), so straight sides bulge and corners pinch.
 */
class InflateDeflate : public StaticOverrides<InflateDeflate, PathModifier>
{
    Q_OBJECT
    KELVANE_OBJECT(InflateDeflate)

    KELVANE_ANIMATABLE(float, amount, 0.f, {}, -1.f, 1.f, false, PropertyTraits::Percent)

public:
    explicit InflateDeflate(Document* document);

    static QString static_type_name_human() { return tr("Inflate and Deflate"); }
    static QIcon static_tree_icon() { return theme_icon(QStringLiteral("zoom-draw")); }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override { return false; }
};

} // namespace kelvane::model
