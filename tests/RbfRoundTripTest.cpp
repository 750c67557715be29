// Trees written by RbfWriter come back unchanged from RbfAttributeFile, with
// caching on and off, in the normal and the canonical layout, sorted or in
// file order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "halvane/IFile.h"
#include "halvane/RbfLimits.h"
#include "tests/RbfTreeModel.h"

using namespace halvane;

namespace {

using namespace rbfmodel;

struct Setup {
    bool caching, canonical, sort;
};

const Setup kSetups[] = {
    {true, false, true}, {true, false, false}, {false, false, true}, {false, false, false},
    {true, true, true},  {true, true, false},  {false, true, true},  {false, true, false},
};

// Sorting, or the canonical layout, hands entries out in key order; the
// normal layout unsorted in the order they were stored.
void expectRoundTrip(const Table& tree) {
    for (const Setup& s : kSetups) {
        SCOPED_TRACE(testing::Message() << "caching " << s.caching << ", canonical " << s.canonical << ", sort "
                                        << s.sort);
        bool canonical = false;
        EXPECT_EQ(load(write(tree, {s.caching, s.canonical}), s.sort, &canonical),
                  arranged(tree, s.sort || s.canonical));
        EXPECT_EQ(canonical, s.canonical);
    }
}

// Every type with its edge values.
Table edgeValues() {
    const std::string nul("a\0b", 3);
    return Table{{
        // Equal bits under one key, told apart by type alone; the empty
        // table closes first, so in the normal layout it is table 0.
        table("same", Table{}),
        integer("same", 0),
        boolean("same", false),
        floatBits("same", 0),
        integer("same", 1),
        boolean("same", true),
        text("empty", ""),
        text("nul", nul),
        text("quotes", "say \"hi\" '"),
        text("high", "\xFF\xFE\x80\x7F"),
        text("long", std::string(70000, 'x') + nul),  // longer than the writer's output block
        boolean("yes", true),
        boolean("no", false),
        integer("min", std::numeric_limits<int32_t>::min()),
        integer("max", std::numeric_limits<int32_t>::max()),
        integer("zero", 0),
        integer("minus", -1),
        floatBits("zero", 0x00000000),
        floatBits("negzero", 0x80000000),
        floatBits("inf", 0x7F800000),
        floatBits("neginf", 0xFF800000),
        floatBits("qnan", 0x7FC00000),
        floatBits("snan", 0x7F800001),
        floatBits("payload", 0x7FBFFFFF),
        floatBits("negnan", 0xFFFFFFFF),
        floatBits("tiny", 0x00000001),
        floatBits("subnormal", 0x807FFFFF),
        floatBits("normal", 0x00800000),
        floatBits("huge", 0x7F7FFFFF),
        table("none", Table{}),
        table("sub", Table{{integer("x", 1), table("deeper", Table{{text("s", nul)}}), text("x", "")}}),
    }};
}

TEST(RbfRoundTrip, EveryTypeAndItsEdgeValues) { expectRoundTrip(edgeValues()); }

// Through the system's own files: small writes gathered, large ones direct.
TEST(RbfRoundTrip, ThroughFilesOnDisk) {
    const Table tree = edgeValues();
    const QuorString path = QuorString::fromUtf8(testing::TempDir() + "rbf_round_trip.rbf");
    for (bool canonical : {false, true}) {
        std::unique_ptr<IFile> out(QuorOpenFile(path, eFileOpenWrite));
        writeTo(out.get(), tree, {.caching = true, .canonical = canonical});
        out->close();
        std::unique_ptr<IFile> in(QuorOpenFile(path, eFileOpenRead));
        EXPECT_EQ(load(in.get(), true), arranged(tree, true));
    }
    std::remove(path.toUtf8().c_str());
}

// Keys are bytes: empty, with zero bytes, above 0x7F, prefixes of each
// other; several entries of one table may share a key.
TEST(RbfRoundTrip, KeysSortByteWiseWithTiesInStoredOrder) {
    const std::string zero(1, '\0'), aZero("a\0", 2);
    Table tree{{
        integer("dup", 1),
        integer("\xFF", 2),
        integer("b", 3),
        integer("dup", 4),
        integer(aZero, 5),
        integer("", 6),
        integer("a", 7),
        integer("\x80", 8),
        integer("dup", 9),
        integer(zero, 10),
        integer("B", 11),
        integer("ab", 12),
        integer("", 13),
        integer(std::string(20000, 'k'), 14),  // a key too long for the dictionary's shared blocks
        integer("dup", 1),                     // equal to the first entry in every respect
        table("t", Table{{integer("k", 2), integer("k", 1), integer("j", 0), integer("k", 2)}}),
    }};
    expectRoundTrip(tree);
}

TEST(RbfRoundTrip, SharedAndEqualTables) {
    auto shared = std::make_shared<Table>(Table{{text("s", "v"), integer("i", 3)}});
    Table reordered{{integer("i", 3), text("s", "v")}};
    Table tree{{
        table("a", shared),
        table("b", Table{{table("inner", shared)}}),
        table("c", Table{{text("s", "v"), integer("i", 3)}}),
        table("d", reordered),
        table("a", shared),
    }};
    expectRoundTrip(tree);
}

TEST(RbfRoundTrip, EmptyRoot) {
    expectRoundTrip(Table{});
    RbfWriter w;
    w.initialise();
    MemoryFile out;
    w.writeToFile(&out, false);
    EXPECT_EQ(load(out.written(), true), Table{});
}

// A chain as deep as the bound allows, root at level 1, with entries beside
// each link so that sorting has work at every level.
TEST(RbfRoundTrip, NestingToTheBound) {
    Table tree;
    Table* at = &tree;
    for (uint32_t level = 1; level < kRbfMaxDepth; ++level) {
        at->entries.push_back(integer("z", static_cast<int32_t>(level)));
        at->entries.push_back(table("m", Table{}));
        at->entries.push_back(text("a", std::to_string(level % 7)));
        at = at->entries[1].table.get();
    }
    at->entries.push_back(boolean("last", true));
    expectRoundTrip(tree);
}

// Small random trees: few keys, so that keys repeat within a table, values
// of every type with bit patterns drawn at random, and tables shared.
class RandomTrees {
public:
    Table next() {
        made_.clear();
        return makeTable(3);
    }

    std::mt19937& random() { return random_; }

private:
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    std::string key() {
        static const std::string keys[] = {
            "",      std::string(1, '\0'), "a", std::string("a\0", 2), "ab", "b", "B", "\x7F", "\x80", "\xFF", "key",
            "k\xFFy"};
        return keys[below(std::size(keys))];
    }

    std::string bytes() {
        std::string s(below(6), '\0');
        for (char& c : s) c = static_cast<char>(below(256));
        return s;
    }

    uint32_t floatPattern() {
        static const uint32_t special[] = {0, 0x80000000, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7F800001, 1};
        return below(2) ? special[below(std::size(special))] : static_cast<uint32_t>(random_());
    }

    Table makeTable(int levels) {
        Table t;
        uint32_t count = below(6);
        for (uint32_t i = 0; i < count; ++i) {
            std::string k = key();
            switch (below(levels > 0 ? 6 : 4)) {
                case 0: t.entries.push_back(text(k, below(2) ? "v" : bytes())); break;
                case 1: t.entries.push_back(boolean(k, below(2))); break;
                case 2: t.entries.push_back(floatBits(k, floatPattern())); break;
                case 3: {
                    // Often small, to meet booleans and zero floats of the same bits.
                    uint32_t bits = below(2) ? below(3) : static_cast<uint32_t>(random_());
                    t.entries.push_back(integer(k, static_cast<int32_t>(bits)));
                    break;
                }
                default:
                    if (!made_.empty() && below(3) == 0) {
                        t.entries.push_back(table(k, made_[below(static_cast<uint32_t>(made_.size()))]));
                    } else {
                        auto sub = std::make_shared<Table>(makeTable(levels - 1));
                        made_.push_back(sub);
                        t.entries.push_back(table(k, sub));
                    }
            }
        }
        return t;
    }

    std::mt19937 random_{20240611};
    std::vector<std::shared_ptr<Table>> made_;  // finished tables of this tree, to share
};

// A deep copy with every table's entries in a random order, except that
// entries with the same key keep their order among themselves. A shared
// table is shuffled anew at each use.
Table shuffled(const Table& t, std::mt19937& random) {
    std::vector<size_t> order(t.entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), random);
    std::map<std::string, std::vector<size_t>> byKey;  // positions of each key, ascending
    for (size_t i = 0; i < t.entries.size(); ++i) byKey[t.entries[i].key].push_back(i);
    std::map<std::string, size_t> used;
    Table out;
    for (size_t o : order) {
        const std::string& key = t.entries[o].key;
        out.entries.push_back(t.entries[byKey[key][used[key]++]]);
        Entry& e = out.entries.back();
        if (e.table) e.table = std::make_shared<Table>(shuffled(*e.table, random));
    }
    return out;
}

TEST(RbfRoundTrip, RandomTrees) {
    RandomTrees trees;
    for (int i = 0; i < 300; ++i) {
        Table tree = trees.next();
        SCOPED_TRACE(testing::Message() << "tree " << i << ": " << testing::PrintToString(tree));
        expectRoundTrip(tree);
        if (HasFailure()) return;
    }
}

// The canonical file depends on the tree alone: not on the order of entries
// with different keys, not on caching, not on which equal tables were shared,
// and reading it back and writing it again gives the same bytes.
TEST(RbfRoundTrip, CanonicalFileIgnoresEntryOrder) {
    RandomTrees trees;
    for (int i = 0; i < 300; ++i) {
        Table tree = trees.next();
        SCOPED_TRACE(testing::Message() << "tree " << i << ": " << testing::PrintToString(tree));
        std::string canonical = write(tree, {.caching = true, .canonical = true});
        Table other = shuffled(tree, trees.random());
        EXPECT_EQ(canonical, write(other, {.caching = true, .canonical = true}));
        EXPECT_EQ(canonical, write(other, {.caching = false, .canonical = true}));
        EXPECT_EQ(canonical, write(load(canonical, false), {.caching = true, .canonical = true}));
        if (HasFailure()) return;
    }
}

}  // namespace
