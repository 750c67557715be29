// Numbers and strings as the RBF file stores them: integers as their value,
// floats as their exact bit pattern.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tests/TextInSupport.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

struct ValueCase {
    std::string_view text;
    std::string_view stored;
};

using namespace std::string_view_literals;

const ValueCase kIntegers[] = {
    {"42", "42"},
    {"-42", "-42"},
    {"007", "7"},
    {"-0", "0"},
    {"1e3", "1000"},
    {"1E3", "1000"},
    {"25e-1", "2"},
    {"-25e-1", "-2"},
    {"123e-2", "1"},
    {"-7e-1", "0"},
    {"1e-12", "0"},
    {"2147483647e-9", "2"},
    {"-2147483648e-9", "-2"},
    {"2147483647e-10", "0"},
    {"1e9", "1000000000"},
    {"1e10", "1410065408"},  // 10^10 modulo 2^32
    {"3e9", "-1294967296"},
    {"1e32", "0"},  // 10^32 is a multiple of 2^32
    {"5e", "5"},
    {"5e+", "5"},
    {"5e-", "5"},
    {"5e+0", "5"},
    {"2147483647", "2147483647"},
    {"2147483648", "-2147483648"},
    {"-2147483648", "-2147483648"},
    {"4294967296", "0"},
    {"4294967297", "1"},
    {"1e4294967296", "1"},   // the exponent wraps to 0
    {"7e4294967297", "70"},  // ... and to 1
};

const ValueCase kFloats[] = {
    {"5f", "f:40a00000"},
    {"5F", "f:40a00000"},
    {"5.f", "f:40a00000"},
    {"5.0f", "f:40a00000"},
    {"1.5f", "f:3fc00000"},
    {"-0.25f", "f:be800000"},
    {"-0f", "f:80000000"},
    {"0f", "f:00000000"},
    {"0.9f", "f:3f666667"},    // 0.9000000357627869, one step above the nearest float
    {"0.26f", "f:3e851eb9"},   // 0.2600000202655792
    {"1e1f", "f:41200000"},    // exactly 10
    {"1e2f", "f:42c80001"},    // 100.00000762939453
    {"1.5e2f", "f:43160001"},  // 150.00001525878906
    {"1.5E+2F", "f:43160001"},
    {"25e-1f", "f:401fffff"},  // exp(-ln 10 in single precision) is just below 0.1
    {"1e39f", "f:7f800000"},   // infinity
    {"-1e39f", "f:ff800000"},
    {"1e-46f", "f:00000000"},
    {"1.5e4294967296f", "f:3fc00000"},  // the exponent wraps to 0
    {"16777217f", "f:4b800000"},        // 2^24 + 1 rounds to 2^24
    // A zero mantissa is zero with its sign, even where the power of ten
    // overflows (zero times infinity would be NaN).
    {"0e39f", "f:00000000"},
    {"-0e40f", "f:80000000"},
    {"0.000e99999f", "f:00000000"},
    {"-0.0e-60f", "f:80000000"},
    {"0e4294967295f", "f:00000000"},
};

// With exact floats: the float nearest the whole decimal, ties to even, the
// exponent as written.
const ValueCase kExactFloats[] = {
    {"1.00000012f", "f:3f800001"},
    {"16777215f", "f:4b7fffff"},
    {"16777217f", "f:4b800000"},  // a tie, to even
    {"16777219f", "f:4b800002"},  // a tie, to even
    {"0.1f", "f:3dcccccd"},
    {"0.9f", "f:3f666666"},
    {"1e2f", "f:42c80000"},
    {"25e-1f", "f:40200000"},
    {"1e-45f", "f:00000001"},            // the smallest denormal
    {"7e-46f", "f:00000000"},            // below half of it
    {"7.1e-46f", "f:00000001"},          // above half of it
    {"1.1754942e-38f", "f:007fffff"},    // the largest denormal
    {"1.17549435e-38f", "f:00800000"},   // the smallest normal
    {"3.4028235e38f", "f:7f7fffff"},     // the largest float
    {"3.4028235677e38f", "f:7f7fffff"},  // just below half way to 2^128
    {"3.4028235678e38f", "f:7f800000"},  // just above it
    {"3.5e38f", "f:7f800000"},
    {"-1e39f", "f:ff800000"},
    {"1e4294967296f", "f:7f800000"},  // the exponent is not wrapped
    {"1e-4294967296f", "f:00000000"},
    {"-1e-99999999999999999999f", "f:80000000"},
    {"0.000000000000000000000000000000000000000000001f", "f:00000001"},
    {"0e39f", "f:00000000"},
    {"-0e40f", "f:80000000"},
    {"-0f", "f:80000000"},
    {"1ef", "f:3f800000"},
    {"5.f", "f:40a00000"},
    {"inf", "f:7f800000"},
    {"-inf", "f:ff800000"},
    {"nan", "f:7fc00000"},
    {"42", "42"},  // integers are as without the switch
    {"1e10", "1410065408"},
};

std::string stored(std::string_view number) { return describeText("{v: " + std::string(number) + ";}"); }

TEST(NumberValues, IntegersWrapIn32Bits) {
    for (const ValueCase& c : kIntegers) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(stored(c.text), "{v: " + std::string(c.stored) + "}");
    }
}

TEST(NumberValues, FloatsKeepTheStepwiseRounding) {
    for (const ValueCase& c : kFloats) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(stored(c.text), "{v: " + std::string(c.stored) + "}");
    }
}

TEST(NumberValues, ExactFloatsAreCorrectlyRounded) {
    for (const ValueCase& c : kExactFloats) {
        SCOPED_TRACE(std::string(c.text));
        std::string text = "{v: " + std::string(c.text) + ";}";
        EXPECT_EQ(describeRbf(textToRbf(text, {.exactFloats = true})), "{v: " + std::string(c.stored) + "}");
    }
}

TEST(NumberValues, InfinityAndNanAreWordsOnlyWithExactFloats) {
    for (std::string_view word : {"inf", "-inf", "nan"}) {
        SCOPED_TRACE(std::string(word));
        EXPECT_TRUE(stored(word).starts_with("error: ")) << stored(word);
    }
    for (std::string_view text : {"{v: info;}", "{v: -info;}", "{v: nana;}", "{v: -nan;}", "{v: infinity;}"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_THROW(
            {
                try {
                    textToRbf(text, {.exactFloats = true});
                } catch (QuorException* e) {
                    delete e;
                    throw 0;
                }
            },
            int);
    }
}

TEST(NumberValues, LongDigitRunsFitTheBuffer) {
    std::string digits(3000, '0');
    digits.back() = '7';
    EXPECT_EQ(stored(digits), "{v: 7}");
    EXPECT_EQ(stored("0." + digits + "f"), "{v: f:00000000}");
}

TEST(StringValues, BytesPassUnchanged) {
    const ValueCase cases[] = {
        {"\"\"", "\"\""},
        {"\"a b\"", "\"a b\""},
        {"\"line\nfeed\r\n\"", "\"line\nfeed\r\n\""},
        {"\"\0\x01\x7f\x80\xff#!\""sv, "\"\0\x01\x7f\x80\xff#!\""sv},
        {"\"-- not a comment {};\"", "\"-- not a comment {};\""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(stored(c.text), "{v: " + std::string(c.stored) + "}");
    }
}

TEST(StringValues, AStringLongerThanTheBufferArrivesWhole) {
    std::string text(10000, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
    EXPECT_EQ(stored("\"" + text + "\""), "{v: \"" + text + "\"}");
}

// A number of a random shape (sign, digits, fraction, exponent, suffix, and
// what follows it).
std::string randomNumber(std::mt19937& random) {
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto digits = [&](int most) {
        std::string d;
        for (int i = pick(most + 1); i > 0; --i) d += char('0' + pick(10));
        return d;
    };
    std::string text = pick(3) == 0 ? "-" : "";
    text += digits(12);
    if (pick(2)) text += "." + digits(6);
    if (pick(5) == 0) text += std::string(1, "eE"[pick(2)]) + (pick(3) == 0 ? "-" : pick(2) ? "+" : "") + digits(3);
    if (pick(2)) text += "fF"[pick(2)];
    const char* follows[] = {";", " ;", "x;", ".;", "e;", "f;", "\n;", "0;", ""};
    return text + follows[pick(9)];
}

// The calls the reader makes for `text`, read whole or one byte at a time,
// or the error it raises, without the quote of the input.
std::string readerCalls(const std::string& text, bool exactFloats, bool bytewise) {
    MemoryFile whole(text);
    FakeFile pieces(text, {1});
    return withoutQuote(readerOutcome(bytewise ? static_cast<IFile&>(pieces) : whole, {.exactFloats = exactFloats}));
}

// Read whole, a number is scanned within the bytes already read; one byte
// at a time, every number meets the end of those bytes and is scanned again
// from the buffer, reading as it goes. Both must give the same value, or
// the same error.
TEST(NumberValues, ReadAlikeFromTheBytesInHandOrByteByByte) {
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        std::string text = "{v: " + randomNumber(random) + "}";
        for (bool exact : {false, true}) {
            SCOPED_TRACE(text + (exact ? " exact" : ""));
            EXPECT_EQ(readerCalls(text, exact, false), readerCalls(text, exact, true));
        }
    }
}

}  // namespace
