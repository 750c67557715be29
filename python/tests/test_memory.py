"""Memory stays bounded by the file, and every tree is freed: shared tables,
deep nesting and tables that hold themselves."""
import gc
import subprocess
import sys
import textwrap
import weakref

import pytest

import halvane
from halvane import Table
from rbf_bytes import ENTRY_MEASURE, expansion, memory_limit, shared_string, shared_tables


def run_alone(code, memory=None, data=b""):
    """Runs `code` in a fresh Python, `data` on its standard input, within
    `memory` bytes of address space if given, so that a crash or a runaway
    allocation fails only this test."""
    limit = "" if memory is None else (
        f"import resource\nresource.setrlimit(resource.RLIMIT_AS, ({memory}, {memory}))\n")
    result = subprocess.run([sys.executable, "-c", limit + textwrap.dedent(code)], input=data, capture_output=True)
    assert result.returncode == 0, result.stderr.decode()
    return result.stdout.decode()


def test_shared_tables_load_as_separate_tables():
    tree = halvane.loads(shared_tables(2, width=3))
    assert tree == Table([("k", Table([("k", Table([("k", 7)] * 3))] * 3))] * 3)
    tree["k"]["k"]["k"] = 8
    assert tree["k"].values()[1:] == [Table([("k", 7)] * 3)] * 2
    assert tree.values()[1:] == [Table([("k", Table([("k", 7)] * 3))] * 3)] * 2


def measure(entries, text):
    """What `load` counts for a tree of `entries` entries whose keys and
    strings hold `text` bytes in all."""
    return ENTRY_MEASURE * entries + text


# (file, its measure): keys of one byte, strings of 60,000
PAST = [(shared_tables(4), measure(expansion(4), expansion(4))),
        (shared_tables(5), measure(expansion(5), expansion(5))),
        (shared_string(20000, 60000), measure(20000, 20000 * 60001))]
# (file, its measure, entries of its root)
WITHIN = [(shared_tables(3), measure(expansion(3), expansion(3)), 16),
          (shared_string(2000, 60000), measure(2000, 2000 * 60001), 2000)]


@pytest.mark.parametrize("rbf, measured", PAST, ids=["16^4 entries", "16^5 entries", "one string 20000 times"])
def test_a_file_standing_for_more_than_the_bound_is_refused_at_once(rbf, measured):
    assert measured > memory_limit(len(rbf))
    out = run_alone("""
        import sys
        import halvane
        try:
            halvane.loads(sys.stdin.buffer.read())
        except halvane.Error as error:
            print(error)
    """, memory=1 << 30, data=rbf)
    assert out.startswith(".\\main:244 - Cannot load input RBF\n")
    assert f"measures more than {memory_limit(len(rbf))} bytes as Python tables" in out


@pytest.mark.parametrize("rbf, measured, length", WITHIN, ids=["16^3 entries", "one string 2000 times"])
def test_a_file_within_the_bound_loads(rbf, measured, length):
    assert measured <= memory_limit(len(rbf))
    assert len(halvane.loads(rbf)) == length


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
