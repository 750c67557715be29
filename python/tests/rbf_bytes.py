"""RBF files built record by record, for layouts the writer never makes
(docs/rbf-format.md)."""
import struct

INTEGER, TABLE = 4, 2


def rbf_bytes(tables, data, keys, root):
    """tables: each table's children as data item numbers, in order;
    data: (key number, type code, value) records; keys: key texts as bytes."""
    strings, key_offsets = b"", []
    for key in keys:
        key_offsets.append(len(strings))
        strings += struct.pack("<I", len(key)) + key
    records, index = b"", []
    for children in tables:
        records += struct.pack("<II", len(children), len(index))
        index += children
    header = b"RBF\x1a" + struct.pack("<HHIIIIII", 1, 0, root, len(tables), len(index), len(data), len(keys),
                                      len(strings))
    return (header + records + struct.pack(f"<{len(index)}I", *index)
            + b"".join(struct.pack("<III", *record) for record in data)
            + struct.pack(f"<{len(keys)}I", *key_offsets) + strings)


def shared_tables(levels, width=16):
    """A file of levels + 1 tables: the first holds `width` integers, each
    other one `width` entries naming the table before it, stored once. Its
    root, the last, expands to width + width * (what the one below does)."""
    data = [(0, INTEGER, 7)] + [(0, TABLE, level) for level in range(levels)]
    tables = [[level] * width for level in range(levels + 1)]
    return rbf_bytes(tables, data, [b"k"], root=levels)


def entry_limit(file_size):
    """The most entries `load` builds for a file of `file_size` bytes, a shared
    table counted for each parent (docs/python.md)."""
    return (1 << 20) + file_size


def expansion(levels, width=16):
    return width if levels == 0 else width + width * expansion(levels - 1, width)
