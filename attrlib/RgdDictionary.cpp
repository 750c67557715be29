/*
 * Numbers distinct byte strings from 0 in the order they are first seen, and turns such a number
 * back into its text. The value that asciiToHash returns is this number; the 64-bit hash only
 * speeds up the search. Entries are never removed or renumbered, so a number stays good as long as
 * the dictionary does. One mutex covers lookup, adding and counting.
 */
#include "halvane/RgdDictionary.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "LargeArray.h"
#include "RbfHashIndex.h"
#include "halvane/QuorException.h"

namespace halvane {

namespace {

// Returned for numbers that have no entry. It is not itself an entry unless someone adds that
// text.
const char kUnknown[] = "$unknown";

// Texts live in large blocks that are never moved or freed before the
// dictionary, so the pointers handed out stay valid.
constexpr size_t kBlockSize = 64 * 1024;
// From 16384 bytes on, a text gets its own block and leaves the shared one in use. Abandoning a
// shared block's tail therefore wastes less than 16 KiB.
constexpr size_t kOwnBlockFrom = kBlockSize / 4;

struct Entry {
    const char* text;
    uint32_t length;
    uint64_t hash;
};

}  // namespace

struct RgdDictionary::Impl {
    std::mutex lock;            // guards everything below
    LargeArray<Entry> entries;  // by number
    RbfHashIndex index;         // the entries' numbers, found by text
    std::vector<std::unique_ptr<char[]>> blocks;
    char* cursor = nullptr;
    size_t freeLeft = 0;

    // Call with the lock held. The copy gets no terminating zero, so a text is only usable
    // together with its length.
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
};

RgdDictionary* RgdDictionary::getSingleton() {
    static RgdDictionary dictionary;
    return &dictionary;
}

RgdDictionary::RgdDictionary() : impl_(new Impl) {}
RgdDictionary::~RgdDictionary() = default;

uint32_t RgdDictionary::asciiToHash(const char* bytes, uint32_t length) {
    Impl& d = *impl_;
    std::lock_guard<std::mutex> guard(d.lock);
    uint64_t hash = rbfHashBytes(bytes, length);
    // Room is made before the search, because the insert below needs a free slot. The rebuild uses
    // the stored hashes and reads no text.
    if (!d.index.hasRoom())
        d.index.rebuild(static_cast<uint32_t>(d.entries.size()), [&](uint32_t n) { return d.entries[n].hash; });
    uint32_t found = d.index.find(hash, [&](uint32_t n) {
        const Entry& e = d.entries[n];
        // Different texts may share a hash, so length and bytes decide. An empty text skips
        // memcmp, since its pointer may be null.
        return e.hash == hash && e.length == length && (length == 0 || std::memcmp(e.text, bytes, length) == 0);
    });
    if (found != RbfHashIndex::kNotFound) return found;
    // Numbers run to 0xFFFFFFFE so that number + 1 still fits a slot.
    if (d.entries.size() >= 0xFFFFFFFFu)
        throw new QuorException(nullptr, u"The key dictionary is full (%lu keys)", uint32_t(d.entries.size()));
    uint32_t number = static_cast<uint32_t>(d.entries.size());
    d.entries.makeRoom(1);
    d.entries.push_back(Entry{d.store(bytes, length), length, hash});
    d.index.insert(hash, number);
    return number;
}

const char* RgdDictionary::hashToAscii(uint32_t hash, uint32_t& length) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (hash >= impl_->entries.size()) {
        // The terminating zero is left out, which gives 8.
        length = sizeof(kUnknown) - 1;
        return kUnknown;
    }
    const Entry& e = impl_->entries[hash];
    length = e.length;
    return e.text;
}

uint32_t RgdDictionary::getCount() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return static_cast<uint32_t>(impl_->entries.size());
}

}  // namespace halvane
