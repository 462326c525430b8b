"""Runs every test_* function of a test module and reports all failures at once."""

import importlib
import traceback


def run(name):
    module = importlib.import_module(name)
    failures = []
    for attr in sorted(dir(module)):
        function = getattr(module, attr)
        if attr.startswith("test_") and callable(function):
            try:
                function()
            except Exception:
                failures.append("%s.%s:\n%s" % (name, attr, traceback.format_exc()))
    if failures:
        raise AssertionError("\n".join(failures))
