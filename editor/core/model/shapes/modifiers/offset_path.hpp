#pragma once

#include <limits>

#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Moves the affected outlines sideways by a signed distance, joining the moved segments
 * with miter, round or bevel joins. An open outline gives the loop around it.
 */
class OffsetPath : public StaticOverrides<OffsetPath, PathModifier>
{
    Q_OBJECT
    KELVANE_OBJECT(OffsetPath)

public:
    /// How the gaps between moved segments are filled: the joins of strokes.
    using Join = Stroke::Join;
    static constexpr Join MiterJoin = Stroke::MiterJoin;
    static constexpr Join BevelJoin = Stroke::BevelJoin;
    static constexpr Join RoundJoin = Stroke::RoundJoin;

private:
    KELVANE_ANIMATABLE(float, amount, 0.f, {}, std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::max(), false)
    KELVANE_ANIMATABLE(float, miter_limit, 100.f, {}, 0.f, std::numeric_limits<float>::max(), false)
    KELVANE_PROPERTY(kelvane::model::Stroke::Join, join, Stroke::RoundJoin, {}, {},
                     PropertyTraits::Visual)

public:
    explicit OffsetPath(Document* document);

    static QString static_type_name_human() { return tr("Offset Path"); }
    static QIcon static_tree_icon() { return theme_icon(QStringLiteral("path-offset-dynamic")); }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override { return false; }

    /// The outlines moved by amount, joined with join; the miter limit is relative to amount.
    static math::bezier::MultiBezier offset_path(const math::bezier::MultiBezier& in, float amount,
                                                 Join join, float miter_limit);
};

} // namespace kelvane::model
