// A JSON input read in blocks, for RapidJSON's reader: memory stays at a
// few blocks whatever the input's size. The blocks from the start of the
// token being read on are kept, so that a refusal can name where its token
// starts; the line and column of the bytes let go are counted on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "halvane/IFile.h"

namespace halvane {

class JsonInput;

// A place in the input, read through as RapidJSON's input stream. It is
// copied into a local of the parser for each token, as RapidJSON does with a
// string, so the place a handler sees is the token's first byte. Each block
// ends in a zero byte: Peek() tests one byte, and only a zero one may be the
// end of the block; the zero byte is followed by padding for word scans
// (JsonStreamReading.h). At the end of the input Peek() and Take() give 0 and
// stay, so nothing past the end is ever read.
struct JsonStream {
    using Ch = char;

    // The ones RapidJSON's reader calls.
    Ch Peek() const {
        Ch c = *cur;
        if (c == 0 && cur == end) [[unlikely]]
            return next();
        return c;
    }
    Ch Take() {
        Ch c = *cur;
        if (c == 0 && cur == end) [[unlikely]] {
            c = next();
            if (cur == end) return c;
        }
        ++cur;
        return c;
    }
    size_t Tell() const { return base + size_t(cur - begin); }
    // Never called: the input is not parsed in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

    // Steps into the next block, reading it when it is not there yet; 0 at
    // the end of the input. It takes no address of the stream, so that the
    // parser's local copy of it can live in registers.
    Ch next() const;

    JsonInput* input = nullptr;
    mutable const char* begin = nullptr;  // the block's first byte
    mutable const char* cur = nullptr;
    mutable const char* end = nullptr;  // the block's zero byte
    mutable size_t base = 0;            // offset of `begin` in the input
};

class JsonInput {
public:
    // A block: its bytes, their end (a zero byte) and the offset of the first.
    struct Span {
        const char* begin = nullptr;  // null: no block there, the end of the input
        const char* end = nullptr;
        size_t base = 0;
    };

    struct Place {
        int64_t line = 1;
        int64_t column = 1;  // characters: each UTF-8 sequence counts once
    };

    // Reads `file` (not owned) from where it stands, `blockBytes` at a time,
    // never more than one byte past `maxBytes`.
    JsonInput(IFile* file, size_t maxBytes, size_t blockBytes);
    ~JsonInput();
    JsonInput(const JsonInput&) = delete;
    JsonInput& operator=(const JsonInput&) = delete;

    // At the first byte.
    JsonStream start();
    // The block that holds `offset`, read when `offset` is where reading
    // stands.
    Span blockFrom(size_t offset);
    // Bytes before `offset` will not be asked for again.
    void keepFrom(size_t offset) { keepFrom_ = offset; }
    // The line and column of `offset`, which must be at or after the last
    // keepFrom(); reads on when `offset` lies further than read.
    Place placeOf(size_t offset);
    // The bytes from `offset` on while they may belong to a number.
    std::string numberAt(size_t offset);
    // Whether the stream stopped at the end of the input (not at a NUL byte
    // or at the bound).
    bool atEnd(const JsonStream& stream) const;
    // Reads on to the end of the input, or past the bound; true when the
    // input is larger than the bound.
    bool passesBound();

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t base = 0;  // offset of the first byte
        size_t size = 0;
    };

    // Appends the next block; false at the end of the input.
    bool readBlock();
    const Block* blockAt(size_t offset) const;
    // Counts the lines and columns of the bytes before `offset` in blocks
    // wholly before it, and lets those blocks go.
    void release(size_t offset);

    IFile* file_;
    size_t maxBytes_;
    size_t blockBytes_;
    size_t read_ = 0;  // bytes handed out in blocks
    bool ended_ = false;
    bool tooLarge_ = false;
    size_t keepFrom_ = 0;
    std::deque<Block> blocks_;       // from the kept bytes on
    std::unique_ptr<char[]> spare_;  // a let-go block, for the next
    size_t counted_ = 0;             // offset up to which `place_` is counted
    Place place_;
};

inline JsonStream::Ch JsonStream::next() const {
    size_t offset = Tell();
    JsonInput::Span b = input->blockFrom(offset);
    if (!b.begin) return 0;  // stays at its zero byte
    begin = b.begin;
    end = b.end;
    base = b.base;
    cur = begin + (offset - base);
    return *cur;
}

}  // namespace halvane
