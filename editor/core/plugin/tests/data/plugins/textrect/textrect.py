"""A tiny text format: a header line, then one line "name x y width height" per rectangle."""

from kelvane.model import shapes
from kelvane.utils import Point, Size


def open_file(window, document, file, filename, format, settings):
    lines = file.readall().decode("utf-8").splitlines()
    composition = document.assets.compositions.values[0]
    for line in lines[1:]:
        name, x, y, width, height = line.split()
        rect = composition.add_shape("Rect")
        rect.name = name
        rect.position.value = Point(float(x), float(y))
        rect.size.value = Size(float(width), float(height))


def save_file(window, document, composition, file, filename, format, settings):
    out = [settings["header"]]
    for shape in composition.shapes:
        if isinstance(shape, shapes.Rect):
            p = shape.position.value
            s = shape.size.value
            out.append("%s %g %g %g %g" % (shape.name, p.x, p.y, s.width, s.height))
    file.write(("\n".join(out) + "\n").encode("utf-8"))
