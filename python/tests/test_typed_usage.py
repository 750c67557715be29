"""The module used as a typed program uses it: mypy --strict checks this file
against halvane.pyi, and pytest runs it, so the types the stubs give are
the ones the module hands out."""
import json
import pathlib

import pytest

import halvane
from halvane import Float32, Table


def build_time(unit: Table) -> float | None:
    cost = unit.get("cost")
    if not isinstance(cost, Table):
        return None
    time = cost.get("build_time")
    return float(time) if isinstance(time, (int, float)) and not isinstance(time, bool) else None


def test_a_typed_edit(tmp_path: pathlib.Path) -> None:
    unit = Table([("unit_name", "heavy_infantry"), ("icon", b"\xff"), ("cost", Table({"build_time": 28.5})),
                  ("range", Float32(35.0))])
    path = tmp_path / "unit.rbf"
    halvane.dump(unit, path)

    loaded: Table = halvane.load(path)
    assert loaded["unit_name"] == "heavy_infantry"
    raw: bytes = loaded.raw("icon")
    assert raw == b"\xff"
    time = build_time(loaded)
    assert time is not None and time == 28.5
    cost = loaded["cost"]
    assert isinstance(cost, Table)
    cost["build_time"] = time * 0.8
    keys: list[str] = loaded.keys()
    assert keys == ["unit_name", "icon", "cost", "range"]

    text: bytes = halvane.to_text(loaded, sort=True, exact=True)
    assert halvane.from_text(text, exact=True) == halvane.loads(halvane.dumps(loaded), sort=True)
    document: str = halvane.to_json(loaded)
    assert halvane.from_json(document) == loaded
    assert json.loads(json.dumps(loaded, default=halvane.json_default))["range"] == {"@float": 35.0}
    assert halvane.__version__ == "0.2.0"

    with pytest.raises(halvane.Error) as caught:
        halvane.loads(b"RBF")
    records: list[tuple[str, int, str]] = caught.value.records
    assert records[0][2] == "Cannot load input RBF"
