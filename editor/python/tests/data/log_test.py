"""kelvane.log, kelvane.environment and the module itself."""

import kelvane
from kelvane import log, environment


def test_module_is_built_once():
    import kelvane as again
    assert again is kelvane
    assert isinstance(kelvane.__version__, str) and kelvane.__version__
    assert kelvane.__detail.__QObject.__name__ == "__QObject"
    assert log.__doc__ == "Logging utilities"


def test_log_functions_accept_text():
    log.info("info line")
    log.warning("warning line")
    log.error("error line")


def test_headless_inside_an_application_changes_nothing():
    with environment.Headless() as target:
        assert target is None
