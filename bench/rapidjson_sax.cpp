// Peer for the text reader: RapidJSON's SAX reader over the JSON form of the
// corpus, with a handler that only counts events. Reads the file into memory,
// parses it once, and fails on a parse error.
#include "bench/ReadWholeFile.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdio>

using namespace halvane;

namespace {

struct CountingHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CountingHandler> {
    unsigned long long values = 0;
    unsigned long long keys = 0;
    unsigned long long stringBytes = 0;
    unsigned long long objects = 0;

    bool Default() {
        ++values;
        return true;
    }
    bool String(const char*, rapidjson::SizeType length, bool) {
        ++values;
        stringBytes += length;
        return true;
    }
    bool Key(const char*, rapidjson::SizeType, bool) {
        ++keys;
        return true;
    }
    bool StartObject() {
        ++objects;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.json\n", argv[0]);
        return 2;
    }
    std::vector<char> bytes = readWholeFile(argv[1]);
    rapidjson::StringStream stream(bytes.data());
    rapidjson::Reader reader;
    CountingHandler handler;
    rapidjson::ParseResult ok = reader.Parse(stream, handler);
    if (!ok) {
        std::fprintf(stderr, "%s: %s at offset %zu\n", argv[1], rapidjson::GetParseError_En(ok.Code()), ok.Offset());
        return 1;
    }
    std::printf("%llu keys, %llu values, %llu objects, %llu string bytes\n", handler.keys, handler.values,
                handler.objects, handler.stringBytes);
    return 0;
}
