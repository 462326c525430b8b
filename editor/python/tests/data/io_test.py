"""Saving and loading documents through the registered formats of kelvane.io."""

import kelvane_test_support as support
from kelvane import io
from kelvane.model import Document
from kelvane.model import shapes
from checks import raises
from kelvane.utils import Color, IntSize, Point, Size


def test_registry_lookups():
    assert io.registry is io.registry
    assert io.__doc__ == "Input/Output utilities"
    native = io.KelvaneFormat.instance
    assert io.registry.from_slug("kelvane") is native
    assert io.registry["kelvane"] is native
    assert io.registry["no such format"] is None
    assert io.registry.from_extension("deru", io.Direction.Import) is native
    assert io.registry.from_extension("DERU", io.Direction.Import) is None
    assert io.registry.from_filename("a.deru", io.Direction.Export) is native
    # A name with several dots goes by its last suffix.
    assert io.registry.from_filename("a.bak.deru", io.Direction.Export) is native
    assert io.registry.from_filename("a.deru.bak", io.Direction.Export) is None
    assert native in io.registry.importers() and native in io.registry.exporters()
    assert io.Direction is io.ImportExport.Direction
    kinds = {type(s) for s in io.registry.serializers()}
    assert io.RasterMime in kinds and io.MimeSerializer in kinds
    assert isinstance(io.registry.serializer_from_slug("json"), io.MimeSerializer)


def first_drawn_shape(document):
    """The first shape of the first composition, looking through composition layers (some
    formats keep each scene in a composition of its own, shown by a layer) and through the
    layers and groups a format wraps shapes in."""
    comps = document.assets.compositions.values
    assert comps

    def first(nodes):
        for node in nodes:
            if isinstance(node, shapes.PreCompLayer):
                found = first(node.composition.shapes)
            elif isinstance(node, shapes.Group):
                found = first(node.shapes)
            elif isinstance(node, (shapes.Fill, shapes.Stroke)):
                found = None
            else:
                return node
            if found is not None:
                return found
        return None

    return first(comps[0].shapes)


def test_every_registered_format_round_trips():
    document = Document()
    comp = support.add_composition(document)
    # A filled rectangle in a group: formats that write only what is seen (SVG) leave a bare
    # outline out, and drawables hold shapes only inside groups
    group = comp.add_shape("Group")
    group.add_shape("Fill").color.value = Color(255, 0, 0)
    rect = group.add_shape("Rect")
    rect.name = "saved"
    rect.position.value = Point(10, 20)
    rect.size.value = Size(30, 40)
    tested = set()
    for format in io.registry.exporters():
        if not format.can_open:
            continue
        tested.add(format.slug)
        data = format.save(comp)
        assert isinstance(data, bytes) and data, format.slug
        loaded = Document()
        assert format.load(loaded, data), format.slug
        read = first_drawn_shape(loaded)
        if format.slug == "avd":
            # Drawables keep outlines only: the same box, as a path
            assert type(read) is shapes.Path, (format.slug, type(read))
            box = read.shape.value.bounding_box()
            assert (box.left, box.top, box.right, box.bottom) == (-5, 0, 25, 40), (format.slug, box)
            continue
        assert type(read) is shapes.Rect, (format.slug, type(read))
        # Stickers are written without names, to keep them small; SVG names groups only
        assert read.name == {"tgs": "Rectangle", "svg": ""}.get(format.slug, "saved"), (format.slug, read.name)
        if format.slug == "rive":
            # Rive shapes come back in a group of their own, which carries their place
            assert read.size.value == Size(30, 40), format.slug
            continue
        assert read.position.value == Point(10, 20) and read.size.value == Size(30, 40), format.slug
    # The test program links every format library of the build
    assert {"kelvane", "lottie", "tgs", "svg", "rive", "avd"} <= tested, tested


def test_render_image_refuses_a_canvas_past_the_limit():
    document = Document()
    comp = support.add_composition(document)
    comp.add_shape("Rect")
    assert raises(ValueError, lambda: comp.render_image(0, IntSize(60000, 60000)))
    assert comp.render_image(0, IntSize(16, 8)).size == (16, 8)


def test_render_frame():
    document = Document()
    comp = support.add_composition(document)
    comp.add_shape("Rect")
    empty = io.RasterMime.render_frame([])
    assert empty.size == (0, 0)
    image = io.RasterMime.render_frame(comp)
    assert image.mode == "RGBA" and image.size == (comp.width, comp.height)
    assert image.getpixel((0, 0)) == (0, 0, 0, 0)
    assert io.RasterMime.render_frame(None, 0).size == (0, 0)
