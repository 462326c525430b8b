#!/usr/bin/env python3
"""Builds the editor's "icons" and "icons-dark" freedesktop themes from Debian's Breeze.

Usage: build_themes.py NAMES_FILE OUTPUT_FOLDER [BREEZE_ROOT]

Only the icons named in NAMES_FILE are taken, copied as files (Breeze links many icons to
others), in every size and context folder Breeze lists them in. Each theme gets an index.theme
that lists just the folders used, and the Breeze licence beside it.
"""

import configparser
import os
import shutil
import sys

THEMES = [("icons", "Kelvane", "breeze"), ("icons-dark", "Kelvane Dark", "breeze-dark")]
# Debian's copyright file of the package; images that leave out /usr/share/doc still have
# the licence text itself.
LICENCES = ["/usr/share/doc/breeze-icon-theme/copyright", "/usr/share/common-licenses/LGPL-3"]


def read_names(path):
    names = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            words = line.split("#", 1)[0].split()
            if words:
                names.append((words[0], words[1] if len(words) > 1 else words[0]))
    return names


def read_index(root):
    index = configparser.ConfigParser(interpolation=None, strict=False)
    index.optionxform = str
    index.read(os.path.join(root, "index.theme"), encoding="utf-8")
    return index


def folders(index):
    # Scaled copies are left out: the icons are drawn as SVG at any size.
    listed = index["Icon Theme"].get("Directories", "")
    return [entry for entry in listed.split(",") if entry and index.has_section(entry)]


def icon_file(root, folder, source):
    for suffix in (".svg", ".png"):
        path = os.path.join(root, folder, source + suffix)
        if os.path.exists(path):
            return path, suffix
    return None, None


def build(names, output, icons_root, theme, title, breeze):
    roots = [os.path.join(icons_root, breeze)]
    if breeze != "breeze":
        # The dark theme leaves to the light one the icons that look the same on both.
        roots.append(os.path.join(icons_root, "breeze"))
    indexes = [read_index(root) for root in roots]
    if not indexes[0].has_section("Icon Theme"):
        # The program then falls back to the desktop's theme: a warning, not a failed build.
        print("build_themes: warning: no icon theme in " + roots[0] + " (install breeze-icon-theme)")
        return

    target = os.path.join(output, theme)
    shutil.rmtree(target, ignore_errors=True)
    used = {}
    missing = []
    for name, source in names:
        found = False
        for root, index in zip(roots, indexes):
            for folder in folders(index):
                path, suffix = icon_file(root, folder, source)
                if not path:
                    continue
                found = True
                os.makedirs(os.path.join(target, folder), exist_ok=True)
                shutil.copyfile(path, os.path.join(target, folder, name + suffix))
                used.setdefault(folder, index[folder])
            if found:
                break
        if not found:
            missing.append(name)
    if missing:
        sys.exit("build_themes: Breeze has no icon for " + ", ".join(missing))

    plain = sorted(used)
    with open(os.path.join(target, "index.theme"), "w", encoding="utf-8") as file:
        file.write("[Icon Theme]\nName=%s\nComment=Built from Breeze\nInherits=hicolor\n" % title)
        file.write("Directories=%s\n" % ",".join(plain))
        for folder in plain:
            file.write("\n[%s]\n" % folder)
            for key, value in used[folder].items():
                file.write("%s=%s\n" % (key, value))
    licence = next((path for path in LICENCES if os.path.exists(path)), None)
    if not licence:
        sys.exit("build_themes: the Breeze licence text is missing")
    shutil.copyfile(licence, os.path.join(target, "COPYING"))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    names = read_names(sys.argv[1])
    icons_root = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/icons"
    os.makedirs(sys.argv[2], exist_ok=True)
    for theme, title, breeze in THEMES:
        build(names, sys.argv[2], icons_root, theme, title, breeze)


if __name__ == "__main__":
    main()
