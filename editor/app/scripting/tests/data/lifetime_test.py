"""Script objects of destroyed Qt objects raise instead of reaching freed memory."""

import gc

import bridge_test as bt


def expect_deleted(function, *args):
    try:
        function(*args)
    except RuntimeError as error:
        assert str(error) == "The object has been deleted", str(error)
        return
    raise AssertionError("no error")


def test_objects_deleted_by_their_parent():
    host = bt.CallHost()
    child = host.make_child("short lived")
    host.destroy_children()
    expect_deleted(child.touch)
    expect_deleted(getattr, child, "answer")
    expect_deleted(setattr, child, "mode", 3)
    expect_deleted(host.name_of, child)
    expect_deleted(bt.roundtrip, child)
    replacement = host.make_child("new")
    assert host.name_of(replacement) == "new"


def test_objects_owned_by_python_and_deleted_natively():
    for _ in range(20):
        host = bt.CallHost()
        bt.delete_object(host)
        expect_deleted(host.touch)
        del host
        gc.collect()


def test_object_of_an_unbound_class():
    host = bt.CallHost()
    child = bt.unbound_child(host)
    assert type(child).__name__ == "__QObject"
    host.destroy_children()
    host = None
    gc.collect()
