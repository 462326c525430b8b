"""Tracing and quantisation of images from kelvane.utils.trace and kelvane.utils.quantize."""

from PIL import Image

from kelvane.utils import Color
from kelvane.utils.bezier import Bezier
from kelvane.utils.trace import TraceOptions, Tracer, quantize_and_trace
from kelvane.utils import quantize


def two_squares():
    """A transparent image with a red square on the left and a blue one on the right."""
    image = Image.new("RGBA", (40, 20), (0, 0, 0, 0))
    for x in range(2, 12):
        for y in range(5, 15):
            image.putpixel((x, y), (255, 0, 0, 255))
            image.putpixel((x + 20, y), (0, 0, 255, 255))
    return image


def test_options_and_alpha_tracing():
    options = TraceOptions()
    options.smoothness = 0.5
    assert abs(options.smoothness - 0.5) < 1e-6
    options.min_area = 3
    assert options.min_area == 3
    tracer = Tracer(two_squares(), options)
    assert isinstance(Tracer.potrace_version, str) and Tracer.potrace_version
    paths = tracer.trace()
    assert len(paths) == 2 and all(isinstance(p, Bezier) for p in paths)
    boxes = sorted(p.bounding_box().left for p in paths)
    assert abs(boxes[0] - 2) < 0.5 and abs(boxes[1] - 22) < 0.5
    tracer.set_target_color(color=Color(0, 0, 255), tolerance=0)
    assert len(tracer.trace()) == 1
    tracer.set_target_alpha(threshold=300, invert=False)
    assert tracer.trace() == []


def test_quantize_and_trace():
    colors = [Color(255, 0, 0), Color(0, 0, 255)]
    result = quantize_and_trace(two_squares(), TraceOptions(), colors)
    assert [len(paths) for paths in result] == [1, 1]
    assert result[1][0].bounding_box().left > 20
    try:
        quantize_and_trace(two_squares(), TraceOptions(), [Color(i, 0, 0) for i in range(256)] * 2)
        assert False
    except ValueError:
        pass


def test_quantizers():
    image = two_squares()
    frequencies = dict(quantize.color_frequencies(image))
    assert frequencies[0xffff0000] == 100 and frequencies[0xff0000ff] == 100
    for colors in [quantize.k_modes(image, 2), quantize.octree(image, 2),
                   quantize.k_means(image, 2), quantize.k_means(image, 2, 10, quantize.MatchType.Centroid),
                   quantize.edge_exclusion_modes(image, 2)]:
        assert 1 <= len(colors) <= 2 and all(isinstance(c, Color) for c in colors)
    assert {c.name for c in quantize.k_modes(image, 2)} == {"#ff0000", "#0000ff"}
    assert quantize.MatchType.Centroid.value == 0 and quantize.MatchType.MostFrequent.value == 1
