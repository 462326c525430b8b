"""Documents read and changed through kelvane.model, every change on the undo stack."""

from checks import raises
import kelvane_test_support as support
from kelvane.model import Document, Visitor, UndoMacroGuard, Object
from kelvane.model import shapes, assets
from kelvane.utils import Point, Size


def new_document():
    document = Document("file.kvl")
    return document, support.add_composition(document)


def test_document_constructors_and_meta_members():
    assert Document("a.kvl").filename == "a.kvl"
    assert Document().filename == ""
    assert raises(TypeError, lambda: UndoMacroGuard())
    assert raises(TypeError, lambda: Object())
    for call in [lambda: Object.stretch_time(None, 2), lambda: Document.stretch_time(None, 2),
                 lambda: Document.macro(None, "x"), lambda: shapes.Group.add_shape(None, "Rect")]:
        assert raises(TypeError, call)


def test_metadata_and_info_are_copies():
    document = Document()
    document.metadata = {"a": 1, "b": "x"}
    read = document.metadata
    read["a"] = 5
    assert document.metadata == {"a": 1, "b": "x"}
    info = document.info
    info.author = "Ann"
    info.keywords = ["k1", "k2"]
    assert document.info.author == ""
    document.info = info
    assert document.info.author == "Ann" and document.info.keywords == ["k1", "k2"]
    assert support.undo_count(document) == 0


def test_add_shape_by_name_class_and_clone():
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    assert type(rect) is shapes.Rect
    assert support.undo_count(document) == 1
    assert support.undo_text(document, 0) == "Create " + rect.name
    ellipse = comp.add_shape("Ellipse", 0)
    assert comp.shapes[0] is ellipse
    fill = comp.add_shape("Fill", 100)
    assert comp.shapes[2] is fill
    path = comp.add_shape(shapes.Path)
    assert type(path) is shapes.Path
    assert comp.add_shape("NoSuchShape") is None
    assert comp.add_shape("Composition") is None
    assert raises(AttributeError, lambda: comp.add_shape(None))
    assert support.undo_count(document) == 4
    support.undo(document)
    assert len(comp.shapes) == 3
    support.redo(document)
    assert comp.shapes[3] is path

    other, other_comp = new_document()
    original = other_comp.add_shape("Rect")
    clone = comp.add_shape(original)
    assert clone is not original and type(clone) is shapes.Rect
    assert clone.name == original.name and original in other_comp.shapes
    assert support.undo_count(other) == 1 and support.undo_count(document) == 5


def test_groups_layers_and_constructible_objects():
    document, comp = new_document()
    layer = comp.add_shape("Layer")
    inner = layer.add_shape("Rect")
    assert layer.shapes[0] is inner
    loose = shapes.Rect(document)
    assert loose.document() is document if hasattr(loose, "document") else True
    assert len(comp.shapes) == 1
    count = support.undo_count(document)
    layer.add_shape(loose)
    assert support.undo_count(document) == count + 1
    assert raises(TypeError, lambda: shapes.Stroke(None))
    assert type(assets.NamedColor(document)) is assets.NamedColor
    assert shapes.Stroke.Cap.RoundCap.value == 32 and shapes.Fill.Rule.EvenOdd.value == 0
    assert not hasattr(shapes.Stroke, "RoundCap")
    assert isinstance(inner.to_path(), shapes.ShapeElement)


def test_macro_groups_changes_into_one_step():
    document, comp = new_document()
    with document.macro("Two shapes") as target:
        assert target is None
        comp.add_shape("Rect")
        comp.add_shape("Ellipse")
    assert support.undo_count(document) == 1
    assert support.undo_text(document, 0) == "Two shapes"
    support.undo(document)
    assert len(comp.shapes) == 0
    support.redo(document)

    try:
        with document.macro("Failed"):
            comp.add_shape("Rect")
            raise KeyError("inside")
    except KeyError:
        pass
    assert support.undo_count(document) == 2
    comp.add_shape("Rect")
    assert support.undo_count(document) == 3

    guard = document.macro("Twice")
    guard.finish()
    guard.start()
    guard.start()
    comp.add_shape("Rect")
    guard.finish()
    guard.finish()
    assert support.undo_count(document) == 4


def test_property_writes_and_stretch_time_are_undoable():
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    before = support.undo_count(document)
    rect.name = "renamed"
    assert support.undo_count(document) == before + 1
    support.undo(document)
    assert rect.name != "renamed"
    support.redo(document)
    count = support.undo_count(document)
    document.stretch_time(2)
    rect.stretch_time(2)
    assert support.undo_count(document) == count + 2
    assert support.undo_text(document, count) == "Stretch Time"


class Collector(Visitor):
    def __init__(self):
        super().__init__()
        self.seen = []

    def on_visit_node(self, node):
        self.seen.append(node)


def test_visitor_walks_depth_first():
    document, comp = new_document()
    layer = comp.add_shape("Layer")
    inner = layer.add_shape("Rect")
    after = comp.add_shape("Ellipse")
    visitor = Collector()
    visitor.visit(document, comp, False)
    seen = visitor.seen
    assert seen[0] is document.assets
    assert seen.index(comp) < seen.index(layer) < seen.index(inner) < seen.index(after)
    layer.locked = True
    visitor = Collector()
    visitor.visit(comp, True)
    assert layer not in visitor.seen and inner not in visitor.seen and after in visitor.seen
    Visitor().visit(document, comp, False)

    class Empty(Visitor):
        pass

    assert raises(RuntimeError, lambda: Empty().visit(comp, False))
    assert raises(TypeError, lambda: Visitor().visit(None, False))


def test_animated_properties_have_their_own_classes():
    import kelvane
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    detail = kelvane.__detail
    assert type(rect.size).__name__ == "AnimatedProperty<QSizeF>"
    assert isinstance(rect.position, detail.AnimatedPropertyPosition)
    assert type(rect.rounded) is getattr(detail, "AnimatedProperty<float>")
    count = support.undo_count(document)
    rect.size.value = Size(20, 10)
    assert rect.size.value == Size(20, 10)
    assert support.undo_count(document) == count + 1
    support.undo(document)
    assert rect.size.value != Size(20, 10)


def test_keyframes_under_undo():
    from kelvane.model import KeyframeTransition
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    prop = rect.rounded
    assert not prop.animated and prop.keyframe_count == 0 and prop.keyframe_index(5) == -1
    start = support.undo_count(document)
    key = prop.set_keyframe(10, 4.0)
    assert key.time == 10 and key.value == 4.0 and prop.keyframe_count == 1
    support.undo(document)
    assert prop.keyframe_count == 0
    support.redo(document)
    prop.set_keyframe(20, 8.0)
    again = prop.set_keyframe(10, 6.0)
    assert again.time == 10 and again.value == 6.0 and prop.keyframe_count == 2
    support.undo(document)
    assert prop.keyframe(0).value == 4.0

    transition = prop.keyframe(0).transition
    transition.hold = True
    assert not prop.keyframe(0).transition.hold
    count = support.undo_count(document)
    prop.keyframe(0).transition = transition
    assert prop.keyframe(0).transition.hold and support.undo_count(document) == count

    prop.clear_keyframes(2.0)
    assert not prop.animated and prop.value == 2.0
    support.undo(document)
    assert prop.keyframe_count == 2
    prop.remove_keyframe_at_time(20)
    assert prop.keyframe_count == 1
    rect.size.remove_keyframe_at_time(0)
    assert prop.keyframe(5) is None


def test_transitions():
    from kelvane.model import KeyframeTransition
    t = KeyframeTransition()
    assert not t.hold and t.before_descriptive == KeyframeTransition.Descriptive.Linear
    t.before_descriptive = KeyframeTransition.Descriptive.Ease
    assert t.before_descriptive == KeyframeTransition.Descriptive.Ease
    assert t.after_descriptive == KeyframeTransition.Descriptive.Linear
    assert not KeyframeTransition(Point(0, 0), Point(1, 1)).hold
    assert int(KeyframeTransition.Descriptive.Custom) == 5 and abs(t.lerp_factor(0) - 0) < 1e-9


def test_macro_guard_outliving_its_document():
    document = support.native_document()
    support.add_composition(document)
    guard = document.macro("Kept")
    guard.start()
    support.delete_document(document)
    guard.finish()
    guard.start()
    del guard


def test_stretch_time_scales_keyframes_in_one_step():
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    rect.rounded.set_keyframe(10, 1.0)
    count = support.undo_count(document)
    rect.stretch_time(2)
    assert rect.rounded.keyframe(0).time == 20
    assert support.undo_count(document) == count + 1
    support.undo(document)
    assert rect.rounded.keyframe(0).time == 10


def test_kept_keyframes_raise_once_their_property_dropped_them():
    from kelvane.model import KeyframeTransition
    document, comp = new_document()
    prop = comp.add_shape("Rect").rounded
    removed = prop.set_keyframe(10, 1.0)
    kept = prop.set_keyframe(20, 2.0)
    assert removed == prop.keyframe(0) and removed != kept
    prop.remove_keyframe_at_time(10)
    assert kept.time == 20
    gone = "The keyframe has been removed"
    for read in [lambda: removed.time, lambda: removed.value, lambda: removed.transition,
                 lambda: setattr(removed, "transition", KeyframeTransition())]:
        assert raises(RuntimeError, read)
    # Undo brings a keyframe back at that time; the script's old one stays gone.
    support.undo(document)
    assert prop.keyframe_count == 2 and raises(RuntimeError, lambda: removed.value)
    cleared = prop.keyframe(1)
    prop.clear_keyframes()
    assert raises(RuntimeError, lambda: cleared.time) and raises(RuntimeError, lambda: kept.value)
    support.undo(document)
    undone = prop.set_keyframe(30, 3.0)
    support.undo(document)
    try:
        undone.value
    except RuntimeError as error:
        assert str(error) == gone
    else:
        raise AssertionError("a keyframe gone on undo was read")

    owned = support.native_document()
    lost = support.add_composition(owned).add_shape("Rect").rounded.set_keyframe(1, 1.0)
    support.delete_document(owned)
    assert raises(RuntimeError, lambda: lost.time)


def test_refused_values_raise_naming_the_property():
    from kelvane.utils.bezier import Bezier
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    path = comp.add_shape("Path")
    layer = comp.add_shape("Layer")
    count = support.undo_count(document)
    nan, inf = float("nan"), float("inf")
    rows = [
        ("size", lambda: setattr(rect.size, "value", "not a size")),
        ("rounded", lambda: setattr(rect.rounded, "value", [1, 2])),
        ("shape", lambda: setattr(path.shape, "value", Bezier())),
        ("rounded", lambda: rect.rounded.set_keyframe(5, "x")),
        ("rounded", lambda: rect.rounded.set_keyframe(nan, 1.0)),
        ("rounded", lambda: rect.rounded.set_keyframe(inf, 1.0)),
        ("rounded", lambda: rect.rounded.clear_keyframes("x")),
        ("parent", lambda: setattr(layer, "parent", layer)),
    ] + [("multiplier", lambda m=m: rect.stretch_time(m)) for m in (0, -1, nan, inf)] \
      + [("multiplier", lambda m=m: document.stretch_time(m)) for m in (0, nan, -inf)]
    for name, call in rows:
        try:
            call()
        except (ValueError, TypeError) as error:
            assert name in str(error), (name, str(error))
        else:
            raise AssertionError("accepted: " + name)
    assert support.undo_count(document) == count


def test_writes_from_another_thread_raise():
    import threading
    from kelvane.model import KeyframeTransition
    document, comp = new_document()
    rect = comp.add_shape("Rect")
    key = rect.rounded.set_keyframe(1, 1.0)
    count = support.undo_count(document)
    writes = [
        lambda: setattr(rect, "name", "from a thread"),
        lambda: setattr(rect.size, "value", Size(1, 1)),
        lambda: rect.rounded.set_keyframe(2, 2.0),
        lambda: rect.rounded.remove_keyframe_at_time(1),
        lambda: rect.rounded.clear_keyframes(),
        lambda: setattr(key, "transition", KeyframeTransition()),
        lambda: rect.stretch_time(2),
        lambda: comp.add_shape("Ellipse"),
        lambda: document.macro("m").start(),
        lambda: setattr(document, "metadata", {"a": 1}),
        lambda: rect.position.split_segment(0, 0.5),
    ]
    results = []
    reads = []

    def work():
        results.extend(raises(RuntimeError, write) for write in writes)
        reads.append((rect.name, key.time))

    thread = threading.Thread(target=work)
    thread.start()
    thread.join()
    assert results == [True] * len(writes), results
    assert reads == [(rect.name, 1)]
    assert support.undo_count(document) == count and document.metadata == {}
