// Fuzz target: any bytes as JSON. The conversion either refuses them with a
// message, or writes an RBF file; then that file must convert to JSON, in
// file order, and that JSON back to the same RBF bytes. So whatever the
// reader takes, the writer can say, and the reader takes what it said. Read
// in small blocks, the bytes give the same file or the same refusal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "halvane/MemoryFile.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"

using namespace halvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemoryFile input(bytes), rbf;
    std::optional<QuorString> refused = quorRefusal([&] { convertJsonToRbf(&input, &rbf); });
    // Read again in small blocks, which the input's length picks, so that
    // tokens are cut at every place: the same refusal or the same file.
    MemoryFile inBlocks(bytes), rbfInBlocks;
    std::optional<QuorString> refusedInBlocks =
        quorRefusal([&] { convertJsonToRbf(&inBlocks, &rbfInBlocks, {}, {.blockBytes = 1 + size % 13}); });
    fuzzCheck(refused == refusedInBlocks && rbf.written() == rbfInBlocks.written(),
              "JSON read in small blocks reads otherwise");
    if (refused) return 0;

    MemoryFile rbfIn(rbf.written()), json;
    if (auto refusal = quorRefusal([&] { convertRbfToJson(&rbfIn, &json, {.sortValues = false}); }))
        fuzzFail("the RBF read from JSON does not convert to JSON: " + refusal->toUtf8());
    MemoryFile jsonIn(json.written()), again;
    if (auto refusal = quorRefusal([&] { convertJsonToRbf(&jsonIn, &again); }))
        fuzzFail("the JSON written is refused: " + refusal->toUtf8() + "\n" + json.written());
    fuzzCheck(again.written() == rbf.written(), "JSON -> RBF -> JSON -> RBF changed the RBF");
    return 0;
}
