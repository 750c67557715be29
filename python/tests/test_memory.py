"""Memory stays bounded by the file, and every tree is freed: shared tables,
deep nesting and tables that hold themselves."""
import gc
import os
import subprocess
import sys
import textwrap
import weakref

import pytest

import halvane
from halvane import Table
from rbf_bytes import entry_limit, expansion, shared_tables


def run_alone(code, memory=None):
    """Runs `code` in a fresh Python, within `memory` bytes of address space
    if given, so that a crash or a runaway allocation fails only this test."""
    limit = "" if memory is None else (
        f"import resource\nresource.setrlimit(resource.RLIMIT_AS, ({memory}, {memory}))\n")
    result = subprocess.run([sys.executable, "-c", limit + textwrap.dedent(code)], capture_output=True, text=True,
                            env=dict(os.environ))
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_shared_tables_load_as_separate_tables():
    tree = halvane.loads(shared_tables(2, width=3))
    assert tree == Table([("k", Table([("k", Table([("k", 7)] * 3))] * 3))] * 3)
    tree["k"]["k"]["k"] = 8
    assert tree["k"].values()[1:] == [Table([("k", 7)] * 3)] * 2
    assert tree.values()[1:] == [Table([("k", Table([("k", 7)] * 3))] * 3)] * 2


@pytest.mark.parametrize("levels", [4, 5])
def test_a_file_expanding_past_the_bound_is_refused_at_once(levels):
    rbf = shared_tables(levels)
    assert expansion(levels) > entry_limit(len(rbf))
    out = run_alone(f"""
        import halvane
        try:
            halvane.loads({rbf!r})
        except halvane.Error as error:
            print(error)
    """, memory=1 << 30)
    assert out.startswith(".\\main:244 - Cannot load input RBF\n")
    assert f"holds more than {entry_limit(len(rbf))} entries" in out


def test_a_file_expanding_up_to_the_bound_loads():
    rbf = shared_tables(3)
    assert expansion(3) <= entry_limit(len(rbf))
    assert len(halvane.loads(rbf)) == 16


@pytest.mark.parametrize("cycle", [False, True])
def test_deep_trees_are_freed_without_recursion(cycle):
    out = run_alone(f"""
        import gc
        import halvane
        root = tip = halvane.Table()
        for _ in range(50_000):
            tip["t"] = halvane.Table()
            tip = tip["t"]
        if {cycle}:
            tip["root"] = root
        del root, tip
        gc.collect()
        print("freed")
    """)
    assert out == "freed\n"


def self_holding():
    t = Table()
    t["self"] = t
    return t


def holding_each_other():
    a, b = Table(), Table()
    a["b"], b["a"] = b, a
    return a


def deep_in_itself():
    t = Table({"x": 1})
    t["a"] = Table({"b": Table({"c": t})})
    return t


def loaded():
    return halvane.loads(halvane.dumps(Table({"a": Table({"b": Table({"c": 1})}), "d": 2})))


def loaded_holding_itself():
    t = loaded()
    t["a"]["b"]["back"] = t
    return t


def loaded_looping_inside():
    t = loaded()
    t["a"]["b"].append("up", t["a"])
    return t["a"]


def loaded_in_a_new_table_holding_it():
    new = Table([("x", 1)])
    new.append("l", loaded())
    new["l"]["a"]["b"]["new"] = new
    return new


def new_table_of_a_loaded_one():
    t = loaded()
    holder = Table({"t": t})
    t["a"]["b"]["holder"] = holder
    return holder


@pytest.mark.parametrize("make", [self_holding, holding_each_other, deep_in_itself, loaded_holding_itself,
                                  loaded_looping_inside, loaded_in_a_new_table_holding_it,
                                  new_table_of_a_loaded_one])
def test_tables_holding_themselves_are_collected(make):
    gc.collect()
    gc.disable()
    try:
        table = weakref.ref(make())
        assert table() is not None
        assert gc.collect() > 0
        assert table() is None
    finally:
        gc.enable()


def test_the_collector_sees_nested_tables():
    inner = Table()
    outer = Table([("a", 1), ("t", inner), ("b", b"x"), ("t", inner)])
    outer["b"] = inner
    outer["t"] = 5
    assert gc.is_tracked(outer)
    assert [r for r in gc.get_referents(outer) if isinstance(r, Table)] == [inner, inner]
    del outer["b"]
    assert [r for r in gc.get_referents(outer) if isinstance(r, Table)] == [inner]


def test_tables_read_from_a_file_are_left_to_reference_counting():
    t = loaded()
    assert not gc.is_tracked(t) and not gc.is_tracked(t["a"])
    t["a"]["b"]["x"] = Table()
    assert gc.is_tracked(t["a"]["b"]) and not gc.is_tracked(t)
