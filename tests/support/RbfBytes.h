// Builds RBF byte images record by record, so that tests can make sound
// files and files broken in exactly one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvane/IAttributeTable.h"

namespace halvane {

struct RbfBytes {
    struct Table {
        uint32_t count, first;
    };
    struct Item {
        uint32_t key, type, value;
    };

    std::string signature = std::string("RBF\x1A", 4);
    uint16_t version = 1;
    uint16_t flags = 0;
    uint32_t root = 0;
    std::vector<Table> tables;
    std::vector<uint32_t> index;
    std::vector<Item> data;
    std::vector<uint32_t> keys;
    std::string block;
    // Header counts that differ from what the records hold.
    std::optional<uint32_t> tableCount, indexCount, dataCount, keyCount, blockSize;

    uint32_t addString(std::string_view text) {
        uint32_t at = static_cast<uint32_t>(block.size());
        put32(block, static_cast<uint32_t>(text.size()));
        block.append(text);
        return at;
    }
    uint32_t addKey(std::string_view text) {
        keys.push_back(addString(text));
        return static_cast<uint32_t>(keys.size() - 1);
    }
    uint32_t addItem(uint32_t key, uint32_t type, uint32_t value) {
        data.push_back(Item{key, type, value});
        return static_cast<uint32_t>(data.size() - 1);
    }
    // A table whose children are `items`, as one new run of the index.
    uint32_t addTable(const std::vector<uint32_t>& items) {
        tables.push_back(Table{static_cast<uint32_t>(items.size()), static_cast<uint32_t>(index.size())});
        index.insert(index.end(), items.begin(), items.end());
        return static_cast<uint32_t>(tables.size() - 1);
    }

    std::string bytes() const {
        std::string out = signature;
        put16(out, version);
        put16(out, flags);
        put32(out, root);
        put32(out, tableCount.value_or(static_cast<uint32_t>(tables.size())));
        put32(out, indexCount.value_or(static_cast<uint32_t>(index.size())));
        put32(out, dataCount.value_or(static_cast<uint32_t>(data.size())));
        put32(out, keyCount.value_or(static_cast<uint32_t>(keys.size())));
        put32(out, blockSize.value_or(static_cast<uint32_t>(block.size())));
        for (const Table& t : tables) {
            put32(out, t.count);
            put32(out, t.first);
        }
        for (uint32_t i : index) put32(out, i);
        for (const Item& d : data) {
            put32(out, d.key);
            put32(out, d.type);
            put32(out, d.value);
        }
        for (uint32_t k : keys) put32(out, k);
        return out + block;
    }

    static void put16(std::string& out, uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    }
    static void put32(std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    }
};

// `levels` tables, each holding the one below `fanOut` times: the root's
// full walk visits fanOut^(levels-1) tables from a file of a few hundred
// bytes.
inline RbfBytes rbfTableChain(uint32_t levels, uint32_t fanOut) {
    RbfBytes b;
    uint32_t key = b.addKey("t");
    uint32_t below = b.addTable({});
    for (uint32_t level = 1; level < levels; ++level) {
        uint32_t item = b.addItem(key, eAttributeTable, below);
        below = b.addTable(std::vector<uint32_t>(fanOut, item));
    }
    b.root = below;
    return b;
}

}  // namespace halvane
