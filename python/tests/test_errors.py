"""Refusals are halvane.Error with the tool's records, never a crash."""
import struct

import pytest
from hypothesis import given
from hypothesis import strategies as st

import halvane
from halvane import Table
from trees import any_trees

UNIT = halvane.dumps(Table([("cost", Table([("manpower", 340), ("build_time", 28.5)])), ("name", b"x")]))


def check_error(error):
    assert isinstance(error, Exception)
    assert error.records and all(isinstance(f, str) and isinstance(n, int) and isinstance(m, str)
                                 for f, n, m in error.records)
    assert str(error) == "\n".join(f"{f}:{n} - {m}" for f, n, m in error.records)


@pytest.mark.parametrize("data, first, last", [
    (b"", ".\\main:244 - Cannot load input RBF", "too few for the 32-byte RBF header"),
    (b"XBF\x1a" + UNIT[4:], ".\\main:244 - Cannot load input RBF", ""),
    (UNIT[:-1], ".\\main:244 - Cannot load input RBF", ""),
])
def test_bad_rbf_is_refused_with_the_load_record(data, first, last):
    with pytest.raises(halvane.Error) as caught:
        halvane.loads(data)
    check_error(caught.value)
    assert str(caught.value).startswith(first) and str(caught.value).endswith(last)


@pytest.mark.parametrize("text, message", [
    (b"{a: 1}", 'on line 1, at "}":\nUnexpected end of table (was expecting a semicolon)'),
    ("a: 1;", "Unexpected key (was expecting a value)"),
    (b"{\r\n a: 1.5;\r\n};", "Expected number with decimal part to have the 'f' prefix"),
    (b"{ a: {", ""),
    (b"5;", "The outermost value must be a table"),
    (b"\xff\xfe{", "UTF-16"),
])
def test_bad_text_is_refused_with_the_reader_record(text, message):
    with pytest.raises(halvane.Error) as caught:
        halvane.from_text(text)
    check_error(caught.value)
    assert message in str(caught.value)


def test_a_table_holding_itself_is_refused():
    t = Table()
    t["self"] = t
    with pytest.raises(halvane.Error, match="nested deeper"):
        halvane.dumps(t)


@given(st.binary(max_size=200))
def test_any_bytes_load_or_are_refused(data):
    try:
        halvane.loads(data)
    except halvane.Error as error:
        check_error(error)


@given(any_trees, st.data())
def test_damaged_files_load_or_are_refused(tree, data):
    rbf = bytearray(halvane.dumps(tree))
    for _ in range(data.draw(st.integers(1, 4))):
        rbf[data.draw(st.integers(0, len(rbf) - 1))] = data.draw(st.integers(0, 255))
    try:
        halvane.dumps(halvane.loads(bytes(rbf)))
    except halvane.Error as error:
        check_error(error)


@given(st.binary(max_size=100), st.booleans())
def test_any_text_reads_or_is_refused(text, exact):
    try:
        halvane.from_text(b"{" + text, exact=exact)
    except halvane.Error as error:
        check_error(error)


@pytest.mark.parametrize("call, error", [
    (lambda: halvane.loads("text"), TypeError),
    (lambda: halvane.loads(None), TypeError),
    (lambda: halvane.from_text(5), TypeError),
    (lambda: halvane.from_json(5), TypeError),
    (lambda: halvane.dumps({"a": 1}), TypeError),
    (lambda: halvane.dumps(Table(), layout="other"), ValueError),
    (lambda: halvane.to_text(Table(), separator="ab"), ValueError),
    (lambda: halvane.to_text(Table(), separator="\u20ac"), ValueError),
])
def test_wrong_arguments_are_python_errors(call, error):
    with pytest.raises(error):
        call()


# Each class with the uses of an object that __init__ never made.
NEW_ALONE = [(Table, use) for use in [
    len, halvane.dumps, halvane.to_text, repr, list, lambda t: t.keys(), lambda t: t["a"], lambda t: t.get("a"),
    lambda t: "a" in t, lambda t: t.__setitem__("a", 1), lambda t: t.append("a", 1), lambda t: t == Table(),
    lambda t: Table() == t, lambda t: Table().__setitem__("a", t), lambda t: Table({"a": t}),
    lambda t: Table().append("a", t), halvane.to_json, halvane.json_default,
]] + [(halvane.Float32, use) for use in [
    float, repr, hash, lambda f: f.bits, lambda f: f == halvane.Float32(1.0), lambda f: halvane.Float32(1.0) == f,
    lambda f: Table({"f": f}), halvane.json_default,
]] + [(halvane.UcsFile, use) for use in [
    len, lambda u: u[1], lambda u: u.get(1), lambda u: 1 in u, lambda u: halvane.to_text(Table(), ucs=u),
]]


@pytest.mark.parametrize("cls, use", NEW_ALONE)
def test_an_object_made_by_new_alone_is_a_type_error(cls, use):
    with pytest.raises(TypeError, match="made by __new__ alone"):
        use(cls.__new__(cls))


def test_unknown_type_codes_are_refused():
    rbf = bytearray(halvane.dumps(Table({"v": 1})))
    tables, indexes = struct.unpack_from("<II", rbf, 12)
    struct.pack_into("<I", rbf, 32 + 8 * tables + 4 * indexes + 4, 7)  # the only data item's type
    with pytest.raises(halvane.Error, match="'v' has the type code 7") as caught:
        halvane.loads(bytes(rbf))
    check_error(caught.value)
