// Inputs made to exhaust the converter, through the real binary: each is
// refused cleanly, or converted, with memory in proportion to the input.
// Peak memory is the child process's own, as the kernel reports it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "halvane/IAttributeTable.h"
#include "tests/FaultSupport.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace {

class Bounds : public ToolFolder {
protected:
    // A refusal of `input`: exit 246, the loader's reason, an empty output,
    // and no more memory than a small run takes.
    void expectRefused(const std::string& input, const std::string& reason) {
        ToolRun r = run({"-i", input, "-o", "out.txt"});
        EXPECT_EQ(r.status, 246) << input;
        EXPECT_EQ(r.err.substr(0, kLoadFailed.size()), kLoadFailed) << input;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(get("out.txt"), "");
        if (!kSanitizedBuild) {
            EXPECT_LT(r.maxRssKb, 64 * 1024) << input;
        }
    }
};

TEST_F(Bounds, TinyFileClaimingHugeCounts) {
    RbfBytes claim;
    claim.tableCount = claim.indexCount = claim.dataCount = claim.keyCount = claim.blockSize = 0xFFFFFFFFu;
    std::string bytes = claim.bytes() + std::string(8, '\0');
    ASSERT_EQ(bytes.size(), 40u);
    put("claim.rbf", bytes);
    uint64_t claimed = 32 + (8 + 4 + 12 + 4 + 1) * uint64_t(0xFFFFFFFFu);
    expectRefused("claim.rbf",
                  "the file is 40 bytes long, but its header describes " + std::to_string(claimed) + " bytes");
}

TEST_F(Bounds, ExpansionBombs) {
    // 286 million entries from under a kilobyte.
    put("entries.rbf", rbfTableChain(8, 16).bytes());
    expectRefused("entries.rbf", " expands to more than ");

    // Eight million entries, each a thousand levels deep: 32 gigabytes of
    // indent guide.
    RbfBytes deep = rbfTableChain(23, 2);
    uint32_t below = deep.root;
    for (int level = 0; level < 1000; ++level) below = deep.addTable({deep.addItem(0, eAttributeTable, below)});
    deep.root = below;
    put("deep.rbf", deep.bytes());
    expectRefused("deep.rbf", " bytes of text when written in full");

    // One 64 KB string held by every leaf of a tree of 262144.
    RbfBytes wide;
    uint32_t key = wide.addKey("s");
    below = wide.addTable({wide.addItem(key, eAttributeString, wide.addString(std::string(65536, 'x')))});
    for (int level = 0; level < 18; ++level) {
        uint32_t item = wide.addItem(key, eAttributeTable, below);
        below = wide.addTable({item, item});
    }
    wide.root = below;
    put("wide.rbf", wide.bytes());
    expectRefused("wide.rbf", " bytes of text when written in full");
}

TEST_F(Bounds, HundredThousandNestedTables) {
    const int levels = 100000;
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{a:";
    text += "1;";
    for (int i = 0; i < levels; ++i) text += "};";
    put("deep.txt", text);
    ToolRun fromText = run({"-i", "deep.txt"});
    EXPECT_EQ(fromText.status, 246);
    // The quote stops where the reader's buffer ends.
    EXPECT_NE(fromText.err.find("on line 1, at \"{a"), std::string::npos) << fromText.err;
    EXPECT_NE(fromText.err.find("\":\nTables nested too deeply (was expecting a value)\n"), std::string::npos)
        << fromText.err;

    put("deep.rbf", rbfTableChain(levels, 1).bytes());
    ToolRun fromRbf = run({"-i", "deep.rbf"});
    EXPECT_EQ(fromRbf.status, 246);
    EXPECT_EQ(fromRbf.err.substr(0, kLoadFailed.size()), kLoadFailed);
    EXPECT_NE(fromRbf.err.find("tables nest more than 1024 levels deep"), std::string::npos) << fromRbf.err;
}

// A 32 MB string converts both ways, in memory near three times the token
// to RBF (the reader's buffer, the writer's pending value and its string
// block each hold it) and near once back to text (the loaded file; the text
// goes out in blocks).
TEST_F(Bounds, LongStringToken) {
    const size_t size = 32 << 20;
    std::string token(size, 'x');
    for (size_t i = 0; i < size; i += 4099) token[i] = char('a' + i % 26);
    put("long.txt", "{ s: \"" + token + "\"; }");

    ToolRun toRbf = run({"-i", "long.txt", "-o", "long.rbf"});
    ASSERT_EQ(toRbf.status, 0) << toRbf.err;
    ToolRun toText = run({"-i", "long.rbf", "-o", "back.txt"});
    ASSERT_EQ(toText.status, 0) << toText.err;
    EXPECT_EQ(get("back.txt"), "-- Made by Halvane\r\n{\r\n| s: \"" + token + "\";\r\n};\r\n");

    const long tokenKb = size / 1024;
    std::printf("peak memory for a %ld KB token: %ld KB to RBF, %ld KB back to text\n", tokenKb, toRbf.maxRssKb,
                toText.maxRssKb);
    if (kSanitizedBuild) return;
    EXPECT_LT(toRbf.maxRssKb, 4 * tokenKb + 16 * 1024);
    EXPECT_LT(toText.maxRssKb, tokenKb + 16 * 1024);
}

// Memory running out is a failed run, reported as such, not a crash. A
// long token has a message of its own (the reader's); here the writer runs
// out, holding a million distinct strings under a 32 MB address space.
TEST_F(Bounds, MemoryRunningOut) {
    if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    std::string text = "{ ";
    for (int i = 0; i < 1000000; ++i) text += "k: \"s" + std::to_string(i) + "\"; ";
    put("many.txt", text + "}");
    ToolRun r = runTool(dir, {"-i", "many.txt", "-o", "many.rbf"}, HALVANE_BINARY, false, 32 << 20);
    EXPECT_EQ(r.status, 246);
    EXPECT_EQ(r.err.substr(0, kFatal.size()), kFatal) << r.err;
    EXPECT_NE(r.err.find(" - Out of memory\n"), std::string::npos) << r.err;
    EXPECT_EQ(get("many.rbf"), "");
}

}  // namespace
