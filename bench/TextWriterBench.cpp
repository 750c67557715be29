// Text output speed: bytes of text per second for a generated tree of over a
// million entries, next to a plain read-and-write copy of the same number of
// bytes through the same kind of file; and the float formatting against the
// C library's printf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/FloatText.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfWriter.h"
#include "textout/ConvertRbfToText.h"
#include "textout/TextAttributeWriter.h"

using namespace halvane;

namespace {

// Takes every byte and keeps only the count, so the copy and the writer pay
// for one virtual write call per block and nothing else.
struct SinkFile final : IFile {
    uint64_t bytes = 0;
    void close() override {}
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void* buffer, size_t itemSize, size_t count) override {
        benchmark::DoNotOptimize(buffer);
        bytes += itemSize * count;
    }
};

constexpr int kTables = 25000;
constexpr int kEntriesPerTable = 40;  // plus one nested table each: 1,025,000 entries

void setKey(RbfWriter& w, const std::string& key) { w.setKey(key.data(), static_cast<uint32_t>(key.size())); }

// Distinct values everywhere, so the writer's caching merges nothing.
const std::string& generatedRbf() {
    static const std::string rbf = [] {
        std::vector<std::string> keys;
        for (int k = 0; k < kEntriesPerTable; ++k) keys.push_back("attribute_" + std::to_string(k));
        RbfWriter w;
        w.initialise();
        w.pushTable();
        for (int t = 0; t < kTables; ++t) {
            setKey(w, "unit_" + std::to_string(t));
            w.pushTable();
            for (int k = 0; k < kEntriesPerTable; ++k) {
                setKey(w, keys[k]);
                int v = t * kEntriesPerTable + k;
                switch (k % 4) {
                    case 0: w.setValueInteger(v); break;
                    case 1: w.setValueFloat(static_cast<float>(v) * 0.37f); break;
                    case 2: {
                        std::string s = "text value " + std::to_string(v);
                        w.setValueString(s.data(), static_cast<uint32_t>(s.size()));
                        break;
                    }
                    default: w.setValueBoolean(v % 3 == 0); break;
                }
                w.setTable();
            }
            w.setValueTable(w.popTable());
            w.setTable();
        }
        w.setValueTable(w.popTable());
        MemoryFile out;
        w.writeToFile(&out, false);
        return out.written();
    }();
    return rbf;
}

uint64_t textSize() {
    static const uint64_t size = [] {
        MemoryFile in(generatedRbf());
        SinkFile sink;
        convertRbfToText(&in, &sink);
        return sink.bytes;
    }();
    return size;
}

// Loading and writing, as the tool does it.
void BM_ConvertRbfToText(benchmark::State& state) {
    textSize();  // builds the fixture outside the timed loop
    for (auto _ : state) {
        MemoryFile in(generatedRbf());
        SinkFile sink;
        convertRbfToText(&in, &sink);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textSize()));
}
BENCHMARK(BM_ConvertRbfToText)->Unit(benchmark::kMillisecond);

// Loading only, to tell its share of the whole from the writer's.
void BM_LoadOnly(benchmark::State& state) {
    generatedRbf();
    for (auto _ : state) {
        MemoryFile in(generatedRbf());
        RbfAttributeFile file;
        file.load(&in);
    }
    state.counters["rbf_bytes"] = static_cast<double>(generatedRbf().size());
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

// Writing only, over a tree loaded once, read directly as the converter does.
void BM_TextWriterOnly(benchmark::State& state) {
    MemoryFile in(generatedRbf());
    RbfAttributeFile file;
    file.load(&in);
    for (auto _ : state) {
        SinkFile sink;
        TextAttributeWriter writer(&sink);
        RbfTree tree = file.getTree();
        writer.writeTree(tree);
        writer.finish();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textSize()));
    state.counters["text_bytes"] = static_cast<double>(textSize());
    state.counters["entries"] = kTables * (kEntriesPerTable + 1);
}
BENCHMARK(BM_TextWriterOnly)->Unit(benchmark::kMillisecond);

// The floor: the same number of bytes read from one file and written to
// another in 1024-byte blocks.
void BM_PlainCopy(benchmark::State& state) {
    std::string source(textSize(), 'x');
    for (auto _ : state) {
        MemoryFile in(source);
        SinkFile sink;
        char block[1024];
        size_t n;
        while ((n = in.read(block, 1, sizeof block)) != 0) sink.write(block, 1, n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

std::vector<float> sampleFloats() {
    std::mt19937 rng(7);
    std::vector<float> values;
    for (int i = 0; i < 4096; ++i) {
        // Half everyday magnitudes, half arbitrary bit patterns.
        if (i % 2) {
            values.push_back(std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng));
        } else {
            uint32_t bits = rng() & 0x7F7FFFFFu;  // finite
            float f;
            std::memcpy(&f, &bits, sizeof f);
            values.push_back(f);
        }
    }
    return values;
}

void BM_FloatText(benchmark::State& state) {
    std::vector<float> values = sampleFloats();
    char out[kFloatTextMax];
    for (auto _ : state)
        for (float v : values) benchmark::DoNotOptimize(formatFloat(v, out));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FloatText);

void BM_FloatSnprintf(benchmark::State& state) {
    std::vector<float> values = sampleFloats();
    char out[32];
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.7gf", static_cast<double>(v)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FloatSnprintf);

}  // namespace
