"""Hypothesis strategies for trees of halvane.Table."""
import math

from hypothesis import strategies as st

import halvane

QUIET_NAN = 0x7FC00000

# Keys the text form reads back, a few of them common so that tables repeat keys.
text_keys = st.one_of(st.sampled_from(["a", "b", "cost", "_", "$x"]),
                      st.from_regex(r"[A-Za-z_$][A-Za-z0-9_$]{0,8}", fullmatch=True))
# Any bytes at all, as the RBF file allows; surrogate escapes carry the bytes
# that are not UTF-8.
any_keys = st.binary(max_size=10).map(lambda b: b.decode("utf-8", "surrogateescape"))

ints = st.integers(-2**31, 2**31 - 1)
any_floats = st.integers(0, 2**32 - 1).map(halvane.Float32.from_bits)


def _single_nan(value):
    return halvane.Float32.from_bits(QUIET_NAN) if math.isnan(float(value)) else value


# The floats that survive exact text: every pattern but the NaN payloads.
text_floats = any_floats.map(_single_nan)


def leaves(floats, strings):
    return st.one_of(st.booleans(), ints, floats, strings)


def trees(keys, leaf):
    def table_of(values):
        return st.lists(st.tuples(keys, values), max_size=5).map(halvane.Table)

    return st.recursive(table_of(leaf), lambda tables: table_of(st.one_of(leaf, tables)), max_leaves=40)


def either_form(data):
    """A string given as its bytes, or as the str that stands for them."""
    return st.sampled_from([data, data.decode("utf-8", "surrogateescape")])


any_trees = trees(any_keys, leaves(any_floats, st.binary(max_size=20).flatmap(either_form)))
# Trees whose exact text reads back: keys of the grammar, no '"' in strings.
text_trees = trees(text_keys, leaves(text_floats,
                                     st.binary(max_size=20).map(lambda b: b.replace(b'"', b"")).flatmap(either_form)))


# For JSON: keys that start with '@', which JSON writes with one more, and
# the floats it writes each in its own way (whole numbers, zeros of both
# signs, the infinities, NaN) beside numbers with a fraction.
json_keys = st.one_of(any_keys, any_keys.map(lambda k: "@" + k))
notable_floats = st.sampled_from([0.0, -0.0, 35.0, 1.5e20, -1e6, 28.5, 0.1, 1e-5, math.inf, -math.inf, math.nan])
json_trees = trees(json_keys, leaves(st.one_of(any_floats, notable_floats),
                                     st.binary(max_size=20).flatmap(either_form)))


def with_single_nan(tree):
    """The tree with every NaN as the quiet NaN, as exact text reads it back."""
    def fix(value):
        if isinstance(value, halvane.Table):
            return with_single_nan(value)
        if isinstance(value, float) and math.isnan(value):
            return halvane.Float32.from_bits(QUIET_NAN)
        return value
    return halvane.Table([(key, fix(value)) for key, value in tree.items()])
