// The module's C surface: one call per conversion, each returning a result
// that JavaScript reads and then frees. Nothing is kept between calls.
#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <emscripten/emscripten.h>

#include "halvane/Error.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/UcsFile.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"

namespace halvane {

namespace {

// The output of one conversion, or the records of its failure, encoded for
// JavaScript: for each record, outermost first, the source file's UTF-8
// length and bytes, the line, the message's length and bytes (all lengths
// and lines 32-bit little-endian, as wasm stores them).
struct WebResult {
    MemoryFile output;
    std::string failure;
    bool failed = false;
};

void appendWord(std::string& out, uint32_t word) { out.append(reinterpret_cast<const char*>(&word), sizeof word); }

void appendText(std::string& out, const std::string& text) {
    appendWord(out, static_cast<uint32_t>(text.size()));
    out += text;
}

void recordFailure(WebResult& result, const QuorException& records) {
    result.failed = true;
    result.output.clearWritten();
    for (const QuorException* r = &records; r; r = r->previous) {
        appendText(result.failure, r->file.toUtf8());
        appendWord(result.failure, static_cast<uint32_t>(r->line));
        appendText(result.failure, r->message.toUtf8());
    }
}

// Runs `convert` into a new result. A refusal arrives as records; memory
// running out gives an "Out of memory" record, as in the tool, though of
// this file's line.
template <class Convert>
WebResult* run(Convert&& convert) {
    auto result = std::make_unique<WebResult>();
    std::unique_ptr<QuorException> records;
    try {
        records = catchRecords([&] { convert(result->output); });
    } catch (const std::bad_alloc&) {
        records.reset(new QuorException(nullptr, u"Out of memory"));
    }
    if (records) recordFailure(*result, *records);
    return result.release();
}

std::string_view bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

ToRbfSettings toRbfSettings(int cache, int canonical, int exactFloats) {
    ToRbfSettings settings;
    settings.cacheData = cache != 0;
    settings.layout = canonical ? RbfLayout::Canonical : RbfLayout::Normal;
    settings.exactFloats = exactFloats != 0;
    return settings;
}

}  // namespace

}  // namespace halvane

using halvane::WebResult;

extern "C" {

EMSCRIPTEN_KEEPALIVE WebResult* halvane_rbf_to_text(const uint8_t* rbf, size_t rbfSize, int sort, int separator,
                                                    int exactFloats, const uint8_t* ucs, size_t ucsSize,
                                                    const uint8_t* ucsName, size_t ucsNameSize, int32_t ucsThreshold) {
    using namespace halvane;
    return run([&](MemoryFile& output) {
        // Loaded as the tool loads its -u file, before the conversion starts.
        std::unique_ptr<UcsFile> table;
        if (ucs) {
            table = std::make_unique<UcsFile>();
            table->loadFromMemory(ucs, ucsSize, QuorString::fromUtf8(std::string(bytes(ucsName, ucsNameSize))));
        }
        TextWriterSettings settings;
        settings.separator = static_cast<uint8_t>(separator);
        settings.sortValues = sort != 0;
        settings.ucsFile = table.get();
        settings.ucsThreshold = ucsThreshold;
        settings.exactFloats = exactFloats != 0;
        MemoryFile input(bytes(rbf, rbfSize));
        convertRbfToText(&input, &output, settings);
    });
}

EMSCRIPTEN_KEEPALIVE WebResult* halvane_rbf_to_json(const uint8_t* rbf, size_t rbfSize, int sort) {
    using namespace halvane;
    return run([&](MemoryFile& output) {
        MemoryFile input(bytes(rbf, rbfSize));
        convertRbfToJson(&input, &output, JsonWriterSettings{sort != 0});
    });
}

EMSCRIPTEN_KEEPALIVE WebResult* halvane_text_to_rbf(const uint8_t* text, size_t textSize, int cache, int canonical,
                                                    int exactFloats) {
    using namespace halvane;
    return run([&](MemoryFile& output) {
        MemoryFile input(bytes(text, textSize));
        convertTextToRbf(&input, &output, toRbfSettings(cache, canonical, exactFloats));
    });
}

EMSCRIPTEN_KEEPALIVE WebResult* halvane_json_to_rbf(const uint8_t* json, size_t jsonSize, int cache, int canonical) {
    using namespace halvane;
    return run([&](MemoryFile& output) {
        // JSON numbers are always read exactly. The input is in memory
        // already, so it is read as one block: stepping between blocks
        // costs more here than natively, and saves no memory.
        MemoryFile input(bytes(json, jsonSize));
        JsonReadLimits limits;
        limits.blockBytes = std::max<size_t>(jsonSize, 1);
        convertJsonToRbf(&input, &output, toRbfSettings(cache, canonical, 0), limits);
    });
}

EMSCRIPTEN_KEEPALIVE int halvane_result_failed(const WebResult* result) { return result->failed; }

// The output's bytes, or the encoded records of a failure.
EMSCRIPTEN_KEEPALIVE const char* halvane_result_data(const WebResult* result) {
    return result->failed ? result->failure.data() : result->output.written().data();
}

EMSCRIPTEN_KEEPALIVE size_t halvane_result_size(const WebResult* result) {
    return result->failed ? result->failure.size() : result->output.written().size();
}

EMSCRIPTEN_KEEPALIVE void halvane_result_free(WebResult* result) { delete result; }

// Bytes the allocator holds for the program, so that tests can tell a call
// that leaves memory behind.
EMSCRIPTEN_KEEPALIVE size_t halvane_heap_in_use() { return static_cast<size_t>(mallinfo().uordblks); }

// The version of the sources the module was built from, the tool's.
EMSCRIPTEN_KEEPALIVE const char* halvane_version() { return HALVANE_VERSION; }

}  // extern "C"
