"""Attribute files: RBF, the text form and JSON, as the halvane tool converts them."""
import os
from collections.abc import Iterable, Iterator, Mapping
from typing import ClassVar, Literal, TypeVar, Union, overload

__version__: str

_T = TypeVar("_T")
_Path = Union[str, os.PathLike[str]]
_Bytes = Union[bytes, bytearray, memoryview]
_Layout = Literal["normal", "canonical"]
# What a table hands out, and what it takes: strings come out as str, and go
# in as str or bytes; a float goes in as a float or a Float32.
_Value = Union[bool, int, float, str, "Table"]
_InputValue = Union[bool, int, float, "Float32", str, bytes, "Table"]

class Error(Exception):
    """A file or tree that cannot be converted; str() gives the tool's records."""

    records: list[tuple[str, int, str]]

class Float32:
    """A float by its 32 bits, stored into a Table as these bits exactly."""

    def __init__(self, value: float) -> None: ...
    @staticmethod
    def from_bits(bits: int) -> Float32: ...
    @property
    def bits(self) -> int: ...
    def __float__(self) -> float: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Table:
    """A table of an attribute tree: entries in order, duplicate keys kept."""

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, entries: Union[Mapping[str, _InputValue], Iterable[tuple[str, _InputValue]]]) -> None: ...
    def __len__(self) -> int: ...
    def __contains__(self, key: object) -> bool: ...
    def __getitem__(self, key: str) -> _Value: ...
    def __setitem__(self, key: str, value: _InputValue) -> None: ...
    def __delitem__(self, key: str) -> None: ...
    @overload
    def get(self, key: str) -> Union[_Value, None]: ...
    @overload
    def get(self, key: str, default: _T) -> Union[_Value, _T]: ...
    def raw(self, key: str) -> bytes:
        """The bytes of the string that is the value of the first entry with `key`."""
    def append(self, key: str, value: _InputValue) -> None:
        """Adds an entry after the others, even when the key is already there."""
    def keys(self) -> list[str]: ...
    def values(self) -> list[_Value]: ...
    def items(self) -> list[tuple[str, _Value]]: ...
    def __iter__(self) -> Iterator[str]: ...
    def __eq__(self, other: object) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

class UcsFile:
    """A UCS localisation table: texts by number."""

    def __init__(self, path: _Path) -> None: ...
    def __len__(self) -> int: ...
    def __contains__(self, number: object) -> bool: ...
    def __getitem__(self, number: int) -> str: ...
    @overload
    def get(self, number: int) -> Union[str, None]: ...
    @overload
    def get(self, number: int, default: _T) -> Union[str, _T]: ...

def load(path: _Path, *, sort: bool = False) -> Table:
    """The tree of the RBF file at `path`, entries in file order (by key with sort=True)."""

def loads(data: _Bytes, *, sort: bool = False) -> Table:
    """The tree of RBF bytes, entries in file order (by key with sort=True)."""

def dump(tree: Table, path: _Path, *, cache: bool = True, layout: _Layout = "normal") -> None:
    """Writes `tree` as RBF to `path`, replacing the file only once the new one is complete."""

def dumps(tree: Table, *, cache: bool = True, layout: _Layout = "normal") -> bytes:
    """The RBF bytes of `tree`, as the tool writes them."""

def to_text(
    tree: Table,
    *,
    sort: bool = False,
    separator: Union[str, bytes] = "|",
    exact: bool = False,
    ucs: Union[UcsFile, None] = None,
    ucs_threshold: int = 100,
) -> bytes:
    """The text form of `tree`, byte for byte the tool's."""

def from_text(text: Union[str, _Bytes], *, exact: bool = False) -> Table:
    """The tree of the text form, read as the tool reads it."""

def to_json(tree: Table, *, sort: bool = False) -> str:
    """The tool's JSON for `tree`; its UTF-8 is the tool's bytes."""

def from_json(text: Union[str, _Bytes]) -> Table:
    """The tree of JSON, read as the tool reads it."""

def json_default(value: object) -> Union[dict[str, object], float]:
    """For json.dumps(tree, default=halvane.json_default): the tool's mapping of a Table or Float32."""
