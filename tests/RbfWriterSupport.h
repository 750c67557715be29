// Test helpers for the RBF writer: drive a writer from a compact tree
// notation, write it to memory, and pick the written bytes apart again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/support/WriteSteps.h"

namespace halvane {

namespace rbftest {

// Feeds `text` to `w` with the calls the text reader makes. The notation:
// { key: value; ... }, values 12, -3, 1.5f, "bytes", true, false, { ... }.
// Keys are runs of letters, digits, '_' and '$'; strings take bytes up to
// the next '"' as they are. A ';' inside a table stores the entry.
inline void feed(RbfWriter& w, std::string_view text) {
    size_t i = 0;
    int depth = 0;
    bool wantValue = true;
    auto isWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\n') {
            ++i;
        } else if (c == '{') {
            w.pushTable();
            ++depth;
            wantValue = false;
            ++i;
        } else if (c == '}') {
            w.setValueTable(w.popTable());
            --depth;
            ++i;
        } else if (c == ':') {
            wantValue = true;
            ++i;
        } else if (c == ';') {
            if (depth > 0) w.setTable();
            wantValue = false;
            ++i;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            w.setValueString(text.data() + i + 1, static_cast<uint32_t>(end - i - 1));
            i = end + 1;
        } else if (wantValue && (c == '-' || (c >= '0' && c <= '9'))) {
            std::string number;
            while (i < text.size() && (text[i] == '-' || text[i] == '.' || (text[i] >= '0' && text[i] <= '9')))
                number += text[i++];
            if (i < text.size() && text[i] == 'f') {
                w.setValueFloat(std::strtof(number.c_str(), nullptr));
                ++i;
            } else {
                w.setValueInteger(static_cast<int32_t>(std::strtol(number.c_str(), nullptr, 10)));
            }
        } else if (wantValue && text.substr(i, 4) == "true") {
            w.setValueBoolean(true);
            i += 4;
        } else if (wantValue && text.substr(i, 5) == "false") {
            w.setValueBoolean(false);
            i += 5;
        } else {
            size_t start = i;
            while (i < text.size() && isWord(text[i])) ++i;
            if (i == start) ++i;  // a byte outside the notation, taken as a one-byte key
            w.setKey(text.data() + start, static_cast<uint32_t>(i - start));
        }
    }
}

struct Options {
    bool caching = true;
    bool canonical = false;  // rewrite into a second writer and write that canonically
};

// The file that `text` gives; `counters`, when given, receives the first writer.
inline std::string writeText(std::string_view text, Options options = {}, RbfWriter* counters = nullptr) {
    RbfWriter local;
    RbfWriter& w = counters ? *counters : local;
    w.setCachingEnabled(options.caching);
    w.initialise();
    feed(w, text);
    MemoryFile out;
    writeBuiltTree(w, &out, options.canonical);
    return out.written();
}

inline std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Hex with spaces, newlines and '|' ignored, for writing expected bytes readably.
inline std::string compact(std::string_view spaced) {
    std::string out;
    for (char c : spaced)
        if (c != ' ' && c != '\n' && c != '|') out += c;
    return out;
}

// The sections of a written file, trusted to be well formed.
struct Parsed {
    uint16_t version = 0, flags = 0;
    uint32_t root = 0;
    std::vector<std::pair<uint32_t, uint32_t>> tables;  // child count, first index
    std::vector<uint32_t> index;
    struct Item {
        uint32_t key, type, value;
    };
    std::vector<Item> items;
    std::vector<uint32_t> keys;
    std::string block;

    std::string text(uint32_t offset) const {
        uint32_t length;
        std::memcpy(&length, block.data() + offset, 4);
        return block.substr(offset + 4, length);
    }
    std::string keyText(const Item& item) const { return text(keys[item.key]); }

    // The subtree of `table` in file order, as {key=type:value,...}; tables
    // nested in full, strings by their text, other values by their bits.
    std::string tree(uint32_t table) const {
        std::string out = "{";
        auto [count, first] = tables[table];
        for (uint32_t i = 0; i < count; ++i) {
            const Item& item = items[index[first + i]];
            out += keyText(item) + "=" + std::to_string(item.type) + ":";
            if (item.type == 0)
                out += '"' + text(item.value) + '"';
            else if (item.type == 2)
                out += tree(item.value);
            else
                out += std::to_string(item.value);
            out += ",";
        }
        return out + "}";
    }
};

inline uint32_t word(std::string_view b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);  // the tests run on little-endian machines
    return v;
}

inline Parsed parse(std::string_view b) {
    Parsed p;
    std::memcpy(&p.version, b.data() + 4, 2);
    std::memcpy(&p.flags, b.data() + 6, 2);
    p.root = word(b, 8);
    uint32_t t = word(b, 12), n = word(b, 16), d = word(b, 20), k = word(b, 24), s = word(b, 28);
    size_t at = 32;
    for (uint32_t i = 0; i < t; ++i, at += 8) p.tables.push_back({word(b, at), word(b, at + 4)});
    for (uint32_t i = 0; i < n; ++i, at += 4) p.index.push_back(word(b, at));
    for (uint32_t i = 0; i < d; ++i, at += 12) p.items.push_back({word(b, at), word(b, at + 4), word(b, at + 8)});
    for (uint32_t i = 0; i < k; ++i, at += 4) p.keys.push_back(word(b, at));
    p.block = std::string(b.substr(at, s));
    return p;
}

}  // namespace rbftest

}  // namespace halvane
