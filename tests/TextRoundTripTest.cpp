// Text and RBF in both directions over a generated corpus.
#include <gtest/gtest.h>

#include <string>

#include "attrlib/MemoryFile.h"
#include "tests/TextCorpus.h"
#include "tests/TextInSupport.h"
#include "textout/ConvertRbfToText.h"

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

}  // namespace
