// An IFile for tests: records every write call (where its bytes came from,
// how many, and the bytes), and can be told to fail a given write or close.
#pragma once

#include <string>
#include <vector>

#include "attrlib/IFile.h"
#include "attrlib/QuorException.h"

struct FakeFile : IFile {
    struct Call {
        const void* from;
        size_t count;
    };
    std::vector<Call> calls;
    std::string data;
    int failWriteAt = -1;  // index of the write call that throws
    bool failClose = false;
    bool closed = false;

    void close() override {
        if (failClose) throw new QuorException(u"fake", 1, QuorString(u"close failed"), nullptr);
        closed = true;
    }
    size_t read(void*, size_t, size_t) override { return 0; }
    void write(const void* buffer, size_t itemSize, size_t count) override {
        if (static_cast<int>(calls.size()) == failWriteAt)
            throw new QuorException(u"fake", 2, QuorString(u"write failed"), nullptr);
        calls.push_back({buffer, itemSize * count});
        data.append(static_cast<const char*>(buffer), itemSize * count);
    }

    std::vector<size_t> sizes() const {
        std::vector<size_t> out;
        for (const Call& c : calls) out.push_back(c.count);
        return out;
    }
};
