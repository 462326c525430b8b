def add_rect(window, document, settings):
    composition = document.assets.compositions.values[0]
    with document.macro("Plugin rectangle"):
        rect = composition.add_shape("Rect")
        rect.name = "from shapes"


def fail(window, document, settings):
    raise ValueError("plugin failure")
