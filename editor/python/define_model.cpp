// The members of the model classes that are bound by hand: undo macros, time stretching,
// document metadata and info, visitors, constructors and add_shape.

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/visitor.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/python/module_builders.hpp"

#include <cmath>

#include <QPointer>

namespace py = pybind11;

namespace kelvane::python {

using namespace kelvane::model;

namespace {

// Looks up a class already registered in the module and borrows it, so that members are added to
// the same Python class. Declaring py::class_<T> a second time would make pybind11 throw, as the
// type is taken. Nothing checks that the name belongs to T, and a name missing from the scope
// raises AttributeError.
template <class T>
py::class_<T> bound_class(const py::module_& scope, const char* name)
{
    return py::reinterpret_borrow<py::class_<T>>(scope.attr(name));
}

/// The visitor with its hooks public, so that scripts can override and call them.
class PyVisitorPublic : public model::Visitor
{
public:
    // Empty rather than pure, so that this class can be instantiated: pybind11 builds it for a
    // plain Visitor() and builds the trampoline for a Python subclass.
    void on_visit(DocumentNode*) override {}
    void on_visit(Document* document, Composition*) override { on_visit_document(document); }
    virtual void on_visit_document(Document*) {}
    // What a script reaches with super().on_visit_node(node): the trampoline does not override it,
    // so the call ends in this empty body.
    virtual void on_visit_node(DocumentNode*) {}
};

class PyVisitorTrampoline : public PyVisitorPublic
{
public:
    void on_visit(DocumentNode* node) override
    {
        // Looks for a Python method called on_visit_node. A subclass without one gets a
        // RuntimeError at its first visited node, because this macro has no C++ body to fall back
        // on.
        PYBIND11_OVERRIDE_PURE_NAME(void, PyVisitorPublic, "on_visit_node", on_visit_node, node);
    }

    void on_visit_document(Document* document) override
    {
        // Unlike the node hook, this one is optional: without a Python override the empty C++ body
        // runs.
        PYBIND11_OVERRIDE(void, PyVisitorPublic, on_visit_document, document);
    }
};

/**
 * The undo macro guard of scripts: a script may keep a guard longer than the document it
 * was made for lives, so the guard watches the document and never reaches it once gone.
 */
class ScriptMacroGuard
{
public:
    ScriptMacroGuard(const QString& name, Document* document) : name(name), document(document) {}
    // Closes a macro the script left open when Python drops the guard; after finish() this does
    // nothing.
    ~ScriptMacroGuard() { finish(); }

    /// Opens the macro unless it is open or the document is gone.
    void start()
    {
        require_gui_thread();
        // A second start() while the macro is open is ignored, so one endMacro() closes it. After
        // finish() the guard can be started again and opens a new macro with the same name.
        if ( started || !document )
            return;
        started = true;
        // From here until endMacro(), the commands pushed on this stack become parts of one undo
        // step.
        document->undo_stack().beginMacro(name);
    }

    void finish()
    {
        // Leaving a with block runs finish() and the destructor runs it again, yet endMacro() must
        // be called once for each beginMacro().
        if ( !started )
            return;
        started = false;
        if ( document )
            document->undo_stack().endMacro();
    }

private:
    QString name;
    QPointer<Document> document;
    bool started = false;
};

// Shared by Object and Document, which pass their own push_command as push. The test is written as
// !(multiplier > 0) so that NaN, which compares false, is refused along with 0 and -1. Infinity
// passes that test and is caught by isfinite.
template <class Target>
void stretch(Target* target, double multiplier, auto push)
{
    if ( !target )
        throw py::type_error("stretch_time needs an object");
    // The model ignores such a factor: saying so beats an undo step that did nothing.
    if ( !(multiplier > 0) || !std::isfinite(multiplier) )
        throw py::value_error("stretch_time needs a positive finite multiplier");
    require_gui_thread();
    push(new command::StretchTimeCommand<Target>(target, multiplier));
}

void push_add(ShapeListProperty* list, std::unique_ptr<ShapeElement> shape, int index,
              Object* owner)
{
    require_gui_thread();
    // An index outside 0 to size means append. With three shapes, -1 and 7 both become 3, while 0
    // puts the new shape first; negative numbers do not count from the end as in a Python list.
    int position = index < 0 || index > list->size() ? list->size() : index;
    // The list is changed through an undo command rather than directly, so the addition becomes a
    // step on the undo stack.
    owner->push_command(new command::AddObject<ShapeElement>(list, std::move(shape), position));
}

ShapeElement* add_by_name(Object* owner, ShapeListProperty* list, const QString& type_name,
                          int index)
{
    Document* document = owner->document();
    // Held by the unique_ptr until the cast has succeeded, so an object that is no ShapeElement is
    // deleted on the early return. A null result ends there too, because qobject_cast of null
    // gives null; scripts see None.
    std::unique_ptr<Object> built(Factory::static_build(type_name, document));
    auto* shape = qobject_cast<ShapeElement*>(built.get());
    if ( !shape )
        return nullptr;
    // Ownership moves to the ShapeElement pointer handed to push_add. If built kept it, the shape
    // would be deleted twice.
    built.release();
    document->set_best_name(shape);
    push_add(list, std::unique_ptr<ShapeElement>(shape), index, owner);
    return shape;
}

// Inserts a copy and leaves the input where it is, so a script must edit the returned shape to
// change what the document holds.
ShapeElement* add_clone(Object* owner, ShapeListProperty* list, ShapeElement* shape, int index)
{
    if ( !shape )
        return nullptr;
    std::unique_ptr<Object> cloned = shape->clone_impl();
    auto* clone = qobject_cast<ShapeElement*>(cloned.get());
    if ( !clone )
        return nullptr;
    cloned.release();
    // The input may come from another document, so the clone is moved to the owner's document
    // before it enters a list there.
    if ( clone->document() != owner->document() )
        clone->transfer(owner->document());
    push_add(list, std::unique_ptr<ShapeElement>(clone), index, owner);
    return clone;
}

// Registers three overloads, which pybind11 tries in this order. The last takes py::object, which
// accepts strings and shapes too, so it must stay last: placed first, it would catch
// add_shape("Rect") and fail on the missing __name__. The policy automatic_reference matters
// because the default one would make Python the owner of the returned pointer.
template <class Owner>
void define_add_shape(py::class_<Owner> cls)
{
    // None can arrive as a null owner. Calling list(owner) as an argument makes the check run
    // before add_by_name or add_clone reads owner->document().
    auto list = [](Owner* owner) {
        if ( !owner )
            throw py::type_error("add_shape needs an object");
        return &owner->shapes;
    };
    cls.def(
        "add_shape",
        [list](Owner* owner, const QString& type_name, int index) {
            return add_by_name(owner, list(owner), type_name, index);
        },
        py::arg("type_name"), py::arg("index") = -1, py::return_value_policy::automatic_reference,
        "Adds a shape from its class name");
    cls.def(
        "add_shape",
        [list](Owner* owner, ShapeElement* object, int index) {
            return add_clone(owner, list(owner), object, index);
        },
        py::arg("object"), py::arg("index") = -1, py::return_value_policy::automatic_reference,
        "Adds a shape, note that the input object is cloned, and the clone is returned. "
        "The document will have ownership over the clone.");
    cls.def(
        "add_shape",
        [list](Owner* owner, const py::object& cls, int index) {
            // The class shapes.Rect gives "Rect" here and then takes the same path as the string
            // overload.
            py::object name = cls.attr("__name__");
            QString type_name;
            if ( py::isinstance<py::str>(name) || py::isinstance<py::bytes>(name) ||
                 py::isinstance<py::bytearray>(name) )
                type_name = name.cast<QString>();
            return add_by_name(owner, list(owner), type_name, index);
        },
        py::arg("cls"), py::arg("index") = -1, py::return_value_policy::automatic_reference,
        "Adds a shape from its class");
}

// Adds a constructor that takes the document. For None the factory returns null, which pybind11
// turns into a TypeError. The new object is not inserted anywhere; for a shape, add_shape inserts
// a clone of it.
template <class T>
void constructible(const py::module_& scope, const char* name)
{
    bound_class<T>(scope, name).def(py::init([](Document* document) -> T* {
        return document ? new T(document) : nullptr;
    }));
}

void define_document(py::module_& model)
{
    auto document = bound_class<Document>(model, "Document");
    document.def(py::init<QString>())
        .def(py::init<>())
        .def(
            "macro",
            [](Document* doc, const QString& name) {
                if ( !doc )
                    throw py::type_error("macro needs a document");
                // The guard comes back unopened: the with statement or start() opens it.
                // keep_alive holds the Python document object for as long as the guard exists.
                return std::make_unique<ScriptMacroGuard>(name, doc);
            },
            py::keep_alive<0, 1>(), "Context manager to group changes into a single undo command")
        .def(
            "stretch_time",
            [](Document* doc, double multiplier) {
                stretch(doc, multiplier, [doc](QUndoCommand* c) { doc->push_command(c); });
            },
            py::arg("multiplier"), "Stretches animation timings by the given factor")
        .def_property(
            "metadata", [](const Document& doc) { return QVariantMap(doc.metadata()); },
            [](Document& doc, const QVariantMap& map) {
                require_gui_thread();
                doc.set_metadata(map);
            })
        .def_property(
            "info", [](Document& doc) { return doc.info(); },
            [](Document& doc, const Document::DocumentInfo& info) {
                require_gui_thread();
                // Replaces the whole record. The getter returns a copy, so a script reads info,
                // edits the fields and assigns the result back.
                doc.info() = info;
            });

    py::class_<Document::DocumentInfo>(document, "DocumentInfo")
        .def_readwrite("description", &Document::DocumentInfo::description)
        .def_readwrite("author", &Document::DocumentInfo::author)
        .def_readwrite("keywords", &Document::DocumentInfo::keywords);
}

void define_visitor(py::module_& model)
{
    // Naming the trampoline here is what lets C++ calls to the hooks reach Python overrides. The
    // two visit overloads differ in argument count: three with a document, two with a node.
    py::class_<PyVisitorPublic, PyVisitorTrampoline>(model, "Visitor")
        .def(py::init<>())
        .def(
            "visit",
            [](PyVisitorPublic& v, Document* document, Composition* composition, bool skip_locked) {
                if ( !document )
                    throw py::type_error("visit needs a document");
                v.visit(document, composition, skip_locked);
            },
            py::arg("document"), py::arg("composition"), py::arg("skip_locked"))
        .def(
            "visit",
            [](PyVisitorPublic& v, DocumentNode* node, bool skip_locked) {
                if ( !node )
                    throw py::type_error("visit needs a node");
                v.visit(node, skip_locked);
            },
            py::arg("node"), py::arg("skip_locked"))
        .def("on_visit_document", &PyVisitorPublic::on_visit_document)
        .def("on_visit_node", &PyVisitorPublic::on_visit_node);
}

} // namespace

// Adds members to classes that must already exist in the three modules. UndoMacroGuard,
// DocumentInfo and Visitor are the exceptions, as they are created during this call.
void define_model(py::module_& model, py::module_& shapes, py::module_& assets)
{
    bound_class<Object>(model, "Object")
        .def(
            "stretch_time",
            [](Object* object, double multiplier) {
                stretch(object, multiplier, [object](QUndoCommand* c) { object->push_command(c); });
            },
            py::arg("multiplier"), "Stretches animation timings by the given factor");

    py::class_<ScriptMacroGuard>(model, "UndoMacroGuard",
                                 "Context manager that creates undo macros")
        .def("__enter__", &ScriptMacroGuard::start)
        .def("__exit__",
             [](ScriptMacroGuard& guard, const py::object&, const py::object&, const py::object&) {
                 // The lambda returns nothing, so an exception raised in the with block still
                 // reaches the caller once the macro is closed.
                 require_gui_thread();
                 guard.finish();
             })
        .def("start", &ScriptMacroGuard::start)
        .def("finish", [](ScriptMacroGuard& guard) {
            require_gui_thread();
            guard.finish();
        });

    bound_class<DocumentNode>(model, "DocumentNode")
        .def_property_readonly(
            "users",
            [](const DocumentNode& node) {
                // Each reference property as the object that holds it and the property's name.
                py::set users;
                // The holder is passed by reference, so Python does not become its owner. The
                // tuples go into a set, so their order means nothing.
                for ( ReferencePropertyBase* property : node.users() )
                    users.add(py::make_tuple(
                        py::cast(property->object(), py::return_value_policy::reference),
                        property->name()));
                return users;
            },
            "List of properties pointing to this object");

    define_document(model);
    bound_class<ShapeElement>(shapes, "ShapeElement").def("to_path", &ShapeElement::to_path);
    define_add_shape(bound_class<Composition>(model, "Composition"));
    define_visitor(model);

    constructible<NamedColor>(assets, "NamedColor");
    constructible<GradientColors>(assets, "GradientColors");
    constructible<Gradient>(assets, "Gradient");
    constructible<Bitmap>(assets, "Bitmap");
    constructible<Rect>(shapes, "Rect");
    constructible<Ellipse>(shapes, "Ellipse");
    constructible<PolyStar>(shapes, "PolyStar");
    constructible<Path>(shapes, "Path");
    constructible<Group>(shapes, "Group");
    define_add_shape(bound_class<Group>(shapes, "Group"));
    constructible<Layer>(shapes, "Layer");
    constructible<PreCompLayer>(shapes, "PreCompLayer");
    constructible<Image>(shapes, "Image");
    constructible<Fill>(shapes, "Fill");
    constructible<Stroke>(shapes, "Stroke");
    constructible<Repeater>(shapes, "Repeater");
    constructible<Trim>(shapes, "Trim");
    constructible<InflateDeflate>(shapes, "InflateDeflate");
    constructible<RoundCorners>(shapes, "RoundCorners");
    constructible<OffsetPath>(shapes, "OffsetPath");
    constructible<ZigZag>(shapes, "ZigZag");
}

} // namespace kelvane::python
