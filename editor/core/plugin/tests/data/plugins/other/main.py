def add_ellipse(window, document, settings):
    composition = document.assets.compositions.values[0]
    composition.add_shape("Ellipse").name = "from other"
