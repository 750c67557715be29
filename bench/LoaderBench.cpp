// Loading the shared benchmark tree's RBF file and reading every value of
// it, as the text writer does; with sorting on and off, for the file the
// writer makes without caching (nothing shared), with caching, and in the
// canonical layout (runs already in key order).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchTree.h"
#include "halvane/IAttributeTable.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RgdDictionary.h"

using namespace halvane;

namespace {

// Each value is both a benchmark's first argument and an index into the array in file(), so the
// two orders must match.
enum FileKind { kUncached, kCached, kCanonical };

// The first call builds all three files and later calls reuse them. Both benchmarks call this
// before their timed loop, which keeps the building out of the measurement. `kind` is not
// range-checked.
const std::string& file(int64_t kind) {
    static const std::string files[] = {bench::file(false, false), bench::file(true, false), bench::file(true, true)};
    return files[kind];
}

// Returns the number of entries at every depth below `table`, recursing into table values. What it
// reads is added to `sink`, so the compiler cannot drop the reads.
uint64_t walk(IAttributeTable* table, uint64_t& sink) {
    RgdDictionary* dictionary = RgdDictionary::getSingleton();
    uint64_t entries = 0;
    uint32_t n = table->getChildCount();
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<IAttributeValue> v(table->getChild(i));
        uint32_t length;
        // Adds the text's address and length; the key's bytes themselves are not read.
        sink += reinterpret_cast<uintptr_t>(dictionary->hashToAscii(v->getName(), length)) + length;
        ++entries;
        switch (v->getType()) {
            case eAttributeString: sink += reinterpret_cast<uintptr_t>(v->getValueString(length)) + length; break;
            case eAttributeBoolean: sink += v->getValueBoolean(); break;
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> sub(v->getValueTable());
                // A table entry counts once for itself and once for each entry inside: a nested
                // table of 4 adds 5.
                entries += walk(sub.get(), sink);
                break;
            }
            // The benchmark tree's floats run from 0 to 249.75, so the conversion to unsigned
            // stays in range.
            case eAttributeFloat: sink += static_cast<uint64_t>(v->getValueFloat()); break;
            case eAttributeInteger: sink += static_cast<uint32_t>(v->getValueInteger()); break;
            default: break;
        }
    }
    return entries;
}

void BM_LoadAndWalk(benchmark::State& state) {
    const std::string& bytes = file(state.range(0));
    uint64_t entries = 0;
    for (auto _ : state) {
        RbfAttributeFile rbf;
        // Set before load(), which is where the sorting takes place.
        rbf.setSortValues(state.range(1) != 0);
        MemoryFile in(bytes);
        rbf.load(&in);
        std::unique_ptr<IAttributeTable> root(rbf.getRootTable());
        uint64_t sink = 0;
        entries += walk(root.get(), sink);
        benchmark::DoNotOptimize(sink);
    }
    // `entries` has been summed over all iterations, as the library expects for its rate.
    state.SetItemsProcessed(static_cast<int64_t>(entries));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void BM_LoadOnly(benchmark::State& state) {
    const std::string& bytes = file(state.range(0));
    for (auto _ : state) {
        RbfAttributeFile rbf;
        rbf.setSortValues(state.range(1) != 0);
        MemoryFile in(bytes);
        rbf.load(&in);
        benchmark::DoNotOptimize(rbf.getDataCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// file: 0 uncached, 1 cached, 2 canonical.
void fileAndSortArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"file", "sort"});
    // Gives six runs per benchmark: each file sorted, then unsorted.
    for (int64_t kind : {kUncached, kCached, kCanonical})
        for (int64_t sort : {1, 0}) b->Args({kind, sort});
}

BENCHMARK(BM_LoadAndWalk)->Apply(fileAndSortArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnly)->Apply(fileAndSortArgs)->Unit(benchmark::kMillisecond);

}  // namespace
