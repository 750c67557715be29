// Building and writing the shared benchmark tree (a little over a million
// entries), with and without caching, and through the canonical layout.
// Reports entries per second and the writer's heap use per entry (glibc's
// count of bytes in use, taken after the tree is built and before it is
// written).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>

#include "attrlib/IFile.h"
#include "attrlib/RbfWriter.h"
#include "bench/BenchTree.h"

namespace {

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
    double heapPerEntry = 0;
    uint32_t saved = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        RbfWriter w;
        w.setCachingEnabled(caching);
        w.initialise();
        tree.build(w);
        heapPerEntry = double(mallinfo2().uordblks - before) / double(tree.entries);
        NullFile out;
        if (canonical) {
            RbfWriter second;
            second.initialise();
            w.rewriteInAltLayout(&second);
            second.writeToFile(&out, true);
        } else {
            w.writeToFile(&out, false);
        }
        fileBytes = out.bytes;
        saved = w.getBytesSavedByCaching();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * tree.entries));
    state.counters["entries"] = double(tree.entries);
    state.counters["heap_bytes_per_entry"] = heapPerEntry;
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["saved_bytes"] = double(saved);
}

void BM_WriteCached(benchmark::State& state) { runWriter(state, true, false); }
void BM_WriteUncached(benchmark::State& state) { runWriter(state, false, false); }
void BM_WriteCanonical(benchmark::State& state) { runWriter(state, true, true); }

BENCHMARK(BM_WriteCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCanonical)->Unit(benchmark::kMillisecond);

}  // namespace
