// A plain model of an attribute tree for round-trip tests: feed it to a
// writer, read a loaded file back into it, and compare the two.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "halvane/IAttributeTable.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfWriter.h"
#include "halvane/RgdDictionary.h"
#include "tests/support/WriteSteps.h"

namespace halvane {

namespace rbfmodel {

struct Table;

// One entry. Booleans, integers and floats keep their stored bit pattern.
// Several entries may hold the same table; the writer then gets it by number.
struct Entry {
    std::string key;
    uint32_t type = eAttributeInteger;
    uint32_t bits = 0;
    std::string text;
    std::shared_ptr<Table> table;
};

struct Table {
    std::vector<Entry> entries;
};

bool operator==(const Table& a, const Table& b);

inline bool operator==(const Entry& a, const Entry& b) {
    if (a.key != b.key || a.type != b.type) return false;
    if (a.type == eAttributeString) return a.text == b.text;
    if (a.type == eAttributeTable) return *a.table == *b.table;
    return a.bits == b.bits;
}

inline bool operator==(const Table& a, const Table& b) { return a.entries == b.entries; }

inline Entry text(std::string key, std::string value) {
    return {std::move(key), eAttributeString, 0, std::move(value), nullptr};
}
inline Entry boolean(std::string key, bool value) { return {std::move(key), eAttributeBoolean, value, {}, nullptr}; }
inline Entry integer(std::string key, int32_t value) {
    return {std::move(key), eAttributeInteger, static_cast<uint32_t>(value), {}, nullptr};
}
inline Entry floatBits(std::string key, uint32_t bits) { return {std::move(key), eAttributeFloat, bits, {}, nullptr}; }
inline Entry table(std::string key, std::shared_ptr<Table> value) {
    return {std::move(key), eAttributeTable, 0, {}, std::move(value)};
}
inline Entry table(std::string key, Table value) {
    return table(std::move(key), std::make_shared<Table>(std::move(value)));
}

// Byte-wise, as unsigned values, a prefix first.
inline bool keyLess(const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// A deep copy; with `sorted`, every table's entries in key order, ties kept
// in their order.
inline Table arranged(const Table& t, bool sorted) {
    Table out;
    for (const Entry& e : t.entries) {
        out.entries.push_back(e);
        if (e.table) out.entries.back().table = std::make_shared<Table>(arranged(*e.table, sorted));
    }
    if (sorted) std::stable_sort(out.entries.begin(), out.entries.end(), keyLess);
    return out;
}

inline void render(std::ostream& os, const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c < 0x7F && c != '\\' && c != '"')
            os << char(c);
        else
            os << "\\x" << digits[c >> 4] << digits[c & 15];
    }
}

// Shows a tree when a comparison fails.
inline void PrintTo(const Table& t, std::ostream* os) {
    *os << "{";
    for (const Entry& e : t.entries) {
        render(*os, e.key);
        *os << "=";
        if (e.type == eAttributeString) {
            *os << '"';
            render(*os, e.text);
            *os << '"';
        } else if (e.type == eAttributeTable) {
            PrintTo(*e.table, os);
        } else {
            *os << e.type << ":" << std::hex << e.bits << std::dec;
        }
        *os << ";";
    }
    *os << "}";
}

// Feeds `t` as the text reader would and returns its table number. A table
// fed before is stored again by its number.
inline uint32_t feed(RbfWriter& w, const Table& t, std::map<const Table*, uint32_t>& fed) {
    w.pushTable();
    for (const Entry& e : t.entries) {
        w.setKey(e.key.data(), static_cast<uint32_t>(e.key.size()));
        switch (e.type) {
            case eAttributeString: w.setValueString(e.text.data(), static_cast<uint32_t>(e.text.size())); break;
            case eAttributeBoolean: w.setValueBoolean(e.bits != 0); break;
            case eAttributeFloat: w.setValueFloat(std::bit_cast<float>(e.bits)); break;
            case eAttributeInteger: w.setValueInteger(static_cast<int32_t>(e.bits)); break;
            default: {
                auto known = fed.find(e.table.get());
                w.setValueTable(known != fed.end() ? known->second : feed(w, *e.table, fed));
            }
        }
        w.setTable();
    }
    uint32_t number = w.popTable();
    fed[&t] = number;
    return number;
}

struct WriteOptions {
    bool caching = true;
    bool canonical = false;  // replayed into a second writer, written canonically
};

inline void writeTo(IFile* file, const Table& root, WriteOptions options) {
    RbfWriter w;
    w.setCachingEnabled(options.caching);
    w.initialise();
    std::map<const Table*, uint32_t> fed;
    w.setValueTable(feed(w, root, fed));
    writeBuiltTree(w, file, options.canonical);
}

inline std::string write(const Table& root, WriteOptions options) {
    MemoryFile out;
    writeTo(&out, root, options);
    return out.written();
}

// Reads a loaded table in full, every value through its own getter, and
// checks that the other views of each value agree.
inline Table read(IAttributeTable* t) {
    Table out;
    uint32_t count = t->getChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IAttributeValue> v(t->getChild(i));
        Entry e;
        uint32_t length = 0;
        const char* name = v->getNameText(length);
        e.key.assign(name, length);
        name = RgdDictionary::getSingleton()->hashToAscii(v->getName(), length);
        EXPECT_EQ(std::string(name, length), e.key);
        e.type = v->getType();
        switch (e.type) {
            case eAttributeString: {
                const char* bytes = v->getValueString(length);
                e.text.assign(bytes, length);
                break;
            }
            case eAttributeBoolean: e.bits = v->getValueBoolean(); break;
            case eAttributeFloat: e.bits = std::bit_cast<uint32_t>(v->getValueFloat()); break;
            case eAttributeInteger: e.bits = static_cast<uint32_t>(v->getValueInteger()); break;
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> sub(v->getValueTable());
                EXPECT_EQ(sub->getTableNumber(), v->getValueTableNumber());
                e.table = std::make_shared<Table>(read(sub.get()));
                break;
            }
            default: ADD_FAILURE() << "unexpected type code " << e.type;
        }
        if (e.type != eAttributeString && e.type != eAttributeTable) {
            EXPECT_EQ(v->getRawValue(), e.bits);
        }
        out.entries.push_back(std::move(e));
    }
    return out;
}

// Loads `in` and reads the whole tree; a refused file fails the test.
inline Table load(IFile* in, bool sort, bool* canonical = nullptr) {
    RbfAttributeFile file;
    file.setSortValues(sort);
    try {
        file.load(in);
    } catch (QuorException* e) {
        ADD_FAILURE() << "load refused the file: " << e->message.toUtf8();
        delete e;
        return {};
    }
    if (canonical) *canonical = file.isCanonical();
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    return read(root.get());
}

inline Table load(const std::string& bytes, bool sort, bool* canonical = nullptr) {
    MemoryFile in(bytes);
    return load(&in, sort, canonical);
}

}  // namespace rbfmodel

}  // namespace halvane
