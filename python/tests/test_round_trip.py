"""Trees built in Python survive RBF and exact text unchanged."""
from hypothesis import given
from hypothesis import strategies as st

import halvane
from trees import any_trees, text_trees, with_single_nan


@given(any_trees, st.booleans())
def test_rbf_keeps_the_tree_in_file_order(tree, cache):
    assert halvane.loads(halvane.dumps(tree, cache=cache)) == tree


@given(any_trees)
def test_canonical_layout_orders_each_table_by_key(tree):
    by_key = halvane.loads(halvane.dumps(tree), sort=True)
    assert halvane.loads(halvane.dumps(tree, layout="canonical")) == by_key


@given(text_trees)
def test_exact_text_keeps_every_float_bit_but_nan_payloads(tree):
    text = halvane.to_text(tree, sort=False, exact=True)
    assert halvane.from_text(text, exact=True) == with_single_nan(tree)


@given(text_trees)
def test_sorted_text_reads_back_as_the_sorted_tree(tree):
    text = halvane.to_text(tree, sort=True, exact=True)
    assert halvane.from_text(text, exact=True) == with_single_nan(halvane.loads(halvane.dumps(tree), sort=True))


def test_files_round_trip_in_file_order_or_sorted(tmp_path):
    cost = halvane.Table([("manpower", 340), ("build_time", 28.5)])
    tree = halvane.Table([("name", b"x"), ("cost", cost)])
    path = tmp_path / "unit.rbf"
    halvane.dump(tree, path)
    assert path.read_bytes() == halvane.dumps(tree)
    assert halvane.load(path) == tree
    sorted_cost = halvane.Table([("build_time", 28.5), ("manpower", 340)])
    assert halvane.load(str(path), sort=True) == halvane.Table([("cost", sorted_cost), ("name", b"x")])
