// The writing step of text input: caching, the alternative layout and the
// statistics, with the real writer and loader.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "attrlib/MemoryFile.h"
#include "attrlib/RbfAttributeFile.h"
#include "tests/TextInSupport.h"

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
    std::string printed;
};

Outcome run(ConverterOptions options) {
    testing::internal::CaptureStdout();
    std::string rbf = textToRbf(kRepetitive, options);
    return {rbf, testing::internal::GetCapturedStdout()};
}

bool canonical(const std::string& rbf) {
    RbfAttributeFile file;
    MemoryFile input(rbf);
    file.load(&input);
    return file.isCanonical();
}

uint64_t savedByCaching(const std::string& printed) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(printed, m, std::regex("  (\\d+) bytes saved by caching\n$"))) << printed;
    return m.empty() ? 0 : std::stoull(m[1]);
}

TEST(ConvertTextToRbf, StatisticsOnlyWhenVerbose) {
    ConverterOptions verbose;
    verbose.verbosity = 0;
    std::string printed = run(verbose).printed;
    EXPECT_TRUE(std::regex_match(printed, std::regex("RBF stats:\n"
                                                     "  \\d+ tables\n"
                                                     "  \\d+ keys\n"
                                                     "  \\d+ data items via \\d+ indicies\n"
                                                     "  \\d+ strings over \\d+ bytes\n"
                                                     "  \\d+ bytes saved by caching\n")))
        << printed;
    EXPECT_GT(savedByCaching(printed), 0u);
    EXPECT_EQ(run(ConverterOptions()).printed, "");
}

TEST(ConvertTextToRbf, CachingOffSavesNothingAndKeepsTheTree) {
    ConverterOptions noCache;
    noCache.cacheData = false;
    noCache.verbosity = 0;
    Outcome off = run(noCache);
    EXPECT_EQ(savedByCaching(off.printed), 0u);
    Outcome on = run(ConverterOptions());
    EXPECT_GT(off.rbf.size(), on.rbf.size());
    EXPECT_EQ(describeRbf(off.rbf), describeRbf(on.rbf));
    EXPECT_FALSE(canonical(on.rbf));
}

TEST(ConvertTextToRbf, AlternativeLayoutWritesTheCanonicalFile) {
    ConverterOptions alt;
    alt.cacheData = false;  // -R clears caching for the first writer
    alt.altLayout = true;
    alt.verbosity = 0;
    Outcome r = run(alt);
    EXPECT_TRUE(canonical(r.rbf));
    EXPECT_EQ(describeRbf(r.rbf, true), describeRbf(run(ConverterOptions()).rbf, true));
    // The statistics are the first writer's, whose caching is off.
    EXPECT_EQ(savedByCaching(r.printed), 0u);
    // The same tree written in another order gives the same canonical file.
    std::string reordered = "{d: \"same\"; c: {x: \"same\"; y: 1;}; b: {y: 1; x: \"same\";}; a: {x: \"same\"; y: 1;};}";
    alt.verbosity = 1;
    EXPECT_EQ(textToRbf(reordered, alt), r.rbf);
}

}  // namespace
