// Large memory keeps what it holds through every growth: from the heap into
// a mapping, within a mapping's huge pages and past them, and for blocks
// allocated at their final size, whose tail is laid out differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "attrlib/LargeArray.h"
#include "attrlib/LargeMemory.h"

namespace halvane {
namespace {

uint8_t byteAt(size_t i, uint32_t seed) { return static_cast<uint8_t>((i * 2654435761u) >> 13 ^ seed); }

void fill(uint8_t* block, size_t from, size_t to, uint32_t seed) {
    for (size_t i = from; i < to; ++i) block[i] = byteAt(i, seed);
}

// The first mismatch, or `count` when all match.
size_t firstWrong(const uint8_t* block, size_t count, uint32_t seed) {
    for (size_t i = 0; i < count; ++i)
        if (block[i] != byteAt(i, seed)) return i;
    return count;
}

constexpr size_t kHuge = 2 * 1024 * 1024;

// Sizes on each side of the edges the layout turns on: the heap's limit,
// whole huge pages, and a few huge pages with a tail.
const size_t kSizes[] = {0,
                         1,
                         4096,
                         kLargeMemoryMapFrom - 1,
                         kLargeMemoryMapFrom,
                         kHuge - 1,
                         kHuge,
                         kHuge + 1,
                         3 * kHuge - 4096,
                         3 * kHuge + 4097,
                         5 * kHuge,
                         7 * kHuge + 12345};

TEST(LargeMemory, BlocksHoldWhatIsWrittenAndGrowWithIt) {
    std::mt19937 random(3);
    for (size_t first : kSizes) {
        for (int round = 0; round < 4; ++round) {
            uint32_t seed = static_cast<uint32_t>(random());
            bool zeroed = round % 2 == 1;
            auto* block = static_cast<uint8_t*>(zeroed ? largeAllocateZeroed(first) : largeAllocate(first));
            if (zeroed) {
                for (size_t i = 0; i < first; ++i) ASSERT_EQ(block[i], 0) << "size " << first << " byte " << i;
            }
            fill(block, 0, first, seed);
            size_t size = first;
            // Two growths: by a little (often within the mapping) and by a lot.
            for (size_t grown : {size + 1 + random() % 5000, 2 * size + kHuge + random() % kHuge}) {
                block = static_cast<uint8_t*>(largeGrow(block, size, grown));
                ASSERT_EQ(firstWrong(block, size, seed), size) << "grown from " << size << " to " << grown;
                fill(block, size, grown, seed);
                size = grown;
            }
            ASSERT_EQ(firstWrong(block, size, seed), size) << "size " << size;
            largeFree(block, size);
        }
    }
}

TEST(LargeMemory, ManyBlocksAtOnceStayApart) {
    // Blocks live side by side, as the writer's arrays do; none may share
    // memory with another, whatever their growth.
    std::mt19937 random(5);
    struct Held {
        uint8_t* block;
        size_t size;
        uint32_t seed;
    };
    std::vector<Held> held;
    for (int step = 0; step < 60; ++step) {
        size_t pick = random() % (held.size() + 1);
        if (pick == held.size()) {
            size_t size = kSizes[random() % std::size(kSizes)];
            Held h{static_cast<uint8_t*>(largeAllocate(size)), size, static_cast<uint32_t>(random())};
            fill(h.block, 0, size, h.seed);
            held.push_back(h);
            continue;
        }
        Held& h = held[pick];
        size_t grown = h.size + 1 + random() % (3 * kHuge);
        h.block = static_cast<uint8_t*>(largeGrow(h.block, h.size, grown));
        ASSERT_EQ(firstWrong(h.block, h.size, h.seed), h.size);
        fill(h.block, h.size, grown, h.seed);
        h.size = grown;
    }
    // Blocks that overlapped would now hold each other's bytes.
    for (const Held& h : held) {
        ASSERT_EQ(firstWrong(h.block, h.size, h.seed), h.size);
        largeFree(h.block, h.size);
    }
}

TEST(LargeMemory, ArraysKeepTheirRecordsThroughDoubling) {
    LargeArray<uint32_t> records;
    for (uint32_t i = 0; i < 3'000'000; ++i) records.push_back(i * 7919u);
    for (uint32_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i], i * 7919u) << i;
    LargeArray<uint64_t> zeros;
    zeros.assignZeroed(700'000);
    for (size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], 0u) << i;
}

}  // namespace
}  // namespace halvane
