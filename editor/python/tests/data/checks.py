"""Helpers shared by the test files."""


def raises(error, function):
    """Whether calling function raises error."""
    try:
        function()
    except error:
        return True
    return False
