// The calls that the text reader makes on its builder, in order, seen
// through a builder that records them.
#include <gtest/gtest.h>

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tests/RecordingBuilder.h"
#include "textin/TextAttributeReader.h"

using namespace halvane;

namespace {

// The calls made until the end of input or the first error.
std::string callsFor(std::string_view text) {
    MemoryFile input(text);
    RecordingBuilder builder;
    TextAttributeReader reader(&input, &builder);
    try {
        reader.parse();
    } catch (QuorException* e) {
        delete e;
    }
    return builder.calls;
}

struct CallCase {
    const char* text;
    const char* calls;
};

const CallCase kCallCases[] = {
    {"", ""},
    {" \t\r\n-- nothing but a comment\n--\n", ""},
    {"{}", "push pop table(0)"},
    {"5;", "int(5)"},
    {"{a: 1; b: \"x y\"; c: true; d: false; e: 2.5f;}",
     "push key(a) int(1) set key(b) str(x y) set key(c) bool(true) set "
     "key(d) bool(false) set key(e) float(40200000) set pop table(0)"},
    {"{a: {b: {}; c: 1;}; d: 2;};",
     "push key(a) push key(b) push pop table(0) set key(c) int(1) set "
     "pop table(1) set key(d) int(2) set pop table(2)"},
    // Where a key is expected, true and false are keys.
    {"{true: false; false: true;}", "push key(true) bool(false) set key(false) bool(true) set pop table(0)"},
    // Nothing is called once an error is found.
    {"{a: 1; b 2;}", "push key(a) int(1) set key(b)"},
    {"{a: {", "push key(a) push"},
};

TEST(ReaderCalls, EachInputGivesItsCallSequence) {
    for (const CallCase& c : kCallCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(callsFor(c.text), c.calls);
    }
}

}  // namespace
