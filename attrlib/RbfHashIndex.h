// Hashing for the RBF writer's caches: the hash functions for the records
// it indexes, and an open-addressing set of record numbers. The records
// themselves stay in the writer's vectors; a lookup compares against them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline uint64_t rbfHashFinish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

inline uint64_t rbfHashStep(uint64_t h, uint64_t word) {
    h ^= word * 0x9E3779B97F4A7C15ull;
    h = (h << 31) | (h >> 33);
    return h * 0x87C37B91114253D5ull;
}

inline uint64_t rbfHashBytes(const char* bytes, size_t count) {
    uint64_t h = count;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = rbfHashStep(h, word);
    }
    if (i < count) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, count - i);
        h = rbfHashStep(h, word);
    }
    return rbfHashFinish(h);
}

inline uint64_t rbfHashWords(const uint32_t* words, size_t count) {
    uint64_t h = count;
    size_t i = 0;
    for (; i + 2 <= count; i += 2) h = rbfHashStep(h, words[i] | (uint64_t(words[i + 1]) << 32));
    if (i < count) h = rbfHashStep(h, words[i]);
    return rbfHashFinish(h);
}

inline uint64_t rbfHashTriple(uint32_t a, uint32_t b, uint32_t c) {
    return rbfHashFinish(rbfHashStep(a | (uint64_t(b) << 32), c));
}

// A set of record numbers, found by hash and an equality test on the
// numbered record. Each slot holds 32 bits of the record's hash beside its
// number, so a probe rarely touches a record that does not match and growing
// needs no record at all. Linear probing over a power-of-two slot array, at
// most three quarters full; a zero slot is empty.
class RbfHashIndex {
public:
    // Returns the record equal to the probe, or inserts `candidate` and
    // returns it. `equals(n)` compares record n with the probe.
    template <class Equals>
    uint32_t findOrInsert(uint64_t hash, uint32_t candidate, Equals&& equals) {
        if ((used_ + 1) * 4 > slots_.size() * 3 && slots_.size() < kMaxSlots) grow();
        uint64_t tag = hash >> 32;
        size_t mask = slots_.size() - 1;
        for (size_t i = home(tag); ; i = (i + 1) & mask) {
            uint64_t slot = slots_[i];
            if (slot == 0) {
                slots_[i] = tag << 32 | (uint64_t(candidate) + 1);
                ++used_;
                return candidate;
            }
            if ((slot >> 32) == tag) {
                uint32_t number = static_cast<uint32_t>(slot) - 1;
                if (equals(number)) return number;
            }
        }
    }

private:
    static constexpr size_t kMaxSlots = size_t(1) << 32;

    // Fibonacci hashing spreads the tag over the slot array.
    size_t home(uint64_t tag) const { return static_cast<uint32_t>(tag * 0x9E3779B9u) >> shift_; }

    void grow() {
        std::vector<uint64_t> bigger(slots_.empty() ? 64 : slots_.size() * 2, 0);
        std::swap(slots_, bigger);
        shift_ = 32 - std::countr_zero(slots_.size());
        size_t mask = slots_.size() - 1;
        for (uint64_t slot : bigger) {
            if (slot == 0) continue;
            size_t i = home(slot >> 32);
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<uint64_t> slots_;
    size_t used_ = 0;
    int shift_ = 32;
};
