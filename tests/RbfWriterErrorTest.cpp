/*
 * Drives a writer into refused states and checks two things: that each refusal throws with the
 * expected words, and that the writer can still be used. A shared helper runs one call and matches
 * the message. The tests then go on with the same writer, either after initialise() or straight
 * from the refused call, and parse or load what it writes. The nesting tests also measure the
 * depth of the finished tree, so a limit that is one level too strict shows up as well as one that
 * is too loose.
 */
#include <gtest/gtest.h>

#include <functional>

#include "halvane/QuorException.h"
#include "halvane/RbfAttributeFile.h"
#include "halvane/RbfLimits.h"
#include "tests/RbfWriterSupport.h"

using namespace halvane;

namespace {

using rbftest::feed;
using rbftest::parse;

// Runs `call` and checks that it throws a QuorException whose message holds `part`.
void expectError(const std::function<void()>& call, std::string_view part) {
    // The exception is thrown as a pointer, so the catcher owns it and must delete it, after
    // copying the message out. A missing throw is recorded as a non-fatal failure, so the checks
    // after this call still run.
    try {
        call();
        ADD_FAILURE() << "no exception; expected one saying: " << part;
    } catch (QuorException* e) {
        std::string message = e->message.toUtf8();
        EXPECT_NE(message.find(part), std::string::npos) << message;
        delete e;
    }
}

TEST(RbfWriterErrors, OutermostValueMustBeATable) {
    for (const char* text : {"5;", R"("text";)", "1.5f;", "true;"}) {
        RbfWriter w;
        w.initialise();
        feed(w, text);
        MemoryFile out;
        // The same writer is asked three times, so a refusal must not use up the pending value.
        // The output staying empty shows that the check comes before the first byte is written.
        expectError([&] { w.writeToFile(&out, false); }, "The outermost value must be a table");
        expectError([&] { w.writeToFile(&out, true); }, "The outermost value must be a table");
        RbfWriter second;
        second.initialise();
        expectError([&] { w.rewriteInAltLayout(&second); }, "The outermost value must be a table");
        EXPECT_TRUE(out.written().empty()) << text;
        EXPECT_EQ(w.getTableCount(), 0u);
    }
}

TEST(RbfWriterErrors, MisuseThrowsAndLeavesTheWriterUsable) {
    struct Case {
        const char* name;
        std::function<void(RbfWriter&)> call;
        const char* message;
    };
    // Comma operators run the calls left to right, and an unfinished text such as "{ k: 1;" leaves
    // its table open for the next call. "value after close" fails because popTable() only returns
    // a number; it takes setValueTable() to make that number the pending value. In "unknown table"
    // the two tables are numbered 0 and 1, so 2 is the first number not in use.
    const Case cases[] = {
        {"store without open table", [](RbfWriter& w) { w.setKey("k", 1), w.setValueInteger(1), w.setTable(); },
         "no table is open"},
        {"store with nothing pending", [](RbfWriter& w) { w.pushTable(), w.setTable(); }, "both a key and a value"},
        {"store without value", [](RbfWriter& w) { w.pushTable(), w.setKey("k", 1), w.setTable(); },
         "both a key and a value"},
        {"store without key", [](RbfWriter& w) { w.pushTable(), w.setValueInteger(1), w.setTable(); },
         "both a key and a value"},
        {"store twice", [](RbfWriter& w) { feed(w, "{ k: 1;"), w.setTable(); }, "both a key and a value"},
        {"value after close", [](RbfWriter& w) { feed(w, "{ t: {"), w.popTable(), w.setTable(); },
         "both a key and a value"},
        {"close with none open", [](RbfWriter& w) { w.popTable(); }, "no table is open"},
        {"close one too many", [](RbfWriter& w) { feed(w, "{}"), w.popTable(); }, "no table is open"},
        {"unknown table", [](RbfWriter& w) { feed(w, "{ a: {}; }"), w.setValueTable(2); },
         "Table 2 does not exist; the writer holds 2 tables"},
        {"write while open",
         [](RbfWriter& w) {
             MemoryFile f;
             feed(w, "{ a: {"), w.writeToFile(&f, false);
         },
         "2 tables are still open"},
        {"rewrite while open",
         [](RbfWriter& w) {
             RbfWriter t;
             // The target is initialised first, so the open table in the source is what the
             // rewrite refuses.
             feed(w, "{"), t.initialise(), w.rewriteInAltLayout(&t);
         },
         "still open"},
        {"rewrite into itself", [](RbfWriter& w) { feed(w, "{}"), w.rewriteInAltLayout(&w); }, "second writer"},
        {"rewrite into nothing", [](RbfWriter& w) { feed(w, "{}"), w.rewriteInAltLayout(nullptr); }, "second writer"},
        {"write to nothing", [](RbfWriter& w) { feed(w, "{}"), w.writeToFile(nullptr, false); }, "No file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RbfWriter w;
        w.initialise();
        expectError([&] { c.call(w); }, c.message);
        // initialise() recovers from any state, and the writer works again.
        w.initialise();
        feed(w, "{ k: 1; }");
        MemoryFile out;
        w.writeToFile(&out, false);
        EXPECT_EQ(parse(out.written()).tree(0), "{k=4:1,}");
    }
}

TEST(RbfWriterErrors, FailedStoreCanBeRetried) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    w.setKey("k", 1);
    // The refused store must keep the key pending, since no setKey() follows and the entry is
    // still expected as k=7.
    expectError([&] { w.setTable(); }, "both a key and a value");
    w.setValueInteger(7);
    w.setTable();
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, false);
    EXPECT_EQ(parse(out.written()).tree(0), "{k=4:7,}");
}

// Height of a table in levels: 1 with no tables inside, 2 for { a: {}; }. Each reference is
// followed anew, which is cheap for the chains used here but would grow exponentially with shared
// fan-out.
uint32_t depthOf(const rbftest::Parsed& p, uint32_t table) {
    uint32_t deepest = 0;
    auto [count, first] = p.tables[table];
    for (uint32_t i = 0; i < count; ++i) {
        const rbftest::Parsed::Item& item = p.items[p.index[first + i]];
        // Type 2 marks a table, and the item's value is then that table's number.
        if (item.type == 2) deepest = std::max(deepest, depthOf(p, item.value));
    }
    return deepest + 1;
}

TEST(RbfWriterErrors, NestingIsBounded) {
    RbfWriter w;
    w.initialise();
    // Each key is set before its table opens and is held until that table closes, which is why the
    // closing loop sets no keys. The first key has no enclosing table and is never stored.
    for (uint32_t level = 1; level <= kRbfMaxDepth; ++level) {
        w.setKey("k", 1);
        w.pushTable();
    }
    // The refused push must open nothing: the 1024 pops below would otherwise leave a table open
    // and the write would throw.
    expectError([&] { w.pushTable(); }, "nested deeper than 1024 levels");
    for (uint32_t level = kRbfMaxDepth; level > 1; --level) {
        w.setValueTable(w.popTable());
        w.setTable();
    }
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, true);
    // The canonical layout numbers the root 0, so the walk can start there.
    EXPECT_EQ(depthOf(parse(out.written()), 0), kRbfMaxDepth);
}

// A finished table stored by number adds its own height to the level it
// is stored at.
TEST(RbfWriterErrors, NestingCountsTablesStoredByNumber) {
    RbfWriter w;
    w.initialise();
    feed(w, "{ a: {}; }");  // two levels high
    w.setValueInteger(0);   // drop it as the pending value; its number stays usable
    // Tables are numbered as they close, so the inner empty one is 0 and the outer one 1.
    const uint32_t twoHigh = 1;
    // Opens 1023 tables, one short of the limit. A table two levels high stored there would reach
    // 1023 + 2 = 1025, while one level further out it gives 1022 + 2 = 1024, which just fits.
    for (uint32_t level = 1; level < kRbfMaxDepth; ++level) w.setKey("k", 1), w.pushTable();
    w.setKey("t", 1);
    w.setValueTable(twoHigh);
    expectError([&] { w.setTable(); }, "nested deeper than 1024 levels");
    w.setValueTable(w.popTable());  // drop the innermost: now at level 1022
    w.setKey("t", 1);
    w.setValueTable(twoHigh);
    w.setTable();
    for (uint32_t level = kRbfMaxDepth - 2; level > 1; --level) {
        w.setValueTable(w.popTable());
        w.setTable();
    }
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, false);
    rbftest::Parsed p = parse(out.written());
    // This layout keeps the closing order, in which table 0 is the empty one, so the depth is
    // taken from the recorded root.
    EXPECT_EQ(depthOf(p, p.root), kRbfMaxDepth);
}

// The writer keeps every table within the bounds the loader puts on every
// file, refusing the entry that would pass one; the writer stays usable and
// what it then writes loads.
TEST(RbfWriterErrors, ExpansionAndTextAreBoundedAsTheLoaderBoundsThem) {
    // Each level multiplies the expansion by fanOut while adding just one table. Sixteen
    // references give 16^7 = 268435456 leaf entries after seven levels, and doubling 65536 bytes
    // gives 2^16 * 2^18 = 17179869184 after eighteen, so 40 levels are ample for both.
    struct Case {
        std::string leafValue;  // the leaf table's one string
        uint32_t fanOut;
        const char* refusal;
    } cases[] = {
        {"x", 16, "The tree expands to more than 268435456 entries when walked in full, the limit for any RBF file"},
        {std::string(65536, 'x'), 2,
         "The tree stands for more than 17179869184 bytes of text when written in full, the limit for any RBF file"},
    };
    for (const Case& c : cases) {
        RbfWriter w;
        w.initialise();
        w.pushTable();
        w.setKey("s", 1);
        w.setValueString(c.leafValue.data(), uint32_t(c.leafValue.size()));
        w.setTable();
        uint32_t below = w.popTable();
        bool refused = false;
        for (int level = 0; level < 40 && !refused; ++level) {
            w.pushTable();
            for (uint32_t i = 0; i < c.fanOut && !refused; ++i) {
                w.setKey("t", 1);
                w.setValueTable(below);
                try {
                    w.setTable();
                } catch (QuorException* e) {
                    EXPECT_EQ(e->message.toUtf8(), c.refusal);
                    delete e;
                    refused = true;
                }
            }
            // The table in which the refusal came is closed too, because writing with a table open
            // throws. Its number is not kept, so `below` stays the last table that was filled
            // completely and becomes the root.
            uint32_t table = w.popTable();
            if (!refused) below = table;
        }
        ASSERT_TRUE(refused);
        w.setValueTable(below);
        MemoryFile out;
        w.writeToFile(&out, false);
        RbfAttributeFile file;
        MemoryFile in(out.written());
        // A refusal by the loader would throw here and fail the test.
        file.load(&in);
    }
}

}  // namespace
