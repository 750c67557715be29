// An input file for tests that hands out its bytes in chunks of scripted
// sizes (a short read every time, if asked) and records every read.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "attrlib/IFile.h"

struct ScriptedRead {
    size_t asked;
    size_t returned;
};

class ScriptedFile : public IFile {
public:
    // `chunks` limits the size of successive reads, the last limit repeating;
    // empty means every read returns all that is asked for.
    explicit ScriptedFile(std::string bytes, std::vector<size_t> chunks = {})
        : bytes_(std::move(bytes)), chunks_(std::move(chunks)) {}

    void close() override {}
    size_t read(void* buffer, size_t itemSize, size_t count) override {
        size_t limit = count * itemSize;
        if (!chunks_.empty()) limit = std::min(limit, chunks_[std::min(reads.size(), chunks_.size() - 1)]);
        size_t n = std::min(limit, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        reads.push_back({count * itemSize, n});
        return n;
    }
    void write(const void*, size_t, size_t) override {}

    std::vector<ScriptedRead> reads;

private:
    std::string bytes_;
    std::vector<size_t> chunks_;
    size_t position_ = 0;
};
