/*
 * Converts small RBF images built in memory to text and checks the exact output, the errors and
 * the sizes of the writes. Each test builds a tree with the fixture, runs it through
 * `convertCatching` and then inspects the FakeFile, which keeps both the joined data and the
 * separate write calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "halvane/MemoryFile.h"
#include "tests/RbfFixture.h"
#include "tests/support/FakeFile.h"
#include "textout/ConvertRbfToText.h"

using namespace halvane;

namespace {

// Returns the thrown record, which the caller must delete, or null when the conversion succeeded.
QuorException* convertCatching(const std::string& rbf, FakeFile& out, const TextWriterSettings& settings = {}) {
    MemoryFile in(rbf);
    try {
        convertRbfToText(&in, &out, settings);
    } catch (QuorException* e) {
        return e;
    }
    return nullptr;
}

TEST(ConvertRbf, SortedAndInFileOrder) {
    // Keys are out of order at both levels, so the sorted output shows that nested tables are
    // sorted too.
    FakeNode tree = fakeTable(
        "", {fakeInt("b", 2), fakeString("a", "x"), fakeTable("c", {fakeBool("z", false), fakeFloat("y", 0.5f)})});
    std::string rbf = buildRbf(tree);
    FakeFile sorted;
    ASSERT_EQ(convertCatching(rbf, sorted), nullptr);
    EXPECT_EQ(sorted.data,
              "-- Made by Halvane\r\n{\r\n| a: \"x\";\r\n| b: 2;\r\n| c: {\r\n| | y: 0.5f;\r\n| | z: false;\r\n| "
              "};\r\n};\r\n");

    FakeFile fileOrder;
    ASSERT_EQ(convertCatching(rbf, fileOrder, {.sortValues = false}), nullptr);
    EXPECT_EQ(fileOrder.data,
              "-- Made by Halvane\r\n{\r\n| b: 2;\r\n| a: \"x\";\r\n| c: {\r\n| | z: false;\r\n| | y: 0.5f;\r\n| "
              "};\r\n};\r\n");
}

// The inputs are empty, too short and 64 bytes of 0xFF. The outer record says that loading failed
// and `previous` holds the cause. No write call may have been made by then.
TEST(ConvertRbf, LoadErrorIsWrappedAndNothingIsWritten) {
    for (std::string input : {std::string(), std::string("RBF"), std::string(64, '\xFF')}) {
        FakeFile out;
        QuorException* e = convertCatching(input, out);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->file, QuorString(u".\\main"));
        EXPECT_EQ(e->line, 244u);
        EXPECT_EQ(e->message, QuorString(u"Cannot load input RBF"));
        EXPECT_NE(e->previous, nullptr);
        delete e;
        EXPECT_TRUE(out.calls.empty());
    }
}

// This text is shorter than one 1024-byte buffer, so the first write, number 0, is the final
// flush; its error must still reach the caller.
TEST(ConvertRbf, FailedFinalFlushIsReported) {
    std::string rbf = buildRbf(fakeTable("", {fakeInt("x", 1)}));
    FakeFile out;
    out.failWriteAt = 0;
    QuorException* e = convertCatching(rbf, out);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->message, QuorString(u"write failed"));
    delete e;
}

TEST(ConvertRbf, LargeTreeArrivesInWholeBuffers) {
    std::vector<FakeNode> entries;
    for (int i = 0; i < 2000; ++i) entries.push_back(fakeInt("k" + std::to_string(i), i));
    std::string rbf = buildRbf(fakeTable("", entries));
    FakeFile out;
    ASSERT_EQ(convertCatching(rbf, out), nullptr);
    ASSERT_GT(out.calls.size(), 2u);
    // Every write but the last is a full buffer. Writing `i + 1 < size` avoids the unsigned wrap
    // that `size - 1` would have with no calls.
    for (size_t i = 0; i + 1 < out.calls.size(); ++i) EXPECT_EQ(out.calls[i].count, 1024u);
    EXPECT_LE(out.calls.back().count, 1024u);
    EXPECT_NE(out.data.find("| k1999: 1999;\r\n"), std::string::npos);
}

}  // namespace
