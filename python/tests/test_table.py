"""Table: a mapping over entries that keep their order and their duplicates."""
import gc

import pytest
from hypothesis import given
from hypothesis import strategies as st

import halvane
from halvane import Table


def sample():
    return Table([("cost", Table([("manpower", 340)])), ("tag", "a"), ("name", "x"), ("tag", b"b")])


def test_reading_sees_entries_in_order_with_duplicates():
    t = sample()
    assert len(t) == 4
    assert list(t) == ["cost", "tag", "name", "tag"]
    assert t.keys() == ["cost", "tag", "name", "tag"]
    assert t.values()[1:] == ["a", "x", "b"]
    assert t.items()[1:] == [("tag", "a"), ("name", "x"), ("tag", "b")]
    assert t["tag"] == "a" and t.get("tag") == "a"
    assert "name" in t and "missing" not in t and 5 not in t
    assert t.get("missing") is None and t.get("missing", 7) == 7


@pytest.mark.parametrize("edit, keys, values", [
    (lambda t: t.__setitem__("tag", "c"), ["cost", "tag", "name", "tag"], ["c", "x", "b"]),
    (lambda t: t.__setitem__("new", 1), ["cost", "tag", "name", "tag", "new"], ["a", "x", "b", 1]),
    (lambda t: t.append("name", b"y"), ["cost", "tag", "name", "tag", "name"], ["a", "x", "b", "y"]),
    (lambda t: t.__delitem__("tag"), ["cost", "name"], ["x"]),
])
def test_editing_changes_the_first_entry_appends_or_deletes_all(edit, keys, values):
    t = sample()
    edit(t)
    assert t.keys() == keys
    assert t.values()[1:] == values


def test_missing_keys_raise_key_error():
    t = sample()
    with pytest.raises(KeyError):
        t["missing"]
    with pytest.raises(KeyError):
        del t["missing"]


def test_nested_tables_are_shared_not_copied():
    t = sample()
    t["cost"]["manpower"] = 400
    t["cost"]["build_time"] = 28.5
    assert t["cost"] == Table([("manpower", 400), ("build_time", 28.5)])
    assert halvane.loads(halvane.dumps(t))["cost"]["manpower"] == 400


@pytest.mark.parametrize("a, b, equal", [
    (Table(), Table({}), True),
    (Table({"a": 1, "b": 2}), Table([("a", 1), ("b", 2)]), True),
    (Table({"a": 1, "b": 2}), Table([("b", 2), ("a", 1)]), False),  # order counts
    (Table([("a", 1)]), Table([("a", 1), ("a", 1)]), False),
    (Table({"a": 1}), Table({"a": True}), False),  # types count
    (Table({"a": 1.0}), Table({"a": 1}), False),
    (Table({"a": 0.0}), Table({"a": -0.0}), False),  # floats compare by their bits
    (Table({"a": float("nan")}), Table({"a": float("nan")}), True),
    (Table({"a": b"x"}), Table({"a": "x"}), True),  # a str is stored as its UTF-8 bytes
    (Table({"a": b"\xff"}), Table({"a": "\udcff"}), True),  # and a surrogate escape as its byte
    (Table({"t": Table({"x": 1})}), Table({"t": Table({"x": 1})}), True),
    (Table({"t": Table({"x": 1})}), Table({"t": Table({"x": 2})}), False),
])
def test_equality(a, b, equal):
    assert (a == b) is equal and (a != b) is not equal


def test_repr_reads_back():
    t = sample()
    assert eval(repr(t), {"Table": Table}) == t
    assert repr(Table()) == "Table()"


def test_tables_are_not_hashable():
    with pytest.raises(TypeError):
        hash(Table())


@pytest.mark.parametrize("source", [[("a",)], [1], ["ab"], [("a", 1, 2)]])
def test_making_a_table_from_other_than_pairs_is_refused(source):
    with pytest.raises(ValueError):
        Table(source)


# Few keys, so that tables repeat them; enough entries to pass the size from
# which a table looks keys up through its index. Some values are tables,
# which the collector must see, each where it is.
model_keys = st.sampled_from([chr(c) for c in range(ord("a"), ord("a") + 24)])
NESTED = [Table(), Table({"n": 1})]
model_values = st.integers(0, 9).map(lambda n: NESTED[n - 8] if n >= 8 else n)
edits = st.lists(st.tuples(st.sampled_from(["set", "append", "del"]), model_keys, model_values), max_size=80)


@given(st.lists(st.tuples(model_keys, model_values), max_size=60), edits)
def test_lookups_agree_with_a_list_of_pairs(pairs, edits):
    t, model = Table(pairs), list(pairs)
    for edit, key, value in edits:
        if edit == "set":
            t[key] = value
            at = next((i for i, (k, _) in enumerate(model) if k == key), None)
            if at is None:
                model.append((key, value))
            else:
                model[at] = (key, value)
        elif edit == "append":
            t.append(key, value)
            model.append((key, value))
        elif any(k == key for k, _ in model):
            del t[key]
            model = [(k, v) for k, v in model if k != key]
        for probe in (key, "z", "a"):
            first = next((v for k, v in model if k == probe), None)
            assert (probe in t) == (first is not None) and t.get(probe) == first
    assert t.items() == model
    seen = [id(r) for r in gc.get_referents(t) if isinstance(r, Table)]
    assert seen == [id(v) for _, v in model if isinstance(v, Table)]
