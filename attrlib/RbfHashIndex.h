// Hashing for the library's lookup tables (the RBF writer's caches and the
// key dictionary): the hash functions for the records they index, and an
// open-addressing set of record numbers. The records themselves stay in
// their owner's arrays; a lookup compares against them.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LargeArray.h"
#include "Prefetch.h"

namespace halvane {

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

inline uint64_t rbfLoad64(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

inline uint32_t rbfLoad32(const char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// Up to 16 bytes as one or two words: with the count, the words differ
// whenever the bytes do. The bytes at the middle overlap rather than being
// copied into a word one count at a time, which costs a call.
inline uint64_t rbfHashShort(const char* bytes, size_t count) {
    uint64_t h = count;
    if (count >= 8) return rbfHashStep(rbfHashStep(h, rbfLoad64(bytes)), rbfLoad64(bytes + count - 8));
    if (count >= 4) return rbfHashStep(h, rbfLoad32(bytes) | uint64_t(rbfLoad32(bytes + count - 4)) << 32);
    if (count == 0) return h;
    uint64_t word = uint8_t(bytes[0]) | uint64_t(uint8_t(bytes[count / 2])) << 8 | uint64_t(uint8_t(bytes[count - 1])) << 16;
    return rbfHashStep(h, word);
}

inline uint64_t rbfHashBytes(const char* bytes, size_t count) {
    if (count <= 16) return rbfHashFinish(rbfHashShort(bytes, count));
    uint64_t h = count;
    size_t i = 0;
    for (; i + 8 < count; i += 8) h = rbfHashStep(h, rbfLoad64(bytes + i));
    return rbfHashFinish(rbfHashStep(h, rbfLoad64(bytes + count - 8)));
}

// Whether two texts of `count` bytes are equal; short ones without a call.
inline bool rbfSameBytes(const char* a, const char* b, size_t count) {
    if (count > 16) return std::memcmp(a, b, count) == 0;
    if (count >= 8)
        return ((rbfLoad64(a) ^ rbfLoad64(b)) | (rbfLoad64(a + count - 8) ^ rbfLoad64(b + count - 8))) == 0;
    if (count >= 4) return ((rbfLoad32(a) ^ rbfLoad32(b)) | (rbfLoad32(a + count - 4) ^ rbfLoad32(b + count - 4))) == 0;
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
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
// numbered record. Linear probing over a power-of-two array of 32-bit slots,
// at most three quarters full. With 2^k slots no record number reaches 2^k,
// so a slot keeps number + 1 in its low k bits (0 is an empty slot) and
// spare hash bits above them as a tag: a probe rarely touches a record that
// does not match.
//
// The slots do not hold whole hashes, so the index grows by being rebuilt:
// when hasRoom() is false the owner calls rebuild() with a way to hash each
// record again, which reads the records in order rather than at random.
class RbfHashIndex {
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    bool hasRoom(size_t records = 1) const { return (used_ + records) * 4 <= slots_.size() * 3; }
    // The most records n for which hasRoom(n) holds.
    size_t room() const {
        size_t most = slots_.size() / 4 * 3;
        return most > used_ ? most - used_ : 0;
    }

    // Frees the slots. The index then finds nothing and has no room, so its
    // owner rebuilds it before the next insert.
    void release() {
        slots_.release();
        used_ = 0;
        setBits(0);
        last_ = kNoSlot;
    }

    // Starts fetching the slot where a find() of `hash` begins. Not made
    // conditional on there being slots: with none, home() is 0 and the hint
    // names no memory, which a prefetch may do (and a compiler may drop a
    // branch that holds nothing but a prefetch).
    void prefetch(uint64_t hash) const { prefetchRead(slots_.data() + home(hash)); }

    // Empties the index and adds records 0 to count - 1 again, record n
    // with the hash hashOf(n). Each record is hashed a few records ahead
    // and its slot fetched then, so that the inserts, each at a random
    // place in the fresh slots, wait on memory together rather than in
    // turn.
    template <class HashOf>
    void rebuild(uint32_t count, HashOf&& hashOf) {
        resize(count);
        constexpr uint32_t kAhead = 16;
        uint64_t ahead[kAhead] = {};
        for (uint32_t n = 0; n < count && n < kAhead; ++n) prefetch(ahead[n] = hashOf(n));
        for (uint32_t n = 0; n < count; ++n) {
            uint64_t hash = ahead[n % kAhead];
            if (n + kAhead < count) prefetch(ahead[n % kAhead] = hashOf(n + kAhead));
            add(hash, n);
        }
    }

    // The number of the record equal to the probe, or kNotFound. A failed
    // find keeps the empty slot that ended it, where insert() puts the record.
    template <class Equals>
    uint32_t find(uint64_t hash, Equals&& equals) {
        size_t stop;
        uint32_t number = probe(hash, equals, stop);
        if (number == kNotFound) last_ = stop;
        return number;
    }

    // Whether a record equal to the probe is held; unlike find(), prepares
    // no insert.
    template <class Equals>
    bool contains(uint64_t hash, Equals&& equals) const {
        size_t stop;
        return probe(hash, equals, stop) != kNotFound;
    }

    // The first record on the probe path of `hash` whose tag matches, or
    // kNotFound: most likely the one find() will compare, so a caller can
    // fetch it ahead.
    uint32_t firstCandidate(uint64_t hash) const {
        if (slots_.empty()) return kNotFound;
        uint32_t tag = tagOf(hash);
        size_t mask = slots_.size() - 1;
        for (size_t i = home(hash);; i = (i + 1) & mask) {
            uint32_t slot = slots_[i];
            if (slot == 0) return kNotFound;
            if ((slot & ~lowMask()) == tag) return (slot & lowMask()) - 1;
        }
    }

    // Adds record `number`, whose hash is `hash`, right after a failed
    // find() of that hash, with room for it.
    void insert(uint64_t hash, uint32_t number) {
        assert(endsFind(hash, last_) && "insert() pairs with the last failed find() of the same hash");
        slots_[last_] = tagOf(hash) | (number + 1);
        ++used_;
        last_ = kNoSlot;
    }

private:
    // Empties the index, sized to be at most 3/8 full with `records`, and
    // never below 1,024 slots (4 KB): growing from a few slots, the rebuilds
    // of a small file's four indexes took over a third of the time that list
    // mode spent in the program.
    void resize(size_t records) {
        size_t size = 1024;
        while (size * 3 < records * 8 && size < kMaxSlots) size *= 2;
        slots_.assignZeroed(size);  // the old array goes first: both are never held at once
        setBits(std::countr_zero(size));
        used_ = 0;
        last_ = kNoSlot;
    }

    // Adds a record known to be absent, while rebuilding.
    void add(uint64_t hash, uint32_t number) {
        size_t mask = slots_.size() - 1;
        size_t i = home(hash);
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = tagOf(hash) | (number + 1);
        ++used_;
    }

    // The record equal to the probe, or kNotFound and in `stop` the empty
    // slot that ended the walk (kNoSlot when there are no slots).
    template <class Equals>
    uint32_t probe(uint64_t hash, Equals& equals, size_t& stop) const {
        stop = kNoSlot;
        if (slots_.empty()) return kNotFound;
        uint32_t tag = tagOf(hash);
        size_t mask = slots_.size() - 1;
        for (size_t i = home(hash);; i = (i + 1) & mask) {
            uint32_t slot = slots_[i];
            if (slot == 0) {
                stop = i;
                return kNotFound;
            }
            if ((slot & ~lowMask()) == tag) {
                uint32_t number = (slot & lowMask()) - 1;
                if (equals(number)) return number;
            }
        }
    }

    // Whether a failed find() of `hash` ends at slot `at`: the first empty
    // slot on its path. Only for checks in debug builds.
    bool endsFind(uint64_t hash, size_t at) const {
        if (at == kNoSlot) return false;
        size_t mask = slots_.size() - 1;
        size_t i = home(hash);
        while (slots_[i] != 0) i = (i + 1) & mask;
        return i == at;
    }

    // Where size_t has 32 bits (wasm), the largest power of two it holds.
    static constexpr size_t kMaxSlots = size_t(uint64_t(1) << (sizeof(size_t) > 4 ? 32 : 31));
    static constexpr size_t kNoSlot = ~size_t(0);

    // The masks and shifts that each probe uses, kept rather than derived
    // from the slot count every time.
    void setBits(int bits) {
        lowMask_ = static_cast<uint32_t>((uint64_t(1) << bits) - 1);
        homeShift_ = 32 - bits;
    }
    uint32_t lowMask() const { return lowMask_; }
    uint32_t tagOf(uint64_t hash) const { return static_cast<uint32_t>(hash) & ~lowMask(); }
    // The top bits of the hash pick the slot; the tag comes from the low ones.
    size_t home(uint64_t hash) const { return static_cast<size_t>(hash >> 32 >> homeShift_); }

    LargeArray<uint32_t> slots_;
    size_t used_ = 0;
    uint32_t lowMask_ = 0;  // the low bits of a slot, which hold a record number + 1
    int homeShift_ = 32;
    size_t last_ = kNoSlot;  // where the last failed find() ended, until insert()
};

}  // namespace halvane
