/*
 * Serves reads from one string and appends writes to another, logging both; the length of each log
 * decides which read bound or write failure applies next.
 */
#include "tests/support/FakeFile.h"

#include <algorithm>
#include <cstring>

#include "halvane/QuorException.h"

namespace halvane {

void FakeFile::close() {
    if (failClose) throw new QuorException(u"fake", 1, QuorString(u"close failed"), nullptr);
    closed = true;
}

size_t FakeFile::read(void* buffer, size_t itemSize, size_t count) {
    size_t asked = itemSize * count;
    size_t bound = asked;
    // With chunks {5, 2}, successive reads get at most 5, 2, 2 bytes.
    if (!chunks_.empty()) bound = std::min(bound, chunks_[std::min(reads.size(), chunks_.size() - 1)]);
    // Rounded down to whole items: a bound of 5 with 4-byte items gives one item, and a bound of 3
    // gives none.
    size_t items = itemSize ? std::min(bound, input_.size() - position_) / itemSize : 0;
    size_t bytes = items * itemSize;
    if (bytes) std::memcpy(buffer, input_.data() + position_, bytes);
    position_ += bytes;
    reads.push_back({asked, bytes});
    return items;
}

void FakeFile::write(const void* buffer, size_t itemSize, size_t count) {
    // Thrown before the call is logged, so the count stays put and later writes fail too.
    if (static_cast<int>(calls.size()) == failWriteAt)
        throw new QuorException(u"fake", 2, QuorString(u"write failed"), nullptr);
    calls.push_back({buffer, itemSize * count});
    data.append(static_cast<const char*>(buffer), itemSize * count);
}

std::vector<size_t> FakeFile::sizes() const {
    std::vector<size_t> out;
    for (const Call& call : calls) out.push_back(call.count);
    return out;
}

}  // namespace halvane
