// Loading an RBF file and reading every value of it, as the text writer does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "attrlib/IAttributeTable.h"
#include "attrlib/MemoryFile.h"
#include "attrlib/RbfAttributeFile.h"
#include "attrlib/RgdDictionary.h"

namespace {

void put32(std::string& out, uint32_t v) {
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

// A root of `tables` tables of `perTable` entries each: strings, integers,
// floats and booleans under 200 keys, in shuffled key order so that sorting
// has work to do. Nothing is shared, as in a file written without caching.
std::string makeFile(uint32_t tables, uint32_t perTable) {
    std::mt19937 random(7);
    std::string block;
    auto addString = [&](const std::string& s) {
        uint32_t at = static_cast<uint32_t>(block.size());
        put32(block, static_cast<uint32_t>(s.size()));
        block += s;
        return at;
    };
    std::vector<uint32_t> keys;
    for (int k = 0; k < 200; ++k) keys.push_back(addString("attribute_key_" + std::to_string(k * 7919 % 1000)));
    uint32_t tableKey = static_cast<uint32_t>(keys.size());
    keys.push_back(addString("entry"));

    std::string tableRecords, index, data;
    uint32_t dataCount = 0, indexCount = 0;
    std::vector<uint32_t> order(keys.size() - 1);
    for (uint32_t t = 0; t < tables; ++t) {
        put32(tableRecords, perTable);
        put32(tableRecords, indexCount);
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (uint32_t e = 0; e < perTable; ++e) {
            uint32_t type = e % 4 == 0 ? 0 : e % 4 == 1 ? 4 : e % 4 == 2 ? 3 : 1;
            uint32_t value = type == 0   ? addString("value text " + std::to_string(random() % 100000))
                             : type == 4 ? static_cast<uint32_t>(random())
                             : type == 3 ? std::bit_cast<uint32_t>(float(random() % 10000) / 8)
                                         : random() % 2;
            put32(data, order[e % order.size()]);
            put32(data, type);
            put32(data, value);
            put32(index, dataCount++);
            ++indexCount;
        }
    }
    // The root lists every table.
    put32(tableRecords, tables);
    put32(tableRecords, indexCount);
    for (uint32_t t = 0; t < tables; ++t) {
        put32(data, tableKey);
        put32(data, 2);
        put32(data, t);
        put32(index, dataCount++);
        ++indexCount;
    }

    std::string out("RBF\x1A", 4);
    out += std::string("\x01\x00\x00\x00", 4);
    put32(out, tables);  // the root is the last table
    put32(out, tables + 1);
    put32(out, indexCount);
    put32(out, dataCount);
    put32(out, static_cast<uint32_t>(keys.size()));
    put32(out, static_cast<uint32_t>(block.size()));
    out += tableRecords + index + data;
    for (uint32_t k : keys) put32(out, k);
    return out + block;
}

const std::string& file() {
    static const std::string bytes = makeFile(10000, 100);
    return bytes;
}

uint64_t walk(IAttributeTable* table, uint64_t& sink) {
    RgdDictionary* dictionary = RgdDictionary::getSingleton();
    uint64_t entries = 0;
    uint32_t n = table->getChildCount();
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<IAttributeValue> v(table->getChild(i));
        uint32_t length;
        sink += reinterpret_cast<uintptr_t>(dictionary->hashToAscii(v->getName(), length)) + length;
        ++entries;
        switch (v->getType()) {
            case eAttributeString: sink += reinterpret_cast<uintptr_t>(v->getValueString(length)) + length; break;
            case eAttributeBoolean: sink += v->getValueBoolean(); break;
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> sub(v->getValueTable());
                entries += walk(sub.get(), sink);
                break;
            }
            case eAttributeFloat: sink += static_cast<uint64_t>(v->getValueFloat()); break;
            case eAttributeInteger: sink += static_cast<uint32_t>(v->getValueInteger()); break;
            default: break;
        }
    }
    return entries;
}

void BM_LoadAndWalk(benchmark::State& state) {
    const std::string& bytes = file();
    uint64_t entries = 0;
    for (auto _ : state) {
        RbfAttributeFile rbf;
        rbf.setSortValues(state.range(0) != 0);
        MemoryFile in(bytes);
        rbf.load(&in);
        std::unique_ptr<IAttributeTable> root(rbf.getRootTable());
        uint64_t sink = 0;
        entries += walk(root.get(), sink);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<int64_t>(entries));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadAndWalk)->ArgName("sort")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadOnly(benchmark::State& state) {
    const std::string& bytes = file();
    for (auto _ : state) {
        RbfAttributeFile rbf;
        rbf.setSortValues(state.range(0) != 0);
        MemoryFile in(bytes);
        rbf.load(&in);
        benchmark::DoNotOptimize(rbf.getDataCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadOnly)->ArgName("sort")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

