/*
 * Drives a look-ahead buffer over a fake file that hands out chosen read sizes and logs what each
 * read asked for and returned. The buffer is used in a cycle: ensure() brings in the byte at an
 * offset from the cursor, data() and available() expose the bytes ahead, and advance() consumes
 * them. Offsets count from zero, so ensure(n) needs n + 1 bytes. Several tests compare the log and
 * the capacity as well as the bytes, which makes the read sizes, the moves to the front and the
 * doubling from 1024 part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "halvane/QuorException.h"
#include "tests/support/FakeFile.h"
#include "textin/InputBuffer.h"

using namespace halvane;

namespace {

// Steps of 7 visit all 26 letters before repeating, and i / 26 shifts each following row by one:
// index 0 gives 'a', index 26 gives 'b'. Bytes misplaced by a whole row therefore still show up;
// the text repeats after 676 bytes.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

std::string ahead(const InputBuffer& b) { return std::string(b.data(), size_t(b.available())); }

TEST(InputBuffer, EmptyInputEndsAtOnce) {
    FakeFile file("");
    InputBuffer buffer(&file);
    EXPECT_FALSE(buffer.ensure(0));
    ASSERT_EQ(file.reads.size(), 1u);
    EXPECT_EQ(file.reads[0].asked, 1024u);
    EXPECT_FALSE(buffer.ensure(0));
    EXPECT_EQ(file.reads.size(), 1u) << "a dropped file is not read again";
}

TEST(InputBuffer, ShortInputArrivesWithTheFirstReadAndTheSecondEndsIt) {
    FakeFile file(pattern(300));
    InputBuffer buffer(&file);
    EXPECT_TRUE(buffer.ensure(299));
    EXPECT_EQ(file.reads.size(), 1u);
    // Offset 300 is the 301st byte. A read returning 0 is what reveals the end, not the first read
    // coming back short.
    EXPECT_FALSE(buffer.ensure(300));
    ASSERT_EQ(file.reads.size(), 2u);
    EXPECT_EQ(file.reads[1].asked, 1024u - 300u);
    EXPECT_EQ(file.reads[1].returned, 0u);
    EXPECT_EQ(ahead(buffer), pattern(300));
}

TEST(InputBuffer, ShortReadsDoNotEndTheInput) {
    FakeFile file(pattern(100), {7});
    InputBuffer buffer(&file);
    // Offset 20 needs 21 bytes, which is three reads of 7.
    EXPECT_TRUE(buffer.ensure(20));
    ASSERT_EQ(file.reads.size(), 3u);
    // Each read asks for all the free space after the bytes already read.
    EXPECT_EQ(file.reads[0].asked, 1024u);
    EXPECT_EQ(file.reads[1].asked, 1024u - 7u);
    EXPECT_EQ(file.reads[2].asked, 1024u - 14u);
    EXPECT_EQ(ahead(buffer), pattern(21));
}

TEST(InputBuffer, LookAheadOf1023NeverGrows) {
    FakeFile file(pattern(5000), {100});
    InputBuffer buffer(&file);
    // The last step starts at 39 * 97 = 3783 and looks at bytes up to 4806, so the 5000 bytes
    // never run out. Consumed space has to be reused for the capacity to stay at 1024.
    for (int step = 0; step < 40; ++step) {
        ASSERT_TRUE(buffer.ensure(1023));
        EXPECT_EQ(buffer.capacity(), 1024);
        EXPECT_EQ(std::string(buffer.data(), 1024), pattern(5000).substr(size_t(step) * 97, 1024));
        buffer.advance(97);
    }
}

TEST(InputBuffer, LookAheadOf1024DoublesEvenWhenNothingFollows) {
    FakeFile file(pattern(1024));
    InputBuffer buffer(&file);
    EXPECT_TRUE(buffer.ensure(1023));
    EXPECT_EQ(buffer.capacity(), 1024);
    // Offset 1024 needs room for 1025 bytes. The array is already full, so it must double before a
    // read can find out that nothing follows.
    EXPECT_FALSE(buffer.ensure(1024));
    EXPECT_EQ(buffer.capacity(), 2048);
    ASSERT_EQ(file.reads.size(), 2u);
    EXPECT_EQ(file.reads[1].asked, 1024u);
    EXPECT_EQ(ahead(buffer), pattern(1024));
}

TEST(InputBuffer, LongLookAheadDoublesUntilItFitsAndStaysContiguous) {
    std::string text = "xyz" + pattern(5000);
    FakeFile file(text, {333});
    InputBuffer buffer(&file);
    ASSERT_TRUE(buffer.ensure(2));
    buffer.advance(3);
    // 5000 bytes ahead take three doublings: 2048, 4096, 8192.
    ASSERT_TRUE(buffer.ensure(4999));
    EXPECT_EQ(buffer.capacity(), 8192);
    EXPECT_EQ(std::string(buffer.data(), 5000), pattern(5000));
}

TEST(InputBuffer, AfterTheEndPositionsWithinStayAvailable) {
    FakeFile file(pattern(10));
    InputBuffer buffer(&file);
    // The failed look-ahead still leaves all ten bytes readable. After advance(4) six remain, so
    // offset 5 is the last that succeeds.
    EXPECT_FALSE(buffer.ensure(50));
    size_t reads = file.reads.size();
    EXPECT_TRUE(buffer.ensure(9));
    EXPECT_FALSE(buffer.ensure(10));
    buffer.advance(4);
    EXPECT_TRUE(buffer.ensure(5));
    EXPECT_FALSE(buffer.ensure(6));
    EXPECT_EQ(file.reads.size(), reads);
    EXPECT_EQ(ahead(buffer), pattern(10).substr(4));
}

TEST(InputBuffer, AdvancingPastHalfMovesTheRestToTheFront) {
    FakeFile file(pattern(3000));
    InputBuffer buffer(&file);
    ASSERT_TRUE(buffer.ensure(0));
    buffer.advance(512);
    EXPECT_EQ(buffer.available(), 512);
    // 511 bytes remain at position 513. Left there, the 601 bytes wanted next would end at 1114,
    // past the array; moved to the front, they fit without growth.
    buffer.advance(1);  // the cursor passes half the array
    ASSERT_TRUE(buffer.ensure(600));
    // The moved bytes lie at the front, so the read fills everything after them.
    ASSERT_EQ(file.reads.size(), 2u);
    EXPECT_EQ(file.reads[1].asked, 1024u - 511u);
    EXPECT_EQ(std::string(buffer.data(), 601), pattern(3000).substr(513, 601));
    EXPECT_EQ(buffer.capacity(), 1024);
}

// Random look-aheads and advances over random short reads: the bytes ahead of
// the cursor are always the next input bytes, and the array grows only when a
// look-ahead reaches past it.
TEST(InputBuffer, RandomWalkKeepsTheInputInOrder) {
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        std::string text = pattern(20000 + size_t(round) * 37);
        std::vector<size_t> chunks;
        // Some sizes exceed the starting capacity, so a read may be limited by the free space or
        // by the chunk.
        for (int i = 0; i < 50; ++i) chunks.push_back(1 + random() % 1500);
        FakeFile file(text, chunks);
        InputBuffer buffer(&file);
        size_t consumed = 0;
        int32_t longest = 0;
        while (consumed < text.size()) {
            // About one look-ahead in eight may reach up to 2999; the others stay below 200, so
            // growth happens between long stretches of ordinary use.
            int32_t look = int32_t(random() % (random() % 8 == 0 ? 3000 : 200));
            bool within = consumed + size_t(look) < text.size();
            ASSERT_EQ(buffer.ensure(look), within);
            // A look-ahead past the end still fills the array up to the end.
            longest = std::max(longest, std::min(look, int32_t(text.size() - consumed)));
            // An advance must stay within the bytes available; a step of zero is allowed.
            int32_t n = std::min(buffer.available(), int32_t(random() % 300));
            ASSERT_EQ(std::string(buffer.data(), size_t(buffer.available())),
                      text.substr(consumed, size_t(buffer.available())));
            buffer.advance(n);
            consumed += size_t(n);
            if (!within && buffer.available() == 0) break;
        }
        // Since longest is an offset, an array of 1024 covers it up to 1023, and 1024 already
        // calls for 2048.
        int32_t needed = 1024;
        while (needed <= longest) needed *= 2;
        EXPECT_LE(buffer.capacity(), needed);
    }
}

// Taking run() bytes with one advance() reads and moves exactly as taking
// them one at a time does, whatever the reads return and however long the
// look-aheads in between.
TEST(InputBuffer, RunsReadLikeSingleBytes) {
    const std::string text = pattern(20000);
    // The last list puts reads just below, at and just above half of the starting array, where the
    // cursor passing the middle matters.
    for (std::vector<size_t> chunks : {std::vector<size_t>{}, {1}, {7, 300, 1024, 5}, {511, 512, 513}}) {
        FakeFile single(text, chunks), runs(text, chunks);
        InputBuffer one(&single), many(&runs);
        std::mt19937 rng(7);
        std::string taken;
        while (many.ensure(0)) {
            int32_t lookAhead = int32_t(rng() % 1500);  // some beyond the 1024 start size
            many.ensure(lookAhead);
            one.ensure(lookAhead);
            // The successful ensure(0) leaves at least one byte in the run, so the remainder has a
            // nonzero divisor and k lies between 1 and run().
            int32_t k = 1 + int32_t(rng() % uint32_t(many.run()));
            taken.append(many.data(), size_t(k));
            many.advance(k);
            for (int32_t i = 0; i < k; ++i) {
                ASSERT_TRUE(one.ensure(0));
                one.advance(1);
            }
        }
        // The loop ended on this same call for the other buffer. Making it here too gives both
        // logs their final read before they are compared.
        EXPECT_FALSE(one.ensure(0));
        EXPECT_EQ(taken, text);
        ASSERT_EQ(runs.reads.size(), single.reads.size());
        for (size_t r = 0; r < runs.reads.size(); ++r) {
            EXPECT_EQ(runs.reads[r].asked, single.reads[r].asked) << "read " << r;
            EXPECT_EQ(runs.reads[r].returned, single.reads[r].returned) << "read " << r;
        }
        EXPECT_EQ(many.capacity(), one.capacity());
    }
}

TEST(InputBuffer, GrowthStopsAtItsBound) {
    FakeFile file(pattern(10000));
    // Offset 4095 exactly fills the bound. Offset 4096 would need 8192 bytes, so it throws even
    // though the file has more to give; outOfMemory tells this refusal from a failed allocation.
    InputBuffer buffer(&file, 4096);
    EXPECT_TRUE(buffer.ensure(4095));
    try {
        buffer.ensure(4096);
        FAIL() << "no error";
    } catch (const InputBufferFull& full) {
        EXPECT_EQ(full.bytes, 4096);
        EXPECT_FALSE(full.outOfMemory);
    }
}

// The exception exists before the read, so the test can compare its address. Whoever catches it
// must delete it, and since this class keeps the pointer, a second read after that would throw a
// dangling one.
class ThrowingFile : public IFile {
public:
    QuorException* error = new QuorException(u"disk", 1, QuorString(u"read failed"), nullptr);
    void close() override {}
    size_t read(void*, size_t, size_t) override { throw error; }
    void write(const void*, size_t, size_t) override {}
};

TEST(InputBuffer, ReadErrorsPassThroughUnchanged) {
    ThrowingFile file;
    InputBuffer buffer(&file);
    try {
        buffer.ensure(0);
        FAIL() << "no error";
    } catch (QuorException* e) {
        // Equal pointers show that the buffer neither wraps nor replaces the error.
        EXPECT_EQ(e, file.error);
        delete e;
    }
}

}  // namespace
