/*
 * Builds one small RBF file in memory and reads it back through LoadedRbf, TableView and
 * EntryView. The first test reads its values by position and by key, then from a moved file and
 * from a sorted load. The second makes calls that must throw and looks for a fixed piece of text
 * in each message. Both address entries by index, so the order of items in unitBytes() is part of
 * what they expect.
 */
#include "halvane/Tree.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace {

// {name: "knight"; hp: 120; speed: 1.5; hero: true; gear: {sword: 3}; odd: <type 9>}
std::string unitBytes() {
    RbfBytes b;
    // Built from the inside out, because the gear item below needs the number that addTable
    // returns for the inner table.
    uint32_t sword = b.addItem(b.addKey("sword"), eAttributeInteger, 3);
    uint32_t gear = b.addTable({sword});
    b.root = b.addTable({b.addItem(b.addKey("name"), eAttributeString, b.addString("knight")),
                         b.addItem(b.addKey("hp"), eAttributeInteger, 120),
                         b.addItem(b.addKey("speed"), eAttributeFloat, std::bit_cast<uint32_t>(1.5f)),
                         b.addItem(b.addKey("hero"), eAttributeBoolean, 1),
                         b.addItem(b.addKey("gear"), eAttributeTable, gear), b.addItem(b.addKey("odd"), 9, 0)});
    return b.bytes();
}

// The input is gone once this returns, so the loaded file must not read from it later.
halvane::LoadedRbf load(const std::string& bytes, bool sort) {
    MemoryFile in(bytes);
    return halvane::LoadedRbf::load(in, {.sortValues = sort});
}

}  // namespace

TEST(TreeHandles, ReadEveryTypeWithoutPointers) {
    const std::string bytes = unitBytes();
    halvane::LoadedRbf file = load(bytes, false);
    {
        halvane::TableView root = file.root();
        std::vector<std::string_view> keys;
        for (halvane::EntryView entry : root) keys.push_back(entry.key());
        EXPECT_EQ(keys, (std::vector<std::string_view>{"name", "hp", "speed", "hero", "gear", "odd"}));
        EXPECT_EQ(root[0].string(), "knight");
        EXPECT_EQ(root[1].integer(), 120);
        EXPECT_EQ(root[2].floating(), 1.5f);
        EXPECT_TRUE(root[3].boolean());
        EXPECT_EQ(root[4].table()[0].integer(), 3);
        // Equal table numbers show that both routes reach the same table, not just tables with
        // equal contents.
        EXPECT_EQ(root.find("gear")->table().number(), root[4].table().number());
        EXPECT_FALSE(root.find("missing"));
        EXPECT_EQ(root[5].type(), 9u);
    }

    // The views are gone before their file; a moved file keeps its tree.
    halvane::LoadedRbf moved = std::move(file);
    EXPECT_EQ(moved.root().find("name")->string(), "knight");
    // In key order gear comes before hero, hp, name, odd and speed, while file order starts with
    // name.
    EXPECT_EQ(load(bytes, true).root()[0].key(), "gear");
}

// Every library refusal arrives as a standard exception with the record's text.
TEST(TreeHandles, RefusalsAreStandardExceptions) {
    const std::string bytes = unitBytes();
    halvane::LoadedRbf file = load(bytes, false);
    halvane::TableView root = file.root();
    // The calls capture root by reference, so it and file must outlive the loop below. The root
    // holds entries 0 to 5, which makes 6 the first index out of range.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"not float", [&] { root[0].floating(); }},
        {"not table", [&] { root[1].table(); }},
        {"not string", [&] { root[5].string(); }},
        {"no child 6", [&] { root[6]; }},
        {"too few", [] { load("RBF", false); }},
        {"halvane-no-such-file", [] { halvane::LoadedRbf::load("halvane-no-such-file.rbf"); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": nothing thrown";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}
