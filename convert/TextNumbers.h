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
    static constexpr uint32_t kNotNumbered = RbfHashIndex::kNotFound;
    // What numbering costs stays small beside the input: texts longer than
    // this are not numbered, nor new texts once this many bytes are held.
    // Keys and repeated short strings, which numbering is for, fit easily.
    static constexpr uint32_t kLongestText = 1024;
    static constexpr size_t kMostBytes = size_t(4) << 20;

    struct Numbered {
        uint32_t number;  // kNotNumbered: the text passes as bytes
        bool isNew;       // numbered now: the writer must be given it
    };
    Numbered number(const char* bytes, uint32_t count);

private:
    struct Text {
        uint32_t at;  // its bytes in bytes_, below kMostBytes
        uint32_t length;
    };
    void rebuild();

    RbfHashIndex index_;
    LargeArray<Text> texts_;
    LargeArray<char> bytes_;
};

}  // namespace halvane
