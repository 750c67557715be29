// Text-to-RBF throughput. Compare the whole-file figures with ReadOnlyPass,
// which touches every byte of the same corpus and does nothing else.
#include <benchmark/benchmark.h>

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/support/TextCorpus.h"
#include "textin/ConvertTextToRbf.h"
#include "textin/InputBuffer.h"
#include "textin/NumberScanner.h"
#include "textin/StringScanner.h"
#include "textin/TextAttributeReader.h"

using namespace halvane;

namespace {

const std::string& corpus() {
    static const std::string text = makeTextCorpus({.seed = 7, .minBytes = size_t(64) << 20});
    return text;
}

// The same text repeated until it is at least `bytes` long.
std::string repeated(std::string_view piece, size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

void ReadOnlyPass(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        MemoryFile input(text);
        char block[1024];
        uint64_t sum = 0;
        while (size_t n = input.read(block, 1, sizeof block))
            for (size_t i = 0; i < n; ++i) sum += uint8_t(block[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReadOnlyPass)->Unit(benchmark::kMillisecond);

// Every byte through ensure, byte access and advance, as the reader's loop does.
void InputBufferWalk(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        MemoryFile input(text);
        InputBuffer buffer(&input);
        uint64_t sum = 0;
        while (buffer.ensure(0)) {
            sum += buffer[0];
            buffer.advance(1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(InputBufferWalk)->Unit(benchmark::kMillisecond);

// The whole conversion; the argument is the caching switch.
void TextToRbf(benchmark::State& state) {
    const std::string& text = corpus();
    ToRbfSettings settings{.cacheData = state.range(0) != 0};
    for (auto _ : state) {
        MemoryFile input(text), output;
        convertTextToRbf(&input, &output, settings);
        benchmark::DoNotOptimize(output.written().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(TextToRbf)->ArgName("caching")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The reader's main loop over white space, guides and comments only: no
// writer calls, no look-ahead beyond two bytes.
void ReaderPerByte(benchmark::State& state) {
    std::string text = "{";
    text += repeated("\r\n| | | -- a comment line\r\n\t.  |\r\n", size_t(8) << 20);
    text += "}";
    for (auto _ : state) {
        RbfWriter writer;
        writer.initialise();
        MemoryFile input(text);
        TextAttributeReader reader(&input, &writer);
        reader.parse();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReaderPerByte)->Unit(benchmark::kMillisecond);

// One scanner called over a run of tokens separated by single spaces, each
// value handed to the writer as the reader hands it.
template <ScannedToken (*scan)(InputBuffer&)>
void scanAll(benchmark::State& state, const std::string& text, int32_t skipBefore) {
    for (auto _ : state) {
        RbfWriter writer;
        writer.initialise();
        IAttributeBuilder& builder = writer;  // called as the reader calls it
        MemoryFile input(text);
        InputBuffer buffer(&input);
        while (buffer.ensure(0)) {
            buffer.advance(skipBefore);
            ScannedToken token = scan(buffer);
            int32_t after = 1;  // the space
            switch (token.kind) {
                case TokenKind::Integer: builder.setValueInteger(token.integer); break;
                case TokenKind::Float: builder.setValueFloat(token.real); break;
                case TokenKind::String:
                    builder.setValueString(token.text, uint32_t(token.length));
                    after = 2;  // the closing quote and the space
                    break;
                case TokenKind::Error: state.SkipWithError("scan error"); return;
            }
            buffer.advance(token.length + after);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

ScannedToken scanStepwiseNumber(InputBuffer& input) { return scanNumber(input, false); }

void ScanIntegers(benchmark::State& state) {
    scanAll<scanStepwiseNumber>(state, repeated("123456 -42 7 2147483647 1e3 ", size_t(4) << 20), 0);
}
BENCHMARK(ScanIntegers)->Unit(benchmark::kMillisecond);

void ScanFloats(benchmark::State& state) {
    scanAll<scanStepwiseNumber>(state, repeated("1.5f -0.25f 123.456f 1e2f 5f ", size_t(4) << 20), 0);
}
BENCHMARK(ScanFloats)->Unit(benchmark::kMillisecond);

void ScanStrings(benchmark::State& state) {
    scanAll<scanString>(
        state, repeated("\"infantry\" \"data/art/icon.tga\" \"\" \"Long name with spaces\" ", size_t(4) << 20), 1);
}
BENCHMARK(ScanStrings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
