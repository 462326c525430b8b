"""File devices as scripts read and write them."""

import os
import tempfile

import kelvane
import kelvane_test_support as support
from checks import raises


def test_file_like_access():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "data.txt")
        file = support.file(path)
        assert type(file) is kelvane.__detail.QFile and file.closed
        file.open("wb")
        assert not file.closed and file.writable() and not file.readable()
        assert file.write(b"one\ntwo\n") == 8
        assert raises(TypeError, lambda: file.write("text"))
        assert file.flush()
        file.close()
        assert file.closed

        file.open("rb")
        assert file.readable() and file.seekable()
        assert file.readline() == b"one\n"
        assert file.tell() == 4
        file.seek(1)
        assert file.read(2) == b"ne"
        file.seek(1, 1)
        assert file.read() == b"two\n"
        file.seek(-2, 2)
        assert file.tell() == 6 and file.readall() == b"o\n"
        file.seek(0, 7)
        assert file.tell() == 8 and file.read(-5) == b""
        file.close()

        file.open("ab")
        file.write(b"three\n")
        file.close()
        file.open("r+")
        assert not file.writable() and file.readall() == b"one\ntwo\nthree\n"
        file.close()
        file.open("")
        assert file.closed
