// The reader's scans that look at sixteen bytes at a time: the same results
// as one byte at a time, at every alignment, with the run ending at the end
// of the bytes read, and in the reader when tokens straddle its reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "tests/TextInSupport.h"
#include "tests/support/FakeFile.h"
#include "textin/ByteRuns.h"

using namespace halvane;

namespace {

enum class Scan { Layout, LayoutWithGuides, KeyBytes, Digits, UntilQuote, UntilLineEnd };

struct ScanResult {
    int32_t end;
    int32_t lineFeeds;
    bool operator==(const ScanResult&) const = default;
};

template <Scan kind, class Path>
ScanResult scanWith(const uint8_t* p, int32_t from, int32_t end) {
    switch (kind) {
        case Scan::Layout: {
            LayoutRun r = Path::layout(p, from, end, false);
            return {r.end, r.lineFeeds};
        }
        case Scan::LayoutWithGuides: {
            LayoutRun r = Path::layout(p, from, end, true);
            return {r.end, r.lineFeeds};
        }
        case Scan::KeyBytes: return {Path::keyBytes(p, from, end), 0};
        case Scan::Digits: return {Path::digits(p, from, end), 0};
        case Scan::UntilQuote: return {Path::untilByte(p, from, end, '"'), 0};
        case Scan::UntilLineEnd: return {Path::untilLineEnd(p, from, end), 0};
    }
    return {};
}

struct BytePath {
    static LayoutRun layout(const uint8_t* p, int32_t f, int32_t e, bool g) { return byte_runs::layout(p, f, e, g); }
    static int32_t keyBytes(const uint8_t* p, int32_t f, int32_t e) { return byte_runs::keyBytes(p, f, e); }
    static int32_t digits(const uint8_t* p, int32_t f, int32_t e) { return byte_runs::digits(p, f, e); }
    static int32_t untilByte(const uint8_t* p, int32_t f, int32_t e, uint8_t c) {
        return byte_runs::untilByte(p, f, e, c);
    }
    static int32_t untilLineEnd(const uint8_t* p, int32_t f, int32_t e) { return byte_runs::untilLineEnd(p, f, e); }
};

struct BuildPath {
    static LayoutRun layout(const uint8_t* p, int32_t f, int32_t e, bool g) { return runs::layout(p, f, e, g); }
    static int32_t keyBytes(const uint8_t* p, int32_t f, int32_t e) { return runs::keyBytes(p, f, e); }
    static int32_t digits(const uint8_t* p, int32_t f, int32_t e) { return runs::digits(p, f, e); }
    static int32_t untilByte(const uint8_t* p, int32_t f, int32_t e, uint8_t c) { return runs::untilByte(p, f, e, c); }
    static int32_t untilLineEnd(const uint8_t* p, int32_t f, int32_t e) { return runs::untilLineEnd(p, f, e); }
};

struct ScanCase {
    Scan kind;
    const char* name;
    std::string run;  // bytes the scan passes, ending the run where the token ends
    char filler;      // a byte the scan would also pass: fills what lies past the end
};

const ScanCase kScanCases[] = {
    {Scan::Layout, "layout", " \t\r\n  \r\n\n\t  \r\n \n", '\n'},
    {Scan::LayoutWithGuides, "layout with guides", "\r\n| | | . |\n\t| |\r\n| | | | | ", '\n'},
    {Scan::KeyBytes, "key", "$abc_XYZ09azAZ_$mno4", 'k'},
    {Scan::Digits, "digits", "0123456789987654321", '7'},
    {Scan::UntilQuote, "string", "data/art/units/a b;c:{}|--x\r\n'", 'x'},
    {Scan::UntilLineEnd, "comment", " a comment: \"quoted\" -- {}|\t;", '-'},
};

template <Scan kind>
void expectBothPaths(const std::vector<uint8_t>& bytes, int32_t from, int32_t end, ScanResult expected) {
    EXPECT_EQ((scanWith<kind, BytePath>(bytes.data(), from, end)), expected);
    EXPECT_EQ((scanWith<kind, BuildPath>(bytes.data(), from, end)), expected);
}

void expectScan(Scan kind, const std::vector<uint8_t>& bytes, int32_t from, int32_t end, ScanResult expected) {
    switch (kind) {
        case Scan::Layout: return expectBothPaths<Scan::Layout>(bytes, from, end, expected);
        case Scan::LayoutWithGuides: return expectBothPaths<Scan::LayoutWithGuides>(bytes, from, end, expected);
        case Scan::KeyBytes: return expectBothPaths<Scan::KeyBytes>(bytes, from, end, expected);
        case Scan::Digits: return expectBothPaths<Scan::Digits>(bytes, from, end, expected);
        case Scan::UntilQuote: return expectBothPaths<Scan::UntilQuote>(bytes, from, end, expected);
        case Scan::UntilLineEnd: return expectBothPaths<Scan::UntilLineEnd>(bytes, from, end, expected);
    }
}

bool countsLines(Scan kind) { return kind == Scan::Layout || kind == Scan::LayoutWithGuides; }

// The line feeds a layout scan counts in the first `count` bytes of `run`.
int32_t lineFeedsIn(Scan kind, const std::string& run, size_t count) {
    int32_t n = 0;
    if (!countsLines(kind)) return 0;
    for (size_t i = 0; i < count; ++i) n += run[i] == '\n';
    return n;
}

// Each run, of every length up to its own, starting at offsets 0 to 15, and
// ending either at the end of the bytes (past which lie bytes the scan would
// pass, as stale bytes in the input buffer may) or at a byte that stops it.
TEST(WordScan, RunsEndAtTheirLastByteOrAtTheEndOfTheBytesAtEveryOffset) {
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.name);
        for (size_t length = 0; length <= c.run.size(); ++length) {
            for (int32_t offset = 0; offset < 16; ++offset) {
                SCOPED_TRACE("length " + std::to_string(length) + ", offset " + std::to_string(offset));
                int32_t end = offset + int32_t(length);
                ScanResult expected{end, lineFeedsIn(c.kind, c.run, length)};

                const uint8_t stop = c.kind == Scan::UntilQuote ? '"' : c.kind == Scan::UntilLineEnd ? '\r' : '#';
                // Past the end, bytes that would continue the run, or end it.
                for (uint8_t past : {uint8_t(c.filler), stop}) {
                    std::vector<uint8_t> atEnd(size_t(end + kRunOverread), past);
                    for (size_t i = 0; i < length; ++i) atEnd[size_t(offset) + i] = uint8_t(c.run[i]);
                    expectScan(c.kind, atEnd, offset, end, expected);
                }

                // The same run stopped by a byte outside it, with more to read.
                std::vector<uint8_t> stopped(size_t(end + 20 + kRunOverread), uint8_t(c.filler));
                for (size_t i = 0; i < length; ++i) stopped[size_t(offset) + i] = uint8_t(c.run[i]);
                stopped[size_t(end)] = stop;
                expectScan(c.kind, stopped, offset, end + 20, expected);
            }
        }
    }
}

// Every byte value, at every position of two blocks: both paths stop at it
// exactly when the one-byte rule says it ends the run.
TEST(WordScan, EveryByteValueIsClassedAsOneByteAtATime) {
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.name);
        for (int b = 0; b < 256; ++b) {
            for (int32_t at = 0; at < 33; ++at) {
                std::vector<uint8_t> bytes(size_t(40 + kRunOverread), uint8_t(c.filler));
                bytes[size_t(at)] = uint8_t(b);
                int32_t expected = 40;
                bool stops = false;
                switch (c.kind) {
                    case Scan::Layout: stops = !byte_runs::isLayout(uint8_t(b), false); break;
                    case Scan::LayoutWithGuides: stops = !byte_runs::isLayout(uint8_t(b), true); break;
                    case Scan::KeyBytes: stops = !isKeyByte(uint8_t(b)); break;
                    case Scan::Digits: stops = !(b >= '0' && b <= '9'); break;
                    case Scan::UntilQuote: stops = b == '"'; break;
                    case Scan::UntilLineEnd: stops = b == '\r' || b == '\n'; break;
                }
                if (stops) expected = at;
                int32_t feeds = 0;
                for (int32_t i = 0; i < expected && countsLines(c.kind); ++i) feeds += bytes[size_t(i)] == '\n';
                ASSERT_NO_FATAL_FAILURE(expectScan(c.kind, bytes, 0, 40, {expected, feeds})) << "byte " << b;
            }
        }
    }
}

// A text with every kind of token, long enough to pass the middle of the
// input buffer several times, read in pieces of every size from 1 to 40
// bytes, so that each token in turn ends at the end of the bytes read: the
// calls and the error are those of reading it whole.
TEST(WordScan, ReadsInAnyPiecesGiveTheSameCallsAndErrors) {
    std::string entries;
    for (int i = 0; entries.size() < 3000; ++i) {
        std::string n = std::to_string(i * 7919 % 100003);
        entries += "| | $key_" + n + ": " + n + ";\r\n";
        entries += "| | | . longerKeyName" + n + "Z: -" + n + ".25f;\n";
        entries += "\t\"quoted\"\"key " + n + "\": \"a string value " + n + "\";  -- comment " + n + "\r\n";
        entries += "| | flag" + n + ": true; other: false; e: " + n + "e2;\r\n\r\n";
        entries += "| | t" + n + ": { x: 1; y: \"\"; };\n";
    }
    const std::string texts[] = {
        "{\r\n" + entries + "}",
        "{\r\n" + entries + "| | bad key: 1;\r\n}",
        "{\r\n" + entries + "| | k: \"no end",
        "{\r\n" + entries + "| | k: 12.5;\r\n}",
        "{\r\n" + entries + "| | k: 1",
    };
    for (const std::string& text : texts) {
        MemoryFile whole(text);
        std::string expected = readerOutcome(whole);
        for (size_t piece = 1; piece <= 40; ++piece) {
            FakeFile pieces(text, {piece});
            std::string got = readerOutcome(pieces);
            EXPECT_EQ(withoutQuote(got), withoutQuote(expected)) << "piece " << piece;
        }
    }
}

// Line feeds counted sixteen bytes at a time: the line an error names after
// runs of layout of every length and alignment.
TEST(WordScan, LinesAreCountedAcrossLayoutRuns) {
    for (int feeds = 0; feeds < 40; ++feeds) {
        for (int pad = 0; pad < 16; ++pad) {
            std::string text = "{" + std::string(size_t(pad), ' ');
            for (int i = 0; i < feeds; ++i) text += i % 3 == 0 ? "\r\n| | " : i % 3 == 1 ? "\n" : "\t.\n";
            text += "a b";
            MemoryFile input(text);
            std::string outcome = readerOutcome(input);
            EXPECT_NE(outcome.find("on line " + std::to_string(feeds + 1) + ","), std::string::npos) << outcome;
        }
    }
}

}  // namespace
