// RBF to JSON: what each tree is written as, and trees that come back from
// JSON bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/JsonText.h"
#include "tests/JsonSupport.h"
#include "tests/RbfWriterSupport.h"
#include "tests/TextInSupport.h"
#include "tests/support/TextCorpus.h"

using namespace halvane;

namespace {

// A tree with a single entry `k` holding `bits` as a float.
std::string floatTree(uint32_t bits) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    w.setKey("k", 1);
    w.setValueFloat(std::bit_cast<float>(bits));
    w.setTable();
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.write(out);
    return out.written();
}

TEST(JsonMapping, TreesAreWrittenAsThisJson) {
    struct Case {
        const char* tree;  // tests/RbfWriterSupport.h notation
        std::string json;
    };
    const std::vector<Case> cases = {
        {"{}", "{}\n"},
        {"{a: 1; b: -2147483648; c: true; d: false;}",
         "{\n  \"a\": 1,\n  \"b\": -2147483648,\n  \"c\": true,\n  \"d\": false\n}\n"},
        {"{s: \"plain\"; e: \"\";}", "{\n  \"e\": \"\",\n  \"s\": \"plain\"\n}\n"},
        {"{t: {}; u: {v: {w: 1;};};}", "{\n  \"t\": {},\n  \"u\": {\n    \"v\": {\n      \"w\": 1\n    }\n  }\n}\n"},
        // Sorted by key bytes; duplicates kept in file order.
        {"{b: 1; a: 2; b: 3; B: 4;}", "{\n  \"B\": 4,\n  \"a\": 2,\n  \"b\": 1,\n  \"b\": 3\n}\n"},
        // Quotes, backslashes and control bytes escaped; 0x7F and UTF-8 pass.
        {"{s: \"q\\ \x01\x1f\x7f\b\f\n\r\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\";}",
         "{\n  \"s\": \"q\\\\ \\u0001\\u001f\x7f\\b\\f\\n\\r\\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"\n}\n"},
        // Bytes outside valid UTF-8: lone, overlong, surrogate, past U+10FFFF, cut short.
        {"{s: \"\xff\x80\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82\";}",
         "{\n  \"s\": "
         "\"\\udcff\\udc80\\udcc0\\udcaf\\udced\\udca0\\udc80\\udcf4\\udc90\\udc80\\udc80\\udce2\\udc82\"\n}"
         "\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(rbfToJson(rbftest::writeText(c.tree)), c.json) << c.tree;

    // A double quote, which the tree notation cannot hold, and a key with one.
    EXPECT_EQ(rbfToJson(jsonToRbf("{\"s\": \"a\\\"b\"}")), "{\n  \"s\": \"a\\\"b\"\n}\n");
    // File order when not sorting.
    EXPECT_EQ(rbfToJson(rbftest::writeText("{b: 1; a: 2;}"), {.sortValues = false}), "{\n  \"b\": 1,\n  \"a\": 2\n}\n");
}

TEST(JsonMapping, FloatsAreTheShortestTextThatReadsBack) {
    struct Case {
        uint32_t bits;
        const char* json;
    };
    const std::vector<Case> cases = {
        {0x3F9DF3B6, "1.234"},
        {0x3DCCCCCD, "0.1"},
        {0x3727C5AC, "1e-05"},
        {0x00800000, "1.1754944e-38"},
        {0x00000001, "1e-45"},
        {0x007FFFFF, "1.1754942e-38"},
        {0x80000001, "-1e-45"},
        {0x3EAAAAAB, "0.33333334"},
        {0x4AFFFFFF, "8388607.5"},
        // Whole numbers, -0.0, the infinities and NaN are typed.
        {0x00000000, "{\"@float\": 0}"},
        {0x80000000, "{\"@float\": \"-0\"}"},
        {0x3F800000, "{\"@float\": 1}"},
        {0x42C80000, "{\"@float\": 100}"},
        {0xC20C0000, "{\"@float\": -35}"},
        {0x49742400, "{\"@float\": 1e+06}"},
        {0x4B000001, "{\"@float\": 8388609}"},
        {0x4E932C06, "{\"@float\": 1234567936}"},
        {0x60820FDF, "{\"@float\": 7.497564e+19}"},
        {0x7F7FFFFF, "{\"@float\": 3.4028235e+38}"},
        {0x7F800000, "{\"@float\": \"inf\"}"},
        {0xFF800000, "{\"@float\": \"-inf\"}"},
        {0x7FC00000, "{\"@float\": \"nan\"}"},
    };
    for (const Case& c : cases) {
        std::string json = rbfToJson(floatTree(c.bits));
        EXPECT_EQ(json, std::string("{\n  \"k\": ") + c.json + "\n}\n") << std::hex << c.bits;
        EXPECT_EQ(jsonToRbf(json), floatTree(c.bits)) << std::hex << c.bits;
    }
    // Bit patterns spread over the whole range, NaNs aside, read back to themselves.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 196613) {
        if (std::isnan(std::bit_cast<float>(uint32_t(bits)))) continue;
        std::string rbf = floatTree(uint32_t(bits));
        ASSERT_EQ(jsonToRbf(rbfToJson(rbf)), rbf) << std::hex << bits;
    }
}

// The float text is std::to_chars' shortest text, typed for whole numbers,
// also where a faster path makes it: over the values with short exact
// decimals, their neighbours, and random patterns.
TEST(JsonMapping, FloatTextIsTheShortestText) {
    auto reference = [](float v) {
        char buf[64];
        std::string text(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        if (std::trunc(v) != v) return text;
        return "{\"@float\": " + (std::signbit(v) && v == 0 ? std::string("\"-0\"") : text) + "}";
    };
    std::vector<float> values;
    for (int i = -20000; i <= 20000; ++i) {
        for (float scale : {1.0f, 0.25f, 0.001f, 1e-6f, 100.0f, 1000.0f, 0.125f}) values.push_back(float(i) * scale);
        values.push_back(float(i) / 1000.0f);
    }
    for (float p = 1e-7f; p < 1e8f; p *= 10) {
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0f));
        values.push_back(std::nextafter(p, 1e30f));
    }
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) {
        float v = std::bit_cast<float>(uint32_t(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (float v : values) {
        char buf[kJsonFloatTextMax];
        ASSERT_EQ(std::string(buf, formatJsonFloat(v, buf)), reference(v)) << v;
    }
}

// Any byte string, in a key's value, survives RBF -> JSON -> RBF.
TEST(JsonMapping, ByteStringsSurvive) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string s(random() % 24, '\0');
        for (char& c : s) c = char(random() % 3 ? random() % 256 : 0x80 + random() % 128);
        RbfWriter w;
        w.initialise();
        w.pushTable();
        w.setKey("s", 1);
        w.setValueString(s.data(), uint32_t(s.size()));
        w.setTable();
        w.setValueTable(w.popTable());
        MemoryFile out;
        w.write(out);
        ASSERT_EQ(jsonToRbf(rbfToJson(out.written())), out.written()) << rbftest::hex(s);
    }
}

// The writer puts a key in place without escaping exactly when
// writeJsonKey would write its bytes unchanged between the quotes.
TEST(JsonMapping, PlainKeysAreTheOnesWrittenUnchanged) {
    std::vector<std::string> keys = {"", "a", "@float", "@", "a@", "\"", "\\", "\x7f", "\x1f", "\xc3\xa9", "\xc3"};
    std::mt19937 random(11);
    for (int round = 0; round < 5000; ++round) {
        std::string k(random() % 12, '\0');
        for (char& c : k) c = char(random() % 2 ? 'a' + random() % 26 : random() % 256);
        keys.push_back(k);
    }
    int plain = 0;
    for (const std::string& k : keys) {
        MemoryFile file;
        {
            OutputBuffer out(&file);
            writeJsonKey(out, k.data(), uint32_t(k.size()));
        }
        bool unchanged = file.written() == '"' + k + '"';
        EXPECT_EQ(isPlainJsonKey(k.data(), uint32_t(k.size())), unchanged) << rbftest::hex(k);
        plain += unchanged;
    }
    EXPECT_GT(plain, 100);
}

// RBF -> JSON -> RBF gives the same bytes: for the text corpus (sorted, as
// JSON is written by default) and for random trees (in file order).
TEST(JsonMapping, TreesComeBackBitForBit) {
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        std::string rbf = textToRbf(makeTextCorpus({.seed = seed, .minBytes = 100 * 1024}));
        EXPECT_TRUE(jsonToRbf(rbfToJson(rbf)) == rbf) << "seed " << seed;
    }
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::string rbf = RandomTree(seed).rbf();
        std::string back = jsonToRbf(rbfToJson(rbf, {.sortValues = false}));
        ASSERT_EQ(describeRbf(back), describeRbf(rbf)) << "seed " << seed;
        ASSERT_TRUE(back == rbf) << "seed " << seed;
    }
}

}  // namespace
