// The attribute tree that the writer and loader benchmarks share, recorded
// once as a list of writer calls, and the RBF files made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/support/WriteSteps.h"

namespace halvane {

namespace bench {

enum class OpKind : uint8_t { Key, Integer, Float, String, Boolean, Push, PopStore };

struct Op {
    OpKind kind;
    uint32_t value;
};

// `tables` tables (2000 by default) under the root, each of 500 entries drawn from 300 key names
// in an order that is not sorted (so keys repeat within a table and a
// sorting loader has work); values are integers, floats, booleans and
// strings from a pool of 20000 (so strings repeat); every 25th entry is a
// small table, and many of those are alike.
struct Tree {
    std::vector<std::string> keys;
    std::vector<std::string> strings;
    std::vector<Op> ops;
    size_t entries = 0;

    explicit Tree(uint32_t tables = 2000) {
        for (int i = 0; i < 300; ++i) keys.push_back("key_" + std::to_string(i));
        for (int i = 0; i < 20000; ++i) strings.push_back("text value number " + std::to_string(i));
        uint32_t random = 12345;
        auto next = [&] { return random = random * 1664525u + 1013904223u; };
        ops.push_back({OpKind::Push, 0});
        for (uint32_t t = 0; t < tables; ++t) {
            ops.push_back({OpKind::Key, t % 300});
            ops.push_back({OpKind::Push, 0});
            for (uint32_t e = 0; e < 500; ++e) {
                ops.push_back({OpKind::Key, (t + e * 7) % 300});
                if (e % 25 == 24) {
                    ops.push_back({OpKind::Push, 0});
                    for (uint32_t s = 0; s < 4; ++s) {
                        ops.push_back({OpKind::Key, s});
                        ops.push_back({OpKind::Integer, next() % 8});
                        ops.push_back({OpKind::PopStore, 1});
                        ++entries;
                    }
                    ops.push_back({OpKind::PopStore, 0});
                } else {
                    uint32_t r = next();
                    switch ((r >> 8) % 4) {
                        case 0: ops.push_back({OpKind::Integer, r >> 4}); break;
                        case 1: ops.push_back({OpKind::Float, (r >> 12) % 1000}); break;
                        case 2: ops.push_back({OpKind::Boolean, r >> 31}); break;
                        default: ops.push_back({OpKind::String, (r >> 10) % 20000}); break;
                    }
                    ops.push_back({OpKind::PopStore, 1});
                }
                ++entries;
            }
            ops.push_back({OpKind::PopStore, 0});
            ++entries;
        }
        ops.push_back({OpKind::PopStore, 2});
    }

    // PopStore: 1 stores the pending entry; 0 closes a table and stores it;
    // 2 closes the root and leaves it pending.
    void build(RbfWriter& w) const {
        for (const Op& op : ops) {
            switch (op.kind) {
                case OpKind::Key: w.setKey(keys[op.value].data(), uint32_t(keys[op.value].size())); break;
                case OpKind::Integer: w.setValueInteger(int32_t(op.value)); break;
                case OpKind::Float: w.setValueFloat(float(op.value) * 0.25f); break;
                case OpKind::Boolean: w.setValueBoolean(op.value != 0); break;
                case OpKind::String:
                    w.setValueString(strings[op.value].data(), uint32_t(strings[op.value].size()));
                    break;
                case OpKind::Push: w.pushTable(); break;
                case OpKind::PopStore:
                    if (op.value != 1) w.setValueTable(w.popTable());
                    if (op.value != 2) w.setTable();
                    break;
            }
        }
    }
};

inline const Tree& tree() {
    static const Tree instance;
    return instance;
}

// The tree as an RBF file: the normal layout with or without caching, or
// the canonical layout.
inline std::string file(bool caching, bool canonical) {
    RbfWriter w;
    w.setCachingEnabled(caching);
    w.initialise();
    tree().build(w);
    MemoryFile out;
    writeBuiltTree(w, &out, canonical);
    return out.written();
}

}  // namespace bench

}  // namespace halvane
