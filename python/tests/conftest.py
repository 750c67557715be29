import os
import subprocess

import pytest
from hypothesis import settings

# Reproducible runs of a modest size: the same examples on every machine.
settings.register_profile("halvane", max_examples=200, deadline=None, derandomize=True, database=None)
settings.load_profile("halvane")


@pytest.fixture(scope="session")
def tool(tmp_path_factory):
    """Converts bytes with the halvane binary: tool(data, "txt", "-e") writes
    data to a file named in.<suffix>, converts it and returns the output,
    written to out.rbf, or to out.txt from RBF (out.<to> when `to` is given).
    With refusals=True it returns (output, None) or, when the tool refuses,
    (None, what it printed on standard error)."""
    folder = tmp_path_factory.mktemp("tool")
    binary = os.environ.get("HALVANE_BINARY")
    if not binary:
        pytest.fail("HALVANE_BINARY must name the halvane binary")

    def convert(data, suffix, *switches, refusals=False, to=None):
        source = folder / ("in." + suffix)
        target = folder / ("out." + (to or ("rbf" if suffix != "rbf" else "txt")))
        source.write_bytes(data)
        result = subprocess.run([binary, "-q", "-i", str(source), "-o", str(target), *switches],
                                capture_output=True)
        if refusals:
            return (target.read_bytes(), None) if result.returncode == 0 else (None, result.stderr.decode())
        assert result.returncode == 0, result.stderr
        return target.read_bytes()

    return convert
