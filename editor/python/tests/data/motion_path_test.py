"""The motion path of an animated position crosses as a kelvane.utils.bezier.Bezier."""

import kelvane_test_support as support
from kelvane.model import Document
from kelvane.utils import Point
from kelvane.utils.bezier import Bezier


def test_motion_path_reads_and_writes_as_bezier():
    document = Document("file.kvl")
    comp = support.add_composition(document)
    position = comp.add_shape("Rect").position
    position.set_keyframe(0, Point(0, 0))
    position.set_keyframe(10, Point(100, 50))

    path = position.bezier()
    assert isinstance(path, Bezier)
    assert [p.pos for p in path] == [Point(0, 0), Point(100, 50)]

    moved = Bezier().line_to(Point(5, 5)).line_to(Point(60, 70))
    assert position.set_bezier(moved) is True
    assert [p.pos for p in position.bezier()] == [Point(5, 5), Point(60, 70)]
    # A path with a point count other than the keyframe count is refused.
    assert position.set_bezier(Bezier().line_to(Point(1, 1))) is False
