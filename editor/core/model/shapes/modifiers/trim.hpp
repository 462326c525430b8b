/*
 * Declares the modifier that trims outlines, with its animatable start, end and offset and the
 * choice between trimming shapes one by one or together.
 */
#pragma once

#include <limits>

#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Keeps the stretch of the affected outlines between two fractions of their length, shifted
 * by an offset that wraps around.
 */
class Trim : public StaticOverrides<Trim, PathModifier>
{
    Q_OBJECT
    KELVANE_OBJECT(Trim)

public:
    // Whether the range is measured along each shape by itself or along all of them in a row;
    // process_collected reports the second.
    enum MultipleShapes
    {
        Individually = 1,
        Simultaneously = 2,
    };
    Q_ENUM(MultipleShapes)

private:
    // start and end may come in either order, as process sorts them. offset needs no bounds, since
    // it is wrapped to below 1.
    KELVANE_ANIMATABLE(float, start, 0.f, {}, 0.f, 1.f, false, PropertyTraits::Percent)
    KELVANE_ANIMATABLE(float, end, 1.f, {}, 0.f, 1.f, false, PropertyTraits::Percent)
    KELVANE_ANIMATABLE(float, offset, 0.f, {}, std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::max(), false, PropertyTraits::Percent)
    KELVANE_PROPERTY(MultipleShapes, multiple, Individually, {}, {}, PropertyTraits::Visual)

public:
    explicit Trim(Document* document);

    static QString static_type_name_human() { return tr("Trim Path"); }
    static QIcon static_tree_icon() { return theme_icon(QStringLiteral("edit-cut")); }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override;
};

} // namespace kelvane::model
