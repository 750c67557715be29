// Fuzz target: any bytes as JSON. The conversion either refuses them with a
// message, or writes an RBF file; then that file must convert to JSON, in
// file order, and that JSON back to the same RBF bytes. So whatever the
// reader takes, the writer can say, and the reader takes what it said.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "halvane/MemoryFile.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"

using namespace halvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFile input(std::string_view(reinterpret_cast<const char*>(data), size)), rbf;
    if (quorRefusal([&] { convertJsonToRbf(&input, &rbf); })) return 0;

    MemoryFile rbfIn(rbf.written()), json;
    if (auto refusal = quorRefusal([&] { convertRbfToJson(&rbfIn, &json, {.sortValues = false}); }))
        fuzzFail("the RBF read from JSON does not convert to JSON: " + refusal->toUtf8());
    MemoryFile jsonIn(json.written()), again;
    if (auto refusal = quorRefusal([&] { convertJsonToRbf(&jsonIn, &again); }))
        fuzzFail("the JSON written is refused: " + refusal->toUtf8() + "\n" + json.written());
    fuzzCheck(again.written() == rbf.written(), "JSON -> RBF -> JSON -> RBF changed the RBF");
    return 0;
}
