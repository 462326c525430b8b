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
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"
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

using model::AnimatableBase;
using model::KeyframeBase;
using model::KeyframeTransition;

constexpr auto no_own = py::return_value_policy::automatic_reference;

/// Pushes on the undo stack of the document of the property's object.
void push(AnimatableBase& property, QUndoCommand* command)
{
    model::Object* object = property.object();
    if ( !object || !object->document() )
    {
        delete command;
        throw py::value_error("The property belongs to no document");
    }
    object->document()->push_command(command);
}

void bind_transition(py::module_& model)
{
    py::class_<KeyframeTransition> transition(model, "KeyframeTransition");
    py::enum_<KeyframeTransition::Descriptive>(transition, "Descriptive")
        .value("Hold", KeyframeTransition::Hold)
        .value("Linear", KeyframeTransition::Linear)
        .value("Ease", KeyframeTransition::Ease)
        .value("Fast", KeyframeTransition::Fast)
        .value("Overshoot", KeyframeTransition::Overshoot)
        .value("Custom", KeyframeTransition::Custom);
    transition.def(py::init<>())
        .def(py::init([](const QPointF& before, const QPointF& after) { return KeyframeTransition(before, after); }))
        .def_property("hold", &KeyframeTransition::hold, &KeyframeTransition::set_hold)
        .def_property("before", &KeyframeTransition::before, &KeyframeTransition::set_before)
        .def_property("after", &KeyframeTransition::after, &KeyframeTransition::set_after)
        .def_property("before_descriptive", &KeyframeTransition::before_descriptive, &KeyframeTransition::set_before_descriptive)
        .def_property("after_descriptive", &KeyframeTransition::after_descriptive, &KeyframeTransition::set_after_descriptive)
        .def("lerp_factor", &KeyframeTransition::lerp_factor)
        .def("bezier_parameter", &KeyframeTransition::bezier_parameter);

    py::class_<KeyframeBase>(model, "Keyframe")
        .def_property_readonly("time", &KeyframeBase::time)
        .def_property_readonly("value", &KeyframeBase::value)
        .def_property("transition", [](const KeyframeBase& k) { return k.transition(); }, &KeyframeBase::set_transition);
}

void add_keyframe_members(py::module_& model)
{
    auto animatable = py::reinterpret_borrow<py::class_<AnimatableBase>>(model.attr("AnimatableBase"));
    // Selects by index: with keyframe_count, the way to walk every keyframe in time order.
    animatable.def("keyframe", [](AnimatableBase& p, double time) { return p.keyframe(int(time)); },
                   py::arg("time"), no_own);
    animatable.def("set_keyframe", [](AnimatableBase& p, double time, const QVariant& value) {
        push(p, new command::SetKeyframe(&p, time, value, true));
        return p.keyframe(p.keyframe_index(time));
    }, py::arg("time"), py::arg("value"), no_own);
    animatable.def("remove_keyframe_at_time", [](AnimatableBase& p, double time) {
        // Without a keyframe there is nothing the command could restore on undo.
        if ( p.keyframe_count() > 0 )
            push(p, new command::RemoveKeyframeTime(&p, time));
    }, py::arg("time"));
    animatable.def("clear_keyframes", [](AnimatableBase& p, const QVariant& value) {
        p.clear_keyframes_undoable(value);
    }, py::arg("value") = py::none());
}

} // namespace

void define_keyframes(py::module_& model)
{
    bind_transition(model);
    add_keyframe_members(model);
}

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
