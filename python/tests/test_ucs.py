"""UcsFile: texts by number, and the comments to_text adds with one."""
import pytest

import halvane
from halvane import Table

UCS = "10250\tHeavy Infantry Squad\r\n99\tLow\r\n".encode("utf-16-le")


@pytest.fixture
def ucs(tmp_path):
    path = tmp_path / "names.ucs"
    path.write_bytes(b"\xff\xfe" + UCS)
    return halvane.UcsFile(path)


def test_lookups(ucs):
    assert len(ucs) == 2
    assert ucs[10250] == "Heavy Infantry Squad" and ucs.get(99) == "Low"
    assert 10250 in ucs and 1 not in ucs and -1 not in ucs and 2**40 not in ucs and "10250" not in ucs
    assert ucs.get(1) is None and ucs.get(1, "none") == "none"
    with pytest.raises(KeyError):
        ucs[1]


@pytest.mark.parametrize("threshold, expected", [
    (100, b"| n: 10250; -- Heavy Infantry Squad\r\n| s: 99;\r\n"),
    (50, b"| n: 10250; -- Heavy Infantry Squad\r\n| s: 99; -- Low\r\n"),
    (20000, b"| n: 10250;\r\n| s: 99;\r\n"),
])
def test_to_text_comments_integers_from_the_threshold(ucs, tool, tmp_path, threshold, expected):
    tree = Table([("n", 10250), ("s", 99)])
    text = halvane.to_text(tree, ucs=ucs, ucs_threshold=threshold)
    assert expected in text
    ucs_path = tmp_path / "names.ucs"
    assert text == tool(halvane.dumps(tree), "rbf", "-u", str(ucs_path), "-U", str(threshold))


def test_missing_files_are_os_errors(tmp_path):
    with pytest.raises(FileNotFoundError):
        halvane.UcsFile(tmp_path / "none.ucs")
    with pytest.raises(FileNotFoundError):
        halvane.load(tmp_path / "none.rbf")
    with pytest.raises(FileNotFoundError):
        halvane.dump(Table(), tmp_path / "no" / "such.rbf")
