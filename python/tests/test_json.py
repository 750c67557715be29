"""JSON: to_json writes the tool's bytes; json.dumps with json_default maps a
tree as the tool does, and the tool's JSON reader makes the same RBF of it."""
import json

import pytest
from hypothesis import given
from hypothesis import strategies as st

import halvane
from halvane import Float32, Table
from trees import json_trees, with_single_nan


def shape(text):
    """JSON's objects as lists of members in order, each number with a
    fraction or exponent, and each typed float's number, as the Float32 the
    tool reads it to: what stays when the digits of a float are written
    another way."""
    def members(pairs):
        if len(pairs) == 1 and pairs[0][0] == "@float" and isinstance(pairs[0][1], int):
            return [("@float", Float32(pairs[0][1]))]
        return pairs
    return json.loads(text, object_pairs_hook=members, parse_float=lambda number: Float32(float(number)))


@given(json_trees, st.booleans())
def test_to_json_writes_what_the_tool_writes(tool, tree, sort):
    expected = tool(halvane.dumps(tree), "rbf", *([] if sort else ["-s"]), to="json")
    assert halvane.to_json(tree, sort=sort).encode() == expected


@given(json_trees, st.sampled_from([None, 2]))
def test_json_dumps_maps_a_tree_as_the_tool_and_reads_back_to_the_same_rbf(tool, tree, indent):
    text = json.dumps(tree, default=halvane.json_default, indent=indent)
    assert shape(text) == shape(halvane.to_json(tree))
    rbf = halvane.dumps(with_single_nan(tree))
    assert tool(text.encode(), "json") == rbf
    assert halvane.dumps(halvane.from_json(text)) == rbf


def test_json_dumps_writes_typed_floats_doubled_at_signs_and_every_entry():
    tree = Table([("range", 35.0), ("range", 28.5), ("@float", float("-inf")), ("z", -0.0), ("nan", float("nan")),
                  ("name", b"\xff"), ("t", Table()), ("f", Float32(1.5))])
    assert json.dumps(tree, default=halvane.json_default) == (
        '{"range": {"@float": 35.0}, "range": 28.5, "@@float": {"@float": "-inf"}, "z": {"@float": "-0"}, '
        '"nan": {"@float": "nan"}, "name": "\\udcff", "t": {}, "f": 1.5}')
    assert json.dumps([Float32(2.0), Float32(0.5)], default=halvane.json_default) == '[{"@float": 2.0}, 0.5]'


@pytest.mark.parametrize("value", [object(), b"x"])
def test_json_default_refuses_what_is_not_a_tree(value):
    with pytest.raises(TypeError, match="is not JSON serializable"):
        json.dumps({"a": value}, default=halvane.json_default)


def test_a_table_holding_itself_is_a_json_cycle():
    t = Table()
    t["self"] = t
    with pytest.raises(ValueError, match="Circular reference"):
        json.dumps(t, default=halvane.json_default)


def test_from_json_refuses_as_the_tool_refuses():
    with pytest.raises(halvane.Error, match="The outermost value must be an object"):
        halvane.from_json("[1]")
