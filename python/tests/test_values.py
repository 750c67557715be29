"""How Python values map to the five RBF value types, and back."""
import math
import struct

import pytest

import halvane
from halvane import Float32, Table


def stored(value):
    """The value as it comes back from an RBF file."""
    return halvane.loads(halvane.dumps(Table({"v": value})))["v"]


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


@pytest.mark.parametrize("value, expected", [
    (True, True), (False, False),
    (0, 0), (-2**31, -2**31), (2**31 - 1, 2**31 - 1),
    (1.5, 1.5), (0.1, f32(0.1)), (-0.0, -0.0), (1e300, math.inf), (Float32(0.1), f32(0.1)),
    (b"", ""), ("h\u00e9", "h\u00e9"), ("h\u00e9".encode(), "h\u00e9"),
    (b"\x00\xff\"", "\x00\udcff\""), ("\udcff", "\udcff"),
])
def test_values_come_back_as_python_values(value, expected):
    got = stored(value)
    assert type(got) is type(expected)
    assert struct.pack("<d", got) == struct.pack("<d", expected) if isinstance(got, float) else got == expected


@pytest.mark.parametrize("bits", [0x7F800001, 0xFFC12345, 0x80000000, 0x00000001, 0x7F7FFFFF])
def test_a_float_read_and_written_back_keeps_its_bits(bits):
    rbf = halvane.dumps(Table({"v": Float32.from_bits(bits)}))
    assert halvane.dumps(halvane.loads(rbf)) == rbf
    assert halvane.loads(rbf) == Table({"v": Float32.from_bits(bits)})


def test_float32_values():
    assert Float32(0.1).bits == 0x3DCCCCCD and float(Float32(0.1)) == f32(0.1)
    assert Float32.from_bits(0x3FC00000) == Float32(1.5) and hash(Float32(1.5)) == hash(Float32(1.5))
    assert repr(Float32(1.5)) == "Float32(1.5)"
    assert repr(Float32.from_bits(0x7F800001)) == "Float32.from_bits(0x7F800001)"


@pytest.mark.parametrize("value, error", [
    (2**31, OverflowError), (-2**31 - 1, OverflowError), (2**100, OverflowError),
    (None, TypeError), ([1], TypeError), ({"a": 1}, TypeError), (1j, TypeError),
    ("\ud800", UnicodeEncodeError),
])
def test_values_outside_the_five_types_are_refused(value, error):
    t = Table()
    for store in (lambda: t.__setitem__("v", value), lambda: t.append("v", value), lambda: Table({"v": value})):
        with pytest.raises(error):
            store()
    assert len(t) == 0


@pytest.mark.parametrize("key, error", [(1, TypeError), (b"k", TypeError), (None, TypeError),
                                        ("\ud800", UnicodeEncodeError)])
def test_keys_other_than_str_are_refused(key, error):
    with pytest.raises(error):
        Table()[key] = 1
    with pytest.raises(error):
        Table().append(key, 1)


# Bytes that are not UTF-8: a lone continuation byte, an overlong form, an
# encoded surrogate, a sequence cut short.
NOT_UTF8 = b"k\xff\xfe\xc0\xaf\xed\xa0\x80\xe2\x82"


@pytest.mark.parametrize("make", [lambda text: Table({text: 1}), lambda text: Table({"s": text})],
                         ids=["key", "string"])
def test_keys_and_strings_that_are_not_utf8_keep_their_bytes(make):
    text = NOT_UTF8.decode("utf-8", "surrogateescape")
    rbf = halvane.dumps(make(text))
    assert NOT_UTF8 in rbf
    assert halvane.loads(rbf) == make(text)
    assert halvane.dumps(halvane.loads(rbf)) == rbf


def test_raw_gives_a_string_as_its_bytes():
    t = halvane.loads(halvane.dumps(Table([("s", NOT_UTF8), ("s", "second"), ("n", 1)])))
    assert t.raw("s") == NOT_UTF8 == t["s"].encode("utf-8", "surrogateescape")
    with pytest.raises(KeyError):
        t.raw("missing")
    with pytest.raises(TypeError, match="'n' is not a string"):
        t.raw("n")
