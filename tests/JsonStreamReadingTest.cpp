// Layout and strings are read from blocks in runs: every document reads
// to the same events, or is refused for the same reason at the same byte, as
// RapidJSON's reader gives one character at a time from memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "json/ConvertJsonToRbf.h"
#include "json/JsonInput.h"
#include "json/JsonStreamReading.h"
#include "rapidjson/reader.h"
#include "tests/TextInSupport.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

constexpr unsigned kFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseValidateEncodingFlag;

struct Recorder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Recorder> {
    std::string events;
    bool Default() {
        events += "V;";
        return true;
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        events += "S" + std::to_string(n) + ":" + std::string(s, n) + ";";
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        events += "K" + std::to_string(n) + ":" + std::string(s, n) + ";";
        return true;
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        events += "N" + std::string(s, n) + ";";
        return true;
    }
};

std::string described(const Recorder& r, const rapidjson::ParseResult& result) {
    return r.events + "| " + std::to_string(int(result.Code())) + " at " + std::to_string(result.Offset());
}

std::string readFromMemory(const std::string& json) {
    Recorder r;
    rapidjson::Reader reader;
    rapidjson::StringStream in(json.c_str());
    rapidjson::ParseResult result = reader.Parse<kFlags>(in, r);
    return described(r, result);
}

std::string readInBlocks(const std::string& json, size_t blockBytes) {
    FakeFile file(json, {3});
    JsonInput input(&file, SIZE_MAX / 2, blockBytes);
    JsonStream stream = input.start();
    Recorder r;
    rapidjson::GenericReader<JsonUtf8, JsonUtf8> reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(stream, r);
    return described(r, result);
}

// Runs of plain bytes of every length around a word's, and each kind of
// byte that ends a run: escapes good and bad, controls, the quote, valid
// UTF-8 and the forms UTF-8 refuses.
std::string randomText(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "\\n", "\\\"", "\\\\", "\\/", "\\u00e9", "\\ud83d\\ude00", "\\ud800", "\\udcff", "\\q", "\\u12",
        "\x01", "\t", "\x7f", "\"", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff", "\xc3", "\x80",
        "\xed\xa0\x80", "\xed\x9f\xbf", "\xf4\x90\x80\x80", "\xc0\xaf", "\xe0\x80\xaf", std::string(1, '\0'),
    };
    std::string text;
    for (int n = int(random() % 4); n >= 0; --n) {
        size_t run = random() % 40;
        for (size_t i = 0; i < run; ++i) {
            char c = char(' ' + random() % 95);
            text += c == '"' || c == '\\' ? 'x' : c;
        }
        if (random() % 3 != 0) text += pieces[random() % pieces.size()];
    }
    return text;
}

TEST(JsonStringRuns, ReadAsTheReaderReadsFromMemory) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 4000; ++round) {
        std::string json = "{\"" + randomText(random) + "\": \"" + randomText(random) + "\", \"n\": 1}";
        std::string expected = readFromMemory(json);
        for (size_t block : {json.size() + 1, size_t(1) + random() % json.size()})
            ASSERT_EQ(readInBlocks(json, block), expected) << "blocks of " << block << " in " << json;
    }
}

std::string convertInBlocks(const std::string& json, size_t blockBytes) {
    return describeConverted([&] {
        FakeFile input(json, {3});
        MemoryFile output;
        JsonReadLimits limits;
        limits.blockBytes = blockBytes;
        convertJsonToRbf(&input, &output, {}, limits);
        return output.written();
    });
}

// The converter takes a plain key or string whole in a block straight from
// the block; cut by a block's end, or in blocks of one byte, never. Both
// convert and refuse alike.
TEST(JsonStringRuns, ConvertedAlikeWholeOrCut) {
    std::mt19937 random(1314);
    for (int round = 0; round < 1500; ++round) {
        std::string json = "{\"" + randomText(random) + "\": \"" + randomText(random) + "\", \"" + randomText(random) +
                           "\": {\"@float\": \"" + randomText(random) + "\"}}";
        std::string oneByte = convertInBlocks(json, 1);
        ASSERT_EQ(convertInBlocks(json, json.size() + 1), oneByte) << json;
        size_t block = 1 + random() % json.size();
        ASSERT_EQ(convertInBlocks(json, block), oneByte) << "blocks of " << block << " in " << json;
    }
}

// Each byte value after runs of every length up to three words, for both
// scans on both paths.
TEST(JsonStringRuns, RunsEndAtTheFirstByteOutside) {
    struct Scan {
        const char* name;
        char filler;
        bool (*inside)(int b);
        size_t (*bytePath)(const char*);
        size_t (*usedPath)(const char*);
    };
    const Scan scans[] = {
        {"string", 'a', [](int b) { return b >= 0x20 && b < 0x80 && b != '"' && b != '\\'; }, json_byte_runs::stringRun,
         json_runs::stringRun},
        {"layout", ' ', [](int b) { return b == ' ' || b == '\n' || b == '\r' || b == '\t'; },
         json_byte_runs::layoutRun, json_runs::layoutRun},
    };
    for (const Scan& scan : scans)
        for (int b = 0; b < 256; ++b)
            for (size_t run = 0; run < 48; ++run) {
                std::string bytes(run, scan.filler);
                bytes += char(b);
                bytes += std::string(kStringRunOverread + 1, '\0');
                size_t want = scan.inside(b) ? run + 1 : run;
                ASSERT_EQ(scan.bytePath(bytes.data()), want) << scan.name << ": " << b << " after " << run;
                ASSERT_EQ(scan.usedPath(bytes.data()), want) << scan.name << ": " << b << " after " << run;
            }
}

}  // namespace
