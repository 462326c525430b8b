"""Invokable methods and slots of registered classes called from Python."""

import datetime

import bridge_test as bt


def expect_raises(error_type, function, *args, message=None, prefix=None, **kwargs):
    try:
        function(*args, **kwargs)
    except error_type as error:
        if message is not None:
            assert str(error) == message, repr(str(error))
        if prefix is not None:
            assert str(error).startswith(prefix), repr(str(error))
        return error
    raise AssertionError("%s%r did not raise %s" % (function, args, error_type.__name__))


def test_calls_and_results():
    host = bt.CallHost()
    cases = [
        (host.add, (1, 2), 3),
        (host.add, (1,), 11),
        (host.pick, (4,), "one 4"),
        (host.mixed, (True, 2.5), 2.5),
        (host.mixed, (None, 2.5), -2.5),
        (host.nine, tuple(range(1, 10)), sum(i * i for i in range(1, 10))),
        (host.join, ("a", b"b", ("c", "d")), "a,b,c,d"),
        (host.next_mode, (0,), 3),
        (host.touch, (), None),
        (host.touch_count, (), 1),
        (host.four_plain_variants, (1, 2, 3, 4), None),
        (host.touch_count, (), 10),
        (host.variant_and_three, (1, 2, 3), 6),
    ]
    for method, args, expected in cases:
        result = method(*args)
        assert result == expected and type(result) is type(expected), (method.__name__, args, result)


def test_argument_errors():
    host = bt.CallHost()
    cases = [
        (ValueError, host.nine, tuple(range(10)), "Invalid argument count"),
        (ValueError, host.pick, (1, 2), "Invalid argument"),
        (ValueError, host.add, (1, 2, 3), "Invalid argument"),
        (ValueError, host.strict, (1,), "Invalid method invocation"),
        (ValueError, host.touch, (1,), "Invalid argument"),
        (TypeError, host.four_variants, (1, 2, 3, 4), "Cannot allocate argument"),
        (TypeError, host.variant_and_four, (1, 2, 3, 4), "Cannot allocate argument"),
        (RuntimeError, host.add, ("one",), None),
        (RuntimeError, host.join, ("a", "b", [1]), None),
        (RuntimeError, host.add, (2**40,), None),
    ]
    for error_type, method, args, message in cases:
        error = expect_raises(error_type, method, *args, message=message)
        if error_type is RuntimeError:
            assert str(error).startswith("Unable to cast Python instance of type "), str(error)
    expect_raises(TypeError, host.add, 1, b=2)
    expect_raises(TypeError, bt.CallHost.add, object(), 1)
    assert host.touch_count() == 0
    assert host.next_mode(3) == 7


def test_argument_area_limits():
    host = bt.CallHost()
    # A rectangle result and three variants fill the area exactly.
    rect = host.three_variants(1, 2, 3)
    assert isinstance(rect, bt.Rect) and rect.width == 3
    nine = [datetime.time(0, 0, i) for i in range(9)]
    assert host.latest(*nine) == datetime.time(0, 0, 8)


def test_object_arguments_and_results():
    host = bt.CallHost()
    child = host.make_child("kid")
    assert type(child) is bt.CallHost
    assert host.name_of(child) == "kid"
    assert host.name_of(None) == "<null>"
    assert host.no_child() is None
    derived = bt.DerivedCallHost()
    assert host.name_of(derived) == ""
    # An object of another class is passed under its own name: no method fits.
    expect_raises(ValueError, host.name_of, bt.ValueHost(), message="Invalid method invocation")
    expect_raises(RuntimeError, host.name_of, 5, prefix="Unable to cast Python instance")
    assert type(host.as_object()) is bt.CallHost


def test_returned_objects_are_not_owned_by_python():
    host = bt.CallHost()
    child = host.make_child("kept")
    del child
    import gc
    gc.collect()
    assert host.make_child("second") is not None
    assert host.name_of(host.peer or host.make_child("third")) == "third"


def test_overloads_and_hiding():
    derived = bt.DerivedCallHost()
    assert derived.add(1, 2, 3) == 1006
    # Converted after the derived method's parameters, then Qt picks the base method.
    assert derived.add(1, 2) == 3
    assert derived.extra == 5
    assert derived.answer == 42


def test_what_is_bridged():
    assert hasattr(bt.CallHost, "touch")
    for name in ["touched", "protected_slot", "ten", "point", "destroyed", "deleteLater"]:
        assert not hasattr(bt.CallHost, name), name


def test_docstrings():
    cases = [
        (bt.CallHost.add, "Signature:\nadd(self, a: int, b: int) -> int"),
        (bt.CallHost.name_of, "Signature:\nname_of(self, other: kelvane::app::scripting::python::test::CallHost) -> str"),
        (bt.CallHost.touch, "Signature:\ntouch(self) -> None"),
        (bt.CallHost.join, "Signature:\njoin(self, a: str, b: str, rest: List[str]) -> str"),
        (bt.ValueHost.echo_image, "Signature:\necho_image(self, value: PIL.Image.Image) -> PIL.Image.Image"),
        (bt.ValueHost.echo_list, "Signature:\necho_list(self, value: list) -> list"),
        (bt.ValueHost.echo_double, "Signature:\necho_double(self, value: float) -> float"),
    ]
    for method, text in cases:
        assert text in method.__doc__, (method.__doc__, text)
    # One function with an overload for the shorter copy of a method with a default argument.
    assert bt.CallHost.add.__doc__.count("Signature:\nadd(self") == 2


def test_generated_signatures():
    cases = [
        (bt.ValueHost.echo_string, "-> QString"),
        (bt.ValueHost.echo_strings, "-> List[QString]"),
        (bt.ValueHost.echo_map, "-> Dict[QString, QVariant]"),
        (bt.ValueHost.echo_color, "-> bridge_test.Color"),
        (bt.ValueHost.echo_object, "-> bridge_test.__QObject"),
        (bt.ValueHost.echo_bytes, "-> QByteArray"),
    ]
    for method, text in cases:
        first_line = method.__doc__.splitlines()[0]
        assert text in first_line, (first_line, text)


def test_registration_problems_were_logged():
    lines = bt.take_log()
    expected = [
        "Too many arguments for method  kelvane::app::scripting::python::test::CallHost :: ten :  10",
        "Invalid method kelvane::app::scripting::python::test::CallHost :: point return type 25 QPoint",
    ]
    for line in expected:
        assert line in lines, (line, lines)
    assert not any("protected_slot" in line or "touched" in line for line in lines)
    opaque = [line for line in lines if "take_opaque" in line]
    assert len(opaque) == 2 and opaque[0].startswith("Invalid parameter CallHost :: take_opaque 0 value of type 0"), opaque
    assert opaque[1].startswith("Invalid method"), opaque
    assert not hasattr(bt.CallHost, "take_opaque")
