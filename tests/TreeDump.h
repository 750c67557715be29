// A loaded attribute tree as one line of text, for tests to compare: every
// value read through its own getter (or, from an RbfTree, its own field).
//   {key: value; ...}   integers as 5, floats as their bits f:3fc00000,
//   strings as "bytes", booleans as true / false, tables nested alike, an
//   unknown type code as ?9.
#pragma once

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "halvane/IAttributeTable.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfTree.h"
#include "halvane/Replay.h"

namespace halvane {

inline void dumpTree(IAttributeTable& table, std::string& out);

struct TreeDumpValue {
    std::string& out;

    void string(std::string_view bytes) {
        out += '"';
        out += bytes;
        out += '"';
    }
    void boolean(bool value) { out += value ? "true" : "false"; }
    void integer(int32_t value) { out += std::to_string(value); }
    void floating(float value) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "f:%08x", unsigned(std::bit_cast<uint32_t>(value)));
        out += bits;
    }
    void table(IAttributeTable& inner) { dumpTree(inner, out); }
    void unknown(uint32_t type) { out += '?' + std::to_string(type); }
};

inline void dumpTree(IAttributeTable& table, std::string& out) {
    out += '{';
    uint32_t count = table.getChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IAttributeValue> value(table.getChild(i));
        out += halvane::keyOf(*value);
        out += ": ";
        halvane::visitValue(*value, TreeDumpValue{out});
        out += "; ";
    }
    if (count) out.resize(out.size() - 2);
    out += '}';
}

inline std::string dumpTree(IAttributeTable& table) {
    std::string out;
    dumpTree(table, out);
    return out;
}

// The same line read straight from a loaded file's tree, from table `table`.
inline void dumpTree(const RbfTree& tree, uint32_t table, std::string& out) {
    out += '{';
    RbfChildren children(tree, table);
    for (uint32_t i = 0; i < children.size(); ++i) {
        uint32_t item = children.at(tree, i);
        out += tree.keyText(tree.key(item));
        out += ": ";
        uint32_t value = tree.value(item);
        TreeDumpValue dump{out};
        switch (tree.type(item)) {
            case eAttributeString: dump.string(tree.stringAt(value)); break;
            case eAttributeBoolean: dump.boolean(value != 0); break;
            case eAttributeTable: dumpTree(tree, value, out); break;
            case eAttributeFloat: dump.floating(std::bit_cast<float>(value)); break;
            case eAttributeInteger: dump.integer(static_cast<int32_t>(value)); break;
            default: dump.unknown(tree.type(item)); break;
        }
        out += "; ";
    }
    if (children.size()) out.resize(out.size() - 2);
    out += '}';
}

inline std::string dumpTree(const RbfTree& tree) {
    std::string out;
    dumpTree(tree, tree.root(), out);
    return out;
}

// Loads the RBF bytes `rbf` and dumps their tree, in file order unless
// `sorted`.
inline std::string describeRbf(const std::string& rbf, bool sorted = false) {
    RbfAttributeFile file;
    file.setSortValues(sorted);
    MemoryFile input(rbf);
    file.load(&input);
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    return dumpTree(*root);
}

}  // namespace halvane
