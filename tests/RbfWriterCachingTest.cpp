#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <set>
#include <string>

#include "halvane/RbfAttributeFile.h"
#include "tests/RbfWriterSupport.h"

using namespace halvane;

namespace {

using rbftest::parse;
using rbftest::Parsed;
using rbftest::writeText;

// Key text "a" equals string value "a"; b and d hold equal tables; e holds
// the same entries as b in another order.
const char* const kShared = R"({ a: "a"; b: { a: "a"; c: 1; }; d: { a: "a"; c: 1; }; e: { c: 1; a: "a"; }; })";

struct Counts {
    uint32_t tables, index, items, keys, strings;
};

Counts countsOf(const RbfWriter& w) {
    return {w.getTableCount(), w.getIndexCount(), w.getDataCount(), w.getKeyCount(), w.getStringCount()};
}

TEST(RbfWriterCaching, StoresEqualThingsOnce) {
    RbfWriter w;
    Parsed p = parse(writeText(kShared, {}, &w));
    Counts c = countsOf(w);
    EXPECT_EQ(c.tables, 3u);  // b and d share one table; e's order differs
    EXPECT_EQ(c.items, 5u);   // a="a", c=1, b, d, e
    EXPECT_EQ(c.index, 8u);   // 2 + 2 + 4
    EXPECT_EQ(c.keys, 5u);
    EXPECT_EQ(c.strings, 5u);  // "a" serves as key text and value
    ASSERT_EQ(p.tables.size(), 3u);
    const Parsed::Item& b = p.items[p.index[p.tables[p.root].second + 1]];
    const Parsed::Item& d = p.items[p.index[p.tables[p.root].second + 2]];
    EXPECT_EQ(b.value, d.value);
    EXPECT_EQ(p.keys[p.items[0].key], p.items[0].value);  // key "a" and value "a" share the entry
}

TEST(RbfWriterCaching, OffSharesNothing) {
    RbfWriter w;
    Parsed p = parse(writeText(kShared, {.caching = false}, &w));
    Counts c = countsOf(w);
    EXPECT_EQ(c.tables, 4u);
    EXPECT_EQ(c.items, 10u);
    EXPECT_EQ(c.index, 10u);
    EXPECT_EQ(c.keys, 5u);
    EXPECT_EQ(c.strings, 9u);  // five key texts, four values "a"
    EXPECT_EQ(w.getBytesSavedByCaching(), 0u);

    std::set<uint32_t> offsets(p.keys.begin(), p.keys.end());
    std::set<uint32_t> indexed, tableValues;
    for (uint32_t item : p.index) EXPECT_TRUE(indexed.insert(item).second) << "item " << item << " shared";
    for (const Parsed::Item& item : p.items) {
        if (item.type == 0) {
            EXPECT_TRUE(offsets.insert(item.value).second) << "string entry shared";
        } else if (item.type == 2) {
            EXPECT_TRUE(tableValues.insert(item.value).second) << "table shared";
        }
    }
}

TEST(RbfWriterCaching, BytesSavedIsTheSizeDifference) {
    const char* const cases[] = {
        "",
        "{}",
        R"({ name: "x"; n: 5; sub: { name: "x"; }; })",
        kShared,
        R"({ a: { b: { c: "deep"; }; }; x: { b: { c: "deep"; }; }; deep: "deep"; })",
        R"({ s: "same"; t: "same"; u: "same"; s: "same"; e: {}; f: {}; g: { }; })",
        R"({ k: 1; k: 1; k: 1; k: 1; k: 1.5f; k: 1.5f; k: true; k: true; })",
    };
    for (const char* text : cases) {
        RbfWriter cached, plain;
        size_t cachedSize = writeText(text, {}, &cached).size();
        size_t plainSize = writeText(text, {.caching = false}, &plain).size();
        EXPECT_EQ(cached.getBytesSavedByCaching(), plainSize - cachedSize) << text;
        EXPECT_EQ(plain.getBytesSavedByCaching(), 0u) << text;
        // The statistics describe the first writer, so the alternative
        // layout does not change them.
        RbfWriter rewritten;
        writeText(text, {.canonical = true}, &rewritten);
        EXPECT_EQ(rewritten.getBytesSavedByCaching(), cached.getBytesSavedByCaching()) << text;
        EXPECT_EQ(rewritten.getTableCount(), cached.getTableCount()) << text;
    }
}

// The caches keep only part of each record's hash beside its number and
// compare contents when those parts meet, which among this many strings,
// data items and tables they do many times over. Caching must still merge
// none of them.
TEST(RbfWriterCaching, RecordsWhoseHashesMeetStayApart) {
    const uint32_t n = 96 * 1024;
    auto text = [](uint32_t i) { return "s" + std::to_string(i); };

    RbfWriter w;
    w.initialise();
    w.pushTable();
    for (uint32_t i = 0; i < n; ++i) {
        std::string s = text(i);
        w.setKey("n", 1);
        w.setValueInteger(int32_t(i));
        w.setTable();
        w.setKey("s", 1);
        w.setValueString(s.data(), uint32_t(s.size()));
        w.setTable();
        w.setKey("t", 1);
        w.pushTable();
        w.setKey("v", 1);
        w.setValueInteger(int32_t(i));
        w.setTable();
        w.setValueTable(w.popTable());
        w.setTable();
    }
    w.setValueTable(w.popTable());
    EXPECT_EQ(w.getDataCount(), 4 * n);
    EXPECT_EQ(w.getTableCount(), n + 1);
    EXPECT_EQ(w.getStringCount(), n + 4);
    MemoryFile out;
    w.writeToFile(&out, false);

    MemoryFile in(out.written());
    RbfAttributeFile file;
    file.setSortValues(false);
    file.load(&in);
    std::unique_ptr<IAttributeTable> root(file.getRootTable());
    ASSERT_EQ(root->getChildCount(), 3 * n);
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<IAttributeValue> number(root->getChild(3 * i)), string(root->getChild(3 * i + 1)),
            table(root->getChild(3 * i + 2));
        uint32_t length = 0;
        const char* bytes = string->getValueString(length);
        std::unique_ptr<IAttributeTable> inner(table->getValueTable());
        std::unique_ptr<IAttributeValue> v(inner->getChild(0));
        if (number->getValueInteger() != int32_t(i) || std::string(bytes, length) != text(i) ||
            v->getValueInteger() != int32_t(i))
            FAIL() << "entry " << i << " was merged with another";
    }
}

TEST(RbfWriterCaching, CountersAreLive) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    w.setKey("k", 1);
    w.setValueString("v", 1);
    EXPECT_EQ(w.getDataCount(), 0u);  // nothing is stored before setTable
    w.setTable();
    EXPECT_EQ(w.getDataCount(), 1u);
    EXPECT_EQ(w.getKeyCount(), 1u);
    EXPECT_EQ(w.getStringCount(), 2u);
    EXPECT_EQ(w.getStringBytes(), 10u);
    EXPECT_EQ(w.getTableCount(), 0u);
    w.popTable();
    EXPECT_EQ(w.getTableCount(), 1u);
    EXPECT_EQ(w.getIndexCount(), 1u);
    w.initialise();
    EXPECT_EQ(countsOf(w).items + w.getTableCount() + w.getStringBytes(), 0u);
}

// Stores the entry `key: value;` in the innermost open table.
void storeInteger(RbfWriter& w, const char* key, int32_t value) {
    w.setKey(key, uint32_t(std::strlen(key)));
    w.setValueInteger(value);
    w.setTable();
}

// Reading the counters mid-table, after entries that repeat and entries that
// do not, changes neither the counts nor the file.
TEST(RbfWriterCaching, CountersMidTableChangeNothing) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    auto store = [&](const char* key, int32_t value) { storeInteger(w, key, value); };
    store("a", 1);
    store("b", 2);
    store("a", 1);
    store("c", 1);
    store("b", 2);
    EXPECT_EQ(w.getDataCount(), 3u);
    EXPECT_EQ(w.getBytesSavedByCaching(), 24u);  // two repeated items
    w.setKey("e", 1);
    w.pushTable();
    store("a", 1);
    w.setValueTable(w.popTable());
    w.setTable();
    store("a", 1);
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, false);
    EXPECT_EQ(out.written(), writeText("{ a: 1; b: 2; a: 1; c: 1; b: 2; e: { a: 1; }; a: 1; }"));
}

// Mid-table, an entry still waiting for its lookup is counted as what it
// will be: a match of an item stored before its table opened adds nothing.
TEST(RbfWriterCaching, CountersMidTableKnowEarlierItems) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    auto store = [&](const char* key, int32_t value) { storeInteger(w, key, value); };
    store("a", 1);
    w.setKey("t", 1);
    w.pushTable();  // a=1 is stored now
    store("a", 1);
    EXPECT_EQ(w.getDataCount(), 1u);
    EXPECT_EQ(w.getBytesSavedByCaching(), 12u);
    store("b", 1);
    EXPECT_EQ(w.getDataCount(), 2u);
    EXPECT_EQ(w.getBytesSavedByCaching(), 12u);
    w.setValueTable(w.popTable());
    w.setTable();
    w.setValueTable(w.popTable());
    MemoryFile out;
    w.writeToFile(&out, false);
    EXPECT_EQ(out.written(), writeText("{ a: 1; t: { a: 1; b: 1; }; }"));
}

}  // namespace
