// Building and writing an RBF file of a little over a million entries, with
// and without caching, and through the canonical layout. Reports entries per
// second and the writer's heap use per entry (glibc's count of bytes in use,
// taken after the tree is built and before it is written).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "attrlib/IFile.h"
#include "attrlib/RbfWriter.h"

namespace {

// Discards what is written, counting the bytes.
class NullFile : public IFile {
public:
    void close() override {}
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void*, size_t itemSize, size_t count) override { bytes += itemSize * count; }
    size_t bytes = 0;
};

enum class OpKind : uint8_t { Key, Integer, Float, String, Boolean, Push, PopStore };

struct Op {
    OpKind kind;
    uint32_t value;
};

// The tree: 2000 tables under the root, each of 500 entries drawn from 300
// key names; values are integers, floats, booleans and strings from a pool
// of 20000 (so strings repeat); every 25th entry is a small table, and many
// of those are alike.
struct Workload {
    std::vector<std::string> keys;
    std::vector<std::string> strings;
    std::vector<Op> ops;
    size_t entries = 0;

    Workload() {
        for (int i = 0; i < 300; ++i) keys.push_back("key_" + std::to_string(i));
        for (int i = 0; i < 20000; ++i) strings.push_back("text value number " + std::to_string(i));
        uint32_t random = 12345;
        auto next = [&] { return random = random * 1664525u + 1013904223u; };
        ops.push_back({OpKind::Push, 0});
        for (uint32_t t = 0; t < 2000; ++t) {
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

const Workload& workload() {
    static const Workload instance;
    return instance;
}

void runWriter(benchmark::State& state, bool caching, bool canonical) {
    const Workload& load = workload();
    size_t fileBytes = 0;
    double heapPerEntry = 0;
    uint32_t saved = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        RbfWriter w;
        w.setCachingEnabled(caching);
        w.initialise();
        load.build(w);
        heapPerEntry = double(mallinfo2().uordblks - before) / double(load.entries);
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
    state.SetItemsProcessed(int64_t(state.iterations() * load.entries));
    state.counters["entries"] = double(load.entries);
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

