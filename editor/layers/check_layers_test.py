#!/usr/bin/env python3
"""The layer check over a small editor tree of its own, one include at a time."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = """\
# lowest first
base: util log
model together: model model/shapes
shape kinds: model/shapes/text model/shapes/content
gui: gui
"""


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.editor = os.path.join(self.folder.name, "editor")
        self.table = os.path.join(self.folder.name, "layers.txt")
        with open(self.table, "w", encoding="utf-8") as table:
            table.write(TABLE)
        for library in ("util", "log", "model", "model/shapes", "model/shapes/text", "gui"):
            self.write(f"{library}/CMakeLists.txt", "kv_library(kv_x SOURCES a.cpp)\n")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        full = os.path.join(self.editor, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as file:
            file.write(text)

    def faults_of(self, path, included):
        self.write(path, f'#include <vector>\n#include "editor/{included}"\n')
        return check_layers.check(self.editor, self.table)

    def test_allowed_includes(self):
        cases = [
            ("model/object.cpp", "util/strings.hpp"),  # a layer below
            ("model/shapes/text/text.cpp", "model/shapes/shape.hpp"),  # nested, below
            ("model/object.cpp", "model/shapes/shape.hpp"),  # beside, in a layer together
            ("model/shapes/shape.cpp", "model/factory.hpp"),
            ("gui/view.cpp", "gui/other.hpp"),  # its own library
            ("model/shapes/text/tests/test_text.cpp", "model/shapes/content/image.hpp"),  # test, beside
            ("util/bench/strings_benchmark.cpp", "log/log.hpp"),
            ("gui/view.cpp", "nowhere/thing.hpp"),  # no library of the table
        ]
        for path, included in cases:
            with self.subTest(path=path, included=included):
                self.assertEqual(self.faults_of(path, included), [])
                os.remove(os.path.join(self.editor, path))

    def test_wrong_includes_name_file_include_and_layers(self):
        cases = [
            ("util/strings.cpp", "model/object.hpp",
             "editor/util/strings.cpp:2: includes editor/model/object.hpp: util (layer 'base') "
             "may not include model (layer 'model', above it)"),
            ("model/shapes/shape.hpp", "model/shapes/text/text.hpp",
             "editor/model/shapes/shape.hpp:2: includes editor/model/shapes/text/text.hpp: "
             "model/shapes (layer 'model') may not include model/shapes/text "
             "(layer 'shape kinds', above it)"),
            ("util/strings.cpp", "log/log.hpp",
             "editor/util/strings.cpp:2: includes editor/log/log.hpp: util may not include log: "
             "both are in layer 'base', beside each other"),
            ("model/tests/test_object.cpp", "gui/view.hpp",
             "editor/model/tests/test_object.cpp:2: includes editor/gui/view.hpp: model "
             "(layer 'model') may not include gui (layer 'gui', above it)"),
        ]
        for path, included, fault in cases:
            with self.subTest(path=path, included=included):
                self.assertEqual(self.faults_of(path, included), [fault])
                os.remove(os.path.join(self.editor, path))

    def test_a_library_without_a_layer_is_a_fault(self):
        self.write("plugin/CMakeLists.txt", "kv_library(kv_plugin SOURCES a.cpp)\n")
        self.assertEqual(check_layers.check(self.editor, self.table),
                         [f"{self.table}: the library in editor/plugin has no layer"])

    def test_a_folder_in_two_layers_is_refused(self):
        with open(self.table, "a", encoding="utf-8") as table:
            table.write("top: util\n")
        with self.assertRaisesRegex(ValueError, "util is already in layer 'base'"):
            check_layers.check(self.editor, self.table)


if __name__ == "__main__":
    unittest.main()
