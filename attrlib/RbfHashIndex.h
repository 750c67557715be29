// Hashing for the RBF writer's caches: an open-addressing set of record
// numbers plus the hash functions for the records it indexes. The set keeps
// only 4-byte numbers; the records themselves stay in the writer's vectors,
// so a lookup compares against them and growing rehashes from them.
#pragma once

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
// numbered record. Linear probing over a power-of-two slot array, at most
// three quarters full; slot value 0 is empty, n + 1 holds record n.
class RbfHashIndex {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Returns the record equal to the probe, or inserts `candidate` and
    // returns it. `equals(n)` compares record n with the probe; `hashOf(n)`
    // rehashes record n when the slots grow.
    template <class Equals, class HashOf>
    uint32_t findOrInsert(uint64_t hash, uint32_t candidate, Equals&& equals, HashOf&& hashOf) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow(hashOf);
        size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            uint32_t slot = slots_[i];
            if (slot == 0) {
                slots_[i] = candidate + 1;
                ++used_;
                return candidate;
            }
            if (equals(slot - 1)) return slot - 1;
        }
    }

private:
    template <class HashOf>
    void grow(HashOf&& hashOf) {
        std::vector<uint32_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
        size_t mask = slots_.size() - 1;
        for (uint32_t slot : old) {
            if (slot == 0) continue;
            size_t i = hashOf(slot - 1) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<uint32_t> slots_;
    size_t used_ = 0;
};
