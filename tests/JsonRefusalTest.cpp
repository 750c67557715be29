// JSON to RBF: what is read, and what is refused with which message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "halvane/RbfLimits.h"
#include "tests/JsonSupport.h"
#include "tests/TextInSupport.h"
#include "tests/ThrownMessage.h"
#include "tests/support/RbfBytes.h"

using namespace halvane;

namespace {

// Turns a JSON text into one comparable string: the dumped tree when it is read, or "error: " and
// the message when it is refused. A case that is refused by mistake therefore shows its reason in
// the failed comparison instead of ending the test with an exception.
std::string describeJson(std::string_view json) {
    return describeConverted([&] { return jsonToRbf(json); });
}

// Checks the choice of type as well as the value. Without a point or exponent a number is an
// integer, so -0 gives 0, while -0.0 is a float that keeps its sign bit, 80000000.
TEST(JsonReading, ValuesBecomeThisTree) {
    struct Case {
        std::string json;
        const char* tree;  // tests/TreeDump.h
    };
    // The long decimals guard the rounding. 3.4028235677973366e+38 lies just below the midpoint
    // between the largest float and 2^128, so it must give 7f7fffff. Read as a double first, it
    // would land on that midpoint and then round to infinity. The other two are the floats 0.1 and
    // 1e-45 printed with a double's digits, and must find their way back to 3dcccccd and 00000001.
    // Numbers too small for a float become zero with their sign kept: -1e-46 gives 80000000.
    const std::vector<Case> cases = {
        {"{}", "{}"},
        {"\xEF\xBB\xBF{\"a\":1}", "{a: 1}"},
        {" {\"i\": -0, \"j\": 2147483647, \"k\": -2147483648, \"t\": true, \"f\": false}\r\n",
         "{i: 0; j: 2147483647; k: -2147483648; t: true; f: false}"},
        {"{\"a\": 1.5, \"b\": -0.0, \"c\": 1E2, \"d\": 0e-400, \"e\": 1e-99999, \"f\": -1e-46}",
         "{a: f:3fc00000; b: f:80000000; c: f:42c80000; d: f:00000000; e: f:00000000; f: f:80000000}"},
        {"{\"a\": 3.4028235677973366e+38, \"b\": 0.10000000149011612, \"c\": 1.401298464324817e-45}",
         "{a: f:7f7fffff; b: f:3dcccccd; c: f:00000001}"},
        {"{\"n\": NaN, \"i\": Infinity, \"m\": -Infinity}", "{n: f:7fc00000; i: f:7f800000; m: f:ff800000}"},
        {"{\"s\": \"\\u00e9\\ud83d\\ude00\\/\\udcff\\u0001x\"}", "{s: \"\xc3\xa9\xf0\x9f\x98\x80/\xff\x01x\"}"},
        {"{\"b\": 1, \"a\": {\"$_x9\": \"\"}, \"b\": 2}", "{b: 1; a: {$_x9: \"\"}; b: 2}"},
        // Any key bytes; a key that starts with '@' has one more.
        {"{\"1a\": 1, \"a-b\": 2, \"a\\u0001 \\udcff\": 3, \"\": 4, \"@@float\": 5, \"@@@\": 6, \"x@\": 7}",
         "{1a: 1; a-b: 2; a\x01 \xff: 3; : 4; @float: 5; @@: 6; x@: 7}"},
        // Typed floats, in every form their payload takes.
        {"{\"a\": {\"@float\": 35}, \"b\": {\"@float\": \"-0\"}, \"c\": {\"@float\": \"inf\"}, \"d\": "
         "{\"@float\": \"-inf\"}, \"e\": {\"@float\": \"nan\"}, \"f\": {\"@float\": 28.5}, \"g\": {\"@float\": "
         "\"1e2\"}, \"h\": {\"@float\": 3.8833924e+19}, \"i\": {\"@float\": 38833924000000000000}, \"j\": "
         "{\"@float\": NaN}, \"k\": {\"@float\" : -Infinity }}",
         "{a: f:420c0000; b: f:80000000; c: f:7f800000; d: f:ff800000; e: f:7fc00000; f: f:41e40000; g: f:42c80000; "
         "h: f:6006bb74; i: f:6006bb74; j: f:7fc00000; k: f:ff800000}"},
        // Objects that only look like typed floats are tables.
        {"{\"a\": {\"@@float\": 35}, \"b\": {}, \"c\": {\"x\": 1, \"@@float\": 2}}",
         "{a: {@float: 35}; b: {}; c: {x: 1; @float: 2}}"},
        // A whole number where a float was is an integer; with a point or an
        // exponent it is a float. What JSON written by 0.1.0 holds reads as it did.
        {"{\"a\": 35, \"b\": 35.0, \"c\": 35e0, \"d\": 100.0, \"e\": -0.0, \"f\": Infinity}",
         "{a: 35; b: f:420c0000; c: f:420c0000; d: f:42c80000; e: f:80000000; f: f:7f800000}"},
    };
    // The dump is compared in file order, so a key given twice must show up as two entries, each
    // in its own place.
    for (const Case& c : cases) EXPECT_EQ(describeJson(c.json), std::string(c.tree)) << c.json;
}

// Compares whole messages, so a change in wording, line or column fails here. The position is part
// of what is promised to the user.
TEST(JsonReading, RefusalsNameLineColumnAndReason) {
    struct Case {
        std::string json;
        std::string message;
    };
    // Line and column both count from 1, and the column counts characters, not bytes: in the "@1a"
    // case the two-byte \xc3\xa9 before the key takes one column, which puts the key at 12 rather
    // than 13.
    const std::string at = "Error while reading JSON file; on line ";
    const std::vector<Case> cases = {
        {"", at + "1, column 1:\nThe document is empty."},
        {"[1]", at + "1, column 1:\nThe outermost value must be an object"},
        {"\n  \"x\"", at + "2, column 3:\nThe outermost value must be an object"},
        {"{\"a\": null}", at + "1, column 7:\nnull cannot be held in an attribute tree; use a string, number, "
                               "boolean or object"},
        {"{\"a\":\n [1]}", at + "2, column 2:\nAn array cannot be held in an attribute tree; use an object"},
        {"{\"a\": 2147483648}", at + "1, column 7:\nThe integer 2147483648 is outside the 32-bit range"},
        {"{\"a\": -2147483649}", at + "1, column 7:\nThe integer -2147483649 is outside the 32-bit range"},
        {"{\"a\": 3.4028236e38}", at + "1, column 7:\nThe number 3.4028236e38 is outside the float range"},
        // RapidJSON refuses exponents past a double's first.
        // Past a double's range too, or more digits than a double holds.
        {"{\"a\": 1e400}", at + "1, column 7:\nThe number 1e400 is outside the float range"},
        {"{\"a\":\n-1e309}", at + "2, column 1:\nThe number -1e309 is outside the float range"},
        {"{\"a\": 1" + std::string(400, '0') + "}",
         at + "1, column 7:\nThe integer 1" + std::string(39, '0') + "... is outside the 32-bit range"},
        {"{\"a\": 1" + std::string(400, '0') + ".5e-400}",
         at + "1, column 7:\nThe number 1" + std::string(39, '0') +
             "... has more digits before its point than a double holds; write it with an exponent"},
        {"1e400", at + "1, column 1:\nThe outermost value must be an object"},
        {" \r\n-1", at + "2, column 1:\nThe outermost value must be an object"},
        {"{\"@float\": 1}", at + "1, column 1:\nThe outermost value must be an object"},
        {"{\"a\": -1e39}", at + "1, column 7:\nThe number -1e39 is outside the float range"},
        {"{\"a\": -Inf}", at + "1, column 7:\n\"-Inf\" is not a number; the special numbers are NaN, Infinity and "
                               "-Infinity"},
        {"{\"s\": \"\xc3\xa9\", \"@1a\": 2}",
         at + "1, column 12:\nThe key \"@1a\" is kept for typed values; a key that starts with '@' is written with "
              "one more '@'"},
        {"{\"a\": {\"@float\": {}}}",
         at + "1, column 18:\nA typed float {\"@float\": ...} holds a number, or a string with a number, inf, "
              "-inf or nan"},
        {"{\"a\": {\"@float\": 1, \"b\": 2}}",
         at + "1, column 21:\nA typed float {\"@float\": ...} has no other member"},
        {"{\"a\": {\"b\": 2, \"@float\": 1}}",
         at + "1, column 16:\nA typed float {\"@float\": ...} has no other member"},
        {"{\"a\": {\"@float\": \"1x\"}}",
         at + "1, column 18:\nThe float \"1x\" is not a number; a typed float holds a number, or a string with a "
              "number, inf, -inf or nan"},
        {"{\"a\": {\"@float\": 1e39}}", at + "1, column 18:\nThe number 1e39 is outside the float range"},
        {"{\"a\": \"\\udc7f\"}", at + "1, column 7:\nThe escape \\udc7f is a lone surrogate; only \\udc80 to "
                                      "\\udcff stand for bytes"},
        {"{\"a\": \"\\ud800\"}", at + "1, column 8:\nThe surrogate pair in string is invalid."},
        {"{\"a\": \"\xff\"}", at + "1, column 8:\nInvalid encoding in string."},
        // A lead byte at the very end: its check looks past the input.
        {"{\"a\":\"x\\u0041\xf4", at + "1, column 14:\nInvalid encoding in string."},
        {"{\"a\":\"\xf4", at + "1, column 7:\nInvalid encoding in string."},
        {"{\"a\": 1,}", at + "1, column 9:\nMissing a name for object member."},
        {"{\"a\": 1} {}", at + "1, column 10:\nThe document root must not be followed by other values."},
        {std::string("{\"a\": 1}\0x", 10), at + "1, column 9:\nA NUL byte cannot appear in JSON text"},
        {"\xFF\xFE{", at + "1, column 1:\nThe file is saved as UTF-16 text; save it as UTF-8 to convert it"},
    };
    // jsonRefusal gives the message without the "error: " that describeJson puts before it.
    for (const Case& c : cases) EXPECT_EQ(jsonRefusal(c.json), c.message) << c.json;

    // Nesting to the bound is read; one more level is refused.
    auto nested = [](uint32_t levels) {
        // Builds `levels` objects, one inside the other: 3 gives {"a":{"a":{}}}. The innermost {}
        // counts as a level, hence the loop from 1 and the levels - 1 closing braces. `levels`
        // must be at least 1, since levels - 1 is unsigned and would wrap at 0.
        std::string json;
        for (uint32_t i = 1; i < levels; ++i) json += "{\"a\":";
        return json + "{}" + std::string(levels - 1, '}');
    };
    // An empty string means the text was read without a refusal.
    EXPECT_EQ(jsonRefusal(nested(kRbfMaxDepth)), "");
    // Each outer level takes the five characters {"a": so the brace that goes one level too deep
    // stands at 5 * 1024 + 1 = 5121.
    EXPECT_EQ(jsonRefusal(nested(kRbfMaxDepth + 1)), at + "1, column " + std::to_string(5 * kRbfMaxDepth + 1) +
                                                         ":\nObjects nested too deeply (more than 1024 levels)");
}

// The table of refusals in docs/json.md, read from the page: each example
// must give its message, so the page and the reader cannot drift apart.
TEST(JsonReading, TheDocumentedRefusalsAreTheMessages) {
    std::ifstream page(HALVANE_DOCS_DIR "/json.md");
    // Without this check a page that cannot be opened would only show up as a missing table.
    ASSERT_TRUE(page) << HALVANE_DOCS_DIR "/json.md";
    std::string line;
    // If the heading is gone, this runs to the end of the page and the next read fails the test.
    while (std::getline(page, line) && line != "| example | message |") {}
    ASSERT_TRUE(std::getline(page, line));  // the rule under the heading
    int rows = 0;
    // The table ends at the first line that does not open with a cell in backquotes.
    while (std::getline(page, line) && line.starts_with("| `")) {
        // The first such separator splits the row, so an example on the page cannot contain one
        // itself.
        size_t middle = line.find("` | `");
        ASSERT_TRUE(middle != std::string::npos && line.ends_with("` |")) << line;
        std::string example = line.substr(3, middle - 3);
        // Skips the 5 characters of the separator and leaves out the 3 that close the row. For a
        // 17-character row with the example [1] and the message msg, middle is 6, so the message
        // starts at 11 and has 17 - 6 - 8 = 3 characters.
        std::string message = line.substr(middle + 5, line.size() - middle - 8);
        // \xHH in an example is the byte HH.
        for (size_t at; (at = example.find("\\x")) != std::string::npos;)
            example.replace(at, 4, 1, char(std::stoi(example.substr(at + 2, 2), nullptr, 16)));
        std::string got = jsonRefusal(example);
        // The page gives no position, so line and column are not compared. The ":\n" before the
        // message makes it match the whole reason and not just its tail. An example that is read
        // gives "" and fails here.
        EXPECT_TRUE(got.starts_with("Error while reading JSON file; on line ") && got.ends_with(":\n" + message))
            << example << "\n"
            << got;
        ++rows;
    }
    // Keeps the test from passing on a table whose rows no longer match the expected form, where
    // the loop would end early.
    EXPECT_GT(rows, 10);
}

// The bounds, lowered: a string or key past the token bound, and an input
// past the input bound, refused where they start; what stays within is read.
TEST(JsonReading, LimitsAreRefusedWhereTheyArePassed) {
    // Calls the converter directly, as the limits have to be passed in. Despite its name it
    // returns the dumped tree when the input is within them.
    auto refusal = [](std::string_view json, JsonReadLimits limits) {
        return describeConverted([&] {
            MemoryFile input(json), output;
            convertJsonToRbf(&input, &output, {}, limits);
            return output.written();
        });
    };
    const JsonReadLimits small{.maxInputBytes = 40, .maxTokenBytes = 8};
    const std::string at = "error: Error while reading JSON file; on line ";
    EXPECT_EQ(refusal("{\"a\": \"12345678\", \"\\u0041bcdefgh\": 1}", small), "{a: \"12345678\"; Abcdefgh: 1}");
    EXPECT_EQ(refusal("{\"a\": \"123456789\"}", small),
              at + "1, column 7:\nA string longer than 8 bytes cannot be held");
    EXPECT_EQ(refusal("{\"a\": 1,\n \"abcdefghi\": 1}", small),
              at + "2, column 2:\nA key longer than 8 bytes cannot be held");
    // 7 bytes before the text, 31 of text and 2 after make exactly 40, which is still read. Only
    // the input bound is lowered here, so that the long string does not meet the 8-byte token
    // bound first.
    EXPECT_EQ(refusal("{\"a\": \"" + std::string(31, 'x') + "\"}", {.maxInputBytes = 40}),
              "{a: \"" + std::string(31, 'x') + "\"}");
    // One more x makes 41 bytes, and the refusal names column 41, the first byte past the bound.
    EXPECT_EQ(refusal("{\"a\": \"" + std::string(32, 'x') + "\"}", {.maxInputBytes = 40}),
              at + "1, column 41:\nThe JSON input is larger than 40 bytes, the most that is read");
}

// An entry of a type code JSON has no form for is refused by its key path.
TEST(JsonWriting, UnknownTypeIsRefusedByItsPath) {
    // Built by hand from the inside out, since an item needs the index of its table and a table
    // the indices of its items. The root is set last.
    RbfBytes b;
    uint32_t speed = b.addItem(b.addKey("speed"), 9, 0);
    uint32_t tank = b.addItem(b.addKey("tank"), eAttributeTable, b.addTable({speed}));
    uint32_t units = b.addItem(b.addKey("units"), eAttributeTable, b.addTable({tank}));
    b.root = b.addTable({units});
    EXPECT_EQ(thrownMessage([&] { rbfToJson(b.bytes()); }),
              "Cannot write JSON: the entry at /units/tank/speed has type code 9, which JSON cannot hold");
    // Bytes that are not a whole RBF file fail while loading, with the loader's message and not
    // one about JSON.
    EXPECT_EQ(thrownMessage([] { rbfToJson("RBF"); }), "Cannot load input RBF");
}

}  // namespace
