"""Qt properties of registered classes seen as Python properties."""

import datetime
import uuid

import PIL.Image

import bridge_test as bt


def expect_raises(error_type, function, *args, message=None):
    try:
        function(*args)
    except error_type as error:
        if message is not None:
            assert str(error) == message, repr(str(error))
        return error
    raise AssertionError("%s%r did not raise %s" % (function, args, error_type.__name__))


def values_by_type():
    """One value of every type with a property and an echo invokable on ValueHost."""
    other = bt.CallHost()
    return [
        ("bool", True), ("int", -5), ("double", 2.5), ("float", 0.25), ("uint", 2**32 - 1),
        ("long", -2**40), ("longlong", 2**62), ("short", -300), ("ulong", 2**64 - 1),
        ("ulonglong", 2**63), ("ushort", 65535), ("string", "zażółć"),
        ("color", bt.Color(1, 2, 3, 4)), ("uuid", uuid.UUID(int=99)), ("object", other),
        ("list", [1, "two", [3.0]]), ("variant", {"any": [None, True]}), ("strings", ["a", "b"]),
        ("map", {"a": 1}), ("hash", {"h": "v"}), ("point", bt.Point(1, 2)), ("size", bt.Size(3, 4)),
        ("int_size", bt.IntSize(5, 6)), ("vector", bt.Vector2D(7, 8)), ("rect", bt.Rect(1, 2, 3, 4)),
        ("bytes", b"\x00\xff"), ("date_time", datetime.datetime(2001, 2, 3, 4, 5, 6, 7000)),
        ("date", datetime.date(2001, 2, 3)), ("time", datetime.time(4, 5, 6, 7000)),
        ("image", PIL.Image.new("RGBA", (2, 1), (1, 2, 3, 4))),
    ]


def same(a, b):
    if isinstance(a, PIL.Image.Image):
        return a.mode == b.mode and a.tobytes() == b.tobytes()
    return a == b


def test_every_type_is_written_and_read_back():
    host = bt.ValueHost()
    for name, value in values_by_type():
        setattr(host, "p_" + name, value)
        back = getattr(host, "p_" + name)
        assert same(back, value), (name, back, value)
        assert type(back) is type(value), (name, type(back))


def test_every_type_passes_through_an_invokable():
    host = bt.ValueHost()
    for name, value in values_by_type():
        back = getattr(host, "echo_" + name)(value)
        assert same(back, value), (name, back, value)
        assert type(back) is type(value), (name, type(back))


def test_defaults_of_unset_properties():
    host = bt.ValueHost()
    expected = {
        "bool": False, "int": 0, "double": 0.0, "string": "", "object": None, "list": [],
        "variant": None, "strings": [], "map": {}, "bytes": b"", "point": bt.Point(0, 0),
    }
    for name, value in expected.items():
        assert getattr(host, "p_" + name) == value, name


def test_values_read_are_copies():
    host = bt.ValueHost()
    host.p_list = [1]
    items = host.p_list
    items.append(2)
    assert host.p_list == [1]


def test_refused_assignments():
    host = bt.ValueHost()
    host.p_short = 7
    host.p_int = 7
    host.p_bytes = b"ok"
    cases = [
        ("p_short", 70000), ("p_ushort", -1), ("p_int", 2.0), ("p_int", "7"), ("p_bytes", "text"),
        ("p_bytes", bytearray(b"x")), ("p_bool", "yes"), ("p_date_time", datetime.date(2000, 1, 1)),
        ("p_uuid", 5), ("p_strings", "ab"), ("p_list", "ab"), ("p_map", [1]), ("p_color", "red"),
        ("p_object", 5),
    ]
    for name, value in cases:
        expect_raises(TypeError, setattr, host, name, value)
    assert (host.p_short, host.p_int, host.p_bytes) == (7, 7, b"ok")


def test_conversions_on_assignment():
    host = bt.ValueHost()
    host.p_double = 3
    assert host.p_double == 3.0 and type(host.p_double) is float
    host.p_bool = None
    assert host.p_bool is False
    host.p_bool = 5
    assert host.p_bool is True
    host.p_time = datetime.datetime(2000, 1, 1, 12, 30, 15, 999999)
    assert host.p_time == datetime.time(12, 30, 15, 999000)
    host.p_date = datetime.datetime(2000, 1, 2, 3, 4)
    assert host.p_date == datetime.date(2000, 1, 2)
    host.p_string = b"bytes"
    assert host.p_string == "bytes"


def test_none_is_refused_for_value_classes():
    host = bt.ValueHost()
    host.p_point = bt.Point(1, 1)
    for name in ["p_color", "p_point", "p_size", "p_int_size", "p_vector", "p_rect"]:
        expect_raises(RuntimeError, setattr, host, name, None, message="")
    assert host.p_point == bt.Point(1, 1)


def test_enumeration_properties_are_integers():
    host = bt.CallHost()
    assert host.mode == 0
    host.mode = bt.CallHost.Mode.Done.value
    assert host.mode == 7 and type(host.mode) is int
    host.mode = 3
    assert host.mode == 3


def test_read_only_hidden_and_unsupported_properties():
    host = bt.CallHost()
    assert host.answer == 42
    expect_raises(AttributeError, setattr, host, "answer", 1)
    assert not hasattr(bt.CallHost, "hidden")
    assert not hasattr(bt.CallHost, "url")
    expect_raises(AttributeError, setattr, host, "not_declared", 1)


def test_rejected_writes_raise_and_change_nothing():
    host = bt.CallHost()
    host.color = bt.Color(0, 0, 0, 0)
    assert host.color == bt.Color(255, 0, 0)
    first = bt.CallHost()
    host.peer = first
    try:
        host.peer = bt.ValueHost()
    except TypeError as error:
        assert "peer" in str(error)
    else:
        raise AssertionError("a refused write passed as done")
    assert host.peer is not None and host.name_of(host.peer) == host.name_of(first)


def test_pointer_properties():
    host = bt.CallHost()
    assert host.peer is None
    peer = bt.DerivedCallHost()
    host.peer = peer
    assert isinstance(host.peer, bt.DerivedCallHost)
    host.peer = None
    assert host.peer is None
    child = bt.unbound_child(host)
    host.peer = child
    # The exact class has no script class of its own: the object binding is used.
    assert type(host.peer).__name__ == "__QObject"


def test_object_property_reads_the_most_derived_class():
    host = bt.ValueHost()
    derived = bt.DerivedCallHost()
    host.p_object = derived
    assert type(host.p_object) is bt.DerivedCallHost
    assert host.p_object.extra == 5


def test_class_members_come_from_own_meta_object():
    assert bt.CallHost.__classinfo__ == {"first": "one", "second": "two"}
    # Inherited through the Python base, not repeated.
    assert "__classinfo__" not in bt.DerivedCallHost.__dict__
    assert bt.DerivedCallHost.__classinfo__ == {"first": "one", "second": "two"}
    assert "extra" in bt.DerivedCallHost.__dict__ and "answer" not in bt.DerivedCallHost.__dict__
    assert not hasattr(bt.CallHost, "objectName")
    assert isinstance(bt.CallHost.mode, property) and bt.CallHost.mode.__doc__ == ""


def test_enumeration_types_nested_in_their_class():
    mode = bt.CallHost.Mode
    assert [(m.name, m.value) for m in mode.__members__.values()] == [("Idle", 0), ("Running", 3), ("Done", 7)]
    assert not hasattr(bt.CallHost, "Running")


def test_unsupported_property_was_logged_at_registration():
    lines = bt.take_log()
    assert any(l.startswith("Invalid property") and "CallHost :: url of type 17 QUrl" in l for l in lines), lines


def test_value_type_registered_by_the_program_goes_through_the_object_path():
    host = bt.CallHost()
    assert host.path is None
    # A Bezier property takes no object: each write is refused, and says so.
    expect_raises(TypeError, setattr, host, "path", None)
    expect_raises(TypeError, setattr, host, "path", bt.CallHost())
    assert host.path_size() == 1
    expect_raises(TypeError, setattr, host, "path", bt.Bezier([]))
