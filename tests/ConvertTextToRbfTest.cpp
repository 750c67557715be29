// The writing step of text input: caching, the alternative layout and the
// statistics, with the real writer and loader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/RbfAttributeFile.h"
#include "tests/TextInSupport.h"

using namespace halvane;

namespace {

// Repeats strings, entries and whole tables, so that caching has work.
const char kRepetitive[] =
    "{\r\n"
    "| a: {x: \"same\"; y: 1;};\r\n"
    "| b: {x: \"same\"; y: 1;};\r\n"
    "| c: {y: 1; x: \"same\";};\r\n"
    "| d: \"same\";\r\n"
    "};\r\n";

struct Outcome {
    std::string rbf;
    RbfStatistics stats;
};

Outcome run(ToRbfSettings settings) {
    Outcome out;
    out.rbf = textToRbf(kRepetitive, settings, &out.stats);
    return out;
}

bool canonical(const std::string& rbf) {
    RbfAttributeFile file;
    MemoryFile input(rbf);
    file.load(&input);
    return file.isCanonical();
}

TEST(ConvertTextToRbf, StatisticsDescribeTheFileWritten) {
    Outcome r = run({});
    EXPECT_EQ(r.stats.keys, 6u);     // a b c d x y
    EXPECT_EQ(r.stats.strings, 7u);  // the six keys and "same", once
    EXPECT_GT(r.stats.bytesSavedByCaching, 0u);
    uint32_t tables = 0, indexes = 0, data = 0, keys = 0, stringBytes = 0;
    std::memcpy(&tables, r.rbf.data() + 12, 4);
    std::memcpy(&indexes, r.rbf.data() + 16, 4);
    std::memcpy(&data, r.rbf.data() + 20, 4);
    std::memcpy(&keys, r.rbf.data() + 24, 4);
    std::memcpy(&stringBytes, r.rbf.data() + 28, 4);
    EXPECT_EQ(r.stats.tables, tables);
    EXPECT_EQ(r.stats.indexEntries, indexes);
    EXPECT_EQ(r.stats.dataItems, data);
    EXPECT_EQ(r.stats.keys, keys);
    EXPECT_EQ(r.stats.stringBytes, stringBytes);
}

TEST(ConvertTextToRbf, CachingOffSavesNothingAndKeepsTheTree) {
    Outcome off = run({.cacheData = false});
    EXPECT_EQ(off.stats.bytesSavedByCaching, 0u);
    Outcome on = run({});
    EXPECT_GT(off.rbf.size(), on.rbf.size());
    EXPECT_EQ(off.rbf.size() - on.rbf.size(), on.stats.bytesSavedByCaching);
    EXPECT_EQ(describeRbf(off.rbf), describeRbf(on.rbf));
    EXPECT_FALSE(canonical(on.rbf));
}

TEST(ConvertTextToRbf, AlternativeLayoutWritesTheCanonicalFile) {
    ToRbfSettings alt{.cacheData = false, .layout = RbfLayout::Canonical};  // as -R sets it
    Outcome r = run(alt);
    EXPECT_TRUE(canonical(r.rbf));
    EXPECT_EQ(describeRbf(r.rbf, true), describeRbf(run({}).rbf, true));
    // The statistics are the first writer's, whose caching is off.
    Outcome plain = run({.cacheData = false});
    EXPECT_EQ(r.stats.bytesSavedByCaching, 0u);
    EXPECT_EQ(r.stats.tables, plain.stats.tables);
    EXPECT_EQ(r.stats.dataItems, plain.stats.dataItems);
    EXPECT_EQ(r.stats.stringBytes, plain.stats.stringBytes);
    // The same tree written in another order gives the same canonical file.
    std::string reordered = "{d: \"same\"; c: {x: \"same\"; y: 1;}; b: {y: 1; x: \"same\";}; a: {x: \"same\"; y: 1;};}";
    EXPECT_EQ(textToRbf(reordered, alt), r.rbf);
}

}  // namespace
