#pragma once

#include <limits>

#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Turns every segment of the affected outlines into a saw or wave zig-zag: points placed
 * evenly by length along each segment, displaced alternately to either side.
 */
class ZigZag : public StaticOverrides<ZigZag, PathModifier>
{
    Q_OBJECT
    KELVANE_OBJECT(ZigZag)

public:
    enum Style
    {
        Saw = 1,
        Wave = 2,
    };
    Q_ENUM(Style)

    /**
     * The most displaced points placed inside one segment. A document may ask for any
     * frequency; beyond this one the zig-zag stops getting denser, so a hostile file cannot
     * make drawing hang or exhaust memory.
     */
    static constexpr int max_frequency = 10000;

private:
    KELVANE_ANIMATABLE(float, amplitude, 10.f, {}, std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::max(), false)
    KELVANE_ANIMATABLE(float, frequency, 10.f, {}, 0.f, std::numeric_limits<float>::max(), false)
    KELVANE_PROPERTY(Style, style, Saw, {}, {}, PropertyTraits::Visual)

public:
    explicit ZigZag(Document* document);

    static QString static_type_name_human() { return tr("Zig Zag"); }
    static QIcon static_tree_icon() { return theme_icon(QStringLiteral("path-simplify")); }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override { return false; }
};

} // namespace kelvane::model
