#!/usr/bin/env python3
"""Holds the editor's includes to its layers (layers.txt beside this file).

Every library's headers sit under the one include root (the repository), so the compiler lets
any library include any header: restricting include paths per library would mean renaming
every include. This check is what stops a library from including a library above it.

    check_layers.py [EDITOR_FOLDER]
    check_layers.py --drawing
    check_layers.py --drawing-in FILE

EDITOR_FOLDER is the editor's folder (the one beside this file's folder by default); the
includes checked are those rooted at its parent, "editor/...". Prints every wrong include as
FILE:LINE and exits 1 where there is any, 0 otherwise.

--drawing prints the layers as a stack, highest on top; --drawing-in checks that FILE (the
developers' README) holds that drawing, in the fenced block after its DRAWING_MARK line.
"""

import os
import re
import sys

TEST_FOLDERS = {"tests", "bench", "benchmarks", "fuzz"}
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"(editor/[^"]+)"')
LAYER_LINE = re.compile(r"^(?P<name>[^:]+?)(?P<together>\s+together)?\s*:\s*(?P<folders>.*)$")


class Layer:
    def __init__(self, index, name, together, folders):
        self.index = index
        self.name = name
        self.together = together
        self.folders = folders


def read_layers(path):
    """The layers of the table at path, lowest first; a ValueError for a line it cannot read."""
    layers = []
    seen = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = LAYER_LINE.match(line)
            folders = match.group("folders").split() if match else []
            if not folders:
                raise ValueError(f"{path}:{number}: expected 'name: folder...', got '{line}'")
            for folder in folders:
                if folder in seen:
                    raise ValueError(f"{path}:{number}: {folder} is already in layer '{seen[folder]}'")
                seen[folder] = match.group("name")
            layers.append(Layer(len(layers), match.group("name"), bool(match.group("together")), folders))
    return layers


class Libraries:
    """Which library, and so which layer, a path under editor/ belongs to."""

    def __init__(self, layers):
        self.layer_of = {folder: layer for layer in layers for folder in layer.folders}
        # Longest first, so that a nested library's folder wins over its parent's.
        self.folders = sorted(self.layer_of, key=len, reverse=True)

    def library_of(self, path):
        """The table folder holding path (relative to editor/), None for one outside them all."""
        for folder in self.folders:
            if path == folder or path.startswith(folder + "/"):
                return folder
        return None


def is_test(path, library):
    inner = path[len(library) + 1:].split("/")[:-1]
    return any(part in TEST_FOLDERS for part in inner)


def wrong_include(libraries, path, included):
    """Why the file at path may not include included (both relative to editor/), or None."""
    own = libraries.library_of(path)
    other = libraries.library_of(included)
    if own is None or other is None or own == other:
        return None
    own_layer = libraries.layer_of[own]
    other_layer = libraries.layer_of[other]
    if other_layer.index < own_layer.index:
        return None
    if other_layer.index > own_layer.index:
        return (f"{own} (layer '{own_layer.name}') may not include {other} "
                f"(layer '{other_layer.name}', above it)")
    if own_layer.together or is_test(path, own):
        return None
    return (f"{own} may not include {other}: both are in layer '{own_layer.name}', "
            f"beside each other")


def source_files(editor):
    for folder, subfolders, files in os.walk(editor):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                full = os.path.join(folder, name)
                yield full, os.path.relpath(full, editor).replace(os.sep, "/")


def library_folders(editor):
    """The folders under editor that declare a library of their own."""
    for folder, _, files in os.walk(editor):
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as cmake:
                if re.search(r"^\s*kv_library\(", cmake.read(), re.MULTILINE):
                    yield os.path.relpath(folder, editor).replace(os.sep, "/")


def check(editor, table):
    """Every fault found, as lines to print."""
    layers = read_layers(table)
    libraries = Libraries(layers)
    faults = [f"{table}: the library in editor/{folder} has no layer"
              for folder in sorted(library_folders(editor)) if folder not in libraries.layer_of]
    for full, path in source_files(editor):
        with open(full, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                reason = wrong_include(libraries, path, match.group(1)[len("editor/"):])
                if reason:
                    faults.append(f"editor/{path}:{number}: includes {match.group(1)}: {reason}")
    return faults


DRAWING_MARK = "<!-- the editor's layers, drawn by editor/layers/check_layers.py --drawing -->"


DRAWING_WIDTH = 80


def drawing(layers):
    """The layers as a stack of boxes, highest on top, each with its folders under editor/."""
    rows = [(layer.name + (" (together)" if layer.together else ""), layer.folders)
            for layer in reversed(layers)]
    name_width = max(len(name) for name, _ in rows)
    folder_width = DRAWING_WIDTH - name_width - 7
    rule = "+" + "-" * (name_width + 2) + "+" + "-" * (folder_width + 2) + "+"
    lines = [rule]
    for name, folders in rows:
        wrapped = [""]
        for folder in folders:
            if wrapped[-1] and len(wrapped[-1]) + 2 + len(folder) > folder_width:
                wrapped.append("")
            wrapped[-1] += ("  " if wrapped[-1] else "") + folder
        for index, text in enumerate(wrapped):
            label = name if index == 0 else ""
            lines.append(f"| {label.ljust(name_width)} | {text.ljust(folder_width)} |")
        lines.append(rule)
    return "\n".join(lines) + "\n"


def drawn_in(path):
    """The fenced block after the drawing's mark in the file at path, None without one."""
    with open(path, encoding="utf-8") as text:
        lines = text.read().split("\n")
    if DRAWING_MARK not in lines:
        return None
    start = lines.index(DRAWING_MARK) + 1
    if start >= len(lines) or not lines[start].startswith("```"):
        return None
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("```")), None)
    return None if end is None else "\n".join(lines[start + 1:end]) + "\n"


def check_drawing(path, table):
    """0 when the file at path draws the layers of table as drawing() does, 1 otherwise."""
    expected = drawing(read_layers(table))
    if drawn_in(path) == expected:
        return 0
    print(f"{path}: the drawing of the editor's layers after the line\n{DRAWING_MARK}\n"
          f"is not the one layers.txt gives; it should be:\n```\n{expected}```")
    return 1


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    table = os.path.join(here, "layers.txt")
    try:
        if len(argv) > 1 and argv[1] == "--drawing":
            print(drawing(read_layers(table)), end="")
            return 0
        if len(argv) > 2 and argv[1] == "--drawing-in":
            return check_drawing(argv[2], table)
        editor = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.dirname(here)
        faults = check(editor, table)
    except (OSError, ValueError) as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the editor's layers (see {table})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
