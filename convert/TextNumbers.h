// Numbers the distinct texts, keys and string values alike, that a reader
// meets, in order of first sight, for an RBF writer on another thread that
// is given each text once and then only its number (RbfWriter::addText,
// setKeyByNumber, setValueStringByNumber).
#pragma once

#include <cstddef>
#include <cstdint>

#include "LargeArray.h"
#include "RbfHashIndex.h"

namespace halvane {

class TextNumbers {
public:
    static constexpr uint32_t kNotNumbered = 0xFFFFFFFFu;
    // What numbering costs stays small beside the input: texts longer than
    // this are not numbered, nor new texts once the bytes or the slots
    // below are full. Keys and repeated short strings, which numbering is
    // for, fit easily.
    static constexpr uint32_t kLongestText = 1024;
    static constexpr size_t kMostBytes = size_t(4) << 20;
    static constexpr size_t kMostSlots = size_t(1) << 18;

    struct Numbered {
        uint32_t number;  // kNotNumbered: the text passes as bytes
        bool isNew;       // numbered now: the writer must be given it
    };
    // A text met before takes this inline path; a new one the call below.
    Numbered number(const char* bytes, uint32_t count) {
        if (count > kLongestText) return {kNotNumbered, false};
        uint64_t hash = rbfHashBytes(bytes, count);
        if (slots_.empty()) return add(bytes, count, hash);
        uint32_t tag = static_cast<uint32_t>(hash);
        size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash >> homeShift_);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.numberAfter == 0) return add(bytes, count, hash);
            if (slot.tag == tag && slot.length == count && rbfSameBytes(bytes_.data() + slot.at, bytes, count))
                return {slot.numberAfter - 1, false};
        }
    }

private:
    // Open addressing, at most three quarters full. A slot holds what a
    // probe compares before the text's bytes, so that only a likely match
    // reads them: one fetch fewer than a slot naming a record would take.
    struct Slot {
        uint32_t tag;          // the hash's low bits
        uint32_t numberAfter;  // the text's number + 1; 0: an empty slot
        uint32_t at;           // its bytes in bytes_
        uint32_t length;
    };
    // Numbers a text with that hash that number() did not find, if the
    // budget allows.
    Numbered add(const char* bytes, uint32_t count, uint64_t hash);
    // Doubles the slots; false when they may not grow.
    bool grow();

    LargeArray<Slot> slots_;
    LargeArray<char> bytes_;
    uint32_t count_ = 0;
    int homeShift_ = 64;  // the hash's top bits pick a slot
};

}  // namespace halvane
