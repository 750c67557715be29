// Exact floats through text and back: every 32-bit pattern that the text
// writer writes with exact floats reads back, with exact floats, to the same
// bits (a NaN to the one NaN the file keeps).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "convert/FloatText.h"
#include "halvane/IAttributeBuilder.h"
#include "halvane/MemoryFile.h"
#include "textin/TextAttributeReader.h"

using namespace halvane;

namespace {

// Keeps the bits of every float value the reader hands over.
class FloatCollector : public IAttributeBuilder {
public:
    std::vector<uint32_t> bits;

    void setKey(const char*, uint32_t) override {}
    void setValueInteger(int32_t) override { bits.push_back(0xDEADBEEF); }
    void setValueFloat(float value) override { bits.push_back(std::bit_cast<uint32_t>(value)); }
    void setValueString(const char*, uint32_t) override {}
    void setValueBoolean(bool) override {}
    void setValueTable(uint32_t) override {}
    void pushTable() override {}
    uint32_t popTable() override { return 0; }
    void setTable() override {}
};

uint32_t expectedBits(uint32_t bits) { return std::isnan(std::bit_cast<float>(bits)) ? 0x7FC00000u : bits; }

// Writes each pattern as an entry of one table, reads the text back, and
// compares pattern by pattern.
void expectRoundTrip(const std::vector<uint32_t>& patterns) {
    std::string text = "{\r\n";
    text.reserve(patterns.size() * 24);
    char scratch[kFloatTextMax];
    for (uint32_t p : patterns) {
        text += "| v: ";
        text.append(scratch, formatFloatExact(std::bit_cast<float>(p), scratch));
        text += ";\r\n";
    }
    text += "};\r\n";
    MemoryFile input(text);
    FloatCollector collector;
    TextAttributeReader reader(&input, &collector, {.exactFloats = true});
    reader.parse();
    ASSERT_EQ(collector.bits.size(), patterns.size());
    size_t wrong = 0;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (collector.bits[i] == expectedBits(patterns[i])) continue;
        if (++wrong <= 10) {
            char shown[kFloatTextMax];
            ADD_FAILURE() << std::hex << patterns[i] << " written as "
                          << std::string(shown, formatFloatExact(std::bit_cast<float>(patterns[i]), shown))
                          << " reads back as " << collector.bits[i];
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ExactFloats, TheEdgesOfTheFloatRange) {
    std::vector<uint32_t> patterns;
    for (uint32_t sign : {0u, 0x80000000u}) {
        // Zero, the denormals' ends, the normals' ends, infinity, NaNs.
        for (uint32_t p : {0x00000000u, 0x00000001u, 0x00000002u, 0x007FFFFEu, 0x007FFFFFu, 0x00800000u, 0x00800001u,
                           0x3F800000u, 0x3F800001u, 0x3F7FFFFFu, 0x4B7FFFFFu, 0x4B800000u, 0x7F7FFFFEu, 0x7F7FFFFFu,
                           0x7F800000u, 0x7F800001u, 0x7FC00000u, 0x7FFFFFFFu})
            patterns.push_back(sign | p);
        // Every power of ten a float holds, and its two neighbours.
        for (int e = -45; e <= 38; ++e) {
            uint32_t p = std::bit_cast<uint32_t>(std::pow(10.0f, float(e)));
            if (p == 0 || p >= 0x7F800000u) continue;
            for (uint32_t q : {p - 1, p, p + 1}) patterns.push_back(sign | q);
        }
    }
    expectRoundTrip(patterns);
}

TEST(ExactFloats, AMillionRandomPatterns) {
    std::mt19937 random(20261213);
    std::vector<uint32_t> patterns(1 << 20);
    for (uint32_t& p : patterns) {
        do p = random();
        while ((p & 0x7F800000u) == 0x7F800000u && (p & 0x007FFFFFu) != 0);  // finite, or an infinity
        if (p % 4096 == 0) p = p & 0x80000000u ? 0xFF800000u : 0x7F800000u;
    }
    expectRoundTrip(patterns);
}

// The ratios of small integers, the values computed data is full of, of
// which many have no decimal text that the stepwise arithmetic reads back.
TEST(ExactFloats, RatiosOfSmallIntegers) {
    std::vector<uint32_t> patterns;
    for (int a = 1; a <= 300; ++a)
        for (int b = 1; b <= 300; ++b) patterns.push_back(std::bit_cast<uint32_t>(float(a) / float(b)));
    expectRoundTrip(patterns);
}

}  // namespace
