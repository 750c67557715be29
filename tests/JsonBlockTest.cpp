// JSON is read in blocks: a token cut by a block's end at any byte reads as
// it does whole, and refusals name the same line and column.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "json/ConvertJsonToRbf.h"
#include "tests/TextInSupport.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

std::string readInBlocks(const std::string& json, size_t blockBytes, const JsonReadLimits& bounds = {}) {
    return describeConverted([&] {
        // Reads handed out three bytes at a time as well, as a pipe may.
        FakeFile input(json, {3});
        MemoryFile output;
        JsonReadLimits limits = bounds;
        limits.blockBytes = blockBytes;
        convertJsonToRbf(&input, &output, {}, limits);
        return output.written();
    });
}

// Every block size up to the document's length puts a block's end after
// every byte.
void expectSameInAnyBlocks(const std::string& json, const JsonReadLimits& limits = {}) {
    std::string whole = readInBlocks(json, json.size() + 1, limits);
    for (size_t block = 1; block <= json.size(); ++block)
        ASSERT_EQ(readInBlocks(json, block, limits), whole) << "blocks of " << block << " in " << json;
}

TEST(JsonBlocks, TokensCutAnywhereReadTheSame) {
    const std::vector<std::string> documents = {
        "\xEF\xBB\xBF{\"key\": \"value\", \"n\": -12345, \"f\": 1.5e-7, \"t\": true, \"u\": false}",
        "{\"s\": \"\\u00e9\\ud83d\\ude00\\/\\\"\\\\\\n\\udcff\\u0001x\", \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\": "
        "\"\xf0\x9f\x98\x80\"}",
        "{\"@@float\": {\"@float\": \"-0\"}, \"x\": {\"@float\": 1e39}, \"y\": {\"@float\": 35}}",
        "{\"n\": NaN, \"i\": Infinity, \"m\": -Infinity, \"d\": 123456789.123456789e-3}",
        "{\r\n  \"a\": {\r\n    \"b\": {}\r\n  },\n\t\"c\": \"x\"\n}\n   ",
    };
    for (const std::string& json : documents) expectSameInAnyBlocks(json);
}

TEST(JsonBlocks, RefusalsCutAnywhereNameTheSamePlace) {
    const std::vector<std::string> documents = {
        "\xFF\xFE{}",
        "  \n 12",
        "{\"@float\": 1}",
        "{\"a\": 1,\n \"b\": \"\xc3\xa9\xc3\xa9\", \"c\": [1]}",
        "{\"a\": \"\xc3\xa9\",\n \"b\": \"\xe2\x82\"}",
        "{\"a\": \"\xF0\x9F\x98",
        "{\"a\": \"x\\udc7f\"}",
        std::string("{\"a\": 1}\n\x00 ", 11),
        "{\"a\": {\"@float\": 1, \"b\": 2}}",
        "{\"\xc3\xa9\": 1, \"@x\": 2}",
        "{\"a\": 2147483648}",
        "{\"a\": 1" + std::string(400, '0') + ".5e-400}",
        "{\"a\": 1" + std::string(400, '0') + "}",
        "{\"a\": -Inf}",
        "{\"a\": 1,}",
    };
    for (const std::string& json : documents) {
        std::string whole = readInBlocks(json, json.size() + 1);
        ASSERT_EQ(whole.rfind("error: ", 0), 0u) << json;
        expectSameInAnyBlocks(json);
    }
}

// A number whole in a block is taken without the reader's own scan; cut by a
// block's end, or in blocks of one byte, it never is. Both read and refuse
// every number alike.
TEST(JsonBlocks, NumbersReadAsTheReaderScansThem) {
    const std::vector<std::string> starts = {"", "-", "--", "0", "00", "-0", "1", "12", "NaN", "Inf", "Infinity", "N"};
    const std::vector<std::string> rests = {"", ".", ".5", ".05", "e", "E+", "e-", "e9", "e99", "e308", "e400", "E-45",
                                            "9", "99999999999", "x", "f", "."};
    const std::vector<std::string> after = {",", "}", "]", " ", "\n", "\t", "", "x", ".", "e", "\"", "0"};
    std::mt19937 random(1213);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 1500; ++round) {
        std::string number = pick(starts);
        for (int n = int(random() % 3); n > 0; --n) number += pick(rests);
        std::string json = random() % 2 ? "{\"a\": " + number + pick(after) + ", \"b\": 1}"
                                        : "{\"a\": {\"@float\": " + number + pick(after) + "}}";
        std::string oneByte = readInBlocks(json, 1);
        ASSERT_EQ(readInBlocks(json, json.size() + 1), oneByte) << json;
        size_t block = 1 + random() % json.size();
        ASSERT_EQ(readInBlocks(json, block), oneByte) << "blocks of " << block << " in " << json;
    }
}

// Lines let go with their blocks are still counted.
TEST(JsonBlocks, PlaceAfterManyBlocks) {
    std::string json = "{\n";
    for (int i = 0; i < 500; ++i) json += "  \"k" + std::to_string(i) + "\": \"\xc3\xa9\xc3\xa9\",\n";
    json += "  \"\xc3\xa9\": null}";
    for (size_t block : {1u, 7u, 64u, 4096u})
        EXPECT_EQ(readInBlocks(json, block),
                  "error: Error while reading JSON file; on line 502, column 8:\nnull cannot be held in an attribute "
                  "tree; use a string, number, boolean or object")
            << block;
}

// The bound on the input is passed wherever the blocks end, and is named
// before any other fault.
TEST(JsonBlocks, BoundIsNamedFirst) {
    const std::string tooLarge =
        "error: Error while reading JSON file; on line 1, column 41:\nThe JSON input is larger than 40 bytes, the "
        "most that is read";
    for (size_t block : {1u, 5u, 39u, 40u, 41u, 1000u}) {
        EXPECT_EQ(readInBlocks("{\"a\": \"" + std::string(31, 'x') + "\"}", block, {.maxInputBytes = 40}),
                  "{a: \"" + std::string(31, 'x') + "\"}");
        EXPECT_EQ(readInBlocks("{\"a\": \"" + std::string(32, 'x') + "\"}", block, {.maxInputBytes = 40}), tooLarge);
        EXPECT_EQ(readInBlocks("[" + std::string(60, ' '), block, {.maxInputBytes = 40}), tooLarge);
        EXPECT_EQ(readInBlocks("{}" + std::string(60, ' '), block, {.maxInputBytes = 40}), tooLarge);
    }
}

}  // namespace
