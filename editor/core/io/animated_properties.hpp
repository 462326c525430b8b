#pragma once

#include <map>
#include <variant>
#include <vector>

#include <QColor>
#include <QString>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/keyframe_transition.hpp"

namespace kelvane::io::detail {

/// One value of an imported attribute: numbers, paths, a text or a colour.
class ValueVariant
{
public:
    enum Type
    {
        Vector = 0,
        Bezier = 1,
        String = 2,
        Color = 3,
    };

    using value_type =
        std::variant<std::vector<double>, math::bezier::MultiBezier, QString, QColor>;

    ValueVariant() = default;
    ValueVariant(std::vector<double> v) : value_(std::move(v)) {}
    ValueVariant(double v) : value_(std::vector<double>{v}) {}
    ValueVariant(math::bezier::MultiBezier v) : value_(std::move(v)) {}
    ValueVariant(QString v) : value_(std::move(v)) {}
    ValueVariant(const QColor& v) : value_(v) {}

    Type type() const { return Type(value_.index()); }
    const std::vector<double>& vector() const { return std::get<std::vector<double>>(value_); }
    const math::bezier::MultiBezier& bezier() const
    {
        return std::get<math::bezier::MultiBezier>(value_);
    }
    const QString& string() const { return std::get<QString>(value_); }
    const QColor& color() const { return std::get<QColor>(value_); }
    double scalar() const { return vector().at(0); }

    ValueVariant lerp(const ValueVariant& other, double t) const;

    const value_type& variant() const { return value_; }

private:
    value_type value_;
};

struct PropertyKeyframe
{
    double time = 0;
    ValueVariant value;
    model::KeyframeTransition transition;
    /// No animation is in effect from here: the attribute shows its own value, which value
    /// holds when the element has it as an attribute.
    bool base = false;
};

struct AnimatedProperty
{
    std::vector<PropertyKeyframe> keyframes;
    math::bezier::Bezier motion;
    bool auto_orient = false;
};

struct JoinedProperty
{
    std::variant<const AnimatedProperty*, const QString*, ValueVariant> prop;
    int index = 0;
};

struct JoinedPropertyKeyframe
{
    double time;
    std::vector<ValueVariant> values;
    model::KeyframeTransition transition;
};

/// The animated attributes of one imported element, by attribute name.
class AnimatedProperties
{
public:
    // The virtual destructor alone would leave the records without their move: every return
    // and assignment of one would copy its keyframes.
    AnimatedProperties() = default;
    AnimatedProperties(const AnimatedProperties&) = default;
    AnimatedProperties(AnimatedProperties&&) = default;
    AnimatedProperties& operator=(const AnimatedProperties&) = default;
    AnimatedProperties& operator=(AnimatedProperties&&) = default;
    virtual ~AnimatedProperties() = default;

    std::map<QString, AnimatedProperty> properties;

    /// The keyframes of name when it has at least two; otherwise none.
    std::vector<PropertyKeyframe> single(const QString& name) const;
    /**
     * The keyframes of several attributes merged on the union of their keyframe times.
     * Throws std::bad_variant_access for a name left unresolved by prepare_joined.
     */
    std::vector<JoinedPropertyKeyframe> joined(const std::vector<QString>& names) const;

    /// Replaces the static names among props by their values; false refuses the join.
    virtual bool prepare_joined(std::vector<JoinedProperty>& props) const;
};

} // namespace kelvane::io::detail
