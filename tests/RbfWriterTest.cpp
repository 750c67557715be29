/*
 * Checks the bytes the RBF writer lays out and the counts it reports. Tree notation is fed to a
 * writer and the resulting file is compared as hex or taken apart with parse(), except where a
 * test drives the writer directly. That direct sequence shows the call order: initialise,
 * pushTable, then key, value and setTable per entry, then popTable handed to setValueTable, and
 * writeToFile last. Expected hex follows the section order: 32-byte header, tables, index, data
 * items, key offsets, string block.
 */
#include <gtest/gtest.h>

#include <bit>

#include "tests/RbfWriterSupport.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

using rbftest::compact;
using rbftest::hex;
using rbftest::parse;
using rbftest::Parsed;
using rbftest::writeText;

// "name" and its value appear twice; the inner table has one entry.
const char* const kSmall = R"({ name: "x"; n: 5; sub: { name: "x"; }; })";

// Table numbers follow the order of popping, so the inner table is 0 and the root is 1. Both
// tables refer to data item 0, the shared name/"x" pair. In the string block "name" takes 4 + 4
// bytes, which puts "x" at offset 8, "n" at 13 and "sub" at 18, ending at 25 (0x19).
TEST(RbfWriterLayout, NormalWithCaching) {
    RbfWriter w;
    std::string bytes = writeText(kSmall, {}, &w);
    EXPECT_EQ(hex(bytes), compact(R"(
        5242461a 0100 0000 01000000 02000000 04000000 03000000 03000000 19000000
        01000000 00000000 | 03000000 01000000
        00000000 | 00000000 01000000 02000000
        00000000 00000000 08000000 | 01000000 04000000 05000000 | 02000000 02000000 00000000
        00000000 0d000000 12000000
        04000000 6e616d65 | 01000000 78 | 01000000 6e | 03000000 737562)"));
    EXPECT_EQ(w.getTableCount(), 2u);
    EXPECT_EQ(w.getIndexCount(), 4u);
    EXPECT_EQ(w.getDataCount(), 3u);
    EXPECT_EQ(w.getKeyCount(), 3u);
    EXPECT_EQ(w.getStringCount(), 4u);
    EXPECT_EQ(w.getStringBytes(), 25u);
    // Without caching: one more data item (12 bytes) and one more "x" entry (5 bytes).
    EXPECT_EQ(w.getBytesSavedByCaching(), 17u);
}

// The inner table now has its own item 2, whose "x" sits at offset 18, so "sub" moves to 23 and
// the block grows to 30 bytes. Keys are still shared: "name" is stored once in either mode.
TEST(RbfWriterLayout, NormalWithoutCaching) {
    RbfWriter w;
    std::string bytes = writeText(kSmall, {.caching = false}, &w);
    EXPECT_EQ(hex(bytes), compact(R"(
        5242461a 0100 0000 01000000 02000000 04000000 04000000 03000000 1e000000
        01000000 00000000 | 03000000 01000000
        02000000 | 00000000 01000000 03000000
        00000000 00000000 08000000 | 01000000 04000000 05000000 |
        00000000 00000000 12000000 | 02000000 02000000 00000000
        00000000 0d000000 17000000
        04000000 6e616d65 | 01000000 78 | 01000000 6e | 01000000 78 | 03000000 737562)"));
    EXPECT_EQ(w.getStringCount(), 5u);
    EXPECT_EQ(w.getBytesSavedByCaching(), 0u);
}

// Here the root is table 0 and its entries are reordered to n, name, sub. The repeated name/"x"
// pair is still a single item, number 1, used by both tables.
TEST(RbfWriterLayout, Canonical) {
    EXPECT_EQ(hex(writeText(kSmall, {.canonical = true})), compact(R"(
        5242461a 0100 0100 00000000 02000000 04000000 03000000 03000000 19000000
        03000000 00000000 | 01000000 03000000
        00000000 01000000 02000000 | 01000000
        00000000 04000000 05000000 | 01000000 00000000 0d000000 | 02000000 02000000 01000000
        00000000 05000000 12000000
        01000000 6e | 04000000 6e616d65 | 01000000 78 | 03000000 737562)"));
}

TEST(RbfWriterLayout, EmptyInputGivesEmptyRoot) {
    const std::string empty = compact(R"(
        5242461a 0100 0000 00000000 01000000 00000000 00000000 00000000 00000000
        00000000 00000000)");
    for (bool caching : {true, false}) {
        RbfWriter w;
        EXPECT_EQ(hex(writeText("", {.caching = caching}, &w)), empty);
        EXPECT_EQ(w.getTableCount(), 1u);
        EXPECT_EQ(w.getBytesSavedByCaching(), 0u);
    }
    // The counters come from the writer that was fed, not from the second one used for the
    // canonical rewrite.
    RbfWriter w;
    EXPECT_EQ(hex(writeText("  ", {.canonical = true}, &w)), compact(R"(
        5242461a 0100 0100 00000000 01000000 00000000 00000000 00000000 00000000
        00000000 00000000)"));
    EXPECT_EQ(w.getTableCount(), 1u);  // the first writer made the root too
}

TEST(RbfWriterLayout, ValuesKeepTheirBits) {
    std::string bytes = writeText(R"({ i: -2; f: -0.0f; g: 1.5f; t: true; u: false; e: ""; })");
    Parsed p = parse(bytes);
    ASSERT_EQ(p.items.size(), 6u);
    EXPECT_EQ(p.items[0].type, 4u);
    EXPECT_EQ(p.items[0].value, 0xFFFFFFFEu);
    EXPECT_EQ(p.items[1].type, 3u);
    // Only the sign bit is set, so a negative zero must not be folded into plain zero.
    EXPECT_EQ(p.items[1].value, 0x80000000u);
    EXPECT_EQ(p.items[2].value, std::bit_cast<uint32_t>(1.5f));
    EXPECT_EQ(p.items[3].type, 1u);
    EXPECT_EQ(p.items[3].value, 1u);
    EXPECT_EQ(p.items[4].value, 0u);
    EXPECT_EQ(p.items[5].type, 0u);
    EXPECT_EQ(p.text(p.items[5].value), "");
}

TEST(RbfWriterLayout, StringsKeepEveryByte) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    const char bytes[] = {'a', 0, '\n', char(0xFF)};
    w.setKey("k", 1);
    // The explicit length carries the string past its zero byte; the expected value below is built
    // with a length for the same reason.
    w.setValueString(bytes, 4);
    w.setTable();
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, false);
    Parsed p = parse(out.written());
    EXPECT_EQ(p.text(p.items[0].value), std::string(bytes, 4));
}

// Keys are numbered when first stored, so a table's key comes after the
// keys inside it, and a key that is set but never stored is not written.
TEST(RbfWriterLayout, KeysNumberedAtFirstStore) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;
    };
    // In the last case the empty table stores "x" before anything nested is stored, so "x" comes
    // ahead of "y".
    const Case cases[] = {
        {"{ a: { b: 1; }; }", {"b", "a"}},
        {"{ t: { t: 1; u: { t: 2; }; }; u: 3; }", {"t", "u"}},
        {"{ x y: 1; }", {"y"}},
        {"{ x: { }; x: { y: { x: 1; }; }; }", {"x", "y"}},
    };
    for (const Case& c : cases) {
        for (bool caching : {true, false}) {
            Parsed p = parse(writeText(c.text, {.caching = caching}));
            std::vector<std::string> keys;
            for (uint32_t offset : p.keys) keys.push_back(p.text(offset));
            EXPECT_EQ(keys, c.keys) << c.text << (caching ? " cached" : " uncached");
        }
    }
}

TEST(RbfWriterLayout, WritesInLargeBlocks) {
    std::string text = "{";
    for (int i = 0; i < 20000; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + ";";
    text += "}";
    RbfWriter w;
    w.initialise();
    rbftest::feed(w, text);
    FakeFile out;
    w.writeToFile(&out, false);
    // Each of the 20000 distinct entries needs 12 bytes of item, 4 of index and 4 of key offset,
    // which makes 400000 before any string bytes.
    EXPECT_GT(out.data.size(), 400000u);
    // The allowance of 3 leaves room for partly filled blocks, while a write per entry would
    // exceed the bound by far.
    EXPECT_LE(out.calls.size(), out.data.size() / (64 * 1024) + 3);
}

}  // namespace
