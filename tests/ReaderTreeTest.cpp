// Accepted text and the tree that reaches the RBF file.
#include <gtest/gtest.h>

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tests/TextInSupport.h"
#include "tests/support/FakeFile.h"
#include "textin/ConvertTextToRbf.h"

using namespace halvane;

namespace {

struct TreeCase {
    std::string_view text;
    std::string_view tree;
};

const TreeCase kTrees[] = {
    // No value at all gives an empty root table.
    {"", "{}"},
    {" \t\r\n-- only a comment\r\n--\n", "{}"},
    {"{}", "{}"},
    {"{};", "{}"},
    {"{}\r\n;\r\n-- trailing comment", "{}"},
    {"-- Made by Halvane\r\n{\r\n| name: \"text\";\r\n| flag: true;\r\n| sub: {\r\n| | x: 5;\r\n| | y: 1.5f;\r\n| "
     "};\r\n};\r\n",
     "{name: \"text\"; flag: true; sub: {x: 5; y: f:3fc00000}}"},
    // Dots and bars wherever a key or '}' may come; any white space between tokens.
    {"{.a:1;|b:2;..|..}", "{a: 1; b: 2}"},
    {"{\ta\t:\t1\t;\r\r}", "{a: 1}"},
    // Comments in every state, ended by CR or LF.
    {"{--1\na--2\r:--3\n1--4\n;--5\n}--6\n;--7", "{a: 1}"},
    {"{a:-1;b:--x\n-2;}", "{a: -1; b: -2}"},
    // Keys: letters, digits after the first byte, '$' and '_'; true and false
    // are keys where a key is expected.
    {"{$a_1: 1; _: 2; Zz9$: 3; true: false; false: true; t: 4; f: 5;}",
     "{$a_1: 1; _: 2; Zz9$: 3; true: false; false: true; t: 4; f: 5}"},
    // The key pending before a nested table is the key of that table.
    {"{a: {b: {c: 1;}; d: 2;}; e: {};}", "{a: {b: {c: 1}; d: 2}; e: {}}"},
    // Numbers and literals end at any byte that cannot continue them.
    {"{a:1;b:2f;c:true;d:false;e:\"x\";}", "{a: 1; b: f:40000000; c: true; d: false; e: \"x\"}"},
    {"{a:{}\n;}", "{a: {}}"},
};

TEST(ReaderTrees, AcceptedTextGivesItsTree) {
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(describeText(c.text), c.tree);
    }
}

TEST(ReaderTrees, ShortReadsGiveTheSameFile) {
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(std::string(c.text));
        for (size_t chunk : {1, 2, 3, 1023}) {
            FakeFile input(std::string(c.text), {chunk});
            MemoryFile output;
            convertTextToRbf(&input, &output);
            EXPECT_EQ(output.written(), textToRbf(c.text));
        }
    }
}

TEST(ReaderTrees, AnOutermostValueThatIsNoTableIsRefusedByTheWriter) {
    // The reader accepts it; the writer refuses to write it.
    EXPECT_EQ(describeText("5;"), "error: The outermost value must be a table");
    EXPECT_EQ(describeText("\"x\""), "error: The outermost value must be a table");
}

TEST(ReaderTrees, DeepestNestingIsAccepted) {
    std::string text = "{";
    std::string tree = "{";
    for (int i = 1; i < 1024; ++i) text += "a:{", tree += "a: {";
    for (int i = 1; i < 1024; ++i) text += "};", tree += "}";
    text += "}";
    tree += "}";
    EXPECT_TRUE(describeText(text) == tree);
}

}  // namespace
