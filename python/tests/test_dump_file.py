"""dump replaces the file only once the new one is complete: a failure leaves
the old file as it was and no new file beside it; a success keeps what a
user expects of the file (its permission bits, a link leading to it)."""
import os
import stat
import subprocess
import sys

import pytest

import halvane
from halvane import Table

TREE = Table([("name", b"x" * 200), ("size", 3)])


def test_dump_writes_what_dumps_gives(tmp_path):
    out = tmp_path / "unit.rbf"
    out.write_bytes(b"old")
    out.chmod(0o640)
    halvane.dump(TREE, out)
    assert out.read_bytes() == halvane.dumps(TREE)
    assert stat.S_IMODE(out.stat().st_mode) == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["unit.rbf"]

    link = tmp_path / "link.rbf"
    link.symlink_to("unit.rbf")
    halvane.dump(Table([("size", 4)]), str(link))
    assert link.is_symlink()
    assert out.read_bytes() == halvane.dumps(Table([("size", 4)]))


def test_a_missing_folder_is_the_usual_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        halvane.dump(TREE, tmp_path / "none" / "unit.rbf")
    assert caught.value.filename == str(tmp_path / "none" / "unit.rbf")
    with pytest.raises(IsADirectoryError):
        halvane.dump(TREE, tmp_path)


# A process that may write no file past 100 bytes: the new file fails to be
# written, the old one, shorter, is only read.
WRITE_PAST_LIMIT = """
import resource, signal, sys
import halvane
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))
try:
    halvane.dump(halvane.Table([("name", b"x" * 200)]), sys.argv[1])
except OSError as error:
    print(type(error).__name__)
"""


@pytest.mark.parametrize("old", [None, b"the old file"])
def test_a_failed_write_leaves_the_old_file(tmp_path, old):
    out = tmp_path / "unit.rbf"
    if old is not None:
        out.write_bytes(old)
    result = subprocess.run([sys.executable, "-c", WRITE_PAST_LIMIT, str(out)], capture_output=True, text=True,
                            env={**os.environ})
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "OSError"
    if old is None:
        assert not out.exists()
    else:
        assert out.read_bytes() == old
    assert [p.name for p in tmp_path.iterdir()] == ([] if old is None else ["unit.rbf"])
