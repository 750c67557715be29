/*
 * Checks that the dictionary gives each distinct text one number, counted up from 0, and turns
 * that number back into the same text. Most tests use a dictionary of their own, so the exact
 * numbers they expect hold; the last one shares the process-wide instance and so compares numbers
 * only with each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "halvane/RgdDictionary.h"

using namespace halvane;

namespace {

// Builds the string from the returned length, so a text with a zero byte inside comes back whole.
std::string textOf(RgdDictionary& d, uint32_t number) {
    uint32_t length = 0;
    const char* text = d.hashToAscii(number, length);
    return std::string(text, length);
}

TEST(Dictionary, NumbersInOrderOfFirstSight) {
    RgdDictionary d;
    EXPECT_EQ(d.asciiToHash("beta", 4), 0u);
    EXPECT_EQ(d.asciiToHash("alpha", 5), 1u);
    EXPECT_EQ(d.asciiToHash("beta", 4), 0u);
    EXPECT_EQ(d.asciiToHash("alphabet", 5), 1u);  // only the given length counts
    EXPECT_EQ(d.asciiToHash("", 0), 2u);
    EXPECT_EQ(d.asciiToHash(nullptr, 0), 2u);
    EXPECT_EQ(d.asciiToHash("a\0b", 3), 3u);  // zero bytes are part of the text
    EXPECT_EQ(d.asciiToHash("a\0c", 3), 4u);
    EXPECT_EQ(d.asciiToHash("\xC3\xA9", 2), 5u);
    EXPECT_EQ(d.getCount(), 6u);
    EXPECT_EQ(textOf(d, 1), "alpha");
    EXPECT_EQ(textOf(d, 2), "");
    EXPECT_EQ(textOf(d, 3), std::string("a\0b", 3));
}

TEST(Dictionary, UnknownNumberGivesPlaceholder) {
    RgdDictionary d;
    EXPECT_EQ(textOf(d, 0), "$unknown");
    d.asciiToHash("x", 1);
    EXPECT_EQ(textOf(d, 1), "$unknown");
    EXPECT_EQ(textOf(d, 0xFFFFFFFFu), "$unknown");
}

// Many keys force the table to grow and the arena to take new blocks; every
// text handed out earlier must stay where it was.
TEST(Dictionary, TextsStayPutAsTheTableGrows) {
    RgdDictionary d;
    std::string longText(100000, 'L');
    // Takes number 0, so "key0" below gets 1 and "key" + i gets i + 1; the loop's first pass finds
    // "key0" again instead of adding it.
    uint32_t longNumber = d.asciiToHash(longText.data(), static_cast<uint32_t>(longText.size()));
    uint32_t length;
    const char* firstText = d.hashToAscii(d.asciiToHash("key0", 4), length);
    for (int i = 0; i < 200000; ++i) {
        std::string key = "key" + std::to_string(i);
        ASSERT_EQ(d.asciiToHash(key.data(), static_cast<uint32_t>(key.size())), uint32_t(i + 1));
    }
    for (int i = 0; i < 200000; i += 997) EXPECT_EQ(textOf(d, i + 1), "key" + std::to_string(i));
    // Compares the pointers, not the characters: a text that was copied elsewhere during growth
    // would fail here.
    EXPECT_EQ(d.hashToAscii(1, length), firstText);
    EXPECT_EQ(textOf(d, longNumber), longText);
    EXPECT_EQ(d.asciiToHash(longText.data(), static_cast<uint32_t>(longText.size())), longNumber);
}

TEST(Dictionary, OneProcessWideInstance) {
    RgdDictionary* d = RgdDictionary::getSingleton();
    EXPECT_EQ(d, RgdDictionary::getSingleton());
    uint32_t n = d->asciiToHash("singleton-key", 13);
    EXPECT_EQ(RgdDictionary::getSingleton()->asciiToHash("singleton-key", 13), n);
}

}  // namespace
