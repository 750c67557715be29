// A file in memory for tests and fuzz targets, set up to behave like the
// awkward files: as an input it hands out its bytes in pieces of scripted
// sizes, as a pipe does, and tells no size unless given one; as an output it
// keeps every write. It records each call, and fails the write or the close
// it is told to fail.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "halvane/IFile.h"

namespace halvane {

class FakeFile : public IFile {
public:
    struct Read {
        size_t asked;     // bytes
        size_t returned;  // bytes
    };
    struct Call {
        const void* from;
        size_t count;  // bytes
    };

    FakeFile() = default;
    // `chunks` bounds the bytes of successive reads, the last bound
    // repeating; with none, every read gets all it asks for. Reads hand out
    // whole items only.
    explicit FakeFile(std::string input, std::vector<size_t> chunks = {})
        : input_(std::move(input)), chunks_(std::move(chunks)) {}

    void close() override;
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    void write(const void* buffer, size_t itemSize, size_t count) override;
    int64_t size() override { return claimedSize; }

    // The byte counts of the write calls, in order.
    std::vector<size_t> sizes() const;

    // Set by the test.
    int64_t claimedSize = -1;  // what size() answers, right or not
    int failWriteAt = -1;      // index of the write call that throws
    bool failClose = false;

    // What happened.
    std::vector<Read> reads;
    std::vector<Call> calls;  // the write calls
    std::string data;         // every byte written
    bool closed = false;

private:
    std::string input_;
    std::vector<size_t> chunks_;
    size_t position_ = 0;
};

}  // namespace halvane
