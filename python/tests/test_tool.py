"""The module writes the bytes the halvane tool writes, in both directions
and with each of the tool's switches."""
import pytest
from hypothesis import given
from hypothesis import strategies as st

import halvane
from trees import any_trees, text_trees

# (keyword arguments of dumps, the tool's switches for text to RBF)
RBF_OPTIONS = [({}, []), ({"cache": False}, ["-c"]), ({"layout": "canonical"}, ["-R"]),
               ({"cache": False, "layout": "canonical"}, ["-c", "-R"])]
# (keyword arguments of to_text, the tool's switches for RBF to text)
TEXT_OPTIONS = [({}, ["-s"]), ({"sort": True}, []), ({"exact": True}, ["-s", "-e"]),
                ({"separator": ".", "sort": True}, ["-p", "."]),
                ({"separator": " ", "sort": False, "exact": True}, ["-p", " ", "-s", "-e"])]


@given(text_trees, st.sampled_from(RBF_OPTIONS))
def test_dumps_writes_what_the_tool_makes_of_the_text(tool, tree, options):
    keywords, switches = options
    text = halvane.to_text(tree, sort=False, exact=True)
    assert halvane.dumps(tree, **keywords) == tool(text, "txt", "-e", *switches)


@given(any_trees, st.sampled_from(TEXT_OPTIONS))
def test_to_text_writes_what_the_tool_makes_of_the_rbf(tool, tree, options):
    keywords, switches = options
    assert halvane.to_text(tree, **keywords) == tool(halvane.dumps(tree), "rbf", *switches)


def read_like_the_tool(tool, text, exact):
    rbf, refusal = tool(text, "txt", *(["-e"] if exact else []), refusals=True)
    if refusal is None:
        assert halvane.from_text(text, exact=exact) == halvane.loads(rbf)
    else:
        with pytest.raises(halvane.Error) as caught:
            halvane.from_text(text, exact=exact)
        assert "Fatal exception:\n" + str(caught.value) + "\n" in refusal


# Without exact, text holds floats that read back changed (0.9f) or not at
# all (inf, nan): the module must agree with the tool on both.
@given(text_trees, st.booleans())
def test_from_text_reads_as_the_tool_reads(tool, tree, exact):
    read_like_the_tool(tool, halvane.to_text(tree, exact=exact), exact)


@given(st.binary(max_size=60), st.booleans())
def test_from_text_refuses_as_the_tool_refuses(tool, text, exact):
    read_like_the_tool(tool, b"{" + text, exact)
