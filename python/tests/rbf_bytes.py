"""RBF files built record by record, for layouts the writer never makes
(docs/rbf-format.md)."""
import struct

STRING, TABLE, INTEGER = 0, 2, 4
ENTRY_MEASURE = 128  # what `load` counts for each entry besides its key and string


def rbf_bytes(tables, data, texts, root):
    """tables: each table's children as data item numbers, in order;
    data: (key number, type code, value) records; texts: the string block's
    entries as bytes, keys first, key number n being texts[n]. A string
    value's offset is string_offset(texts, n)."""
    strings = b"".join(struct.pack("<I", len(text)) + text for text in texts)
    records, index = b"", []
    for children in tables:
        records += struct.pack("<II", len(children), len(index))
        index += children
    header = b"RBF\x1a" + struct.pack("<HHIIIIII", 1, 0, root, len(tables), len(index), len(data), len(texts),
                                      len(strings))
    return (header + records + struct.pack(f"<{len(index)}I", *index)
            + b"".join(struct.pack("<III", *record) for record in data)
            + struct.pack(f"<{len(texts)}I", *(string_offset(texts, n) for n in range(len(texts)))) + strings)


def string_offset(texts, n):
    return sum(4 + len(text) for text in texts[:n])


def shared_tables(levels, width=16):
    """A file of levels + 1 tables: the first holds `width` integers, each
    other one `width` entries naming the table before it, stored once. Its
    root, the last, expands to width + width * (what the one below does)."""
    data = [(0, INTEGER, 7)] + [(0, TABLE, level) for level in range(levels)]
    tables = [[level] * width for level in range(levels + 1)]
    return rbf_bytes(tables, data, [b"k"], root=levels)


def expansion(levels, width=16):
    return width if levels == 0 else width + width * expansion(levels - 1, width)


def shared_string(entries, size):
    """One table of `entries` entries that all name one data item, whose
    string of `size` bytes is stored once."""
    texts = [b"k", b"s" * size]
    return rbf_bytes([[0] * entries], [(0, STRING, string_offset(texts, 1))], texts, root=0)


def memory_limit(file_size):
    """The most `load` builds for a file of `file_size` bytes, measured as
    ENTRY_MEASURE bytes for each entry plus its key and string, a shared
    table counted for each parent (docs/python.md)."""
    return ENTRY_MEASURE * ((1 << 20) + file_size)
