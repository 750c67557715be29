// Text and RBF in both directions over a generated corpus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/TextInSupport.h"
#include "tests/support/TextCorpus.h"
#include "textout/ConvertRbfToText.h"

using namespace halvane;

namespace {

std::string rbfToText(const std::string& rbf) {
    MemoryFile input(rbf), output;
    convertRbfToText(&input, &output);
    return output.written();
}

// Text in the writer's own form reads to RBF and is written back byte for byte.
TEST(TextRoundTrip, WrittenTextReadsBackToTheSameBytes) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::string text = makeTextCorpus({.seed = seed, .minBytes = 100 * 1024});
        EXPECT_TRUE(rbfToText(textToRbf(text)) == text) << "seed " << seed;
    }
}

// An RBF file written as text and read again holds the same tree. Its keys
// come in no particular order, so the text (sorted by default) differs from
// the text it was made from.
TEST(TextRoundTrip, RbfThroughTextKeepsTheTree) {
    for (uint32_t seed = 11; seed <= 13; ++seed) {
        std::string rbf = textToRbf(makeTextCorpus({.seed = seed, .minBytes = 100 * 1024, .sortedKeys = false}));
        std::string again = textToRbf(rbfToText(rbf));
        EXPECT_EQ(describeRbf(again, true), describeRbf(rbf, true)) << "seed " << seed;
    }
}

// Every key RBF can hold is written, quoted where the bare form would not
// read back, and read back as the same bytes; a bare key stays bare.
TEST(TextRoundTrip, EveryKeyComesBack) {
    const std::vector<std::string> keys = {
        "plain_$9", "a.b",    "a-b",      "a b", "1x", "\xc3\xa9", "",  "say \"hi\"",
        "\"",       "a\r\nb", "\xff\x01", "--",  "{",  "x;",       "|", std::string("n\0l", 3)};
    RbfWriter w;
    w.initialise();
    w.pushTable();
    for (const std::string& key : keys) {
        w.setKey(key.data(), uint32_t(key.size()));
        w.pushTable();
        w.setKey(key.data(), uint32_t(key.size()));
        w.setValueInteger(1);
        w.setTable();
        w.setValueTable(w.popTable());
        w.setTable();
    }
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.write(out);
    std::string text = rbfToText(out.written());
    EXPECT_NE(text.find("\r\n| plain_$9: {\r\n| | plain_$9: 1;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n| \"say \"\"hi\"\"\": {\r\n| | \"say \"\"hi\"\"\": 1;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n| \"\": {\r\n"), std::string::npos) << text;
    EXPECT_EQ(describeRbf(textToRbf(text)), describeRbf(out.written(), true));
    EXPECT_TRUE(rbfToText(textToRbf(text)) == text);
}

// Text whose tables repeat, nested: each level holds `width` keys, each
// with the level below. Caching makes it a tiny RBF file that expands to
// all of it again, which must load and give the text back.
std::string nestedRepeats(int levels, int width) {
    std::string text = "-- Made by Halvane\r\n";
    std::function<void(int, std::string)> table = [&](int level, std::string guide) {
        text += "{\r\n";
        for (int k = 0; k < width; ++k) {
            text += guide + (k < 10 ? "| k0" : "| k") + std::to_string(k) + ": ";
            if (level == 1)
                text += "1.5f;\r\n";
            else
                table(level - 1, guide + "| ");
        }
        text += guide + "};\r\n";
    };
    table(levels, "");
    return text;
}

TEST(TextRoundTrip, NestedRepeatsLoadAgain) {
    struct Shape {
        int levels, width;
    } shapes[] = {{9, 4}, {17, 2}, {4, 24}};
    for (Shape shape : shapes) {
        std::string text = nestedRepeats(shape.levels, shape.width);
        std::string rbf = textToRbf(text);
        EXPECT_LT(rbf.size(), 2000u);
        EXPECT_TRUE(rbfToText(rbf) == text) << shape.levels << " levels of " << shape.width;
    }
}

// The converters hold no shared state of their own, and the library's
// shared pieces (the key dictionary, the recycled blocks) guard themselves:
// conversions on several threads at once give what each gives alone. Each
// thread has keys of its own and keys that all threads share.
TEST(TextRoundTrip, ConversionsRunOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    std::vector<std::string> texts, expected;
    for (int t = 0; t < kThreads; ++t) {
        texts.push_back(makeTextCorpus({.seed = uint32_t(100 + t), .minBytes = 48 * 1024, .sortedKeys = t % 2 == 0}));
        expected.push_back(rbfToText(textToRbf(texts.back(), {.exactFloats = t % 2 == 1})));
    }
    std::vector<std::string> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                got[t] = rbfToText(textToRbf(texts[size_t(t)], {.exactFloats = t % 2 == 1}));
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(got[size_t(t)] == expected[size_t(t)]) << "thread " << t;
}

}  // namespace
