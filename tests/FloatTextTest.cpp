#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "convert/FloatText.h"

using namespace halvane;

namespace {

std::string text(float v) {
    char buf[kFloatTextMax + 8];
    std::memset(buf, '#', sizeof buf);
    char* end = formatFloat(v, buf);
    EXPECT_LE(end - buf, kFloatTextMax);
    return std::string(buf, end);
}

// "%.7g" as the C library gives it, with the exponent widened to three
// digits, and the 'f' mark.
std::string reference(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    std::string s(buf);
    size_t e = s.find('e');
    if (e != std::string::npos)
        while (s.size() - (e + 2) < 3) s.insert(e + 2, "0");
    return s + "f";
}

TEST(FloatText, KnownValues) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1.5f"},
        {1e7f, "1e+007f"},
        {0.0f, "0f"},
        {-0.0f, "-0f"},
        {0.1f, "0.1f"},
        {100.0f, "100f"},
        {-42.25f, "-42.25f"},
        {1234567.0f, "1234567f"},
        {12345678.0f, "1.234568e+007f"},
        {9999999.0f, "9999999f"},
        {0.0001f, "0.0001f"},
        {0.00001f, "1e-005f"},
        {FLT_MAX, "3.402823e+038f"},
        {-FLT_MAX, "-3.402823e+038f"},
        {std::numeric_limits<float>::denorm_min(), "1.401298e-045f"},
        {FLT_MIN, "1.175494e-038f"},
        {0.9f, "0.9f"},
        {1e2f, "100f"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.value), c.text) << c.text;
}

// Exact floats: the shortest digits that read back, in the same style.
TEST(FloatText, ExactKnownValues) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1.5f"},
        {0.0f, "0f"},
        {-0.0f, "-0f"},
        {0.1f, "0.1f"},
        {100.0f, "100f"},
        {1.00000012f, "1.0000001f"},
        {16777215.0f, "1.6777215e+007f"},
        {1234567.0f, "1234567f"},
        {9999999.0f, "9999999f"},
        {10000000.0f, "1e+007f"},
        {0.0001f, "0.0001f"},
        {0.00012345678f, "0.00012345678f"},
        {0.00001f, "1e-005f"},
        {123456.7f, "123456.7f"},
        {FLT_MAX, "3.4028235e+038f"},
        {-FLT_MAX, "-3.4028235e+038f"},
        {std::numeric_limits<float>::denorm_min(), "1e-045f"},
        {FLT_MIN, "1.1754944e-038f"},
        {-1.2345678e-5f, "-1.2345678e-005f"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        char buf[kFloatTextMax + 8];
        char* end = formatFloatExact(c.value, buf);
        EXPECT_LE(end - buf, kFloatTextMax);
        EXPECT_EQ(std::string(buf, end), c.text) << c.text;
    }
}

TEST(FloatText, MatchesPrintfAtBoundaries) {
    // Around every power of ten in range, where the digit count and the
    // choice between fixed and exponent form change.
    for (int p = -45; p <= 38; ++p) {
        float v = static_cast<float>(std::pow(10.0, p));
        float below = v, above = v;
        for (int step = 0; step < 4; ++step) {
            for (float x : {below, above, -below, -above}) ASSERT_EQ(text(x), reference(x)) << x;
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::infinity());
        }
    }
    // Values that round up to the next power of ten at seven digits.
    for (float x : {9999999.5f, 99999995.0f, 0.000099999995f, 0.99999995f, 9.9999995f})
        EXPECT_EQ(text(x), reference(x));
    // Values exactly halfway between two seven-digit texts, which go to the
    // even one.
    for (float x : {1234567.5f, 1234568.5f, 12345665.0f, 12345675.0f, 123456.75f, 123456.25f, 9999998.5f, -1234567.5f})
        EXPECT_EQ(text(x), reference(x)) << x;
}

TEST(FloatText, MatchesPrintfOnRandomBitPatterns) {
    std::mt19937 rng(20240611);
    int checked = 0;
    while (checked < 200000) {
        uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(text(v), reference(v)) << std::hex << bits;
        ++checked;
    }
}

TEST(FloatText, MatchesPrintfOnShortDecimals) {
    // Whole numbers and binary fractions with up to seven digits, written
    // exactly, and their neighbours, which are not.
    for (int32_t i = -100000; i <= 100000; ++i) {
        for (float v : {float(i), i / 4.0f, i / 64.0f, i * 137.0f, i / 1024.0f}) {
            ASSERT_EQ(text(v), reference(v)) << v;
            float next = std::nextafter(v, std::numeric_limits<float>::infinity());
            ASSERT_EQ(text(next), reference(next)) << next;
        }
    }
}

TEST(FloatText, MatchesPrintfOnEveryDenormalStep) {
    // The smallest magnitudes, where seven digits exceed the value's precision.
    for (uint32_t bits = 1; bits < 5000; ++bits) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(text(v), reference(v)) << bits;
    }
}

}  // namespace
