// Building and writing the shared benchmark tree (a little over a million
// entries), with and without caching, and through the canonical layout; and
// a small tree over and over.
// Reports entries per second and the writer's memory per entry: the growth
// of the process's resident memory while the tree is built, before it is
// written (the writer's large arrays are mapped outside the heap, so heap
// statistics miss them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include <unistd.h>

#include "bench/BenchTree.h"
#include "halvane/IFile.h"
#include "halvane/RbfWriter.h"
#include "tests/support/WriteSteps.h"

using namespace halvane;

namespace {

// Resident bytes now (Linux), or 0 where that cannot be read.
size_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0, resident = 0;
    int got = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    return got == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Discards what is written, counting the bytes.
class NullFile : public IFile {
public:
    void close() override {}
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void*, size_t itemSize, size_t count) override { bytes += itemSize * count; }
    size_t bytes = 0;
};

void runWriter(benchmark::State& state, bool caching, bool canonical) {
    const bench::Tree& tree = bench::tree();
    size_t fileBytes = 0;
    double memoryPerEntry = 0;
    uint32_t saved = 0;
    for (auto _ : state) {
        size_t before = residentBytes();
        RbfWriter w;
        w.setCachingEnabled(caching);
        w.initialise();
        tree.build(w);
        size_t after = residentBytes();
        memoryPerEntry = after > before ? double(after - before) / double(tree.entries) : 0;
        NullFile out;
        writeBuiltTree(w, &out, canonical);
        fileBytes = out.bytes;
        saved = w.getBytesSavedByCaching();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * tree.entries));
    state.counters["entries"] = double(tree.entries);
    state.counters["resident_bytes_per_entry"] = memoryPerEntry;
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["saved_bytes"] = double(saved);
}

void BM_WriteCached(benchmark::State& state) { runWriter(state, true, false); }
void BM_WriteUncached(benchmark::State& state) { runWriter(state, false, false); }
void BM_WriteCanonical(benchmark::State& state) { runWriter(state, true, true); }

// A tree of about 520 entries, made by a fresh writer each time, as list
// mode does per file: here the cost of starting up counts, not only that of
// each entry.
void BM_WriteSmallTree(benchmark::State& state) {
    static const bench::Tree small(1);
    for (auto _ : state) {
        RbfWriter w;
        w.initialise();
        small.build(w);
        NullFile out;
        w.writeToFile(&out, false);
        benchmark::DoNotOptimize(out.bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * small.entries));
}

BENCHMARK(BM_WriteCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSmallTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCanonical)->Unit(benchmark::kMillisecond);

}  // namespace
