"""Values crossing between Python and Qt, both ways, through variants and typed values."""

import datetime
import uuid

import PIL.Image

try:
    import numpy
except ImportError:
    # numpy starts once a process: an earlier interpreter of this process had it.
    numpy = None

import bridge_test as bt


def expect_raises(error_type, function, *args, prefix=None):
    try:
        function(*args)
    except error_type as error:
        if prefix is not None:
            assert str(error).startswith(prefix), str(error)
        return error
    raise AssertionError("%s did not raise %s" % (function, error_type.__name__))


def test_variant_types_chosen_for_python_values():
    cases = [
        (None, "invalid"),
        (True, "bool"),
        (False, "bool"),
        (3, "int"),
        (-2**31, "int"),
        (2**31, "uint"),
        (2**32, "long"),
        (-2**63, "long"),
        (2**63, "ulong"),
        (2**64 - 1, "ulong"),
        (3.0, "double"),
        ("text", "QString"),
        (b"bytes", "QString"),
        (bytearray(b"ba"), "QString"),
        (bt.Color(1, 2, 3), "QColor"),
        (uuid.UUID(int=5), "QUuid"),
        (bt.CallHost(), "QObject*"),
        ([1, "a"], "QVariantList"),
        ((1, 2), "QVariantList"),
        (["a", "b"], "QVariantList"),
        ({"k": 1}, "QVariantMap"),
        (bt.Point(1, 2), "QPointF"),
        (bt.Size(1, 2), "QSizeF"),
        (bt.IntSize(1, 2), "QSize"),
        (bt.Vector2D(1, 2), "QVector2D"),
        (bt.Rect(0, 0, 1, 2), "QRectF"),
        (datetime.datetime(2020, 1, 2, 3, 4, 5), "QDateTime"),
        (datetime.date(2020, 1, 2), "QDate"),
        (datetime.time(3, 4, 5), "QTime"),
        (PIL.Image.new("RGBA", (2, 2)), "QImage"),
        (bt.Bezier([bt.Point(1, 1)]), "kelvane::math::bezier::Bezier"),
        (bt.Bezier([]), "QVariantList"),
    ]
    if numpy is not None:
        cases.append((numpy.bool_(True), "bool"))
    for value, type_name in cases:
        assert bt.variant_type(value) == type_name, (value, bt.variant_type(value), type_name)


def test_vector_indexing_like_a_sequence_stays_a_vector():
    vector = bt.Vector2D(1, 2)
    assert vector[1] == 2 and vector[5] is None
    assert bt.variant_type(vector) == "QVector2D"
    assert bt.roundtrip(vector) == vector


def test_values_refused_as_variants():
    for value in [2**64, -2**63 - 1, {1, 2}, {1: "a"}, object(), [object()], [bt.Point(0, 0)]]:
        if isinstance(value, list) and value and isinstance(value[0], bt.Point):
            # A list of points stays a list of points, not a path.
            assert bt.variant_type(value) == "QVariantList"
            continue
        expect_raises(TypeError, bt.variant_type, value)


def test_round_trips_through_variants():
    cases = [
        True, False, 0, -7, 2**31, 2**63 - 1, 2**64 - 1, -2**63, 0.25, "", "žluť 🐍",
        [1, [2, "x"], {"k": None}], {"a": {"b": [1.5]}},
        datetime.date(1999, 12, 31), datetime.time(12, 30, 15, 999000),
        datetime.datetime(2020, 2, 29, 23, 59, 58, 1000),
        uuid.UUID("12345678-1234-5678-1234-567812345678"),
    ]
    for value in cases:
        back = bt.roundtrip(value)
        assert back == value and type(back) is type(value), (value, back)
    assert bt.roundtrip(None) is None
    assert bt.roundtrip((1, 2)) == [1, 2]
    assert bt.roundtrip(b"caf\xc3\xa9") == "café"
    if numpy is not None:
        assert bt.roundtrip(numpy.bool_(False)) is False
    assert bt.roundtrip(bt.Color(1, 2, 3, 4)) == bt.Color(1, 2, 3, 4)
    for value in [bt.Point(1, 2), bt.Size(3, 4), bt.IntSize(5, 6), bt.Vector2D(7, 8), bt.Rect(1, 2, 3, 4)]:
        back = bt.roundtrip(value)
        assert back == value and back is not value and type(back) is type(value)


def test_native_values_reaching_python():
    cases = [
        ("invalid", None),
        ("null_object", None),
        ("enum", 7),
        ("ushort_max", 65535),
        ("ulonglong_max", 2**64 - 1),
        ("longlong_min", -2**63),
        ("float", 0.5),
        ("strings", ["a", "b"]),
        ("utc_date_time", datetime.datetime(2024, 2, 29, 23, 59, 1, 250000)),
        ("null_uuid", uuid.UUID(int=0)),
    ]
    for kind, expected in cases:
        value = bt.native(kind)
        assert value == expected and type(value) is type(expected), (kind, value)
    assert list(bt.native("map").keys()) == ["a", "b"]
    assert bt.native("map")["a"] == {"x": 1}
    stops = bt.native("gradient")
    assert [(p, c.name) for p, c in stops] == [(0.0, "#ffff0000"), (0.5, "#800000ff")]
    path = bt.native("bezier")
    assert isinstance(path, bt.Bezier) and len(path) == 1 and path[0].pos == bt.Point(1, 2)


def test_native_values_without_python_form():
    for kind in ["url"]:
        expect_raises(TypeError, bt.native, kind)
    for kind in ["invalid_date", "invalid_time"]:
        expect_raises(ValueError, bt.native, kind)


def test_text_and_bytes():
    assert bt.text_of("plain") == "plain"
    assert bt.text_of(b"caf\xc3\xa9") == "café"
    assert bt.text_of(bytearray(b"ok")) == "ok"
    assert bt.text_of(b"\xff") == "\ufffd"
    expect_raises(TypeError, bt.text_of, "\ud800")
    expect_raises(TypeError, bt.text_of, 1)
    assert bt.bytes_of(b"\x00\x01") == "0001"
    for value in ["text", bytearray(b"x"), 1]:
        expect_raises(TypeError, bt.bytes_of, value)


def test_dates_and_times():
    aware = datetime.datetime(2021, 6, 1, 10, 0, 0, 1234, tzinfo=datetime.timezone(datetime.timedelta(hours=5)))
    naive = aware.replace(tzinfo=None)
    assert bt.date_time_text(aware) == bt.date_time_text(naive) == "2021-06-01T10:00:00.001 local"
    assert bt.time_text(datetime.time(12, 30, 15, 999999)) == "12:30:15.999"
    assert bt.time_text(naive) == "10:00:00.001"
    assert bt.date_text(naive) == "2021-06-01"
    expect_raises(TypeError, bt.date_time_text, datetime.date(2021, 6, 1))
    expect_raises(TypeError, bt.date_text, "2021-06-01")


def test_uuids():
    value = uuid.UUID("12345678-1234-5678-1234-567812345678")
    assert bt.uuid_text(value) == "{12345678-1234-5678-1234-567812345678}"
    assert bt.uuid_text("12345678-1234-5678-1234-567812345678") == "{12345678-1234-5678-1234-567812345678}"
    assert bt.uuid_text("no uuid") == "{00000000-0000-0000-0000-000000000000}"
    expect_raises(TypeError, bt.uuid_text, 5)


def test_images_both_ways():
    rgba = PIL.Image.new("RGBA", (3, 2), (10, 20, 30, 40))
    cases = [
        # mode, size, Qt format, colour of the last pixel as Qt reads it
        (rgba, 17, "#280a141e"),
        (PIL.Image.new("RGB", (5, 3), (1, 2, 3)), 13, "#ff010203"),
        (PIL.Image.new("RGBX", (2, 2), (4, 5, 6)), 16, "#ff040506"),
        (PIL.Image.new("L", (3, 3), 200), 17, "#ffc8c8c8"),
        (PIL.Image.new("P", (2, 1)), 17, "#ff000000"),
    ]
    for image, qt_format, pixel in cases:
        info = bt.image_info(image)
        assert info == (qt_format, image.width, image.height, pixel), (image.mode, info)

    back = bt.roundtrip(rgba)
    assert back.mode == "RGBA" and back.tobytes() == rgba.tobytes()

    odd = bt.native("rgb_image")
    assert odd.mode == "RGB" and odd.size == (5, 3)
    assert odd.getpixel((4, 2)) == (160, 160, 7)
    assert bt.roundtrip(odd).tobytes() == odd.tobytes()

    argb = bt.native("argb_image")
    assert argb.mode == "RGBA" and argb.getpixel((2, 1)) == (10, 20, 30, 255)
    empty = bt.native("null_image")
    assert isinstance(empty, PIL.Image.Image) and empty.size == (0, 0)
    expect_raises(TypeError, bt.image_info, b"not an image")


def test_maps_and_hashes():
    host = bt.ValueHost()
    host.p_map = {"z": 1, "a": 2, "m": {"nested": [1]}}
    assert list(host.p_map.keys()) == ["a", "m", "z"]
    assert host.p_map["m"] == {"nested": [1]}
    host.p_hash = {"k": "v"}
    assert host.p_hash == {"k": "v"}
    host.p_map = {}
    assert host.p_map == {}
    host.p_map = {b"same": 1, "same": 2}
    assert host.p_map == {"same": 2}
    host.p_map = {"kept": True}
    expect_raises(TypeError, setattr, host, "p_map", {1: "integer key"})
    expect_raises(TypeError, setattr, host, "p_map", [("a", 1)])
    assert host.p_map == {"kept": True}


def test_beziers_in_variants():
    host = bt.ValueHost()
    host.p_variant = bt.Bezier([bt.Point(1, 2), bt.Point(3, 4)])
    assert bt.bezier_points(host.p_variant) == 2
    path = host.p_variant
    assert isinstance(path, bt.Bezier) and len(path) == 2
    path.append(bt.Point(5, 6))
    assert len(host.p_variant) == 2
    host.p_variant = path
    assert len(host.p_variant) == 3
    host.p_variant = bt.Bezier([])
    assert host.p_variant == []


def test_repr_of_value_classes_is_the_debug_text():
    # Qt's debug stream ends each item with a space.
    assert repr(bt.Point(1.5, 2)) == "QPointF(1.5,2) "
    assert repr(bt.IntSize(3, 4)) == "QSize(3, 4) "
    assert repr(bt.Vector2D(1, 2)) == "QVector2D(1, 2) "
    assert repr(bt.Color(255, 0, 0)) == "QColor(ARGB 1, 1, 0, 0) "
