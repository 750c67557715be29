// Numbers and strings as the RBF file stores them: integers as their value,
// floats as their exact bit pattern.
#include <gtest/gtest.h>

#include <string>

#include "tests/TextInSupport.h"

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
    {"1e32", "0"},           // 10^32 is a multiple of 2^32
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
    {"0.9f", "f:3f666667"},   // 0.9000000357627869, one step above the nearest float
    {"0.26f", "f:3e851eb9"},  // 0.2600000202655792
    {"1e1f", "f:41200000"},   // exactly 10
    {"1e2f", "f:42c80001"},   // 100.00000762939453
    {"1.5e2f", "f:43160001"}, // 150.00001525878906
    {"1.5E+2F", "f:43160001"},
    {"25e-1f", "f:401fffff"}, // exp(-ln 10 in single precision) is just below 0.1
    {"1e39f", "f:7f800000"},  // infinity
    {"-1e39f", "f:ff800000"},
    {"1e-46f", "f:00000000"},
    {"1.5e4294967296f", "f:3fc00000"},  // the exponent wraps to 0
    {"16777217f", "f:4b800000"},        // 2^24 + 1 rounds to 2^24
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

}  // namespace
