// The builder calls as they are recorded for the thread that replays them:
// a tag byte, then the call's argument (a 32-bit word, or a length word and
// that many bytes), packed without padding into blocks of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "halvane/IAttributeBuilder.h"

namespace halvane {

class RbfWriter;

enum class CallTag : uint8_t {
    Key,      // length word, bytes
    Integer,  // word
    Float,    // word: the float's bits
    String,   // length word, bytes
    False,
    True,
    Push,
    Pop,
    ValueTable,  // setValueTable of the table the last Pop closed
    Store,       // setTable
    // For an RBF writer: each text, key or string, given once and numbered
    // in that order, then passed by its number.
    KeyText,       // length word, bytes: numbered next, then set as the key
    KeyNumber,     // word
    StringText,    // length word, bytes: numbered next, then set as the value
    StringNumber,  // word
};

struct CallBlock {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    size_t used = 0;  // recorded bytes, from the start
};

inline void storeWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, 4); }

inline uint32_t loadWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// Replays recorded calls into a builder. It keeps the table number that
// the last popTable returned, for the setValueTable that follows. Texts
// passed by number need `numbered`, the target as an RBF writer.
class CallReplayer {
public:
    CallReplayer(IAttributeBuilder& target, RbfWriter* numbered) : target_(target), numbered_(numbered) {}

    // Errors of the target's calls pass up; the calls before have been made.
    void replay(const CallBlock& block);

private:
    IAttributeBuilder& target_;
    RbfWriter* numbered_;
    uint32_t popped_ = 0;
};

}  // namespace halvane
