"""Colour and geometry value classes of kelvane.utils."""

from checks import raises
from kelvane.utils import Color, Point, Size, IntSize, Vector2D, Rect


def test_color():
    assert Color(255, 0, 0).name == "#ff0000"
    assert str(Color(255, 0, 0, 128)) == "#ff0000"
    c = Color(255, 0, 0, 128)
    c.red = 10
    assert c.alpha == 128 and c.red == 10
    c.hue = 120
    assert c.alpha == 255 and c.hue == 120
    assert Color.from_hsv(0, 255, 255).alpha == 255
    assert Color.from_hsv(h=0, s=255, v=255, a=0).alpha == 0
    assert Color("#00ff00") == Color(0, 255, 0)
    assert Color("#00ff00") != Color(0, 0, 255)
    named = Color()
    named.name = "blue"
    assert named.blue == 255 and named.red == 0
    assert "QColor" in repr(Color(1, 2, 3))
    assert Color.red.__doc__ == "Red component between 0 and 255"


def test_points_and_sizes():
    assert Point(3, 4).length == 5.0
    assert Vector2D(3, 4).length() == 5.0
    assert Point(1, 2) * 2 == Point(2, 4)
    assert raises(TypeError, lambda: 2 * Point(1, 2))
    p = Point(1, 2)
    same = p
    p += Point(1, 1)
    assert same is p and p == Point(2, 3)
    assert Point(4, 6) / 2 - Point(1, 1) == Point(1, 2)
    assert Size(2, 3).to_point() == Point(2, 3)
    assert Size().width == -1
    assert IntSize(3, 3) * 0.5 == IntSize(2, 2)
    assert IntSize(3, 4).to_point() == Point(3, 4)
    # No integer result exists: the division must still give a value.
    assert isinstance((IntSize(3, 3) / 0).width, int)
    assert raises(TypeError, lambda: hash(Point()))


def test_vector():
    v = Vector2D(1, 2)
    assert v[1] == 2.0 and v[0] == 1.0
    assert list(v) == [1.0, 2.0]
    n = Vector2D(3, 4).normalized()
    assert abs(n.length() - 1) < 1e-6
    v.normalize()
    assert abs(v.length_squared() - 1) < 1e-6
    assert Vector2D(1, 2).to_point() == Point(1, 2)


def test_rect():
    r = Rect(0, 0, 10, 10)
    assert r.center == Point(5, 5)
    r.center = Point(0, 0)
    assert r.left == -5 and r.size == Size(10, 10)
    r = Rect(0, 0, 10, 10)
    r.left = 2
    assert r.size.width == 8 and r.right == 10
    assert Rect(0, 0, 1, 1) != Rect(0, 0, 1, 1)
    assert Rect(Point(1, 2), Size(3, 4)).bottom_right == Point(4, 6)
    assert Rect(Point(1, 2), Point(4, 6)).size == Size(3, 4)
