// The classes of the model's animated properties of each value type, in kelvane.__detail,
// so that a property object reaches scripts as its own class with the members of its bases.

#include <QColor>
#include <QGradientStops>
#include <QMetaType>
#include <QPointF>
#include <QSizeF>
#include <QVector2D>

#include "editor/core/model/animation/animated_bezier.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

/// Named "AnimatedProperty<" + Qt's name of the value type + ">".
template<class T, class Base>
void register_animatable(py::module_& detail)
{
    std::string name = std::string("AnimatedProperty<") + QMetaType::fromType<T>().name() + ">";
    py::class_<model::AnimatedProperty<T>, Base>(detail, name.c_str());
}

} // namespace

void define_animated_properties(py::module_& detail)
{
    using namespace kelvane::model;
    register_animatable<QPointF, detail::AnimatedPropertyPosition>(detail);
    register_animatable<QSizeF, AnimatableBase>(detail);
    register_animatable<QVector2D, AnimatableBase>(detail);
    register_animatable<QColor, AnimatableBase>(detail);
    register_animatable<float, AnimatableBase>(detail);
    register_animatable<QGradientStops, AnimatableBase>(detail);
    register_animatable<math::bezier::Bezier, detail::AnimatedPropertyBezier>(detail);
}

} // namespace kelvane::python
