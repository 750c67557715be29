// Tables met again are copied from a memo of their text: the text and the
// JSON must be what writing every table in full gives, whatever the memo's
// budget and however often the memo is used, and a write that fails while a
// table's text is being kept must leave none of it kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/TableTextMemo.h"
#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "json/JsonWriter.h"
#include "tests/RandomRbf.h"
#include "tests/ThrownMessage.h"
#include "tests/support/FakeFile.h"
#include "tests/support/RbfBytes.h"
#include "textout/TextAttributeWriter.h"

using namespace halvane;

namespace {

// Tables held in several places: a small one, one whose text spans several
// output buffers, one too long to keep, and one holding two of them; each
// at two depths, and twice at each.
std::string sharedTables() {
    RbfBytes b;
    uint32_t number = 0;
    auto key = [&] {
        ++number;
        return b.addKey("k" + std::to_string(number) + (number % 5 == 0 ? " \"quoted\"" : ""));
    };
    auto strings = [&](uint32_t count, size_t width) {
        std::vector<uint32_t> items;
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(b.addItem(key(), eAttributeString, b.addString(std::string(width, char('a' + i % 26)))));
        return b.addTable(items);
    };
    uint32_t small =
        b.addTable({b.addItem(key(), eAttributeInteger, 7), b.addItem(key(), eAttributeFloat, 0x3FC00000)});
    uint32_t medium = strings(60, 40);
    uint32_t large = strings(1200, 60);
    uint32_t both = b.addTable({b.addItem(key(), eAttributeTable, small), b.addItem(key(), eAttributeTable, medium)});
    std::vector<uint32_t> entries;
    for (uint32_t table : {small, medium, large, both, small, both, medium, large})
        entries.push_back(b.addItem(key(), eAttributeTable, table));
    uint32_t deeper = b.addTable(entries);
    entries.push_back(b.addItem(key(), eAttributeTable, deeper));
    entries.push_back(b.addItem(key(), eAttributeTable, deeper));
    b.root = b.addTable(entries);
    return b.bytes();
}

std::vector<std::string> files() {
    std::vector<std::string> all = {sharedTables()};
    for (uint32_t seed = 0; seed < 200; ++seed) all.push_back(randomRbf(seed).bytes());
    return all;
}

// None kept, some kept and some lost, all kept.
const uint32_t kBudgets[] = {0, 100, 6000, TableTextMemo::budgetFor(1)};

// What `Writer` writes for the file's tree, or its refusal's message.
template <class Writer, class... Settings>
std::string written(RbfAttributeFile& file, TableTextMemo* memo, const Settings&... settings) {
    FakeFile out;
    std::string refusal = thrownMessage([&] {
        Writer writer(&out, settings...);
        writer.useMemo(memo);
        writer.writeTree(file.getTree());
        writer.finish();
    });
    return refusal.empty() ? out.data : "refused: " + refusal;
}

// With each budget, the tree is written twice with one memo, the second
// time copying what the first kept, as a thread does piece after piece.
template <class Writer, class... Settings>
void expectSameWithMemos(RbfAttributeFile& file, const Settings&... settings) {
    std::string full = written<Writer>(file, nullptr, settings...);
    for (uint32_t budget : kBudgets) {
        TableTextMemo memo(file.getTableCount(), budget);
        for (int round = 0; round < 2; ++round)
            ASSERT_EQ(written<Writer>(file, &memo, settings...), full) << "budget " << budget << ", round " << round;
    }
}

TEST(TableTextMemo, TextIsWhatWritingEveryTableGives) {
    const TextWriterSettings variants[] = {{}, {.separator = '.', .exactFloats = true}};
    for (const std::string& bytes : files()) {
        for (bool sort : {true, false}) {
            RbfAttributeFile file;
            file.setSortValues(sort);
            MemoryFile in(bytes);
            file.load(&in);
            for (const TextWriterSettings& settings : variants)
                ASSERT_NO_FATAL_FAILURE(expectSameWithMemos<TextAttributeWriter>(file, settings)) << "sort " << sort;
        }
    }
}

// Random files hold type codes JSON cannot: the refusal is the same too.
TEST(TableTextMemo, JsonIsWhatWritingEveryTableGives) {
    for (const std::string& bytes : files()) {
        RbfAttributeFile file;
        MemoryFile in(bytes);
        file.load(&in);
        ASSERT_NO_FATAL_FAILURE(expectSameWithMemos<JsonWriter>(file));
    }
}

// A thread's memo outlives a piece whose output failed: every failing write
// in turn, and the next writing with that memo is still whole.
TEST(TableTextMemo, FailedWriteKeepsNoPartOfATable) {
    std::string bytes = sharedTables();
    RbfAttributeFile file;
    MemoryFile in(bytes);
    file.load(&in);
    std::string full = written<TextAttributeWriter>(file, nullptr);
    FakeFile counted;
    {
        TableTextMemo memo(file.getTableCount(), TableTextMemo::budgetFor(1));
        TextAttributeWriter writer(&counted);
        writer.useMemo(&memo);
        writer.writeTree(file.getTree());
        writer.finish();
    }
    for (size_t failing = 0; failing < counted.calls.size(); ++failing) {
        TableTextMemo memo(file.getTableCount(), TableTextMemo::budgetFor(1));
        FakeFile broken;
        broken.failWriteAt = static_cast<int>(failing);
        EXPECT_EQ(thrownMessage([&] {
                      TextAttributeWriter writer(&broken);
                      writer.useMemo(&memo);
                      writer.writeTree(file.getTree());
                      writer.finish();
                  }),
                  "write failed");
        ASSERT_EQ(written<TextAttributeWriter>(file, &memo), full) << "write " << failing << " failed";
    }
}

}  // namespace
