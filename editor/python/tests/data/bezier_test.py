"""Bezier paths of kelvane.utils.bezier."""

from checks import raises
from kelvane.utils import Point, Rect
from kelvane.utils.bezier import Bezier, PointType
from kelvane.utils.bezier import Point as BezierPoint


def test_building_chains_and_indexing():
    b = Bezier()
    assert b.empty and len(b) == 0
    assert b.line_to(Point(0, 0)).line_to(Point(10, 0)).line_to(Point(10, 10)) is b
    assert len(b) == 3
    # Negative indices wrap as 2^64 + i: on three points -1 reads point 0 and -2 point 2.
    assert b[3].pos == Point(0, 0) and b[-1].pos == Point(0, 0) and b[-2].pos == Point(10, 10)
    b.close()
    assert b.closed
    box = b.bounding_box()
    assert box.right == 10 and box.bottom == 10
    b.remove_point(7)
    assert len(b) == 3
    b.remove_point(1)
    assert [p.pos for p in b] == [Point(0, 0), Point(10, 10)]
    b.clear()
    assert not b.closed and b.empty


def test_points_are_copies_or_views():
    b = Bezier().add_point(Point(1, 1), Point(0, 0), Point(0, 0))
    copy = b[0]
    copy.pos = Point(5, 5)
    assert b[0].pos == Point(1, 1)
    for view in b:
        view.pos.x = 7
    assert b[0].pos == Point(7, 1)


def test_point_types_and_tangents():
    p = BezierPoint(Point(0, 0), Point(-1, 0), Point(1, 0), PointType.Symmetrical)
    p.tan_in = Point(-2, 0)
    assert p.tan_out == Point(2, 0)
    corner = BezierPoint(Point(0, 0), Point(-1, 0), Point(1, 0))
    corner.tan_in = Point(1, 2)
    assert corner.tan_out == Point(1, 0)
    p.translate(Point(1, 1))
    assert p.pos == Point(1, 1) and p.tan_in == Point(-1, 1)
    p.translate_to(Point(0, 0))
    assert p.pos == Point(0, 0) and p.tan_out == Point(2, 0)
    assert BezierPoint(Point(3, 3)).type == PointType.Corner


def test_split_lerp_and_empty_paths():
    b = Bezier().line_to(Point(0, 0)).line_to(Point(10, 0))
    mid = b.split_segment_point(0, 0.5)
    assert mid.pos == Point(5, 0) and len(b) == 2
    b.split_segment(0, 0.5)
    assert len(b) == 3 and b[1].pos == Point(5, 0)
    other = Bezier().line_to(Point(0, 10)).line_to(Point(10, 10)).line_to(Point(20, 10))
    half = b.lerp(other, 0.5)
    assert half[0].pos == Point(0, 5)
    empty = Bezier()
    assert raises(IndexError, lambda: empty[0])
    empty.split_segment(0, 0.5)
    assert empty.split_segment_point(0, 0.5).pos == Point(0, 0) and len(empty) == 0
    r = empty.bounding_box()
    assert (r.left, r.top, r.right, r.bottom) == (0, 0, 0, 0)
