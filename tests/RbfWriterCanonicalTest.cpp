#include <gtest/gtest.h>

#include "tests/RbfWriterSupport.h"
#include "tests/RecordingBuilder.h"

using namespace halvane;

namespace {

using rbftest::parse;
using rbftest::Parsed;
using rbftest::writeText;

TEST(RbfWriterCanonical, EntryOrderDoesNotMatter) {
    struct Pair {
        const char* a;
        const char* b;
    };
    const Pair pairs[] = {
        {R"({ b: 1; a: { y: "s"; x: true; }; c: { x: true; y: "s"; }; })",
         R"({ c: { y: "s"; x: true; }; a: { x: true; y: "s"; }; b: 1; })"},
        {R"({ t: { u: { v: 1; w: "w"; }; z: 2.5f; }; s: "v"; })",
         R"({ s: "v"; t: { z: 2.5f; u: { w: "w"; v: 1; }; }; })"},
        {R"({ same: { k: 1; k: 2; }; other: { k: 1; k: 2; }; })",
         R"({ other: { k: 1; k: 2; }; same: { k: 1; k: 2; }; })"},
    };
    for (const Pair& p : pairs) {
        std::string a = writeText(p.a, {.canonical = true});
        EXPECT_EQ(a, writeText(p.b, {.canonical = true})) << p.a;
        EXPECT_EQ(a, writeText(p.b, {.caching = false, .canonical = true})) << p.a;
        EXPECT_NE(writeText(p.a), writeText(p.b)) << "the normal layout keeps the order";
    }
    // Tables equal once sorted are merged: a and c above share one table.
    EXPECT_EQ(parse(writeText(pairs[0].a, {.canonical = true})).tables.size(), 2u);
}

TEST(RbfWriterCanonical, DifferentContentStaysDifferent) {
    EXPECT_NE(writeText("{ k: 1; k: 2; }", {.canonical = true}), writeText("{ k: 2; k: 1; }", {.canonical = true}));
    EXPECT_NE(writeText("{ k: 0; }", {.canonical = true}), writeText("{ k: false; }", {.canonical = true}));
    EXPECT_NE(writeText("{ k: 0.0f; }", {.canonical = true}), writeText("{ k: -0.0f; }", {.canonical = true}));
}

TEST(RbfWriterCanonical, NumbersFollowTheWalk) {
    // Keys sort byte-wise: 'B' < '_' < 'a' < 'b' < 0xE9.
    Parsed p =
        parse(writeText("{ b: 1; \xE9: 5; B: 2; a: { p: 1; }; _: 4; z: { q: { r: 0; }; }; }", {.canonical = true}));
    EXPECT_EQ(p.flags, 1u);
    EXPECT_EQ(p.root, 0u);
    EXPECT_EQ(p.tree(0), "{B=4:2,_=4:4,a=2:{p=4:1,},b=4:1,z=2:{q=2:{r=4:0,},},\xE9=4:5,}");
    // Breadth first: root, a, z, then z's q.
    const Parsed::Item& a = p.items[p.index[p.tables[0].second + 2]];
    const Parsed::Item& z = p.items[p.index[p.tables[0].second + 4]];
    EXPECT_EQ(a.value, 1u);
    EXPECT_EQ(z.value, 2u);
    EXPECT_EQ(p.items[p.index[p.tables[2].second]].value, 3u);
    // Items, keys and strings in order of first use; each table's run in table order.
    for (uint32_t i = 0; i < p.index.size(); ++i) EXPECT_LE(p.index[i], i);
    std::vector<std::string> keyOrder;
    for (uint32_t offset : p.keys) keyOrder.push_back(p.text(offset));
    EXPECT_EQ(keyOrder, (std::vector<std::string>{"B", "_", "a", "b", "z", "\xE9", "p", "q", "r"}));
    for (size_t k = 1; k < p.keys.size(); ++k) EXPECT_LT(p.keys[k - 1], p.keys[k]);
}

TEST(RbfWriterCanonical, StringEntriesFollowKeyTextThenValue) {
    Parsed p = parse(writeText(R"({ m: "zz"; a: "m"; })", {.canonical = true}));
    // a, then its value "m" (which m's key text then shares), then "zz".
    EXPECT_EQ(p.block, std::string("\1\0\0\0a\1\0\0\0m\2\0\0\0zz", 16));
}

// A chain of tables, each holding the one below it twice, expands to 50
// million entries; the replay must pass each shared table once.
TEST(RbfWriterCanonical, SharedTablesAreReplayedOnce) {
    RbfWriter w;
    w.setCachingEnabled(false);
    w.initialise();
    w.pushTable();
    w.setKey("leaf", 4);
    w.setValueInteger(1);
    w.setTable();
    uint32_t below = w.popTable();
    for (int level = 0; level < 24; ++level) {
        w.pushTable();
        for (const char* key : {"x", "y"}) {
            w.setKey(key, 1);
            w.setValueTable(below);
            w.setTable();
        }
        below = w.popTable();
    }
    w.setValueTable(below);
    RbfWriter second;
    second.initialise();
    w.rewriteInAltLayout(&second);
    MemoryFile out;
    second.writeToFile(&out, true);
    Parsed p = parse(out.written());
    EXPECT_EQ(p.tables.size(), 25u);
    EXPECT_EQ(p.items.size(), 49u);
}

// The replay is a stream of builder calls: each table's entries by key
// text, and a table met again passed by the number the target gave it.
TEST(RbfWriterCanonical, ReplayDrivesAnyBuilder) {
    RbfWriter w;
    w.initialise();
    rbftest::feed(w, R"({ c: { y: "s"; x: true; }; b: 1; a: { y: "s"; x: true; }; })");
    RecordingBuilder target;
    w.rewriteInAltLayout(&target);
    EXPECT_EQ(target.calls,
              "push key(a) push key(x) bool(true) set key(y) str(s) set pop table(0) set "
              "key(b) int(1) set key(c) table(0) set pop table(1)");
}

}  // namespace

// Rewriting lets the source writer go on: after more calls it writes what
// it would have written had it never been rewritten, its caches still
// finding the keys, strings, items and tables stored before.
TEST(RbfWriterCanonical, SourceWriterCarriesOnAfterARewrite) {
    auto build = [](RbfWriter& w, bool rewrite) {
        w.initialise();
        rbftest::feed(w, R"({ a: 1; b: "x"; t: { a: 1; }; })");
        if (rewrite) {
            RbfWriter second;
            second.initialise();
            w.rewriteInAltLayout(&second);
        }
        uint32_t first = w.getTableCount() - 1;
        w.pushTable();
        w.setKey("a", 1);
        w.setValueInteger(1);
        w.setTable();
        w.setKey("b", 1);
        w.setValueString("x", 1);
        w.setTable();
        w.setKey("t", 1);
        w.pushTable();
        w.setKey("a", 1);
        w.setValueInteger(1);
        w.setTable();
        w.setValueTable(w.popTable());
        w.setTable();
        w.setKey("old", 3);
        w.setValueTable(first);
        w.setTable();
        w.setValueTable(w.popTable());
        MemoryFile out;
        w.writeToFile(&out, false);
        return out.written();
    };
    RbfWriter plain, rewritten;
    std::string expected = build(plain, false);
    EXPECT_EQ(build(rewritten, true), expected);
    EXPECT_EQ(rewritten.getDataCount(), plain.getDataCount());
    EXPECT_EQ(rewritten.getTableCount(), 3u);  // the root, t, and the new outer table
}
