#include "attrlib/RgdDictionary.h"

#include <cstring>
#include <vector>

#include "attrlib/LargeArray.h"
#include "attrlib/QuorException.h"

namespace {

const char16_t* const kSource = u"attrlib/RgdDictionary";
const char kUnknown[] = "$unknown";

// Texts live in large blocks that are never moved or freed before the
// dictionary, so the pointers handed out stay valid.
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kOwnBlockFrom = kBlockSize / 4;

uint64_t load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint64_t mix(uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Eight bytes at a time; the tail is read byte-wise so no byte past the
// text is touched.
uint32_t hashText(const char* p, uint32_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) h = mix(h ^ load64(p + i)) * 0x9E3779B97F4A7C15ull;
    uint64_t tail = 0;
    for (uint32_t k = 0; i + k < n; ++k) tail |= uint64_t(static_cast<unsigned char>(p[i + k])) << (8 * k);
    h = mix(h ^ tail ^ (uint64_t(n) << 56));
    return static_cast<uint32_t>(h);
}

struct Entry {
    const char* text;
    uint32_t length;
    uint32_t hash;
};

}  // namespace

struct RgdDictionary::Impl {
    LargeArray<Entry> entries;  // by number
    // Open addressing with linear probing: each slot holds number + 1, 0 is free.
    LargeArray<uint32_t> slots;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* cursor = nullptr;
    size_t freeLeft = 0;

    const char* store(const char* bytes, uint32_t length) {
        if (length == 0) return kUnknown;  // any valid pointer does; no byte is read
        char* at;
        if (length >= kOwnBlockFrom) {
            blocks.emplace_back(new char[length]);
            at = blocks.back().get();
        } else {
            if (length > freeLeft) {
                blocks.emplace_back(new char[kBlockSize]);
                cursor = blocks.back().get();
                freeLeft = kBlockSize;
            }
            at = cursor;
            cursor += length;
            freeLeft -= length;
        }
        std::memcpy(at, bytes, length);
        return at;
    }

    Impl() { slots.assignZeroed(1024); }

    // Rebuilt from the entries, which keep their hashes.
    void grow() {
        LargeArray<uint32_t> bigger;
        bigger.assignZeroed(slots.size() * 2);
        size_t mask = bigger.size() - 1;
        for (uint32_t n = 0; n < entries.size(); ++n) {
            size_t i = entries[n].hash & mask;
            while (bigger[i]) i = (i + 1) & mask;
            bigger[i] = n + 1;
        }
        slots.swap(bigger);
    }
};

RgdDictionary* RgdDictionary::getSingleton() {
    static RgdDictionary dictionary;
    return &dictionary;
}

RgdDictionary::RgdDictionary() : impl_(new Impl) {}
RgdDictionary::~RgdDictionary() = default;

uint32_t RgdDictionary::asciiToHash(const char* bytes, uint32_t length) {
    Impl& d = *impl_;
    uint32_t hash = hashText(bytes, length);
    size_t mask = d.slots.size() - 1;
    size_t i = hash & mask;
    while (uint32_t slot = d.slots[i]) {
        const Entry& e = d.entries[slot - 1];
        if (e.hash == hash && e.length == length && (length == 0 || std::memcmp(e.text, bytes, length) == 0))
            return slot - 1;
        i = (i + 1) & mask;
    }
    // Numbers run to 0xFFFFFFFE so that number + 1 still fits a slot.
    if (d.entries.size() >= 0xFFFFFFFFu)
        throw new QuorException(kSource, __LINE__, nullptr, u"The key dictionary is full (%lu keys)",
                                uint32_t(d.entries.size()));
    uint32_t number = static_cast<uint32_t>(d.entries.size());
    d.entries.push_back(Entry{d.store(bytes, length), length, hash});
    d.slots[i] = number + 1;
    if (d.entries.size() * 2 > d.slots.size()) d.grow();
    return number;
}

const char* RgdDictionary::hashToAscii(uint32_t hash, uint32_t& length) {
    if (hash >= impl_->entries.size()) {
        length = sizeof(kUnknown) - 1;
        return kUnknown;
    }
    const Entry& e = impl_->entries[hash];
    length = e.length;
    return e.text;
}

uint32_t RgdDictionary::getCount() const { return static_cast<uint32_t>(impl_->entries.size()); }
