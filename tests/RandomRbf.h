// Random sound RBF files for tests that compare two ways of reading one
// file: tables shared by several entries, runs of the index shared or
// overlapping, keys sharing a text or a string entry, keys that must be
// quoted or escaped, every type code and odd float and string values.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RbfBytes.h"

namespace halvane {

inline RbfBytes randomRbf(uint32_t seed) {
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    RbfBytes b;
    const char* const keyTexts[] = {"b",         "a",    "ab",     "A",        "_x",   "$y",        "9", "",
                                    "two words", "q\"q", "@float", "\xC3\xA9", "\xFF", "tab\there", "a"};
    std::vector<uint32_t> keys;
    for (const char* text : keyTexts) keys.push_back(b.addKey(text));
    b.keys.push_back(b.keys[0]);  // a key sharing another's string entry
    keys.push_back(uint32_t(b.keys.size() - 1));
    const std::string strings[] = {"",
                                   "x",
                                   "\"",
                                   "a\"\"b\"",
                                   std::string("\0\x01", 2),
                                   "\xC3\xA9",
                                   "\xED\xA0\x80",
                                   "\\",
                                   "line\r\nbreak",
                                   std::string(40, 'w')};
    const uint32_t floats[] = {std::bit_cast<uint32_t>(1.5f),
                               std::bit_cast<uint32_t>(-0.0f),
                               std::bit_cast<uint32_t>(1e7f),
                               std::bit_cast<uint32_t>(0.1f),
                               std::bit_cast<uint32_t>(3e38f),
                               0x7F800000u,
                               0xFFC00001u,
                               1u};

    uint32_t tables = 2 + below(12);
    for (uint32_t t = 0; t < tables; ++t) {
        // Some tables take a slice of the index as it stands: shared or
        // overlapping runs.
        if (t > 0 && !b.index.empty() && below(4) == 0) {
            uint32_t first = below(uint32_t(b.index.size()));
            b.tables.push_back({below(uint32_t(b.index.size()) - first + 1), first});
            continue;
        }
        std::vector<uint32_t> items;
        for (uint32_t n = below(7); n > 0; --n) {
            uint32_t key = keys[below(uint32_t(keys.size()))];
            uint32_t type = below(7), value = uint32_t(random());
            if (type == eAttributeString) value = b.addString(strings[below(std::size(strings))]);
            if (type == eAttributeBoolean) value &= 1;
            if (type == eAttributeTable) {
                if (t == 0) continue;
                value = below(t);  // only earlier tables: no cycles
            }
            if (type == eAttributeFloat && below(2)) value = floats[below(std::size(floats))];
            if (type == 5) type = std::numeric_limits<uint32_t>::max() - below(2);
            items.push_back(b.addItem(key, type, value));
        }
        b.addTable(items);
    }
    b.root = tables - 1;
    return b;
}

}  // namespace halvane
