def remember(window, document, settings):
    document.metadata = {"window": window is None, "settings": settings}
