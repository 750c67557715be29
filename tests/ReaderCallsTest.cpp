// The calls that text input makes on its RbfWriter, in order, seen through
// the recording stand-in writer.
#include <gtest/gtest.h>

#include <string>

#include "attrlib/MemoryFile.h"
#include "attrlib/QuorException.h"
#include "tests/RecordingRbfWriter.h"
#include "textin/ConvertTextToRbf.h"
#include "tool/ConverterOptions.h"

namespace {

struct Options {
    bool cacheData = true;
    bool altLayout = false;
    int32_t verbosity = 1;
};

struct Outcome {
    std::string calls;
    std::string error;  // empty when the conversion succeeded
    std::string printed;
    std::string written;
};

Outcome convert(std::string_view text, Options options = {}) {
    gConverterOptions.cacheData = options.cacheData;
    gConverterOptions.altLayout = options.altLayout;
    gConverterOptions.verbosity = options.verbosity;
    writerCalls.clear();
    writersMade = 0;
    MemoryFile input(text), output;
    Outcome out;
    testing::internal::CaptureStdout();
    try {
        convertTextToRbf(&input, &output);
    } catch (QuorException* e) {
        out.error = e->message.toUtf8();
        delete e;
    }
    out.printed = testing::internal::GetCapturedStdout();
    out.calls = writerCalls;
    out.written = output.written();
    gConverterOptions = ConverterOptions();
    return out;
}

struct CallCase {
    const char* text;
    const char* calls;
};

const CallCase kCallCases[] = {
    {"", "1:init 1:write 1:~"},
    {" \t\r\n-- nothing but a comment\n--\n", "1:init 1:write 1:~"},
    {"{}", "1:init 1:push 1:pop 1:table(0) 1:write 1:~"},
    {"5;", "1:init 1:int(5) 1:write 1:~"},
    {"{a: 1; b: \"x y\"; c: true; d: false; e: 2.5f;}",
     "1:init 1:push 1:key(a) 1:int(1) 1:set 1:key(b) 1:str(x y) 1:set 1:key(c) 1:bool(true) 1:set "
     "1:key(d) 1:bool(false) 1:set 1:key(e) 1:float(40200000) 1:set 1:pop 1:table(0) 1:write 1:~"},
    {"{a: {b: {}; c: 1;}; d: 2;};",
     "1:init 1:push 1:key(a) 1:push 1:key(b) 1:push 1:pop 1:table(0) 1:set 1:key(c) 1:int(1) 1:set "
     "1:pop 1:table(1) 1:set 1:key(d) 1:int(2) 1:set 1:pop 1:table(2) 1:write 1:~"},
    // Where a key is expected, true and false are keys.
    {"{true: false; false: true;}",
     "1:init 1:push 1:key(true) 1:bool(false) 1:set 1:key(false) 1:bool(true) 1:set 1:pop 1:table(0) 1:write 1:~"},
    // Nothing is called once an error is found; the writer is still released.
    {"{a: 1; b 2;}", "1:init 1:push 1:key(a) 1:int(1) 1:set 1:key(b) 1:~"},
    {"{a: {", "1:init 1:push 1:key(a) 1:push 1:~"},
};

TEST(ReaderCalls, EachInputGivesItsCallSequence) {
    for (const CallCase& c : kCallCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert(c.text).calls, c.calls);
    }
}

TEST(ReaderCalls, CachingIsTurnedOffBeforeInitialise) {
    EXPECT_EQ(convert("{}", {.cacheData = false}).calls, "1:cache(off) 1:init 1:push 1:pop 1:table(0) 1:write 1:~");
}

TEST(ReaderCalls, AlternativeLayoutGoesThroughASecondWriter) {
    Outcome out = convert("{a: 1;}", {.cacheData = false, .altLayout = true});
    EXPECT_EQ(out.calls,
              "1:cache(off) 1:init 1:push 1:key(a) 1:int(1) 1:set 1:pop 1:table(0) "
              "2:init 1:rewrite(2) 2:write(canonical) 2:~ 1:~");
    EXPECT_EQ(out.written, "RBF");
}

TEST(ReaderCalls, StatisticsOnlyWhenVerboseAndFromTheFirstWriter) {
    const char* stats =
        "RBF stats:\n"
        "  11 tables\n"
        "  12 keys\n"
        "  13 data items via 14 indicies\n"
        "  15 strings over 16 bytes\n"
        "  17 bytes saved by caching\n";
    EXPECT_EQ(convert("{}", {.verbosity = 0}).printed, stats);
    EXPECT_EQ(convert("{}", {.cacheData = false, .altLayout = true, .verbosity = 0}).printed, stats);
    EXPECT_EQ(convert("{}", {.verbosity = 1}).printed, "");
    EXPECT_EQ(convert("{}", {.verbosity = 2}).printed, "");
    EXPECT_EQ(convert("{", {.verbosity = 0}).printed, "") << "no statistics after an error";
}

}  // namespace
