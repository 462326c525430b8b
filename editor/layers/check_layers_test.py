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

    def test_the_drawing_stacks_the_layers_highest_on_top(self):
        layers = check_layers.read_layers(self.table)
        lines = check_layers.drawing(layers).splitlines()
        names = [line.split("|")[1].strip() for line in lines if line.startswith("|")]
        self.assertEqual(names, ["gui", "shape kinds", "model (together)", "base"])
        self.assertTrue(all(len(line) == check_layers.DRAWING_WIDTH for line in lines))

    def test_a_readme_holds_the_drawing_or_is_told_which(self):
        drawn = check_layers.drawing(check_layers.read_layers(self.table))
        readme = os.path.join(self.folder.name, "README.md")
        for text, status in [(f"{check_layers.DRAWING_MARK}\n```\n{drawn}```\nafter\n", 0),
                             (f"{check_layers.DRAWING_MARK}\n```\n{drawn[:-30]}\n```\n", 1),
                             ("no drawing at all\n", 1)]:
            with self.subTest(text=text[-40:]):
                with open(readme, "w", encoding="utf-8") as file:
                    file.write(text)
                self.assertEqual(check_layers.check_drawing(readme, self.table), status)


if __name__ == "__main__":
    unittest.main()
