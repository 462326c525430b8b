// The classes of the model's animated properties of each value type, in kelvane.__detail,
// so that a property object reaches scripts as its own class with the members of its bases.

#include <cmath>

#include <QColor>
#include <QGradientStops>
#include <QMetaType>
#include <QPointF>
#include <QPointer>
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
template <class T, class Base>
void register_animatable(py::module_& detail)
{
    std::string name = std::string("AnimatedProperty<") + QMetaType::fromType<T>().name() + ">";
    py::class_<model::AnimatedProperty<T>, Base>(detail, name.c_str());
}

using model::AnimatableBase;
using model::KeyframeBase;
using model::KeyframeTransition;

/**
 * A script's hold on a keyframe. The property owns its keyframes and drops them on removal,
 * on clearing and on undo while a script may still hold one: every use checks that the
 * keyframe is still there, and a stale handle raises RuntimeError instead of reaching freed
 * memory.
 */
class KeyframeHandle
{
public:
    explicit KeyframeHandle(KeyframeBase* keyframe) : keyframe(keyframe) {}

    KeyframeBase& get() const
    {
        if ( !keyframe )
            throw std::runtime_error("The keyframe has been removed");
        return *keyframe;
    }

    bool operator==(const KeyframeHandle& other) const { return keyframe == other.keyframe; }
    std::size_t hash() const { return std::hash<const void*>()(keyframe.data()); }

private:
    QPointer<KeyframeBase> keyframe;
};

py::object handle(KeyframeBase* keyframe)
{
    if ( !keyframe )
        return py::none();
    return py::cast(KeyframeHandle(keyframe));
}

/// Pushes on the undo stack of the document of the property's object.
void push(AnimatableBase& property, QUndoCommand* command)
{
    require_gui_thread();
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
        .def(py::init([](const QPointF& before, const QPointF& after) {
            return KeyframeTransition(before, after);
        }))
        .def_property("hold", &KeyframeTransition::hold, &KeyframeTransition::set_hold)
        .def_property("before", &KeyframeTransition::before, &KeyframeTransition::set_before)
        .def_property("after", &KeyframeTransition::after, &KeyframeTransition::set_after)
        .def_property("before_descriptive", &KeyframeTransition::before_descriptive,
                      &KeyframeTransition::set_before_descriptive)
        .def_property("after_descriptive", &KeyframeTransition::after_descriptive,
                      &KeyframeTransition::set_after_descriptive)
        .def("lerp_factor", &KeyframeTransition::lerp_factor)
        .def("bezier_parameter", &KeyframeTransition::bezier_parameter);

    py::class_<KeyframeHandle>(model, "Keyframe")
        .def_property_readonly("time", [](const KeyframeHandle& k) { return k.get().time(); })
        .def_property_readonly("value", [](const KeyframeHandle& k) { return k.get().value(); })
        .def_property(
            "transition", [](const KeyframeHandle& k) { return k.get().transition(); },
            [](const KeyframeHandle& k, const KeyframeTransition& transition) {
                require_gui_thread();
                k.get().set_transition(transition);
            })
        .def("__eq__", [](const KeyframeHandle& a, const KeyframeHandle& b) { return a == b; })
        .def("__hash__", &KeyframeHandle::hash);
}

void add_keyframe_members(py::module_& model)
{
    auto animatable =
        py::reinterpret_borrow<py::class_<AnimatableBase>>(model.attr("AnimatableBase"));
    // Selects by index: with keyframe_count, the way to walk every keyframe in time order.
    animatable.def(
        "keyframe", [](AnimatableBase& p, double time) { return handle(p.keyframe(int(time))); },
        py::arg("time"));
    animatable.def(
        "set_keyframe",
        [](AnimatableBase& p, double time, const QVariant& value) {
            // The property would refuse the value or the time inside the command, leaving an
            // undo step that did nothing.
            if ( !std::isfinite(time) )
                throw py::value_error("set_keyframe needs a finite time for property " +
                                      p.name().toStdString());
            if ( !p.valid_value(value) )
                throw py::value_error("Invalid keyframe value for property " +
                                      p.name().toStdString());
            push(p, new command::SetKeyframe(&p, time, value, true));
            return handle(p.keyframe(p.keyframe_index(time)));
        },
        py::arg("time"), py::arg("value"));
    animatable.def(
        "remove_keyframe_at_time",
        [](AnimatableBase& p, double time) {
            // Without a keyframe there is nothing the command could restore on undo.
            if ( p.keyframe_count() > 0 )
                push(p, new command::RemoveKeyframeTime(&p, time));
        },
        py::arg("time"));
    animatable.def(
        "clear_keyframes",
        [](AnimatableBase& p, const QVariant& value) {
            require_gui_thread();
            if ( value.isValid() && !value.isNull() && !p.valid_value(value) )
                throw py::value_error("Invalid value for property " + p.name().toStdString());
            p.clear_keyframes_undoable(value);
        },
        py::arg("value") = py::none());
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
